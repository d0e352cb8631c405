// The tick count, the cursor's display count, message boxes, the program's module and the system's stock objects.
#include "compat/system.h"

#include "compat/backend.h"
#include "compat/direct_draw.h"
#include "compat/journal.h"
#include "compat/test_hooks.h"
#include "compat/window_system.h"

// The stock handles only need distinct addresses; nothing is drawn with them.
struct HINSTANCE__ {
    int unused;
};
struct HICON__ {
    int unused;
};
struct HBRUSH__ {
    int unused;
};

namespace compat {

namespace {

HINSTANCE__ programModule{};
HICON__ applicationIcon{};
HICON__ arrowCursor{};
HBRUSH__ blackBrush{};

DWORD lastTick = 0;
int cursorCount = 0;

} // namespace

DWORD LastTick()
{
    return lastTick;
}

HMODULE ProgramModule()
{
    return &programModule;
}

void ResetSystem()
{
    lastTick = 0;
    cursorCount = 0;
}

int CursorCount()
{
    return cursorCount;
}

} // namespace compat

using namespace compat;

extern "C" {

DWORD WINAPI GetTickCount(void)
{
    lastTick = backend::Ticks();
    return lastTick;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    return lpModuleName == nullptr ? &programModule : nullptr;
}

int WINAPI ShowCursor(BOOL bShow)
{
    cursorCount += bShow ? 1 : -1;
    JournalCursor(cursorCount);
    backend::ShowPointer(cursorCount >= 0);
    return cursorCount;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    MessageBoxShown box{lpText != nullptr ? lpText : "", lpCaption != nullptr ? lpCaption : "", uType,
        WindowExists(hWnd), DisplayModeHeld(), cursorCount};
    JournalMessageBox(box);
    backend::ShowMessageBox(box.text.c_str(), box.caption.c_str());
    // The box offers only its OK button.
    return IDOK;
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    return hInstance == nullptr && lpIconName == IDI_APPLICATION ? &applicationIcon : nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    return hInstance == nullptr && lpCursorName == IDC_ARROW ? &arrowCursor : nullptr;
}

HGDIOBJ WINAPI GetStockObject(int i)
{
    return i == BLACK_BRUSH ? &blackBrush : nullptr;
}

} // extern "C"
