// The small system services: the tick count as last read, the cursor's display count, the program's module.
#ifndef ZU5_COMPAT_SYSTEM_H
#define ZU5_COMPAT_SYSTEM_H

#include <windows.h>

namespace compat {

// The value the last GetTickCount returned (0 before the first), for stamping messages without reading the clock.
DWORD LastTick();
// The handle GetModuleHandleA(NULL) gives.
HMODULE ProgramModule();
// Back to no tick read and a cursor count of 0.
void ResetSystem();

} // namespace compat

#endif
