// Window classes, windows and their procedures, the message queue, the cursor count and message boxes.
#include <gmock/gmock.h>

#include <string>

#include "compat/backend.h"
#include "tests/compat/compat_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One message, either as a window procedure got it or as a test took it off the queue. The three
// procedures below append to `received`, and the tests compare whole lists of these, so a missing,
// extra or reordered message fails as surely as a wrong parameter.
struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received& other) const
    {
        return hwnd == other.hwnd && message == other.message && wParam == other.wParam && lParam == other.lParam;
    }
};

// Kept outside the fixture because a window procedure is a plain callback with no test object at
// hand. It outlives each test, so SetUp empties it, and tests clear it again after Create when
// WM_CREATE is not their subject.
std::vector<Received> received;
std::string createdTitle;

// Records every message; answers 42 to message 0x8000 and handles nothing else itself.
LRESULT CALLBACK Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back({hwnd, message, wParam, lParam});
    // Only WM_CREATE carries a CREATESTRUCTA in lParam, so the cast must stay behind this check.
    // The title is copied as text, since the structure need not outlive the message.
    if (message == WM_CREATE)
        createdTitle = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpszName;
    // An answer other than 0 lets a test tell that this procedure ran, because calls on a
    // destroyed window give 0.
    if (message == 0x8000)
        return 42;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Answering -1 to WM_CREATE makes the creation fail. Nothing goes on to DefWindowProcA, but every
// message is still recorded, including the WM_DESTROY that follows the refusal.
LRESULT CALLBACK Refuser(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back({hwnd, message, wParam, lParam});
    return message == WM_CREATE ? -1 : 0;
}

