// The headless kwin session: a copy of kwin_wayland without the file capabilities the installed one carries (which an
// unprivileged exec here refuses), a desktop file that grants the test's program fake input, and one connection of the
// test's own that stays for the session, since the seat has a pointer only while a fake-input client is connected.
#include "tests/desktops/kwin_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wayland-client.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake-input-client-protocol.h"

using namespace std::chrono_literals;

namespace {

constexpr auto startUpTime = 30s;

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto** input = static_cast<org_kde_kwin_fake_input**>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        *input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void GlobalRemoved(void*, wl_registry*, uint32_t) { }

const wl_registry_listener registryListener { Global, GlobalRemoved };

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

} // namespace

KwinSession::KwinSession(int count, MonitorSize size)
{
    Start(count, size);
}

KwinSession::~KwinSession()
{
    if (input_ != nullptr)
        org_kde_kwin_fake_input_destroy(input_);
    if (registry_ != nullptr)
        wl_registry_destroy(registry_);
    if (display_ != nullptr)
        wl_display_disconnect(display_);
    compositor_.reset();
}

bool KwinSession::Start(int count, MonitorSize size)
{
    if (!MakeHome("kwin"))
        return false;
    const std::string kwin = directory_ + "/kwin_wayland";
    std::error_code error;
    std::filesystem::copy_file(ZU5_KWIN_WAYLAND, kwin, error);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::create_directories(directory_ + "/share/applications", error);
    {
        std::ofstream desktop(directory_ + "/share/applications/zu5-test-input.desktop");
        desktop << "[Desktop Entry]\nType=Application\nName=zu5 test input\nNoDisplay=true\nExec=" << self
                << "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
    }
    if (error || chmod(kwin.c_str(), 0755) != 0) {
        problem_ = "cannot copy kwin_wayland";
        return false;
    }
    EnvironmentChanges environment = CompositorEnvironment();
    environment.insert(environment.end(),
        { { "XDG_DATA_DIRS", directory_ + "/share:/usr/local/share:/usr/share" },
            { "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1" }, { "QT_LOGGING_RULES", "*=false" } });
    const std::string xFile = directory_ + "/x-display";
    compositor_ = std::make_unique<ChildProcess>(
        std::vector<std::string> { kwin, "--virtual", "--xwayland", "--socket", waylandDisplay_, "--width",
            std::to_string(size.width), "--height", std::to_string(size.height), "--output-count",
            std::to_string(count), "--exit-with-session",
            "sh -c 'echo \"$DISPLAY $XAUTHORITY\" > " + xFile + ".new && mv " + xFile + ".new " + xFile
                + " && exec sleep 100000'" },
        environment);
    const auto deadline = std::chrono::steady_clock::now() + startUpTime;
    std::string x;
    while (x.empty() && std::chrono::steady_clock::now() < deadline && !compositor_->WaitForExit(50ms))
        x = ReadLine(xFile);
    const std::size_t space = x.find(' ');
    if (x.empty() || space == std::string::npos) {
        problem_ = "kwin reported no Xwayland display; its errors: " + compositor_->Errors();
        return false;
    }
    xDisplay_ = x.substr(0, space);
    xAuthority_ = x.substr(space + 1);

    display_ = wl_display_connect((directory_ + "/" + waylandDisplay_).c_str());
    if (display_ == nullptr) {
        problem_ = "no connection to kwin";
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, &input_);
    wl_display_roundtrip(display_);
    if (input_ == nullptr) {
        problem_ = "kwin grants no fake input";
        return false;
    }
    org_kde_kwin_fake_input_authenticate(input_, "zu5 tests", "the desktop tests' user");
    // Xwayland drops the first press of a new device; F10 ends nothing.
    if (!Sent() || !Tap(evdev::f10)) {
        problem_ = "kwin takes no fake input";
        return false;
    }
    return true;
}

bool KwinSession::Sent()
{
    return wl_display_roundtrip(display_) >= 0;
}

bool KwinSession::Key(std::uint32_t code, bool down)
{
    org_kde_kwin_fake_input_keyboard_key(input_, code, down ? 1 : 0);
    return Sent();
}

bool KwinSession::Button(std::uint32_t code, bool down)
{
    org_kde_kwin_fake_input_button(input_, code, down ? 1 : 0);
    return Sent();
}

bool KwinSession::Move(double dx, double dy)
{
    org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    return Sent();
}

bool KwinSession::Place(int x, int y)
{
    org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_int(x), wl_fixed_from_int(y));
    return Sent();
}
