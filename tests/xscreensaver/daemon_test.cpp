// zu5 under the real X11 screen-saver daemon, run as an unprivileged user on an Xvfb server of the test's own, with one
// monitor or two: activated, each monitor shows the scene scaled into it; deactivated, every zu5 is gone.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <ostream>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/readme_recipes.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"
#include "tests/linux/xinerama_server.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// The processes running `program`, found by the file they execute.
std::vector<pid_t> ProcessesOf(const std::string& program)
{
    std::vector<pid_t> found;
    for (pid_t id : RunningProcesses()) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(id) + "/exe", error);
        if (!error && target == program)
            found.push_back(id);
    }
    return found;
}

// A home of its own, readable by the daemon's user, with zu5 copied in and the daemon set to run only zu5 at once:
// by settings of the test's own, or by `readmeSettings`, the README's, with the copy named where they name `zu5`.
class DaemonHome {
public:
    DaemonHome(const passwd* user, const std::string& readmeSettings)
    {
        char pattern[] = "/tmp/zu5-daemon-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        path_ = pattern;
        program_ = path_ + "/zu5";
        std::filesystem::copy_file(Zu5Program(), program_);
        std::ofstream settings(path_ + "/.xscreensaver");
        if (readmeSettings.empty())
            settings << "mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                     << "dpmsEnabled: False\ntimeout: 1:00:00\nprograms: \"ZU5\" " << program_ << " --root \\n\n";
        else
            settings << OwnCopyNamed(readmeSettings);
        settings.close();
        chmod(path_.c_str(), 0755);
        if (user != nullptr)
            for (const std::string& file : { path_, program_, path_ + "/.xscreensaver" })
                ready_ = chown(file.c_str(), user->pw_uid, user->pw_gid) == 0;
        else
            ready_ = true;
    }
    ~DaemonHome()
    {
        if (!path_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }

    bool Ready() const
    {
        return ready_;
    }
    const std::string& Path() const
    {
        return path_;
    }
    const std::string& Program() const
    {
        return program_;
    }

private:
    // The daemon puts its own hack folder first on the hacks' PATH, where an installed zu5 would be found before the
    // test's copy: the copy is named by its path where the settings' programs name `zu5`.
    std::string OwnCopyNamed(const std::string& settings) const
    {
        std::string named = settings;
        const std::string word = " zu5 ";
        for (std::size_t at = named.find(word); at != std::string::npos; at = named.find(word, at + program_.size()))
            named.replace(at + 1, word.size() - 2, program_);
        return named;
    }

    std::string path_;
    std::string program_;
    bool ready_ = false;
};

bool Command(const XvfbServer& server, const std::string& request)
{
    std::string output;
    return RunTool({ ZU5_XSCREENSAVER_COMMAND, request }, server.Environment(), output) == 0;
}

// A screen of its own size and Xvfb's further arguments (Xinerama's screens), and where its monitors lie (none: the
// screen is one).
struct Layout {
    std::string name;
    int width;
    int height;
    // Xinerama's heads, side by side, on Xorg's dummy driver in place of Xvfb; none: one Xvfb screen.
    std::vector<XineramaServer::Head> heads;
    // The README's ~/.xscreensaver for ZU5 alone, naming the test's copy, in place of the test's own settings.
    bool readmeSettings = false;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

ScreenImage Crop(const ScreenImage& image, const std::array<int, 4>& rect)
{
    const auto& [left, top, width, height] = rect;
    ScreenImage part;
    part.width = width;
    part.height = height;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            part.pixels.push_back(image.At(x, y));
    return part;
}

class Daemon : public testing::TestWithParam<Layout> {};

// One zu5 per monitor, each showing the scene scaled into its monitor; all of them gone on deactivation.
TEST_P(Daemon, ShowsTheSceneWhenActivatedAndEndsItWhenDeactivated)
{
    const Layout& layout = GetParam();
    std::vector<std::array<int, 4>> monitors;
    for (const XineramaServer::Head& head : layout.heads)
        monitors.push_back({ monitors.empty() ? 0 : monitors.back()[0] + monitors.back()[2], 0, head.width, head.height });
    if (monitors.empty())
        monitors.push_back({ 0, 0, layout.width, layout.height });
    // The daemon will not run hacks as root; as root the test runs it as nobody.
    const passwd* user = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    ASSERT_TRUE(geteuid() != 0 || user != nullptr) << "no user nobody to run the daemon as";
    std::unique_ptr<XvfbServer> xvfb;
    std::unique_ptr<XineramaServer> xorg;
    if (layout.heads.empty())
        xvfb = std::make_unique<XvfbServer>(layout.width, layout.height);
    else
        xorg = std::make_unique<XineramaServer>(layout.heads);
    ASSERT_TRUE(xvfb != nullptr ? xvfb->Running() : xorg->Running()) << "the X server did not start";
    const XvfbServer& server = xvfb != nullptr ? *xvfb : xorg->Server();
    const std::string readme = layout.readmeSettings ? Joined(ReadmeBlock("For ZU5 alone, `~/.xscreensaver` holds")) : "";
    ASSERT_TRUE(!layout.readmeSettings || !readme.empty()) << "no ~/.xscreensaver for ZU5 alone in README.md";
    DaemonHome home(user, readme);
    ASSERT_TRUE(home.Ready());

    std::vector<std::string> argv;
    if (user != nullptr)
        argv = { ZU5_SETPRIV, "--reuid=nobody", "--regid=" + std::to_string(user->pw_gid), "--clear-groups" };
    argv.insert(argv.end(), { ZU5_XSCREENSAVER, "-no-splash" });
    EnvironmentChanges environment = server.Environment();
    environment.insert(environment.end(),
        { { "HOME", home.Path() }, { "USER", user != nullptr ? "nobody" : std::getenv("USER") },
            { "LOGNAME", user != nullptr ? "nobody" : std::getenv("USER") }, { "XDG_CONFIG_HOME", std::nullopt },
            { "XSCREENSAVER_WINDOW", std::nullopt } });
    ChildProcess daemon(argv, environment);
    ASSERT_TRUE(daemon.Started());

    // The daemon answers commands once it is up.
    const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
    bool activated = false;
    while (!activated && std::chrono::steady_clock::now() < deadline && !daemon.WaitForExit(200ms))
        activated = Command(server, "-activate");
    ASSERT_TRUE(activated) << "the daemon took no -activate; its errors: " << daemon.Errors();

    WindowWatch watch(server);
    ASSERT_TRUE(watch.Connected());
    // Each monitor has a zu5 of its own, each moving on at its own pace.
    const SceneLook look = [&](std::string& why) -> std::optional<std::vector<std::pair<int, int>>> {
        ScreenImage image;
        // Straight off the root: the daemon's windows may be of other visuals than the root's.
        if (!watch.Grab(image, why))
            return std::nullopt;
        std::vector<std::pair<int, int>> shown;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            const auto rows = FittedShownRows(Crop(image, monitors[i]), why);
            if (!rows) {
                why = "monitor " + std::to_string(i) + ": " + why;
                return std::nullopt;
            }
            shown.push_back(*rows);
        }
        return shown;
    };
    std::string why;
    ASSERT_TRUE(WaitForMovingScene(look, daemon, deadline, why)) << why << "; the daemon's errors: " << daemon.Errors();
    ASSERT_EQ(ProcessesOf(home.Program()).size(), monitors.size());

    ASSERT_TRUE(Command(server, "-deactivate"));
    const auto gone = std::chrono::steady_clock::now() + endingTimeout;
    while (!ProcessesOf(home.Program()).empty() && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ProcessesOf(home.Program()).empty())
        << "zu5 still runs " << endingTimeout.count() << " s after -deactivate";
    EXPECT_EQ(daemon.WaitForExit(0ms), std::nullopt) << "the daemon ended: " << daemon.Errors();
}

INSTANTIATE_TEST_SUITE_P(Monitors, Daemon,
    // The daemon finds its monitors through RandR's outputs or Xinerama, not the monitors `xrandr --setmonitor` makes.
    testing::Values(Layout { "One", 1280, 720, {} }, Layout { "OneWithTheReadmesSettings", 1280, 720, {}, true },
        Layout { "TwoXineramaHeads", 0, 0, { { 1280, 1024 }, { 1280, 1024 } } },
        Layout { "XineramaHeadsOfTwoSizes", 0, 0, { { 1920, 1080 }, { 1280, 1024 } } }),
    [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

} // namespace
