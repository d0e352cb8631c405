// How long zu5 is given to end once the user's key, click or jump has reached the server.
#pragma once

#include <chrono>

// The program ends within a frame of hearing of it, clean-up included, well inside a second. Built with the
// sanitizers, the leak check at exit scans every allocation still held, Mesa's among them, and that alone takes about
// a second on an idle machine.
#ifdef ZU5_SANITIZED
inline constexpr std::chrono::milliseconds endingTime { 3000 };
#else
inline constexpr std::chrono::milliseconds endingTime { 1000 };
#endif
