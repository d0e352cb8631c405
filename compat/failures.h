// Failures that tests inject into named calls: each call site counts its uses here, in the core that tests link.
#ifndef ZU5_COMPAT_FAILURES_H
#define ZU5_COMPAT_FAILURES_H

#include <windows.h>

namespace compat {

#ifdef ZU5_TEST_HOOKS
// Counts one use of the named call; true when a test asked for this use to fail.
bool InjectedFailure(const char* call);
// The same for calls that return an HRESULT: 0 when the use goes ahead, else the error it returns, `usual` unless the
// test's plan chose another.
HRESULT InjectedFailure(const char* call, HRESULT usual);
// Forgets the counts and the planned failures.
void ResetFailures();
#else
// The shipped program's core: no call ever fails on purpose, and the checks fold away where they stand.
inline bool InjectedFailure(const char*)
{
    return false;
}
inline HRESULT InjectedFailure(const char*, HRESULT)
{
    return 0;
}
inline void ResetFailures() { }
#endif

} // namespace compat

#endif
