// Runs a test body in a child process, so that every whole-program run starts from the program's initial state.
#pragma once

#include <functional>

// The body's failures are printed by the child; the parent fails the test when the child does.
// A program that never ends its loop must not hang the suite: the child is ended after `childTimeLimitSeconds`.
void RunIsolated(const std::function<void()>& body, unsigned childTimeLimitSeconds = 60);