// Posts the quit message with code 5 when destroyed, as a program's main window does.
LRESULT CALLBACK Quitter(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back({hwnd, message, wParam, lParam});
    // The 5 differs from the 3 that one test posts itself, so the exit code tells which call the
    // quit message came from.
    if (message == WM_DESTROY)
        PostQuitMessage(5);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Fills the class much as the program's CreateMainWindow does and returns the atom, or 0 when the
// class is refused. Most tests ignore the result, as a failed registration shows up in the Create
// that follows.
ATOM Register(const char* name, WNDPROC procedure)
{
    WNDCLASSEXA windowClass = {};
    // A class whose size is left at 0 is refused, as the first test checks.
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_BYTEALIGNCLIENT | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = name;
    windowClass.hIconSm = windowClass.hIcon;
    return RegisterClassExA(&windowClass);
}

// The style lacks WS_VISIBLE, so the window starts hidden and a test that needs it visible has to
// call ShowWindow. The title matters too: the journal names windows by it.
HWND Create(const char* className, const char* title)
{
    return CreateWindowExA(
        0, className, title, WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

class WindowTest : public CompatTest {
protected:
    void SetUp() override
    {
        // The override replaces CompatTest's SetUp, so the layer's reset has to be called by name.
        // Clearing comes after it, so nothing recorded up to then reaches the test.
        CompatTest::SetUp();
        received.clear();
        createdTitle.clear();
    }
};

} // namespace

TEST_F(WindowTest, AClassNameCanBeRegisteredOnceWhateverItsCase)
{
    EXPECT_NE(Register("ZU5", Recorder), 0);
    EXPECT_EQ(Register("ZU5", Recorder), 0);
    // Another procedure does not make it another class; the name alone decides.
    EXPECT_EQ(Register("zu5", Quitter), 0);
    EXPECT_NE(Register("ZU6", Recorder), 0);
    // Name and procedure are good and the name is unused, which leaves the missing cbSize as the
    // only ground for refusal.
    WNDCLASSEXA noSize = {};
    noSize.lpfnWndProc = Recorder;
    noSize.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassExA(&noSize), 0);
    EXPECT_EQ(Register("NoProcedure", nullptr), 0);
}

TEST_F(WindowTest, CreationSendsWmCreateBeforeItReturns)
{
    Register("ZU5", Recorder);
    HWND window = Create("zu5", "ZU5");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(received.size(), 1u);
    // The procedure already had the final handle while CreateWindowExA was still running.
    EXPECT_EQ(received[0].hwnd, window);
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(createdTitle, "ZU5");
    EXPECT_EQ(Create("Unregistered", "ZU5"), nullptr);
}

TEST_F(WindowTest, AProcedureThatRefusesWmCreateGetsNoWindow)
{
    Register("Refused", Refuser);
    EXPECT_EQ(Create("Refused", "R"), nullptr);
    // WM_CREATE and then WM_DESTROY: the half-made window is taken down again, and the journal
    // counts it as destroyed although the caller never got a handle.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_THAT(compat::Journal().destroyedWindows, ElementsAre("R"));
}

TEST_F(WindowTest, SendMessageCallsTheProcedureAtOnce)
{
    Register("ZU5", Recorder);
    HWND window = Create("ZU5", "ZU5");
    received.clear();
    EXPECT_EQ(SendMessageA(window, 0x8000, 3, 4), 42);
    EXPECT_THAT(received, ElementsAre(Received{window, 0x8000, 3, 4}));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "a sent message is never queued";
}

// WM_CLOSE's default handling destroys the window; WM_DESTROY is its last message.
TEST_F(WindowTest, CloseIsTurnedIntoDestructionAndTheWindowGetsNothingAfter)
{
    Register("ZU5", Recorder);
    HWND window = Create("ZU5", "ZU5");
    received.clear();
    // Recorder hands WM_CLOSE to DefWindowProcA, which destroys the window inside this call, so
    // both messages are recorded by the time it returns. No WM_ACTIVATEAPP comes between them
    // because the window was never shown.
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_THAT(received, ElementsAre(Received{window, WM_CLOSE, 0, 0}, Received{window, WM_DESTROY, 0, 0}));
    EXPECT_THAT(compat::Journal().destroyedWindows, ElementsAre("ZU5"));
    received.clear();

    // The handle is stale from here on. Getting 0 instead of 42 shows that Recorder was not
    // called, and each of the four calls leaves one error in the journal, in call order.
    EXPECT_EQ(SendMessageA(window, 0x8000, 0, 0), 0);
    MSG msg = {window, WM_KEYDOWN, 0, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_THAT(received, IsEmpty());
    EXPECT_THAT(compat::Journal().errors,
        ElementsAre("SendMessageA on destroyed window ZU5", "DispatchMessageA on destroyed window ZU5",
            "DestroyWindow on destroyed window ZU5", "ShowWindow on destroyed window ZU5"));
}

TEST_F(WindowTest, InputQueuedForAWindowDiesWithIt)
{
    Register("ZU5", Recorder);
    HWND window = Create("ZU5", "ZU5");
    compat::InjectMessage(0, WM_MOUSEMOVE, 0, 0);
    MSG msg;
    // Proves that the move was waiting, so the empty queue below is due to the destruction.
    // Recorder posts no quit message, which would otherwise be found there.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    DestroyWindow(window);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

namespace {

// x in the low 16 bits, y in the high 16 bits; the left button's flag of a mouse message's wParam.
LPARAM At(int x, int y)
{
    // At(25, 12) is 12 * 65536 + 25 = 786457. x is not masked, so a negative one would overwrite
    // the half that holds y.
    return static_cast<LPARAM>(static_cast<DWORD>(y) << 16 | static_cast<DWORD>(x));
}
constexpr WPARAM leftButton = 0x0001;

} // namespace

// As in the system's input queue: the moves that come before the program reads its queue reach it as one, with the
// latest position, unless something else came between them; a move read is never changed.
TEST_F(WindowTest, PointerMovesWaitingAtTheQueuesEndBecomeOne)
{
    Register("ZU5", Recorder);
    HWND window = Create("ZU5", "ZU5");
    compat::PostPointerMove(0, At(10, 10));
    compat::PostPointerMove(0, At(25, 12));
    // The press separates the moves: those to 10 and 25 become one before it, those to 30 and 40
    // one after it.
    compat::PostInputMessage(WM_LBUTTONDOWN, leftButton, At(25, 12));
    compat::PostPointerMove(leftButton, At(30, 12));
    compat::PostPointerMove(leftButton, At(40, 20));
    MSG msg;
    std::vector<Received> taken;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        taken.push_back({msg.hwnd, msg.message, msg.wParam, msg.lParam});
    // The queue has been emptied, so this move has nothing to join and arrives on its own.
    compat::PostPointerMove(0, At(41, 20));
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        taken.push_back({msg.hwnd, msg.message, msg.wParam, msg.lParam});
    EXPECT_THAT(taken,
        ElementsAre(Received{window, WM_MOUSEMOVE, 0, At(25, 12)},
            Received{window, WM_LBUTTONDOWN, leftButton, At(25, 12)},
            Received{window, WM_MOUSEMOVE, leftButton, At(40, 20)},
            Received{window, WM_MOUSEMOVE, 0, At(41, 20)}));
}

// The quit message comes once nothing else is waiting, carrying the exit code, and only once.
TEST_F(WindowTest, QuitComesAfterTheMessagesWaitingWithTheExitCode)
{
    Register("ZU5", Quitter);
    HWND window = Create("ZU5", "ZU5");
    compat::InjectMessage(0, WM_KEYDOWN, 65, 1);
    // Posted between the two key messages, yet expected after both. The window stays alive, so
    // Quitter's own code 5 plays no part.
    PostQuitMessage(3);
    compat::InjectMessage(0, WM_KEYUP, 65, 2);
    MSG msg;
    std::vector<Received> taken;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN)) << "PM_NOREMOVE leaves the message in place";
    // PeekMessageA returns true for WM_QUIT as well, so this loop ends only because the quit
    // message is handed out once.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        taken.push_back({msg.hwnd, msg.message, msg.wParam, msg.lParam});
    EXPECT_THAT(taken,
        ElementsAre(
            Received{window, WM_KEYDOWN, 65, 1}, Received{window, WM_KEYUP, 65, 2}, Received{nullptr, WM_QUIT, 3, 0}));
}

TEST_F(WindowTest, DestroyingAProgramWindowEndsItsLoopThroughWmQuit)
{
    Register("ZU5", Quitter);
    HWND window = Create("ZU5", "ZU5");
    // WM_DESTROY is handled within this call, so Quitter has already posted the quit message when
    // it returns.
    EXPECT_TRUE(DestroyWindow(window));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(WindowTest, DispatchCallsTheProcedureOfTheMessagesWindow)
{
    Register("First", Recorder);
    Register("Second", Quitter);
    HWND first = Create("First", "1");
    HWND second = Create("Second", "2");
    received.clear();
    // The messages are built by hand and never queued; the hwnd in each one alone picks the
    // procedure.
    MSG toSecond = {second, WM_LBUTTONDOWN, 1, 2, 0, {0, 0}};
    MSG toFirst = {first, 0x8000, 0, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&toSecond), 0);
    EXPECT_EQ(DispatchMessageA(&toFirst), 42);
    EXPECT_THAT(received, ElementsAre(Received{second, WM_LBUTTONDOWN, 1, 2}, Received{first, 0x8000, 0, 0}));
}

TEST_F(WindowTest, FilteredPeekIsNotOffered)
{
    Register("ZU5", Recorder);
    HWND window = Create("ZU5", "ZU5");
    compat::InjectMessage(0, WM_KEYDOWN, 1, 0);
    MSG msg;
    // Both filters would match the waiting key message, so false means the filter itself is
    // refused. The last peek shows that the refusals left the message in the queue.
    EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_THAT(compat::Journal().errors,
        ElementsAre("PeekMessageA with a filter is not supported", "PeekMessageA with a filter is not supported"));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, TranslateMessageReportsKeyMessagesAndQueuesNothing)
{
    Register("ZU5", Recorder);
    HWND window = Create("ZU5", "ZU5");
    // On Windows a translated key press can post a character message; here only the return value
    // is given, and the peek at the end finds the queue empty.
    for (UINT key : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}) {
        MSG msg = {window, key, 65, 0, 0, {0, 0}};
        EXPECT_TRUE(TranslateMessage(&msg)) << key;
    }
    for (UINT other : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_CLOSE}) {
        MSG msg = {window, other, 0, 0, 0, {0, 0}};
        EXPECT_FALSE(TranslateMessage(&msg)) << other;
    }
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// As on the platform, a shown window's destruction hides it and hands the activation on before WM_DESTROY, while it
// no longer counts as shown; a window never shown has no activation to hand on.
TEST_F(WindowTest, DestroyingAShownWindowHandsTheActivationOnFirst)
{
    Register("ZU5", Recorder);
    HWND shown = Create("ZU5", "shown");
    HWND hidden = Create("ZU5", "hidden");
    ShowWindow(shown, SW_SHOW);
    // Drops both WM_CREATE messages and whatever showing the window sent.
    received.clear();
    EXPECT_TRUE(DestroyWindow(shown));
    EXPECT_TRUE(DestroyWindow(hidden));
    // wParam FALSE is what WindowProc also gets when another program takes the screen; it tells
    // the two apart by closeRequested and IsWindowVisible.
    EXPECT_THAT(received,
        ElementsAre(Received{shown, WM_ACTIVATEAPP, FALSE, 0}, Received{shown, WM_DESTROY, 0, 0},
            Received{hidden, WM_DESTROY, 0, 0}));
}

