// Window classes, windows with their procedures, and the one thread's message queue.
#include "compat/window_system.h"

#include <cctype>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "compat/backend.h"
#include "compat/failures.h"
#include "compat/journal.h"
#include "compat/system.h"

// Emulates windowing for one thread: a registered class supplies the procedure a window keeps, and
// messages reach that procedure either directly, through SendMessageA and the create and destroy
// steps, or from the queue through PeekMessageA and DispatchMessageA. Input is queued for the
// first live window. Calls that take a handle check it against the list of windows before reading
// through it. A destroyed window stays in that list until ResetWindows, so a late use of its
// handle is journalled instead of touching freed memory.
struct HWND__ {
    std::string title;
    WNDPROC procedure;
    bool alive;
    // Set while the window is still alive, so its procedure can use the handle during WM_DESTROY
    // but cannot start a second destruction.
    bool destroying;
    bool visible;
};

namespace compat {

namespace {

struct WindowClass {
    std::string name;
    WNDPROC procedure;
};

// Atoms of registered classes start here, as the platform's do.
constexpr ATOM firstAtom = 0xC000;

std::vector<WindowClass> classes;
// Held by pointer because the address is the handle: it must not move when the vector grows.
std::vector<std::unique_ptr<HWND__>> windows;
std::deque<MSG> queue;
// Quitting is a flag beside the queue, so it belongs to no window and survives the purge in
// DestroyWindow.
bool quitPosted = false;
int quitCode = 0;

// Class names match without regard to case.
bool SameName(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        // The casts matter: tolower is undefined for a negative char.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both must end together: "abc" against "abcd" stops at 3 with 'd' left over and does not
    // match.
    return i == a.size() && b[i] == '\0';
}

// The pointer leads into the vector, so it holds only until the next class is registered.
const WindowClass* FindClass(LPCSTR name)
{
    if (IS_INTRESOURCE(name)) {
        // Atom 0xC001 gives index 1. A value below firstAtom, null included, wraps to a huge index
        // and fails the range check.
        auto index = static_cast<std::size_t>(reinterpret_cast<ULONG_PTR>(name)) - firstAtom;
        return index < classes.size() ? &classes[index] : nullptr;
    }
    for (const auto& windowClass : classes) {
        if (SameName(windowClass.name, name))
            return &windowClass;
    }
    return nullptr;
}

// Compares addresses only, so a stray handle is never dereferenced.
bool Known(HWND hWnd)
{
    for (const auto& window : windows) {
        if (window.get() == hWnd)
            return true;
    }
    return false;
}

// The window behind a handle that a call may use; null, with an error in the journal for a destroyed or unknown
// window, and quietly for a null handle.
HWND__* Usable(HWND hWnd, const char* call)
{
    if (hWnd == nullptr)
        return nullptr;
    if (!Known(hWnd)) {
        JournalError(std::string(call) + " on an unknown window");
        return nullptr;
    }
    if (!hWnd->alive) {
        JournalError(std::string(call) + " on destroyed window " + hWnd->title);
        return nullptr;
    }
    return hWnd;
}

HWND ProgramWindow()
{
    for (const auto& window : windows) {
        if (window->alive)
            return window.get();
    }
    return nullptr;
}

MSG MakeMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Stamped with the tick last read, so queuing a message does not read the clock.
    msg.time = LastTick();
    return msg;
}

} // namespace

bool WindowExists(HWND hWnd)
{
    return hWnd != nullptr && Known(hWnd) && hWnd->alive;
}

void PostInputMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND target = ProgramWindow();
    // With no live window the input is dropped.
    if (target != nullptr)
        queue.push_back(MakeMessage(target, message, wParam, lParam));
}

void PostPointerMove(WPARAM wParam, LPARAM lParam)
{
    HWND target = ProgramWindow();
    // Only the newest message is replaced, so moves keep their order against other input: move,
    // move, key, move leaves three messages, the first with the second move's position.
    if (target != nullptr && !queue.empty() && queue.back().hwnd == target && queue.back().message == WM_MOUSEMOVE) {
        queue.back() = MakeMessage(target, WM_MOUSEMOVE, wParam, lParam);
        return;
    }
    PostInputMessage(WM_MOUSEMOVE, wParam, lParam);
}

// Frees windows without calling their procedures; handles from before must not be used again.
void ResetWindows()
{
    classes.clear();
    windows.clear();
    queue.clear();
    quitPosted = false;
    quitCode = 0;
}

} // namespace compat

using namespace compat;

