// The README's recipes for starting zu5 from a key or after idle time, run as it writes them on an Xvfb server of
// their own, with `zu5` on the PATH: the recipe brings up the scene, and a key ends it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/readme_recipes.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

// The processes running `program` with `home` as their HOME: those a recipe started, however its launcher detached
// them.
std::vector<pid_t> ProgramsOf(const std::string& home, const std::string& program)
{
    std::vector<pid_t> found;
    for (pid_t id : RunningProcesses()) {
        const std::string process = "/proc/" + std::to_string(id);
        std::error_code error;
        if (std::filesystem::read_symlink(process + "/exe", error) != program || error)
            continue;
        std::ifstream environ(process + "/environ");
        for (std::string variable; std::getline(environ, variable, '\0');)
            if (variable == "HOME=" + home) {
                found.push_back(id);
                break;
            }
    }
    return found;
}

// A home of the recipe's own and a folder on the PATH whose `zu5` is the program built here, with what our programs
// get in their environment.
class RecipeHome {
public:
    RecipeHome()
    {
        char pattern[] = "/tmp/zu5-recipe-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        path_ = pattern;
        std::filesystem::create_directory(path_ + "/bin");
        std::ofstream zu5(path_ + "/bin/zu5");
        zu5 << "#!/bin/sh\nexec env";
        for (const auto& [name, value] : ProgramEnvironment())
            zu5 << (value ? " '" + name + "=" + *value + "'" : " -u " + name);
        zu5 << " '" << Zu5Program() << "' \"$@\"\n";
        zu5.close();
        chmod((path_ + "/bin/zu5").c_str(), 0755);
    }
    ~RecipeHome()
    {
        if (!path_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }
    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(path_ + "/" + name) << text; }
    // The server's environment with this home and, first on the PATH, its zu5.
    EnvironmentChanges Environment(const XvfbServer& server) const
    {
        EnvironmentChanges environment = server.Environment();
        const char* path = std::getenv("PATH");
        environment.insert(environment.end(), { { "HOME", path_ }, { "PATH", path_ + "/bin:" + (path ? path : "") } });
        return environment;
    }

private:
    std::string path_;
};

// Until the screen shows the scene, `trigger` is called while no zu5 of the recipe runs, again after the time it
// returns: soon when it was surely not heard, later when it may have been, since every trigger heard starts zu5 anew
// and a zu5 starts well within that time. True once the scene shows, else `why`.
bool SceneComes(const XvfbServer& server, const RecipeHome& home, ChildProcess& recipe,
    const std::function<std::chrono::milliseconds()>& trigger, std::string& why)
{
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    auto next = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() >= next && ProgramsOf(home.Path(), Zu5Program()).empty())
            next = std::chrono::steady_clock::now() + trigger();
        ScreenImage image;
        if (!TakeScreenshot(server, image, why))
            return false;
        if (auto picture = PictureOnScreen(image, { 1, 0, 0 }, why)) {
            if (ShownRows(*picture))
                return true;
            why = "the picture is not the scene";
        }
        if (recipe.WaitForExit(200ms)) {
            why = "the recipe's program ended: " + recipe.Errors();
            return false;
        }
    }
    why += "; zu5 runs " + std::to_string(ProgramsOf(home.Path(), Zu5Program()).size()) + " times; the recipe's errors: " +
           recipe.Errors();
    return false;
}

// A key ends the zu5 that the recipe started.
void ExpectAKeyEndsIt(const XvfbServer& server, const RecipeHome& home)
{
    ASSERT_EQ(ProgramsOf(home.Path(), Zu5Program()).size(), 1u);
    ASSERT_TRUE(Xdotool(server, { "key", "a" }));
    const auto deadline = std::chrono::steady_clock::now() + endingTimeout;
    while (!ProgramsOf(home.Path(), Zu5Program()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ProgramsOf(home.Path(), Zu5Program()).empty()) << "zu5 still runs after a key";
}

TEST(ReadmeRecipes, XbindkeysStartsItOnItsShortcut)
{
    const std::vector<std::string> settings = ReadmeBlock("`~/.xbindkeysrc` holds");
    ASSERT_FALSE(settings.empty()) << "no ~/.xbindkeysrc in README.md";
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    RecipeHome home;
    home.Write(".xbindkeysrc", Joined(settings));
    // Without a daemon of its own, so that it is ended with the test.
    ChildProcess xbindkeys({ ZU5_XBINDKEYS, "--nodaemon" }, home.Environment(server));
    ASSERT_TRUE(xbindkeys.Started());
    std::string why = "nothing shown";
    EXPECT_TRUE(SceneComes(server, home, xbindkeys, [&] {
        // Whether xbindkeys had its grab yet cannot be told.
        Xdotool(server, { "key", "super+s" });
        return std::chrono::milliseconds(5s);
    }, why)) << why;
    ExpectAKeyEndsIt(server, home);
}

TEST(ReadmeRecipes, XautolockStartsItWhenTheTimeComes)
{
    const std::vector<std::string> commands = ReadmeBlock("After idle time on X11, with `xautolock`");
    ASSERT_EQ(commands.size(), 2u) << Joined(commands);
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    RecipeHome home;
    // The recipe's shell stays to be ended with the test; xautolock's own -locknow stands for five idle minutes.
    ChildProcess shell({ "/bin/sh", "-c", Joined(commands) + "wait\n" }, home.Environment(server));
    ASSERT_TRUE(shell.Started());
    std::string out;
    std::string why = "nothing shown";
    EXPECT_TRUE(SceneComes(
        server, home, shell, [&] {
            // It fails while no xautolock runs yet; one that runs may still miss a request.
            std::string answer;
            const bool taken = RunTool({ ZU5_XAUTOLOCK, "-locknow" }, home.Environment(server), answer) == 0;
            return std::chrono::milliseconds(taken ? 5s : 200ms);
        },
        why))
        << why;
    std::string settings;
    EXPECT_EQ(RunTool({ "/bin/sh", "-c", "xset q" }, home.Environment(server), settings), 0);
    EXPECT_NE(settings.find("timeout:  0"), std::string::npos) << "xset s off did not take: " << settings;
    ExpectAKeyEndsIt(server, home);
    // xautolock reads its requests in its own time and may miss one: asked again until it has gone, and with it the
    // recipe's shell.
    const auto gone = std::chrono::steady_clock::now() + sessionShowingTime;
    std::optional<int> ended;
    while (!ended && std::chrono::steady_clock::now() < gone) {
        RunTool({ ZU5_XAUTOLOCK, "-exit" }, home.Environment(server), out);
        ended = shell.WaitForExit(2s);
    }
    EXPECT_EQ(ended, 0) << shell.Errors();
}

} // namespace
