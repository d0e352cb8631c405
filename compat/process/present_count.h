// An opt-in count of the pictures presented, for measuring the screen saver from outside.
#ifndef ZU5_COMPAT_PROCESS_PRESENT_COUNT_H
#define ZU5_COMPAT_PROCESS_PRESENT_COUNT_H

namespace process {

// Counts one present; when ZU5_COUNT_PRESENTS is set, "zu5: N frames presented in S s" (from the first present to
// the last) goes to standard error at exit.
void CountPresent();

} // namespace process

#endif