TEST_F(WindowTest, ShowWindowTellsWhetherTheWindowWasVisible)
{
    Register("ZU5", Recorder);
    HWND window = Create("ZU5", "ZU5");
    EXPECT_FALSE(IsWindowVisible(window));
    // The result is the visibility before the call, not after it, so a first showing returns
    // false.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWDEFAULT));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_FALSE(ShowWindow(nullptr, SW_SHOW));
    EXPECT_FALSE(IsWindowVisible(nullptr));
    EXPECT_THAT(compat::Journal().errors, IsEmpty()) << "a null window is no misuse";
}

using CursorTest = CompatTest;

TEST_F(CursorTest, ShowCursorCountsUpAndDownFromZero)
{
    EXPECT_EQ(compat::CursorCount(), 0);
    // The result is the new count. The program's WindowProc hides the cursor once in WM_CREATE and
    // shows it once in WM_DESTROY, which brings the count back to where it began.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(compat::CursorCount(), 0);
    EXPECT_THAT(compat::Journal().cursorCounts, ElementsAre(-1, -2, -1, 0));
}

TEST_F(WindowTest, MessageBoxRecordsWhatItShowedAndTheStateAroundIt)
{
    Register("ZU5", Recorder);
    HWND window = Create("ZU5", "ZU5");
    ShowCursor(FALSE);
    LPDIRECTDRAW2 directDraw = OpenDisplay();
    EXPECT_EQ(MessageBoxA(window, "while taken", "A", MB_OK), IDOK);
    // This is the last reference, so the display closes here and the next box is recorded with
    // displayOpen false. StartupFailed relies on the same order: release, message box, then
    // DestroyWindow.
    directDraw->Release();
    EXPECT_EQ(MessageBoxA(window, "after release", "B", MB_OK), IDOK);
    DestroyWindow(window);
    // A destroyed owner does not stop the box; it is only recorded as no longer alive.
    EXPECT_EQ(MessageBoxA(window, "after destruction", "C", MB_OK), IDOK);
    const auto& boxes = compat::Journal().messageBoxes;
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "while taken");
    EXPECT_EQ(boxes[0].caption, "A");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(boxes[0].displayOpen);
    EXPECT_TRUE(boxes[0].ownerAlive);
    EXPECT_EQ(boxes[0].cursorCount, -1);
    EXPECT_FALSE(boxes[1].displayOpen);
    EXPECT_TRUE(boxes[1].ownerAlive);
    EXPECT_FALSE(boxes[2].ownerAlive);
    // The one list across windows, cursor, display and boxes, so it fixes their order relative to
    // each other, which the separate lists cannot show.
    EXPECT_THAT(compat::Journal().events,
        ElementsAre("window created ZU5", "cursor -1", "display open 640x480x8", "message box \"while taken\" \"A\"",
            "freed DirectDraw", "display closed", "message box \"after release\" \"B\"", "window destroyed ZU5",
            "message box \"after destruction\" \"C\""));
}
