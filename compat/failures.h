// Failures that tests inject into named calls: each call site counts its uses here.
#ifndef ZU5_COMPAT_FAILURES_H
#define ZU5_COMPAT_FAILURES_H

#include <windows.h>

namespace compat {

// Counts one use of the named call; true when a test asked for this use to fail.
bool InjectedFailure(const char* call);
// The same for calls that return an HRESULT: 0 when the use goes ahead, else the error it returns, `usual` unless the
// test's plan chose another.
HRESULT InjectedFailure(const char* call, HRESULT usual);
// Forgets the counts and the planned failures.
void ResetFailures();

} // namespace compat

#endif
