// The idle watcher on X11, under openbox on an Xvfb server of the test's own, input by xdotool: zu5 comes after the
// idle time and goes at the next input, round after round; an inhibitor on the session bus holds it off until its
// caller lets go or leaves; and the watcher's faults end it with its line and nothing left running.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktops/x_desktop.h"
#include "tests/idle/desktop_part_stand_in.h"
#include "tests/idle/watched_session.h"
#include "tests/linux/child_process.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"

using namespace std::chrono_literals;

namespace {

// The watcher's idle time in the tests, 3 s, and the same in its own words.
constexpr auto idleTime = 3000ms;
const std::string idleMinutes = "0.05";

bool SceneShown(const XvfbServer& server)
{
    ScreenImage screen;
    std::string why;
    return TakeScreenshot(server, screen, why)
        && (FittedShownRows(screen, why) || ScaledShownRows(screen, why));
}

// A key tapped on `server`, as the user's.
bool Tap(const XvfbServer& server)
{
    return Xdotool(server, { "key", "a" });
}

// A program's connection to the session bus, its own unique name, for as long as it lives.
class BusCaller {
public:
    explicit BusCaller(const std::string& address)
    {
        connection_ = g_dbus_connection_new_for_address_sync(address.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }
    ~BusCaller() { Leave(); }
    BusCaller(const BusCaller&) = delete;
    BusCaller& operator=(const BusCaller&) = delete;

    // org.freedesktop.ScreenSaver's Inhibit: the cookie, or 0 where it was refused.
    std::uint32_t Inhibit(const char* application, const char* reason)
    {
        GVariant* reply = Call("Inhibit", g_variant_new("(ss)", application, reason), G_VARIANT_TYPE("(u)"));
        if (reply == nullptr)
            return 0;
        std::uint32_t cookie = 0;
        g_variant_get(reply, "(u)", &cookie);
        g_variant_unref(reply);
        return cookie;
    }
    bool UnInhibit(std::uint32_t cookie)
    {
        GVariant* reply = Call("UnInhibit", g_variant_new("(u)", cookie), nullptr);
        if (reply != nullptr)
            g_variant_unref(reply);
        return reply != nullptr;
    }
    // As a program that ends without letting go.
    void Leave()
    {
        if (connection_ == nullptr)
            return;
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
        connection_ = nullptr;
    }
    bool Connected() const { return connection_ != nullptr; }

private:
    GVariant* Call(const char* method, GVariant* arguments, const GVariantType* answer)
    {
        return g_dbus_connection_call_sync(connection_, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
            "org.freedesktop.ScreenSaver", method, arguments, answer, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    }

    GDBusConnection* connection_ = nullptr;
};

class X11Watch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop_.Ready()) << desktop_.Problem();
        ASSERT_TRUE(bus_.Ready()) << bus_.Problem();
    }
    EnvironmentChanges Environment() const
    {
        EnvironmentChanges changes = desktop_.Server().Environment();
        for (auto& change : bus_.Environment())
            changes.push_back(change);
        changes.push_back({ "WAYLAND_DISPLAY", std::nullopt });
        return changes;
    }

    XDesktop desktop_ { 1280, 720, {}, WindowManager::openbox };
    SessionBus bus_;
};

