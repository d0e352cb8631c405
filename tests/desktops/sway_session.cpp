// The headless sway session: a runtime directory of its own owned by the session's user, a configuration that makes
// the output and reports Xwayland's display, then (unless the seat is to stay empty) wayvnc on a unix socket and an RFB
// client on it.
#include "tests/desktops/sway_session.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/linux/scene_on_screen.h"
#include "tests/linux/test_times.h"

using namespace std::chrono_literals;

namespace {

// Gives the first line without its newline, or an empty string when the file does not exist yet,
// which is what the wait for Xwayland's display polls on.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

} // namespace

SwaySession::SwaySession(int width, int height, Seat seat)
    : width_(width)
    , height_(height)
    , seat_(seat)
{
    // The result is dropped here because each failing path in Start() has already put its reason
    // in problem_.
    Start();
}

SwaySession::~SwaySession()
{
    // Taken down in the reverse order of Start(): the RFB client before the wayvnc it is connected
    // to, wayvnc before the compositor it is a client of, and the directory with their sockets
    // last.
    input_.reset();
    vnc_.reset();
    // Sway ends its Xwayland with it.
    sway_.reset();
    if (!directory_.empty()) {
        // With an error_code, a file that cannot be removed does not throw out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}

bool SwaySession::Start()
{
    // Run as root, the session belongs to nobody instead. The ids are kept first because the
    // chowns below and AsUser() depend on them.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) {
            problem_ = "no user nobody to run sway as";
            return false;
        }
        asNobody_ = true;
        nobodyUid_ = nobody->pw_uid;
        nobodyGid_ = nobody->pw_gid;
    }
    // mkdtemp writes the final name over the X's, so this has to be a writable array. directory_
    // is set only once it succeeds, so the destructor removes nothing that was not made here.
    char pattern[] = "/tmp/zu5-sway-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problem_ = "no runtime directory";
        return false;
    }
    directory_ = pattern;
    {
        // The block closes the stream, so the whole configuration is on disk before sway is
        // started on it.
        std::ofstream config(directory_ + "/config");
        // The display is written to x-display.new and then renamed. A rename within one directory
        // is atomic, so a reader of x-display finds either no file or the complete line.
        config << "xwayland enable\n"
               << "output HEADLESS-1 resolution " << width_ << "x" << height_
               << " position 0 0 bg #000000 solid_color\n"
               << "exec sh -c 'echo \"$DISPLAY\" > " << directory_ << "/x-display.new && mv " << directory_
               << "/x-display.new " << directory_ << "/x-display'\n";
    }
    // The directory is closed to all but its owner by the chmod that follows, so it must belong to
    // the user sway runs as, or sway could neither read its configuration nor make its sockets
    // there.
    if (asNobody_
        && (chown(directory_.c_str(), nobodyUid_, nobodyGid_) != 0
            || chown((directory_ + "/config").c_str(), nobodyUid_, nobodyGid_) != 0)) {
        problem_ = "cannot give the runtime directory to nobody";
        return false;
    }
    chmod(directory_.c_str(), 0700);
    if (!ShareLeakSuppressions())
        return false;

    // At this point no socket name is known, so Environment() unsets SWAYSOCK and WAYLAND_DISPLAY,
    // and sway does not inherit those of a session the tests were started from.
    EnvironmentChanges environment = Environment(false);
    environment.insert(environment.end(),
        { { "WLR_BACKENDS", "headless" }, { "WLR_RENDERER", "pixman" }, { "WLR_LIBINPUT_NO_DEVICES", "1" },
            { "WLR_HEADLESS_OUTPUTS", "1" }, { "WAYLAND_DISPLAY", std::nullopt } });
    sway_ = std::make_unique<ChildProcess>(AsUser({ ZU5_SWAY, "-c", directory_ + "/config" }), environment);
    if (!sway_->Started()) {
        problem_ = "sway did not start";
        return false;
    }
    // WaitFor() yields bare file names. That suits WAYLAND_DISPLAY, which is looked up under
    // XDG_RUNTIME_DIR, but SWAYSOCK needs the full path, hence the prefix added next.
    if (!WaitFor("Wayland display", "wayland-", waylandDisplay_) || !WaitFor("IPC socket", "sway-ipc.", swaySocket_))
        return false;
    swaySocket_ = directory_ + "/" + swaySocket_;
    // One deadline covers Xwayland's display, wayvnc's socket and the connection to it, so these
    // waits share one budget instead of adding up.
    const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
    // WaitForExit(50ms) is both the pause between two reads and the check that stops the wait as
    // soon as sway has ended.
    while (xDisplay_.empty() && std::chrono::steady_clock::now() < deadline && !sway_->WaitForExit(50ms))
        xDisplay_ = ReadText(directory_ + "/x-display");
    if (xDisplay_.empty()) {
        problem_ = "sway reported no Xwayland display; its errors: " + sway_->Errors();
        return false;
    }
    // An empty seat has no wayvnc and no client, so vnc_ and input_ stay null.
    if (seat_ == Seat::empty)
        return true;

    const std::string vncSocket = directory_ + "/vnc.sock";
    vnc_ = std::make_unique<ChildProcess>(AsUser({ ZU5_WAYVNC, "-u", vncSocket }), Environment(false));
    while (!std::filesystem::exists(vncSocket) && std::chrono::steady_clock::now() < deadline
        && !vnc_->WaitForExit(50ms)) { }
    // The socket's file comes as wayvnc binds it, a moment before it listens.
    input_ = std::make_unique<RfbClient>(vncSocket);
    // RfbClient connects only in its constructor, so each new try needs a new client.
    while (!input_->Connected() && std::chrono::steady_clock::now() < deadline && !vnc_->WaitForExit(50ms))
        input_ = std::make_unique<RfbClient>(vncSocket);
    if (!input_->Connected()) {
        problem_ = "wayvnc: " + input_->Problem() + "; its errors: " + vnc_->Errors();
        return false;
    }
    return true;
}

