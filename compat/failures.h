// Failures that tests inject into named calls: each call site counts its uses here.
#ifndef ZU5_COMPAT_FAILURES_H
#define ZU5_COMPAT_FAILURES_H

namespace compat {

// Counts one use of the named call; true when a test asked for this use to fail.
bool InjectedFailure(const char* call);
// Forgets the counts and the planned failures.
void ResetFailures();

} // namespace compat

#endif