// Three rounds: input before the idle time holds it off, zu5 comes once the time has passed since the last input and
// shows its picture, and a key ends it and arms the watch again.
TEST_F(X11Watch, StartsZu5AfterTheIdleTimeAndArmsAgainAtTheNextInput)
{
    ASSERT_TRUE(Tap(desktop_.Server()));
    auto lastInput = std::chrono::steady_clock::now();
    Watcher watcher(idleMinutes, Environment());
    ASSERT_TRUE(watcher.Says("watching the X server's MIT-SCREEN-SAVER idle time")) << watcher.Errors();
    std::this_thread::sleep_until(lastInput + 2s);
    ASSERT_TRUE(Xdotool(desktop_.Server(), { "mousemove_relative", "--", "5", "0" }));
    lastInput = std::chrono::steady_clock::now();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::optional<pid_t> saver = watcher.WaitForSaver(lastInput + idleTime + sceneShowingTime);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(saver) << watcher.Errors();
        EXPECT_GE(started - lastInput, idleTime - 100ms) << "zu5 came before the idle time had passed";
        ASSERT_TRUE(WaitUntil([&] { return SceneShown(desktop_.Server()); }, started + sceneShowingTime))
            << "zu5 shows no picture";
        ASSERT_TRUE(Tap(desktop_.Server()));
        lastInput = std::chrono::steady_clock::now();
        ASSERT_TRUE(watcher.WaitForNoSaver(lastInput + inputEndingTime + 1s)) << "the key did not end zu5";
    }
    EXPECT_EQ(watcher.End(), 0) << watcher.Errors();
}

// A film's hold on the session bus keeps zu5 off for as long as its caller is there; another caller cannot let it
// go; once the caller leaves the bus without UnInhibit, zu5 comes after the idle time.
TEST_F(X11Watch, AnInhibitorHoldsItOffUntilItsCallerLeavesTheBus)
{
    Watcher watcher(idleMinutes, Environment());
    ASSERT_TRUE(watcher.Says("its own org.freedesktop.ScreenSaver's inhibitors")) << watcher.Errors();
    BusCaller player(bus_.Address());
    BusCaller other(bus_.Address());
    ASSERT_TRUE(player.Connected() && other.Connected());
    const std::uint32_t cookie = player.Inhibit("player", "a film");
    ASSERT_NE(cookie, 0u) << watcher.Errors();
    EXPECT_TRUE(other.UnInhibit(cookie));
    ASSERT_FALSE(watcher.WaitForSaver(std::chrono::steady_clock::now() + 3 * idleTime)) << "zu5 came over the film";
    EXPECT_TRUE(watcher.Says("not starting zu5: an inhibitor holds it off (player: a film)")) << watcher.Errors();
    player.Leave();
    const auto left = std::chrono::steady_clock::now();
    ASSERT_TRUE(watcher.WaitForSaver(left + idleTime + sceneShowingTime)) << watcher.Errors();
    EXPECT_GE(std::chrono::steady_clock::now() - left, idleTime - 100ms) << "zu5 came before the idle time after";

    // And UnInhibit lets go as leaving does.
    ASSERT_TRUE(WaitUntil([&] { return SceneShown(desktop_.Server()); }, std::chrono::steady_clock::now() + sceneShowingTime));
    ASSERT_TRUE(Tap(desktop_.Server()));
    ASSERT_TRUE(watcher.WaitForNoSaver(std::chrono::steady_clock::now() + inputEndingTime + 1s));
    const std::uint32_t second = other.Inhibit("call", "a call");
    ASSERT_NE(second, 0u);
    ASSERT_FALSE(watcher.WaitForSaver(std::chrono::steady_clock::now() + 2 * idleTime)) << "zu5 came over the call";
    ASSERT_TRUE(other.UnInhibit(second));
    ASSERT_TRUE(watcher.WaitForSaver(std::chrono::steady_clock::now() + idleTime + sceneShowingTime))
        << watcher.Errors();
    EXPECT_EQ(watcher.End(), 0) << watcher.Errors();
}