bool SwaySession::WaitFor(const std::string& what, const std::string& pattern, std::string& found)
{
    const auto deadline = std::chrono::steady_clock::now() + sceneShowingTime;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        // With an error_code, a directory that cannot be opened gives an empty loop, and the next
        // round tries again.
        for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
            const std::string name = entry.path().filename();
            // A Wayland display comes with a lock file beside it: of wayland-1 and wayland-1.lock,
            // only the first is the socket to connect to.
            if (name.compare(0, pattern.size(), pattern) == 0 && name.find(".lock") == std::string::npos
                && entry.is_socket()) {
                found = name;
                return true;
            }
        }
        if (sway_->WaitForExit(50ms))
            break;
    }
    problem_ = "sway made no " + what + "; its errors: " + sway_->Errors();
    return false;
}

// Copies the suppressions file into the session's directory, where its user can read it, and keeps
// LSAN_OPTIONS with the path changed to the copy. Without such an option leakOptions_ stays empty
// and Environment() leaves the variable alone.
bool SwaySession::ShareLeakSuppressions()
{
    const char* options = std::getenv("LSAN_OPTIONS");
    const std::string key = "suppressions=";
    if (options == nullptr || std::string(options).find(key) == std::string::npos)
        return true;
    std::string shared = options;
    // The value may be quoted (a path with a space); the copy's path is put in quotes in its place.
    const std::size_t start = shared.find(key) + key.size();
    const bool quoted = start < shared.size() && (shared[start] == '"' || shared[start] == '\'');
    const std::size_t end = quoted ? shared.find(shared[start], start + 1) : shared.find(':', start);
    if (quoted && end == std::string::npos) {
        problem_ = "LSAN_OPTIONS has a quote that is not closed: " + shared;
        return false;
    }
    // The length includes both quotes. For suppressions='/a b/l.supp':x=1, start is 13, the
    // closing quote is at 25 and the length is 13; the path is the 11 characters between the
    // quotes, and :x=1 is kept.
    const std::size_t length = (end == std::string::npos ? shared.size() : end + (quoted ? 1 : 0)) - start;
    const std::string from = quoted ? shared.substr(start + 1, length - 2) : shared.substr(start, length);
    const std::string copy = directory_ + "/lsan.supp";
    std::error_code error;
    std::filesystem::copy_file(from, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error || (asNobody_ && chown(copy.c_str(), nobodyUid_, nobodyGid_) != 0)) {
        problem_ = "cannot share the leak checker's suppressions " + from;
        return false;
    }
    leakOptions_ = shared.replace(start, length, "\"" + copy + "\"");
    return true;
}

// Puts a copy of the program where the session's user can reach and run it, and returns the copy's
// path, or an empty string on failure.
std::string SwaySession::Install(const std::string& program)
{
    const std::string copy = directory_ + "/" + std::filesystem::path(program).filename().string();
    std::error_code error;
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error || (asNobody_ && chown(copy.c_str(), nobodyUid_, nobodyGid_) != 0))
        return {};
    chmod(copy.c_str(), 0755);
    return copy;
}

