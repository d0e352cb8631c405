// Start-up: the argument text, the random starting points and every way the set-up can fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform_calls.h"
#include "tests/program/isolated_run.h"
#include "tests/program/program_run.h"
#include "tests/program/reference_scene.h"

using compat::Journal;

TEST(ArgumentText, PreviewAndSettingsRequestsEndAtOnce)
{
    for (const char* arguments : {"/p 1234", "/c", "-c", "xp", "/c:1234"}) {
        RunIsolated([arguments] {
            compat::Reset();
            EXPECT_EQ(RunProgram(arguments, 1), 0) << arguments;
            EXPECT_EQ(compat::FramesPresented(), 0u) << arguments;
            EXPECT_TRUE(Journal().events.empty()) << arguments << ": no window, no display";
        });
    }
}

TEST(ArgumentText, AnythingElseRunsTheAnimation)
{
    for (const char* arguments : {"/s", "", "/P", "/C", "p", "c", "/S 1234"}) {
        RunIsolated([arguments] {
            compat::Reset();
            EXPECT_EQ(RunProgram(arguments, 3), 0) << '"' << arguments << '"';
            EXPECT_EQ(compat::FramesPresented(), 3u) << '"' << arguments << '"';
            EXPECT_TRUE(compat::LiveObjects().empty());
        });
    }
}

TEST(StartingPoints, TickCountSelectsThePathRows)
{
    struct Case {
        DWORD tick;
        int rowA;
        int rowB;
    };
    for (const Case& c : {Case{1, 41, 23}, Case{0, 38, 34}, Case{1, 41, 23}}) {
        RunIsolated([c] {
            compat::Reset();
            compat::SetTicks(c.tick, 1);
            FrameRecorder recorder;
            RunProgram("/s", 3);
            ASSERT_EQ(recorder.Frames().size(), 3u);
            // The first frame shows the drawn rows, and each later frame one row further on.
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(recorder.Frames()[i].pixels == ReferenceScene((c.rowA + i) % 53, (c.rowB + i) % 53))
                    << "tick " << c.tick << ", frame " << i;
        });
    }
}

namespace {

const char failureText[] = "DirectDraw object can not be created!";

// Everything ReleaseDisplay gives back, in its order, by the labels the layer gives them.
const std::vector<std::string> releaseOrder = {
    "primary", "backbuffer", "offscreen 640x480 #2", "palette #1", "offscreen 640x480 #1", "offscreen 32x30 #1",
    "offscreen 640x480 #3", "DirectDraw"};

// Objects in the order start-up creates them; a failure after the n-th leaves the first n to release.
const std::vector<std::vector<std::string>> creationSteps = {
    {"DirectDraw"},         {"primary", "backbuffer"}, {"offscreen 640x480 #1"}, {"offscreen 640x480 #2"},
    {"offscreen 32x30 #1"}, {"offscreen 640x480 #3"},  {"palette #1"}};

struct FailurePoint {
    const char* call;
    int use;
    int stepsDone;        // creation steps complete when the call fails
    std::vector<std::string> dropped;  // objects made and given back on the spot, before anything else
};

std::vector<std::string> ExpectedFreed(const FailurePoint& point)
{
    std::vector<std::string> created;
    for (int i = 0; i < point.stepsDone; ++i)
        created.insert(created.end(), creationSteps[i].begin(), creationSteps[i].end());
    std::vector<std::string> freed = point.dropped;
    for (const std::string& label : releaseOrder)
        if (std::find(created.begin(), created.end(), label) != created.end())
            freed.push_back(label);
    return freed;
}

}  // namespace