// A hold that only the desktop knows of keeps zu5 off while it lasts, and zu5 comes after the idle time once it has
// gone: logind's lock of the session (on a system bus of the test's own), or the desktop's own screen saver shown
// (where the desktop, not the watcher, owns org.freedesktop.ScreenSaver).
TEST_F(X11Watch, TheDesktopsHoldsKeepItOffWhileTheyLast)
{
    struct Case {
        const char* name;
        bool systemBus;
        const char* service;
        const char* path;
        const char* interface;
        const char* member;
        const char* asked;
        const char* hold;
    };
    for (const Case& c : std::vector<Case> {
             { "SessionLocked", true, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                 "org.freedesktop.login1.Session", "LockedHint", "logind's lock of the session",
                 "not starting zu5: the session is locked" },
             { "DesktopsSaverShown", false, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                 "org.freedesktop.ScreenSaver", "GetActive", "the desktop's org.freedesktop.ScreenSaver",
                 "not starting zu5: the desktop's own screen saver is active" },
         }) {
        SCOPED_TRACE(c.name);
        SessionBus system;
        ASSERT_TRUE(system.Ready()) << system.Problem();
        DesktopPartStandIn part(
            c.systemBus ? system.Address() : bus_.Address(), c.service, c.path, c.interface, c.member, true);
        ASSERT_TRUE(part.Ready()) << part.Problem();
        EnvironmentChanges environment = Environment();
        environment.push_back({ "DBUS_SYSTEM_BUS_ADDRESS", system.Address() });
        ASSERT_TRUE(Tap(desktop_.Server()));
        Watcher watcher(idleMinutes, environment);
        ASSERT_TRUE(watcher.Says(c.asked)) << watcher.Errors();
        ASSERT_FALSE(watcher.WaitForSaver(std::chrono::steady_clock::now() + 3 * idleTime)) << "zu5 came over the hold";
        EXPECT_TRUE(watcher.Says(c.hold)) << watcher.Errors();
        part.Answer(false);
        const auto gone = std::chrono::steady_clock::now();
        // The hold is looked at again once every idle time, and the idle time counted from its end.
        ASSERT_TRUE(watcher.WaitForSaver(gone + 2 * idleTime + sceneShowingTime)) << watcher.Errors();
        EXPECT_GE(std::chrono::steady_clock::now() - gone, idleTime - 100ms) << "zu5 came before the idle time after";
        EXPECT_EQ(watcher.End(), 0) << watcher.Errors();
    }
}

// A signal ends the watcher and the zu5 it started, each with 0.
TEST_F(X11Watch, ASignalEndsItAndItsZu5)
{
    Watcher watcher(idleMinutes, Environment());
    const std::optional<pid_t> saver = watcher.WaitForSaver(std::chrono::steady_clock::now() + idleTime + sceneShowingTime);
    ASSERT_TRUE(saver) << watcher.Errors();
    ASSERT_TRUE(WaitUntil([&] { return SceneShown(desktop_.Server()); }, std::chrono::steady_clock::now() + sceneShowingTime));
    EXPECT_EQ(watcher.End(), 0) << watcher.Errors();
    EXPECT_TRUE(Gone(*saver));
}

// The second watcher of a session ends at once; the first goes on.
TEST_F(X11Watch, OneWatchesASession)
{
    Watcher first(idleMinutes, Environment());
    ASSERT_TRUE(first.Says("watching")) << first.Errors();
    Watcher second(idleMinutes, Environment());
    EXPECT_EQ(second.WaitForExit(endingTimeout), 1);
    EXPECT_NE(second.Errors().find("zu5-idle: already watching this session\n"), std::string::npos) << second.Errors();
    EXPECT_TRUE(first.WaitForSaver(std::chrono::steady_clock::now() + idleTime + sceneShowingTime)) << first.Errors();
}

// A zu5 that ends by itself with an error is told of, and not started again until the user has been back.
TEST_F(X11Watch, AZu5ThatFailsIsNotStartedAgainAndAgain)
{
    Folder folder;
    const std::string runs = folder.Path() + "/runs";
    ASSERT_TRUE(folder.Holds("zu5", "#!/bin/sh\necho \"$1\" >> '" + runs + "'\nexit 3\n"));
    ASSERT_TRUE(folder.HoldsACopyOf(WatcherProgram(), "zu5-idle"));
    ChildProcess watcher({ folder.Path() + "/zu5-idle", "0.02" }, Environment());
    auto lines = [&] {
        std::ifstream in(runs);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line == "/s";
        return count;
    };
    ASSERT_TRUE(WaitUntil([&] { return lines() == 1; }, std::chrono::steady_clock::now() + 10s)) << watcher.Errors();
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(lines(), 1) << "started again without input";
    EXPECT_NE(watcher.Errors().find("zu5 ended with exit code 3; it starts again after the next input"), std::string::npos)
        << watcher.Errors();
    ASSERT_TRUE(Tap(desktop_.Server()));
    EXPECT_TRUE(WaitUntil([&] { return lines() == 2; }, std::chrono::steady_clock::now() + 10s)) << watcher.Errors();
    EXPECT_EQ(watcher.WaitForExit(0ms), std::nullopt) << watcher.Errors();
}

