// The headless mutter session: a bus and a runtime directory of its own, mutter with its virtual monitors, and the
// remote-desktop session that mutter gives a client of its bus.
#include "tests/desktops/mutter_session.h"
#include "tests/linux/test_times.h"

#include <gio/gio.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Serves as the bus name and, in CreateSession, as the interface too; the session made by that
// call answers on an interface of its own, which Call names.
constexpr const char* remoteDesktop = "org.gnome.Mutter.RemoteDesktop";

} // namespace

// A constructor has no return value, so the result of Start is dropped and a failed start shows
// only in the state it leaves, such as problem_.
MutterSession::MutterSession(const std::vector<MonitorSize>& monitors, bool keyboard)
{
    Start(monitors, keyboard);
}

MutterSession::~MutterSession()
{
    // Null when Start gave up before it reached the bus. The connection is closed while mutter
    // still runs, and only then is the compositor let go.
    if (connection_ != nullptr) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    compositor_.reset();
}

// The order matters: mutter has to be up before its display name, its bus name and its authority
// file can be found, and the session path has to be known before Call can send anything.
bool MutterSession::Start(const std::vector<MonitorSize>& monitors, bool keyboard)
{
    const StartSlot slot;
    if (!MakeHome("mutter"))
        return false;
    // One deadline for the whole start: the wait for the display, the retries on the bus and the
    // wait for Xwayland all draw on the same time.
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    std::vector<std::string> argv { ZU5_MUTTER, "--headless", "--wayland", "--wayland-display", waylandDisplay_ };
    for (const MonitorSize& monitor : monitors) {
        argv.push_back("--virtual-monitor");
        argv.push_back(std::to_string(monitor.width) + "x" + std::to_string(monitor.height));
    }
    compositor_ = std::make_unique<ChildProcess>(argv, CompositorEnvironment());
    const std::string announce = "Using public X11 display ";
    // WaitForExit is also the pause between two looks, and it ends the loop early when mutter
    // exits.
    while (std::chrono::steady_clock::now() < deadline && !compositor_->WaitForExit(50ms)) {
        const std::string errors = compositor_->Errors();
        const std::size_t at = errors.find(announce);
        // Both signs are needed: the X display announced in the log and the Wayland socket present
        // in the runtime directory.
        if (at == std::string::npos || !std::filesystem::exists(directory_ + "/" + waylandDisplay_))
            continue;
        const std::size_t start = at + announce.size();
        // The name runs up to the next comma: from "Using public X11 display :1, ..." it takes
        // ":1".
        xDisplay_ = errors.substr(start, errors.find(',', start) - start);
        break;
    }
    if (xDisplay_.empty()) {
        problem_ = "mutter did not come up; its errors: " + compositor_->Errors();
        return false;
    }

    GError* error = nullptr;
    // The message bus flag makes GLib register with the bus, without which calls to a name on it
    // could not be routed.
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
        // Failure is expected while the name is not yet taken. The latest reason stays in problem_
        // in case time runs out, and the error is set back to null because GLib wants it so for
        // the next call.
        if (reply == nullptr) {
            problem_ = std::string("no remote-desktop session: ") + error->message;
            g_clear_error(&error);
            std::this_thread::sleep_for(100ms);
            continue;
        }
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        // The path is borrowed from the reply, so it is copied before the reply is released.
        sessionPath_ = path;
        g_variant_unref(reply);
    }
    if (sessionPath_.empty())
        return false;
    // Drops the message of earlier attempts, since one of them has now succeeded.
    problem_.clear();
    if (!Call("Start", nullptr)) {
        problem_ = "the remote-desktop session did not start";
        return false;
    }
    // The file's name ends in a part that differs from run to run, so it is found by its prefix;
    // rfind at position 0 tests just the start of the name.
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
        if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
            xAuthority_ = entry.path();
    }
    if (!XwaylandAnswers(deadline))
        return false;
    // Xwayland drops the first press of a new device; F10 ends nothing.
    if (keyboard && !Tap(evdev::f10)) {
        problem_ = "the remote-desktop session takes no keys";
        return false;
    }
    return true;
}

// Waits up to five seconds for mutter's reply and tells only whether one came without an error.
// Parameters fresh from g_variant_new are floating and the call takes them over, so callers
// release nothing.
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
    // The signature asks for a signed code here, unlike the key's, hence the cast.
    return Call("NotifyPointerButton", g_variant_new("(ib)", static_cast<gint32>(code), down));
}

