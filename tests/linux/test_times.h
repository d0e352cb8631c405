// The times the screen tests wait for the program, each for one thing, on a loaded machine.
#pragma once

#include <chrono>

#include "tests/linux/tested_program.h"

// A program started on a test's own X server shows its scene within this: the server, SDL, the window manager's
// placing and the first frames.
inline constexpr std::chrono::seconds sceneShowingTime { 20 };
// The same where a whole desktop session (a compositor and its Xwayland, a session's recipe) starts first.
inline constexpr std::chrono::seconds sessionShowingTime { 30 };

// A program asked to end, by a signal, a close request or its own refusal to start (or zu5 by input, where a test
// bounds no more than that it ends), ends within this: one generous bound for every such wait, which holds under the
// sanitizers' checks at exit and on a loaded machine.
inline constexpr std::chrono::seconds endingTimeout { 5 };

// zu5 ends within this once the user's key, click or jump has reached the server: within a frame of hearing of it,
// clean-up included, well inside a second. Built with the sanitizers, the leak check at exit scans every allocation
// still held, Mesa's among them, and that alone takes about a second on an idle machine.
inline const std::chrono::milliseconds inputEndingTime { Zu5Sanitized() ? 3000 : 1000 };

// zu5 has surely heard, within this, input that reached the server: many frames, on a loaded machine. One that has
// not begun to end by then was not ended by it (its ending is then watched for with inputEndingTime, which holds the
// exit's cost as well).
inline constexpr std::chrono::milliseconds inputHeardTime { 1000 };

// Natively on Wayland, zu5 ends within this once the user's input has reached sway, which passes it on in its own
// time.
inline constexpr std::chrono::milliseconds swayInputEndingTime { 2000 };

// The longest time after its window's showing or focus in which zu5 may still take a position or keys down as the
// server's correction rather than the user's (the input gate's settle time, 1.5 s), with a margin for a loaded
// machine. Watched once the window is placed and focused, nothing that zu5 could take as input ends it after this.
inline constexpr std::chrono::milliseconds settleWatchTime { 2000 };

// zu5.scr on Wine: the first program of a fresh Wine session shows its scene within this, having started the desktop
// and Wine's services as well, on a loaded machine.
inline constexpr std::chrono::seconds wineShowingTime { 40 };
// zu5.scr has surely heard, within this, input that reached the server, with Wine's desktop between the two.
inline constexpr std::chrono::milliseconds wineInputHeardTime { 2000 };
// Without a window manager Wine waits 2 s for one to withdraw each window it hides or destroys: on a real mode change
// zu5.scr's window is hidden and then destroyed as it ends, so it ends within this.
inline constexpr std::chrono::seconds wineRealModeEndingTime = endingTimeout + std::chrono::seconds(4);
// Once another program's window has taken the screen, the desktop's own display mode is back within this.
inline constexpr std::chrono::milliseconds screenGivenBackTime { 2000 };