// From the display-mode request on, every failure releases everything, shows the message, then destroys the window.
TEST(StartupFailure, ReleasesEverythingShowsTheMessageAndDestroysTheWindow)
{
    const FailurePoint points[] = {
        {"SetDisplayMode", 1, 1, {}},
        {"CreateSurface", 1, 1, {}},
        {"QueryInterface", 2, 1, {"primary", "backbuffer"}},  // the primary goes with its first interface
        {"GetAttachedSurface", 1, 2, {}},
        {"FindResourceA", 1, 2, {}},
        {"LoadResource", 2, 3, {}},
        {"LockResource", 3, 4, {}},
        {"CreateSurface", 4, 4, {}},
        {"QueryInterface", 5, 4, {"offscreen 32x30 #1"}},
        {"Lock", 2, 3, {"offscreen 640x480 #2"}},
        {"FindResourceA", 4, 5, {}},
        {"FindResourceA", 5, 6, {}},
        {"CreatePalette", 1, 6, {}},
        {"SetPalette", 1, 7, {}},
        {"Lock", 5, 7, {}},  // the overlay's key pixel
        {"SetColorKey", 1, 7, {}},
        {"SetColorKey", 2, 7, {}},
    };
    for (const FailurePoint& point : points) {
        RunIsolated([point] {
            const std::string where = std::string(point.call) + " #" + std::to_string(point.use);
            compat::Reset();
            compat::FailCall(point.call, point.use);
            EXPECT_EQ(RunProgram("/s", -1), 0) << where;
            const auto& journal = Journal();
            EXPECT_EQ(journal.freed, ExpectedFreed(point)) << where;
            ASSERT_EQ(journal.messageBoxes.size(), 1u) << where;
            const auto& box = journal.messageBoxes[0];
            EXPECT_EQ(box.text, failureText);
            EXPECT_EQ(box.caption, "ZU5");
            EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
            EXPECT_TRUE(box.ownerAlive) << where << ": the box comes before the window goes";
            EXPECT_FALSE(box.displayOpen) << where << ": the desktop is back before the box";
            EXPECT_EQ(box.cursorCount, -1) << where << ": the cursor shows again only after the box";
            EXPECT_EQ(journal.destroyedWindows, std::vector<std::string>{"ZU5"}) << where;
            EXPECT_EQ(compat::CursorCount(), 0) << where;
            EXPECT_EQ(compat::FramesPresented(), 0u) << where;
            EXPECT_TRUE(compat::LiveObjects().empty()) << where;
            EXPECT_TRUE(journal.errors.empty()) << where << ": " << (journal.errors.empty() ? "" : journal.errors[0]);
        });
    }
}

// Before the display-mode request, failures end the program silently and leave the window.
TEST(StartupFailure, EarlyFailuresEndSilently)
{
    struct Case {
        const char* call;
        std::vector<std::string> freed;
        bool windowMade;
    };
    const Case cases[] = {
        {"RegisterClassExA", {}, false},
        {"DirectDrawCreate", {}, true},
        {"QueryInterface", {"DirectDraw"}, true},
    };
    for (const Case& c : cases) {
        RunIsolated([&c] {
            compat::Reset();
            compat::FailCall(c.call, 1);
            EXPECT_EQ(RunProgram("/s", -1), 0) << c.call;
            const auto& journal = Journal();
            EXPECT_EQ(journal.freed, c.freed) << c.call;
            EXPECT_TRUE(journal.messageBoxes.empty()) << c.call;
            EXPECT_TRUE(journal.destroyedWindows.empty()) << c.call;
            EXPECT_EQ(compat::CursorCount(), c.windowMade ? -1 : 0) << c.call << ": the window stays, cursor hidden";
            EXPECT_FALSE(compat::DisplayOpen()) << c.call;
            EXPECT_TRUE(compat::LiveObjects().empty()) << c.call;
            EXPECT_TRUE(journal.errors.empty()) << c.call;
        });
    }
}

// The program does not check these; a failure changes nothing it shows.
TEST(StartupFailure, UncheckedCallsDoNotStopTheProgram)
{
    for (const char* call : {"SetCooperativeLevel", "Unlock"}) {
        RunIsolated([call] {
            compat::Reset();
            compat::FailCall(call, call == std::string("Unlock") ? 5 : 1);
            EXPECT_EQ(RunProgram("/s", 2), 0) << call;
            EXPECT_EQ(compat::FramesPresented(), 2u) << call;
            EXPECT_TRUE(Journal().messageBoxes.empty()) << call;
        });
    }
}

TEST(ReleaseDisplay, ASecondReleaseDoesNothing)
{
    RunIsolated([] {
        compat::Reset();
        compat::FailCall("SetColorKey", 2);
        RunProgram("/s", -1);
        const auto freed = Journal().freed;
        ReleaseDisplay();
        ReleaseDisplay();
        EXPECT_EQ(Journal().freed, freed);
        EXPECT_TRUE(Journal().errors.empty());
    });
    RunIsolated([] {
        compat::Reset();
        RunProgram("/s", 2);
        EXPECT_EQ(Journal().freed, releaseOrder) << "the end of a run releases in this order";
        ReleaseDisplay();
        EXPECT_EQ(Journal().freed, releaseOrder);
        EXPECT_TRUE(Journal().errors.empty());
    });
}

