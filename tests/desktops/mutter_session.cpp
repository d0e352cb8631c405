// The headless mutter session: a bus and a runtime directory of its own, mutter with its virtual monitors, and the
// remote-desktop session that mutter gives a client of its bus.
#include "tests/desktops/mutter_session.h"

#include <gio/gio.h>
#include <stdlib.h>

#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto startUpTime = 30s;
constexpr const char* remoteDesktop = "org.gnome.Mutter.RemoteDesktop";

} // namespace

MutterSession::MutterSession(const std::vector<MonitorSize>& monitors)
{
    Start(monitors);
}

MutterSession::~MutterSession()
{
    if (connection_ != nullptr) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    // Mutter ends its Xwayland with it.
    mutter_.reset();
    bus_.reset();
    if (!directory_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}

bool MutterSession::Start(const std::vector<MonitorSize>& monitors)
{
    char pattern[] = "/tmp/zu5-mutter-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problem_ = "no runtime directory";
        return false;
    }
    directory_ = pattern;
    waylandDisplay_ = "zu5-" + std::filesystem::path(directory_).filename().string();
    busAddress_ = "unix:path=" + directory_ + "/bus";
    const EnvironmentChanges home { { "HOME", directory_ }, { "XDG_RUNTIME_DIR", directory_ },
        { "XDG_CONFIG_HOME", directory_ + "/.config" }, { "XDG_CACHE_HOME", directory_ + "/.cache" },
        { "XDG_DATA_HOME", directory_ + "/.local" }, { "DISPLAY", std::nullopt }, { "WAYLAND_DISPLAY", std::nullopt },
        { "XAUTHORITY", std::nullopt }, { "GSETTINGS_BACKEND", "memory" }, { "NO_AT_BRIDGE", "1" } };
    bus_ = std::make_unique<ChildProcess>(
        std::vector<std::string> { ZU5_DBUS_DAEMON, "--session", "--nofork", "--address=" + busAddress_ }, home);
    const auto deadline = std::chrono::steady_clock::now() + startUpTime;
    while (!std::filesystem::exists(directory_ + "/bus") && std::chrono::steady_clock::now() < deadline
        && !bus_->WaitForExit(20ms)) { }

    EnvironmentChanges environment = home;
    environment.push_back({ "DBUS_SESSION_BUS_ADDRESS", busAddress_ });
    std::vector<std::string> argv { ZU5_MUTTER, "--headless", "--wayland", "--wayland-display", waylandDisplay_ };
    for (const MonitorSize& monitor : monitors) {
        argv.push_back("--virtual-monitor");
        argv.push_back(std::to_string(monitor.width) + "x" + std::to_string(monitor.height));
    }
    mutter_ = std::make_unique<ChildProcess>(argv, environment);
    const std::string announce = "Using public X11 display ";
    while (std::chrono::steady_clock::now() < deadline && !mutter_->WaitForExit(50ms)) {
        const std::string errors = mutter_->Errors();
        const std::size_t at = errors.find(announce);
        if (at == std::string::npos || !std::filesystem::exists(directory_ + "/" + waylandDisplay_))
            continue;
        const std::size_t start = at + announce.size();
        xDisplay_ = errors.substr(start, errors.find(',', start) - start);
        break;
    }
    if (xDisplay_.empty()) {
        problem_ = "mutter did not come up; its errors: " + mutter_->Errors();
        return false;
    }

    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(busAddress_.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection_ == nullptr) {
        problem_ = std::string("no connection to the session's bus: ") + error->message;
        g_error_free(error);
        return false;
    }
    // Mutter takes its name on the bus a while after its display is up.
    while (sessionPath_.empty() && std::chrono::steady_clock::now() < deadline) {
        GVariant* reply = g_dbus_connection_call_sync(connection_, remoteDesktop, "/org/gnome/Mutter/RemoteDesktop",
            remoteDesktop, "CreateSession", nullptr, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            &error);
        if (reply == nullptr) {
            problem_ = std::string("no remote-desktop session: ") + error->message;
            g_clear_error(&error);
            std::this_thread::sleep_for(100ms);
            continue;
        }
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        sessionPath_ = path;
        g_variant_unref(reply);
    }
    if (sessionPath_.empty())
        return false;
    problem_.clear();
    if (!Call("Start", nullptr)) {
        problem_ = "the remote-desktop session did not start";
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
        if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
            xAuthority_ = entry.path();
    }
    // Xwayland drops the first press of a new device; F10 ends nothing.
    if (!Tap(evdev::f10)) {
        problem_ = "the remote-desktop session takes no keys";
        return false;
    }
    return true;
}

bool MutterSession::Call(const char* method, GVariant* parameters)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection_, remoteDesktop, sessionPath_.c_str(),
        "org.gnome.Mutter.RemoteDesktop.Session", method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        &error);
    if (reply == nullptr) {
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

bool MutterSession::Key(std::uint32_t code, bool down)
{
    return Call("NotifyKeyboardKeycode", g_variant_new("(ub)", code, down));
}

bool MutterSession::Button(std::uint32_t code, bool down)
{
    return Call("NotifyPointerButton", g_variant_new("(ib)", static_cast<gint32>(code), down));
}

bool MutterSession::Move(double dx, double dy)
{
    return Call("NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy));
}

bool MutterSession::Place(int x, int y)
{
    return Move(-100000, -100000) && Move(x, y);
}

EnvironmentChanges MutterSession::Environment(bool x) const
{
    return { { "XDG_RUNTIME_DIR", directory_ }, { "HOME", directory_ }, { "XDG_CONFIG_HOME", std::nullopt },
        { "WAYLAND_DISPLAY", waylandDisplay_ }, { "DISPLAY", x ? std::optional(xDisplay_) : std::nullopt },
        { "XAUTHORITY", x ? std::optional(xAuthority_) : std::nullopt } };
}

bool MutterSession::XWindowShown(const std::string& name, std::chrono::steady_clock::time_point deadline)
{
    do {
        std::string output;
        if (RunTool({ ZU5_XDOTOOL, "search", "--onlyvisible", "--name", "^" + name + "$" }, Environment(true), output)
                == 0
            && !output.empty())
            return true;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}
