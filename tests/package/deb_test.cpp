// The Debian package from `cpack -G DEB` in an optimized build of the test's own: the paths it installs, its declared
// dependencies, and the display hack from it drawing into a host's window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/linux/child_process.h"
#include "tests/linux/host_stand_in.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/x_display.h"

using namespace std::chrono_literals;

namespace {

constexpr auto buildTime = std::chrono::minutes(10);

testing::AssertionResult Runs(const std::vector<std::string>& argv, std::string& output,
    std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    const std::optional<int> code = RunTool(argv, {}, output, timeout);
    if (code == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << " failed: " << output;
}

TEST(DebianPackage, InstallsTheHackItsSettingsEntryAndTheProgram)
{
    const std::string build = ZU5_PACKAGE_BUILD_DIR;
    std::string output;
    ASSERT_TRUE(Runs({ ZU5_CMAKE, "-S", ZU5_SOURCE_DIR, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DZU5_TESTS=OFF" },
        output, buildTime));
    ASSERT_TRUE(Runs({ ZU5_CMAKE, "--build", build, "-j", "4" }, output, buildTime));
    std::filesystem::remove_all(build + "/packages");
    ASSERT_TRUE(Runs({ ZU5_CPACK, "-G", "DEB", "--config", build + "/CPackConfig.cmake", "-B", build + "/packages" },
        output, buildTime));
    std::string package;
    for (const auto& entry : std::filesystem::directory_iterator(build + "/packages"))
        if (entry.path().extension() == ".deb")
            package = entry.path();
    ASSERT_NE(package, "") << "cpack wrote no .deb";

    std::string files;
    ASSERT_TRUE(Runs({ ZU5_DPKG_DEB, "-c", package }, files));
    for (const char* path : { "./usr/bin/zu5", "./usr/libexec/xscreensaver/zu5 -> ../../bin/zu5",
             "./usr/share/xscreensaver/config/zu5.xml" })
        EXPECT_NE(files.find(path), std::string::npos) << path << " is not in the package:\n" << files;
    std::string depends;
    ASSERT_TRUE(Runs({ ZU5_DPKG_DEB, "-f", package, "Depends" }, depends));
    EXPECT_NE(depends.find("libsdl2-2.0-0"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libx11-6"), std::string::npos) << depends;

    const std::string root = build + "/scratch-root";
    std::filesystem::remove_all(root);
    ASSERT_TRUE(Runs({ ZU5_DPKG_DEB, "-x", package, root }, output));
    std::string settings;
    ASSERT_TRUE(Runs({ "/bin/cat", root + "/usr/share/xscreensaver/config/zu5.xml" }, settings));
    EXPECT_NE(settings.find("<screensaver name=\"zu5\" _label=\"ZU5\">"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<command arg=\"--root\"/>"), std::string::npos) << settings;

    XvfbServer server(1024, 768);
    ASSERT_TRUE(server.Running());
    HostStandIn host(server, 565, 317, false);
    ASSERT_TRUE(host.Made());
    ChildProcess hack(
        { root + "/usr/libexec/xscreensaver/zu5", "--window-id", std::to_string(host.Id()) }, server.Environment());
    std::string why = "nothing shown yet";
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!shown && std::chrono::steady_clock::now() < deadline && !hack.WaitForExit(100ms)) {
        ScreenImage image;
        ASSERT_TRUE(TakeWindowScreenshot(server, host.Id(), image, why)) << why;
        shown = ScaledShownRows(image, why).has_value();
    }
    EXPECT_TRUE(shown) << why << "; its errors: " << hack.Errors();
}

} // namespace