namespace {

// The uses of failable calls that a start-up makes, in order, up to the first frame's first copy.
std::vector<std::pair<std::string, int>> StartUpCalls()
{
    std::vector<std::pair<std::string, int>> calls;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return calls;
    // The walk is recorded in a child of its own, like every run, and handed back line by line.
    RunIsolated([&pipeEnds] {
        compat::Reset();
        bool framing = false;
        std::string lines;
        compat::SetFailurePlan([&](const std::string& call, int use) -> HRESULT {
            framing = framing || call == "BltFast";
            if (!framing)
                lines += call + " " + std::to_string(use) + "\n";
            return 0;
        });
        RunProgram("/s", 1);
        EXPECT_EQ(write(pipeEnds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    });
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    std::istringstream lines(text);
    std::string call;
    for (int use; lines >> call >> use;)
        calls.emplace_back(call, use);
    return calls;
}

} // namespace

// Every use of every call that can fail during start-up, failed in turn: the program ends with 0, leaves nothing
// alive and touches nothing released, and shows the message exactly where a failure goes through StartupFailed.
TEST(StartupFailure, EveryCallThatCanFailAtStartUp)
{
    const auto calls = StartUpCalls();
    std::set<std::string> names;
    for (const auto& [call, use] : calls)
        names.insert(call);
    EXPECT_EQ(names,
        (std::set<std::string> { "RegisterClassExA", "CreateWindowExA", "DirectDrawCreate", "SetCooperativeLevel",
            "QueryInterface", "SetDisplayMode", "CreateSurface", "GetAttachedSurface", "FindResourceA", "LoadResource",
            "LockResource", "SizeofResource", "Lock", "Unlock", "CreatePalette", "SetPalette", "SetColorKey" }));
    for (const auto& [call, use] : calls) {
        RunIsolated([call = call, use = use] {
            const std::string where = call + " #" + std::to_string(use);
            enum class Outcome { silentEnd, runsOn, runsWithoutAWindow, message };
            Outcome expected = Outcome::message;
            if (call == "RegisterClassExA" || call == "DirectDrawCreate" || (call == "QueryInterface" && use == 1))
                expected = Outcome::silentEnd;
            // The overlay's load is the one unlock that matters: left locked, it cannot be locked for its key.
            else if (call == "SetCooperativeLevel" || (call == "Unlock" && use != 4))
                expected = Outcome::runsOn;
            else if (call == "CreateWindowExA")
                expected = Outcome::runsWithoutAWindow;
            compat::Reset();
            compat::FailCall(call, use);
            // Without a window no input reaches the program; the quit message is the one way out left.
            if (expected == Outcome::runsWithoutAWindow)
                compat::SetPresentHook([](const compat::Frame& shown) {
                    if (shown.number == 1)
                        PostQuitMessage(0);
                });
            EXPECT_EQ(RunProgram("/s", 2), 0) << where;
            const auto& journal = Journal();
            const bool running = expected == Outcome::runsOn || expected == Outcome::runsWithoutAWindow;
            EXPECT_EQ(compat::FramesPresented(), running ? 2u : 0u) << where;
            EXPECT_EQ(journal.messageBoxes.size(), expected == Outcome::message ? 1u : 0u) << where;
            if (expected == Outcome::message && !journal.messageBoxes.empty()) {
                EXPECT_EQ(journal.messageBoxes[0].text, failureText) << where;
            }
            EXPECT_EQ(
                journal.destroyedWindows.size(), expected == Outcome::message || expected == Outcome::runsOn ? 1u : 0u)
                << where;
            EXPECT_TRUE(compat::LiveObjects().empty()) << where;
            EXPECT_FALSE(compat::DisplayOpen()) << where;
            EXPECT_TRUE(journal.errors.empty()) << where << ": " << (journal.errors.empty() ? "" : journal.errors[0]);
        });
    }
    std::printf("%zu uses of %zu calls failed in turn\n", calls.size(), names.size());
}