// The X server ending under the watcher, while zu5 runs: both end, the watcher with 2 and its line.
TEST(X11WatchFaults, TheServersEndEndsItAndItsZu5)
{
    auto server = std::make_unique<XvfbServer>(1280, 720);
    ASSERT_TRUE(server->Running());
    EnvironmentChanges environment = server->Environment();
    environment.push_back({ "WAYLAND_DISPLAY", std::nullopt });
    environment.push_back({ "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus" });
    Watcher watcher("0.03", environment);
    const std::optional<pid_t> saver = watcher.WaitForSaver(std::chrono::steady_clock::now() + 2s + sceneShowingTime);
    ASSERT_TRUE(saver) << watcher.Errors();
    const std::string display = server->Display();
    server.reset();
    EXPECT_EQ(watcher.WaitForExit(endingTimeout + endingTimeout), 2) << watcher.Errors();
    EXPECT_NE(watcher.Errors().find("zu5-idle: the display went away: the X server at DISPLAY=" + display
                  + " ended the connection\n"),
        std::string::npos)
        << watcher.Errors();
    EXPECT_TRUE(WaitUntil([&] { return Gone(*saver); }, std::chrono::steady_clock::now() + endingTimeout));
}

// What it cannot watch with, it says in one line and ends with 1, having started nothing.
TEST(X11WatchFaults, RefusesWhatItCannotWatchWith)
{
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    Folder alone;
    ASSERT_TRUE(alone.HoldsACopyOf(WatcherProgram(), "zu5-idle"));
    EnvironmentChanges display = server.Environment();
    display.push_back({ "WAYLAND_DISPLAY", std::nullopt });
    EnvironmentChanges noDisplay = { { "DISPLAY", std::nullopt }, { "WAYLAND_DISPLAY", std::nullopt } };
    EnvironmentChanges lonely = display;
    lonely.push_back({ "PATH", "/nonexistent" });
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        EnvironmentChanges environment;
        std::string line;
    };
    for (const Case& c : std::vector<Case> {
             { "NoTime", { WatcherProgram() }, display, "zu5-idle: the idle time is missing" },
             { "NotATime", { WatcherProgram(), "soon" }, display,
                 "zu5-idle: the idle time must be a positive number of minutes, not 'soon'\n" },
             { "NoTimeAtAll", { WatcherProgram(), "0" }, display,
                 "zu5-idle: the idle time must be a positive number of minutes, not '0'\n" },
             { "NoZu5", { alone.Path() + "/zu5-idle", "5" }, lonely,
                 "zu5-idle: zu5 is not installed: it is neither beside zu5-idle nor on PATH\n" },
             { "NoDisplay", { WatcherProgram(), "5" }, noDisplay,
                 "zu5-idle: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n" },
             { "NoServer", { WatcherProgram(), "5" }, { { "DISPLAY", ":99999" }, { "WAYLAND_DISPLAY", std::nullopt } },
                 "zu5-idle: no display: no X server answers at DISPLAY=:99999\n" },
         }) {
        SCOPED_TRACE(c.name);
        ChildProcess watcher(c.argv, c.environment);
        EXPECT_EQ(watcher.WaitForExit(endingTimeout), 1);
        EXPECT_NE(watcher.Errors().find(c.line), std::string::npos) << watcher.Errors();
    }
}

} // namespace
