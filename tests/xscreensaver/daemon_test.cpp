// zu5 under the real X11 screen-saver daemon, run as an unprivileged user on an Xvfb server of the test's own:
// activated, the screen shows the scene scaled; deactivated, zu5 is gone.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/x_display.h"

using namespace std::chrono_literals;

namespace {

constexpr auto startUpTime = 20s;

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

// A home of its own, readable by the daemon's user, with zu5 copied in and the daemon set to run only zu5 at once.
class DaemonHome {
public:
    explicit DaemonHome(const passwd* user)
    {
        char pattern[] = "/tmp/zu5-daemon-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        path_ = pattern;
        program_ = path_ + "/zu5";
        std::filesystem::copy_file(ZU5_PROGRAM, program_);
        std::ofstream settings(path_ + "/.xscreensaver");
        settings << "mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                 << "dpmsEnabled: False\ntimeout: 1:00:00\nprograms: \"ZU5\" " << program_ << " --root \\n\n";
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
    std::string path_;
    std::string program_;
    bool ready_ = false;
};

bool Command(const XvfbServer& server, const std::string& request)
{
    std::string output;
    return RunTool({ ZU5_XSCREENSAVER_COMMAND, request }, server.Environment(), output) == 0;
}

TEST(Daemon, ShowsTheSceneWhenActivatedAndEndsItWhenDeactivated)
{
    // The daemon will not run hacks as root; as root the test runs it as nobody.
    const passwd* user = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    ASSERT_TRUE(geteuid() != 0 || user != nullptr) << "no user nobody to run the daemon as";
    XvfbServer server(1280, 720);
    ASSERT_TRUE(server.Running());
    DaemonHome home(user);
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
    const auto deadline = std::chrono::steady_clock::now() + startUpTime;
    bool activated = false;
    while (!activated && std::chrono::steady_clock::now() < deadline && !daemon.WaitForExit(200ms))
        activated = Command(server, "-activate");
    ASSERT_TRUE(activated) << "the daemon took no -activate; its errors: " << daemon.Errors();

    std::string why = "nothing shown yet";
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        ASSERT_FALSE(daemon.WaitForExit(0ms).has_value()) << "the daemon ended: " << daemon.Errors();
        ScreenImage image;
        ASSERT_TRUE(TakeScreenshot(server, image, why)) << why;
        shown = ScaledShownRows(image, why).has_value();
        if (!shown)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(shown) << why << "; the daemon's errors: " << daemon.Errors();
    ASSERT_EQ(ProcessesOf(home.Program()).size(), 1u);

    ASSERT_TRUE(Command(server, "-deactivate"));
    const auto gone = std::chrono::steady_clock::now() + endingTimeout;
    while (!ProcessesOf(home.Program()).empty() && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ProcessesOf(home.Program()).empty())
        << "zu5 still runs " << endingTimeout.count() << " s after -deactivate";
    EXPECT_EQ(daemon.WaitForExit(0ms), std::nullopt) << "the daemon ended: " << daemon.Errors();
}

} // namespace