extern "C" {

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpwcx)
{
    // Asked before the arguments are checked, so a call with bad arguments counts as a use too.
    if (InjectedFailure("RegisterClassExA"))
        return 0;
    if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXA) || lpwcx->lpfnWndProc == nullptr)
        return 0;
    if (lpwcx->lpszClassName == nullptr || IS_INTRESOURCE(lpwcx->lpszClassName))
        return 0;
    if (FindClass(lpwcx->lpszClassName) != nullptr)
        return 0;
    classes.push_back({lpwcx->lpszClassName, lpwcx->lpfnWndProc});
    // The class is already in the vector, hence the - 1: the first gets 0xC000, the index
    // FindClass recovers.
    return static_cast<ATOM>(firstAtom + classes.size() - 1);
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    if (InjectedFailure("CreateWindowExA"))
        return nullptr;
    const WindowClass* windowClass = lpClassName != nullptr ? FindClass(lpClassName) : nullptr;
    if (windowClass == nullptr)
        return nullptr;
    // The procedure is copied into the window, which therefore needs nothing from the class
    // afterwards.
    windows.push_back(std::make_unique<HWND__>(
        HWND__{lpWindowName != nullptr ? lpWindowName : "", windowClass->procedure, true, false, false}));
    HWND hWnd = windows.back().get();
    JournalWindowCreated(hWnd->title);
    // Follows the structure's own field order: height before width, Y before X. It lives on the
    // stack, so the procedure may read it only during WM_CREATE.
    CREATESTRUCTA create{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    // A procedure that answers WM_CREATE with -1 refuses the window.
    if (hWnd->procedure(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        // The refused window still receives WM_DESTROY, and its creation and destruction are both
        // journalled.
        DestroyWindow(hWnd);
        return nullptr;
    }
    return hWnd;
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    HWND__* window = Usable(hWnd, "DestroyWindow");
    if (window == nullptr)
        return FALSE;
    if (window->destroying) {
        JournalError("DestroyWindow during the destruction of " + window->title);
        return FALSE;
    }
    window->destroying = true;
    const bool wasVisible = window->visible;
    // Cleared before the callbacks, so IsWindowVisible already answers FALSE inside them.
    window->visible = false;
    JournalWindowDestroyed(window->title);
    // The program's one shown window is its active one; hidden, it hands the activation on to another program's.
    if (wasVisible)
        window->procedure(hWnd, WM_ACTIVATEAPP, FALSE, 0);
    window->procedure(hWnd, WM_DESTROY, 0, 0);
    // Only after WM_DESTROY has returned, since Usable would refuse the handle to the procedure's
    // own calls.
    window->alive = false;
    // What was queued for the window dies with it.
    for (auto it = queue.begin(); it != queue.end();) {
        it = it->hwnd == hWnd ? queue.erase(it) : it + 1;
    }
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    HWND__* window = Usable(hWnd, "ShowWindow");
    if (window == nullptr)
        return FALSE;
    bool wasVisible = window->visible;
    window->visible = nCmdShow != SW_HIDE;
    // Returns the earlier visibility, not success: showing a hidden window gives FALSE.
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    const HWND__* window = Usable(hWnd, "IsWindowVisible");
    return window != nullptr && window->visible ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hWnd)
{
    return Usable(hWnd, "UpdateWindow") != nullptr ? TRUE : FALSE;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM)
{
    if (Msg == WM_CLOSE)
        DestroyWindow(hWnd);
    // Zero also accepts WM_CREATE when a procedure passes it on.
    return 0;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND__* window = Usable(hWnd, "SendMessageA");
    if (window == nullptr)
        return 0;
    return window->procedure(hWnd, Msg, wParam, lParam);
}

void WINAPI PostQuitMessage(int nExitCode)
{
    quitPosted = true;
    // A repeated call before WM_QUIT is taken replaces the exit code.
    quitCode = nExitCode;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (lpMsg == nullptr)
        return FALSE;
    // Only the unfiltered form is offered: the program never filters.
    if (hWnd != nullptr || wMsgFilterMin != 0 || wMsgFilterMax != 0) {
        JournalError("PeekMessageA with a filter is not supported");
        return FALSE;
    }
    // Pumped before the queue is examined, so input queued by the pump can be returned by this
    // same call.
    backend::PumpInput();
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (!queue.empty()) {
        *lpMsg = queue.front();
        if (remove)
            queue.pop_front();
        return TRUE;
    }
    // Reached only with an empty queue, so WM_QUIT comes after the messages already waiting.
    if (!quitPosted)
        return FALSE;
    *lpMsg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
    // A peek without PM_REMOVE leaves the flag set, and WM_QUIT is reported again.
    if (remove)
        quitPosted = false;
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    if (lpMsg == nullptr)
        return FALSE;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Only reports that this is a key message; no character message is queued.
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg)
{
    // WM_QUIT carries a null window, so dispatching it does nothing and journals no error.
    if (lpMsg == nullptr || lpMsg->hwnd == nullptr)
        return 0;
    HWND__* window = Usable(lpMsg->hwnd, "DispatchMessageA");
    if (window == nullptr)
        return 0;
    return window->procedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

} // extern "C"
