// The Debian packages that the test command makes with `cpack -G DEB` in an optimized build of its own (scripts/test):
// what each installs, the dependencies and description it declares, its stripped and hardened binaries, lintian's
// verdict on both (with a publisher's Maintainer and with the default), the manual pages, and the display hack from
// the package drawing into a host's window.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/host_stand_in.h"
#include "tests/linux/readme_recipes.h"
#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"
#include "tests/linux/x_display.h"

using namespace std::chrono_literals;

namespace {

// The publisher's Maintainer that scripts/test configures for the packages in its "published" folder.
const std::string testMaintainer = "ZU5 package test <zu5-package-test@example.org>";
const std::string defaultMaintainer = "The ZU5 developers";

// Full paths of the two files; an empty one means the package was not found.
struct Packages {
    std::string saver;
    std::string frames;
};

// Turns a tool's run into a gtest result, so that a failed assertion shows the tool's output. No
// exit code at all compares unequal to 0 and fails as well.
testing::AssertionResult Runs(const std::vector<std::string>& argv, std::string& output,
    std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    const std::optional<int> code = RunTool(argv, {}, output, timeout);
    if (code == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << " failed: " << output;
}

// The two packages in `folder` of the test command's package build, as it left them.
testing::AssertionResult FindPackages(const std::string& folder, Packages& packages)
{
    const std::filesystem::path out = std::filesystem::path(ZU5_PACKAGES_DIR) / folder;
    // Cleared first, so that a path from an earlier search cannot pass for a find in this folder.
    packages = {};
    std::error_code error;
    // With the error code a missing folder gives an empty loop instead of an exception, and ends
    // in the message below.
    for (const auto& entry : std::filesystem::directory_iterator(out, error)) {
        const std::string name = entry.path().filename();
        // The underscore tells the two apart: "zu5-frames_1.0_amd64.deb" does not begin with
        // "zu5_".
        if (name.rfind("zu5_", 0) == 0 && entry.path().extension() == ".deb")
            packages.saver = entry.path();
        if (name.rfind("zu5-frames_", 0) == 0 && entry.path().extension() == ".deb")
            packages.frames = entry.path();
    }
    if (packages.saver.empty() || packages.frames.empty())
        return testing::AssertionFailure() << "no zu5_*.deb and zu5-frames_*.deb in " << out.string()
                                           << ": the test command (scripts/test) makes them before it runs the tests";
    return testing::AssertionSuccess();
}

// A folder of the running test's own for what it unpacks and writes, emptied: the tests run side by side.
std::filesystem::path Scratch(const std::string& name)
{
    // The running test's name is part of the path, so this can be called only from within a test.
    // Two calls with the same name in one test empty the same folder.
    const std::filesystem::path folder = std::filesystem::path(ZU5_PACKAGE_SCRATCH_DIR)
        / testing::UnitTest::GetInstance()->current_test_info()->name() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string Field(const std::string& package, const char* name)
{
    std::string value;
    // With a single field named, dpkg-deb prints just its value. A field the package lacks gives
    // an empty string, which is how the Homepage check sees that there is none.
    EXPECT_TRUE(Runs({ ZU5_DPKG_DEB, "-f", package, name }, value));
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

std::string Unpacked(const std::string& package, const std::string& name)
{
    // -x only extracts the files: nothing is installed and no maintainer script runs, so no root
    // is needed. Each package needs its own `name`, as Scratch() empties the folder.
    const std::string root = Scratch("unpacked/" + name);
    std::string output;
    EXPECT_TRUE(Runs({ ZU5_DPKG_DEB, "-x", package, root }, output));
    return root;
}

// lintian's lines that are not overridden notes: every error, warning, information or pedantic remark it shows.
std::string LintianFindings(const Packages& packages)
{
    std::string output;
    RunTool({ ZU5_LINTIAN, packages.saver, packages.frames }, {}, output, std::chrono::minutes(5));
    std::istringstream lines(output);
    std::string line, findings;
    // Lines are picked by their leading letter, E for errors and W for warnings. An empty result
    // is what both lintian tests expect.
    while (std::getline(lines, line))
        if (line.rfind("E:", 0) == 0 || line.rfind("W:", 0) == 0)
            findings += line + "\n";
    return findings;
}

class DebianPackages : public testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so the bodies can rely on both
    // paths being set.
    void SetUp() override { ASSERT_TRUE(FindPackages("published", packages)); }
    Packages packages;
};

TEST_F(DebianPackages, EachInstallsItsOwnFiles)
{
    struct Case {
        std::string package;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        { packages.saver,
            { "./usr/bin/zu5\n", "./usr/libexec/xscreensaver/zu5 -> ../../bin/zu5\n",
                "./usr/share/xscreensaver/config/zu5.xml\n", "./usr/share/man/man6/zu5.6.gz\n",
                "./usr/share/doc/zu5/copyright\n", "./usr/share/doc/zu5/changelog.gz\n", "./usr/bin/zu5-idle\n",
                "./usr/share/man/man1/zu5-idle.1.gz\n", "./usr/share/zu5/zu5-idle.desktop\n",
                "./usr/lib/systemd/user/zu5-idle.service\n" },
            { "zu5-frames", "lintian", "/etc/xdg/autostart", "wants" } },
        { packages.frames,
            { "./usr/bin/zu5-frames\n", "./usr/share/man/man1/zu5-frames.1.gz\n",
                "./usr/share/doc/zu5-frames/copyright\n", "./usr/share/doc/zu5-frames/changelog.gz\n" },
            { "./usr/bin/zu5\n", "xscreensaver", "man6", "lintian" } },
    };
    for (const Case& c : cases) {
        std::string files;
        ASSERT_TRUE(Runs({ ZU5_DPKG_DEB, "-c", c.package }, files));
        for (const std::string& path : c.present)
            EXPECT_NE(files.find(path), std::string::npos) << path << " is not in " << c.package << ":\n" << files;
        for (const std::string& path : c.absent)
            EXPECT_EQ(files.find(path), std::string::npos) << path << " is in " << c.package << ":\n" << files;
    }

    const std::string root = Unpacked(packages.saver, "zu5");
    std::string settings;
    ASSERT_TRUE(Runs({ "/bin/cat", root + "/usr/share/xscreensaver/config/zu5.xml" }, settings));
    EXPECT_NE(settings.find("<screensaver name=\"zu5\" _label=\"ZU5\">"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<command arg=\"--root\"/>"), std::string::npos) << settings;
    std::string copyright;
    ASSERT_TRUE(Runs({ "/bin/cat", root + "/usr/share/doc/zu5/copyright" }, copyright));
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("Copyright: 2026 The ZU5 developers\nLicense: Expat\n"), std::string::npos) << copyright;
    std::string changelog;
    ASSERT_TRUE(Runs({ "/bin/gzip", "-dc", root + "/usr/share/doc/zu5/changelog.gz" }, changelog));
    EXPECT_EQ(changelog.rfind("zu5 (1.0) unstable; urgency=medium\n", 0), 0u) << changelog;
    EXPECT_NE(changelog.find("\n -- " + testMaintainer + "  "), std::string::npos) << changelog;
}

TEST_F(DebianPackages, DeclareTheirOwnLibrariesSectionAndDescription)
{
    struct Case {
        std::string package;
        std::string name;
        std::string section;
        std::vector<std::string> needed;
        std::vector<std::string> unneeded;
    };
    const std::vector<Case> cases = {
        { packages.saver, "zu5", "x11",
            { "libsdl2-2.0-0", "libx11-6", "libxrandr2", "libxinerama1", "libwayland-client0", "libsystemd0", "libxss1",
                "libc6" },
            { "libpng", "libgif" } },
        { packages.frames, "zu5-frames", "graphics", { "libpng16-16", "libgif7", "libc6" }, { "libsdl2", "libx11" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Field(c.package, "Package"), c.name);
        EXPECT_EQ(Field(c.package, "Section"), c.section);
        EXPECT_EQ(Field(c.package, "Maintainer"), testMaintainer);
        EXPECT_EQ(Field(c.package, "Homepage"), "");
        const std::string depends = Field(c.package, "Depends");
        for (const std::string& library : c.needed)
            EXPECT_NE(depends.find(library), std::string::npos) << depends;
        for (const std::string& library : c.unneeded)
            EXPECT_EQ(depends.find(library), std::string::npos) << depends;
        const std::string description = Field(c.package, "Description");
        const std::string summary = description.substr(0, description.find('\n'));
        EXPECT_NE(summary.rfind(c.name, 0), 0u) << summary;
        EXPECT_GE(std::count(description.begin(), description.end(), '\n'), 8) << description;
    }
    EXPECT_EQ(Field(packages.saver, "Suggests"), "xscreensaver");
}

TEST_F(DebianPackages, ShipStrippedHardenedBinaries)
{
    const std::vector<std::string> binaries = {
        Unpacked(packages.saver, "zu5") + "/usr/bin/zu5",
        Unpacked(packages.saver, "zu5") + "/usr/bin/zu5-idle",
        Unpacked(packages.frames, "zu5-frames") + "/usr/bin/zu5-frames",
    };
    for (const std::string& binary : binaries) {
        SCOPED_TRACE(binary);
        std::string sections, dynamic, headers, symbols;
        ASSERT_TRUE(Runs({ ZU5_READELF, "-S", "-W", binary }, sections));
        ASSERT_TRUE(Runs({ ZU5_READELF, "-d", "-W", binary }, dynamic));
        ASSERT_TRUE(Runs({ ZU5_READELF, "-l", "-W", binary }, headers));
        ASSERT_TRUE(Runs({ ZU5_READELF, "--dyn-syms", "-W", binary }, symbols));
        EXPECT_EQ(sections.find(".symtab"), std::string::npos) << "not stripped";
        EXPECT_EQ(sections.find(".debug_"), std::string::npos) << "not stripped";
        EXPECT_NE(headers.find("GNU_RELRO"), std::string::npos) << "no RELRO";
        EXPECT_TRUE(dynamic.find("BIND_NOW") != std::string::npos || dynamic.find("Flags: NOW") != std::string::npos)
            << "no BIND_NOW:\n" << dynamic;
        EXPECT_NE(dynamic.find("PIE"), std::string::npos) << "not position independent:\n" << dynamic;
        EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << "no stack protector";
        EXPECT_NE(symbols.find("_chk@"), std::string::npos) << "no fortified call";
    }
}

TEST_F(DebianPackages, LintianFindsNothingWithAPublishersMaintainer)
{
    EXPECT_EQ(LintianFindings(packages), "");
}

// Without an address the Maintainer is malformed to lintian; the overrides installed with the default say why.
TEST_F(DebianPackages, LintianFindsNothingWithTheDefaultMaintainer)
{
    // The fixture's own `packages` are the published ones, so this test looks up the others for
    // itself.
    Packages byDefault;
    ASSERT_TRUE(FindPackages("default", byDefault));
    // Makes sure that the folder really holds a build without a publisher's Maintainer, before
    // lintian's verdict on it is taken.
    EXPECT_EQ(Field(byDefault.saver, "Maintainer"), defaultMaintainer);
    std::string files;
    ASSERT_TRUE(Runs({ ZU5_DPKG_DEB, "-c", byDefault.saver }, files));
    EXPECT_NE(files.find("./usr/share/lintian/overrides/zu5\n"), std::string::npos) << files;
    EXPECT_EQ(LintianFindings(byDefault), "");
}

TEST_F(DebianPackages, TheHackFromThePackageDrawsInTheHostsWindow)
{
    const std::string root = Unpacked(packages.saver, "zu5");
    XvfbServer server(1024, 768);
    ASSERT_TRUE(server.Running());
    // The window belongs to the host, not to the hack, which gets its id in decimal on the command
    // line.
    HostStandIn host(server, 565, 317, false);
    ASSERT_TRUE(host.Made());
    // Started through the link in libexec, so its relative target, ../../bin/zu5, has to resolve
    // inside the unpacked tree. The environment points the hack at this test's own server.
    ChildProcess hack(
        { root + "/usr/libexec/xscreensaver/zu5", "--window-id", std::to_string(host.Id()) }, server.Environment());
    // One look at the host's window alone, not the whole screen. A window that cannot be read
    // gives no value, with the reason in `why`.
    const auto look = [&](std::string& why) -> std::optional<std::pair<int, int>> {
        ScreenImage image;
        if (!TakeWindowScreenshot(server, host.Id(), image, why))
            return std::nullopt;
        return FittedShownRows(image, why);
    };
    std::string why;
    EXPECT_TRUE(WaitForMovingScene(SingleLook(look), hack, std::chrono::steady_clock::now() + sceneShowingTime, why))
        << why;
}

// The line of `file` that starts with `key`, without the key; empty where there is none.
std::string KeyOf(const std::string& file, const std::string& key)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
    return {};
}

// The idle watcher's start at login, either way: the autostart entry and the user unit run the package's watcher, with
// 5 minutes, and it watches the session with the zu5 beside it.
TEST_F(DebianPackages, TheIdleWatchersStartAtLoginRunsThePackagesWatcher)
{
    const std::string root = Unpacked(packages.saver, "zu5");
    const std::string entry = root + "/usr/share/zu5/zu5-idle.desktop";
    const std::string unit = root + "/usr/lib/systemd/user/zu5-idle.service";
    EXPECT_EQ(KeyOf(entry, "Type="), "Application");
    const std::string command = KeyOf(entry, "Exec=");
    EXPECT_EQ(command, "zu5-idle 5");
    EXPECT_EQ(KeyOf(unit, "ExecStart="), command);
    EXPECT_EQ(KeyOf(unit, "WantedBy="), "graphical-session.target");

    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    EnvironmentChanges environment = server.Environment();
    environment.push_back({ "WAYLAND_DISPLAY", std::nullopt });
    environment.push_back({ "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus" });
    ChildProcess watcher({ root + "/usr/bin/zu5-idle", command.substr(command.find(' ') + 1) }, environment);
    const std::string watching = "zu5-idle: watching the X server's MIT-SCREEN-SAVER idle time (DISPLAY="
        + server.Display() + "): " + root + "/usr/bin/zu5 /s starts after 5 minutes without input\n";
    const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
    while (watcher.Errors().find(watching) == std::string::npos && std::chrono::steady_clock::now() < deadline
        && !watcher.WaitForExit(100ms)) {
    }
    EXPECT_NE(watcher.Errors().find(watching), std::string::npos) << watcher.Errors();
    kill(watcher.Id(), SIGTERM);
    EXPECT_EQ(watcher.WaitForExit(endingTimeout), 0) << watcher.Errors();
}

// The text of README.md with its lines joined by spaces, so that a phrase reads the same wherever the lines break.
std::string ReadmeText()
{
    // "needs and" at the end of one line and "is missing" on the next read as "needs and is
    // missing". A README that cannot be opened gives an empty text.
    std::ifstream readme(std::string(ZU5_SOURCE_DIR) + "/README.md");
    std::string text, line;
    while (std::getline(readme, line))
        text += line + " ";
    return text;
}

// The text between the backticks that follow `before` in the README.
std::string QuotedAfter(const std::string& text, const std::string& before)
{
    const auto at = text.find(before);
    if (at == std::string::npos)
        return "";
    // The search starts behind the phrase, so backticks within the phrase itself, as around `zu5`
    // in one of them, are not taken for the quotation. "need" in "need `a b`" gives "a b"; a
    // missing phrase or backtick gives "".
    const auto open = text.find('`', at + before.size());
    const auto close = text.find('`', open + 1);
    return open == std::string::npos || close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
}

// The README's install steps: its package lists are those the scripts install, its command for them runs, and apt
// takes the packages made here with the README's own command (told to simulate).
TEST_F(DebianPackages, TheReadmesInstallStepsWorkAsWritten)
{
    const std::string text = ReadmeText();
    for (const auto& [phrase, list] : { std::pair { "building and running `zu5` needs and is missing (", "run" },
             std::pair { "the full optimized build and `cpack` need", "release" } }) {
        std::string listed;
        ASSERT_EQ(RunTool({ "/bin/bash", "-c",
                              "source '" ZU5_SOURCE_DIR "/scripts/packages.sh' && echo \"${zu5_" + std::string(list) +
                                  "_packages[*]}\"" },
                      {}, listed),
            0);
        EXPECT_EQ(QuotedAfter(text, phrase) + "\n", listed) << "README.md's list beside \"" << phrase << "\"";
    }

    const std::vector<std::string> steps = ReadmeBlock("installs both lists");
    ASSERT_EQ(steps.size(), 4u) << Joined(steps);
    std::string output;
    EXPECT_EQ(RunTool({ "/bin/sh", "-c", "cd '" ZU5_SOURCE_DIR "' && " + steps[0] }, {}, output, 5min), 0) << output;
    const std::string install = steps[3];
    EXPECT_EQ(QuotedAfter(text, "As a user, the last line is"), "sudo " + install);
    if (geteuid() != 0)
        GTEST_SKIP() << "apt-get install is run as root here";

    // The packages where the README's command looks for them, and apt told to simulate what it would do.
    const std::filesystem::path scratch = Scratch("readme-install");
    std::filesystem::create_directory_symlink(std::filesystem::path(packages.saver).parent_path(), scratch / "build-release");
    std::ofstream(scratch / "apt.conf") << "APT::Get::Simulate \"true\";\n";
    EXPECT_EQ(RunTool({ "/bin/sh", "-c", "cd '" + scratch.string() + "' && " + install },
                  { { "APT_CONFIG", (scratch / "apt.conf").string() } }, output, 5min),
        0)
        << output;
    // Each package installed, or, where the same package is installed already (a developer's machine after the README's
    // own steps), found and weighed against it.
    for (const std::string package : { "zu5", "zu5-frames" })
        EXPECT_TRUE(output.find("Inst " + package + " ") != std::string::npos
            || output.find(package + " is already the newest version (") != std::string::npos)
            << package << ":\n" << output;
}

// Each manual page as groff formats it with every warning on: none may be given.
TEST(ManualPages, FormatWithoutWarnings)
{
    for (const char* page : { "zu5.6", "zu5-frames.1", "zu5-idle.1" }) {
        ChildProcess groff({ ZU5_GROFF, "-ww", "-z", "-man", std::string(ZU5_SOURCE_DIR) + "/docs/man/" + page }, {});
        ASSERT_TRUE(groff.Started());
        EXPECT_EQ(groff.WaitForExit(30s), 0) << page;
        EXPECT_EQ(groff.Errors(), "") << page;
    }
}

// Every option, variable, signal and range that a program's --help names, its manual page names too.
TEST(ManualPages, NameWhatTheProgramsHelpNames)
{
    const std::regex named(R"((^|[\s,(\[|])(--?[a-z][a-z-]*|/[a-z]|[A-Z][A-Z0-9_]{5,})\b|\b[0-9]+ to [0-9]+\b)");
    for (const auto& [program, page] : { std::pair { ZU5_PROGRAM, "zu5.6" },
             std::pair { ZU5_FRAMES_TOOL, "zu5-frames.1" }, std::pair { ZU5_IDLE_WATCHER, "zu5-idle.1" } }) {
        std::string help;
        ASSERT_EQ(RunTool({ program, "--help" }, ProgramEnvironment(), help), 0) << program;
        std::string formatted;
        ASSERT_EQ(RunTool({ ZU5_GROFF, "-man", "-Tascii", "-P-cbou", "-rHY=0", "-rLL=1000n",
                              std::string(ZU5_SOURCE_DIR) + "/docs/man/" + page },
                      {}, formatted),
            0)
            << page;
        // Words as the page shows them, whatever its lines and justification made of the spaces between them.
        const std::string text = " " + std::regex_replace(formatted, std::regex(R"(\s+)"), " ") + " ";
        int found = 0;
        for (std::sregex_iterator i(help.begin(), help.end(), named), end; i != end; ++i, ++found) {
            const std::string word = (*i)[2].matched ? (*i)[2].str() : (*i)[0].str();
            const std::regex onPage("[\\s,(\\[|]" + std::regex_replace(word, std::regex(R"([/\-])"), "\\$&") + "\\b");
            EXPECT_TRUE(std::regex_search(text, onPage)) << page << " does not name " << word;
        }
        EXPECT_GT(found, 10) << program << "'s --help names nothing to look for: " << help;
    }
}

} // namespace