std::vector<std::string> SwaySession::AsUser(const std::vector<std::string>& argv) const
{
    if (!asNobody_)
        return argv;
    // setpriv replaces itself with the command, so the child process is the program itself.
    // Clearing the groups drops root's supplementary ones, which a change of uid and gid alone
    // would keep.
    std::vector<std::string> wrapped { ZU5_SETPRIV, "--reuid=" + std::to_string(nobodyUid_),
        "--regid=" + std::to_string(nobodyGid_), "--clear-groups" };
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

EnvironmentChanges SwaySession::Environment(bool x) const
{
    // DISPLAY is set only when `x` asks for it, and removed otherwise, so that a Wayland client
    // cannot fall back to an X server. XDG_CONFIG_HOME is removed because it would take precedence
    // over the private HOME.
    EnvironmentChanges changes { { "XDG_RUNTIME_DIR", directory_ }, { "HOME", directory_ },
        { "XDG_CONFIG_HOME", std::nullopt },
        { "SWAYSOCK", swaySocket_.empty() ? std::nullopt : std::optional(swaySocket_) },
        { "WAYLAND_DISPLAY", waylandDisplay_.empty() ? std::nullopt : std::optional(waylandDisplay_) },
        { "DISPLAY", x ? std::optional(xDisplay_) : std::nullopt }, { "XAUTHORITY", std::nullopt } };
    if (!leakOptions_.empty())
        changes.push_back({ "LSAN_OPTIONS", leakOptions_ });
    return changes;
}

bool SwaySession::Swaymsg(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv { ZU5_SWAYMSG };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string output;
    return RunTool(AsUser(argv), Environment(false), output) == 0;
}

bool SwaySession::Screenshot(ScreenImage& image, std::string& error, const std::string& output)
{
    std::vector<std::string> grim { ZU5_GRIM, "-t", "ppm" };
    // Without an output's name grim captures all outputs in one image; the final "-" sends it to
    // standard output.
    if (!output.empty())
        grim.insert(grim.end(), { "-o", output });
    grim.push_back("-");
    std::string data;
    if (RunTool(AsUser(grim), Environment(false), data) != 0) {
        error = "grim failed";
        return false;
    }
    return ReadPpm(data, image, error);
}

// Leaves `image` untouched unless the header and the length are both right.
bool ReadPpm(const std::string& data, ScreenImage& image, std::string& error)
{
    // "P6", whitespace, width, height, maximum, one whitespace byte, then the pixels.
    std::size_t at = 0;
    // Skips whitespace and comments up to the end of their line, then reads digits; false when
    // there are none, as at the end of the data.
    auto number = [&](int& value) {
        while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
            if (data[at] == '#')
                at = data.find('\n', at);
            else
                ++at;
        }
        std::size_t start = at;
        while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at])))
            ++at;
        if (at == start)
            return false;
        value = std::stoi(data.substr(start, at - start));
        return true;
    };
    int width = 0, height = 0, maximum = 0;
    if (data.compare(0, 2, "P6") != 0 || (at = 2, !number(width)) || !number(height) || !number(maximum)
        || maximum != 255) {
        error = "not a binary PPM with 8-bit channels";
        return false;
    }
    // Exactly one byte is skipped, since a pixel's first byte may itself have the value of a
    // whitespace character. For "P6\n2 1\n255\n" the pixels start at 11, and 17 bytes are needed.
    ++at;
    if (data.size() < at + static_cast<std::size_t>(width) * height * 3) {
        error = "PPM shorter than its pixels";
        return false;
    }
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at + i * 3);
        // Packs the samples as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000.
        image.pixels[i] = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }
    return true;
}

bool SwaySession::WaitForScene(ChildProcess& run, std::string& why, const std::string& output)
{
    // A failed screenshot counts as a look that showed no scene, its reason prefixed with the
    // output's name if one was given.
    const auto look = [&](std::string& wrong) -> std::optional<std::pair<int, int>> {
        ScreenImage image;
        if (!Screenshot(image, wrong, output)) {
            wrong = output + (output.empty() ? "" : ": ") + wrong;
            return std::nullopt;
        }
        return FittedShownRows(image, wrong);
    };
    return WaitForMovingScene(SingleLook(look), run, std::chrono::steady_clock::now() + sceneShowingTime, why)
        .has_value();
}
