// The zu5 that the end-to-end tests start: the one built beside them, unless their test run names another in
// ZU5_PROGRAM, and then how that one is built in ZU5_PROGRAM_SANITIZED and ZU5_PROGRAM_PRELOAD (the sanitized build
// runs the linux build's test programs so, against its own zu5).
#pragma once

#include <string>

// The path of that zu5.
const std::string& Zu5Program();
// Whether that zu5 is built with the sanitizers, whose leak check makes its every exit slower.
bool Zu5Sanitized();
// What that zu5 needs preloaded (the sanitizers' runtime before Mesa's driver), or "" for nothing.
const std::string& Zu5Preload();