bool MutterSession::Move(double dx, double dy)
{
    return Call("NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy));
}

bool MutterSession::Wheel(int notches)
{
    // Axis 0 is the vertical one.
    return Call("NotifyPointerAxisDiscrete", g_variant_new("(ui)", 0u, static_cast<gint32>(notches)));
}

// Reads the present state, then sends a complete new layout, as mutter takes no change to a single
// monitor. Monitors other than `index` are given scale 1.
bool MutterSession::SetScale(std::size_t index, double scale, std::string& why)
{
    constexpr const char* displayConfig = "org.gnome.Mutter.DisplayConfig";
    GError* error = nullptr;
    GVariant* state = g_dbus_connection_call_sync(connection_, displayConfig, "/org/gnome/Mutter/DisplayConfig",
        displayConfig, "GetCurrentState", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (state == nullptr) {
        why = std::string("GetCurrentState: ") + error->message;
        g_error_free(error);
        return false;
    }
    // Names the state that was read; mutter refuses a configuration whose serial is out of date.
    guint32 serial = 0;
    GVariant* monitors = nullptr;
    GVariant* logical = nullptr;
    g_variant_get(state, "(u@a((ssss)a(siiddada{sv})a{sv})@a(iiduba(ssss)a{sv})@a{sv})", &serial, &monitors, &logical,
        nullptr);
    // Each monitor's connector and current mode, in the order given.
    std::vector<std::pair<std::string, std::string>> current;
    GVariantIter monitorIter;
    g_variant_iter_init(&monitorIter, monitors);
    GVariant* monitor = nullptr;
    while ((monitor = g_variant_iter_next_value(&monitorIter)) != nullptr) {
        const gchar* connector = nullptr;
        GVariantIter* modes = nullptr;
        // The connector points into `monitor`, so it is copied into `current` before that is
        // released.
        g_variant_get(monitor, "((&ssss)a(siiddada{sv})@a{sv})", &connector, nullptr, nullptr, nullptr, &modes, nullptr);
        const gchar* id = nullptr;
        gint32 width = 0, height = 0;
        gdouble rate = 0, preferred = 0;
        GVariant* scales = nullptr;
        GVariant* properties = nullptr;
        std::string mode;
        while (g_variant_iter_next(modes, "(&siidd@ad@a{sv})", &id, &width, &height, &rate, &preferred, &scales,
            &properties)) {
            gboolean isCurrent = FALSE;
            // The property is looked up because a mode may lack it; without a current mode the
            // string stays empty.
            if (g_variant_lookup(properties, "is-current", "b", &isCurrent) && isCurrent)
                mode = id;
            g_variant_unref(scales);
            g_variant_unref(properties);
        }
        g_variant_iter_free(modes);
        current.emplace_back(connector, mode);
        g_variant_unref(monitor);
    }
    g_variant_unref(monitors);
    g_variant_unref(logical);
    g_variant_unref(state);
    // Checked after the variants are released, so this return leaks nothing.
    if (index >= current.size()) {
        why = "no monitor " + std::to_string(index);
        return false;
    }
    // Side by side from the left, each as wide as its mode over its scale.
    GVariantBuilder layout;
    g_variant_builder_init(&layout, G_VARIANT_TYPE("a(iiduba(ssa{sv}))"));
    int x = 0;
    for (std::size_t m = 0; m < current.size(); ++m) {
        const double each = m == index ? scale : 1.0;
        GVariantBuilder shown;
        g_variant_builder_init(&shown, G_VARIANT_TYPE("a(ssa{sv})"));
        g_variant_builder_add(&shown, "(ss@a{sv})", current[m].first.c_str(), current[m].second.c_str(),
            g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
        // The monitor at x 0 is made the primary one. Adding `shown` also ends that builder, so it
        // needs no clearing.
        g_variant_builder_add(&layout, "(iiduba(ssa{sv}))", x, 0, each, 0u, m == 0 ? TRUE : FALSE, &shown);
        int width = 0;
        std::sscanf(current[m].second.c_str(), "%dx", &width);
        // At scale 2 a monitor 1280 wide takes 640, and the next starts at x 640; at 1.5 it takes
        // 853, the fraction cut off.
        x += static_cast<int>(width / each);
    }
    // Method 1: for this session only, without asking the user to keep it.
    GVariant* applied = g_dbus_connection_call_sync(connection_, displayConfig, "/org/gnome/Mutter/DisplayConfig",
        displayConfig, "ApplyMonitorsConfig",
        g_variant_new("(uua(iiduba(ssa{sv}))@a{sv})", serial, 1u, &layout,
            g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (applied == nullptr) {
        why = std::string("ApplyMonitorsConfig: ") + error->message;
        g_error_free(error);
        return false;
    }
    g_variant_unref(applied);
    return true;
}

bool MutterSession::Place(int x, int y)
{
    // The first step is larger than any layout, so the pointer stops at the corner wherever it
    // stood, and the second step then equals the position itself.
    return Move(-100000, -100000) && Move(x, y);
}

