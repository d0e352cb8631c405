// The headless kwin session: a copy of kwin_wayland without the file capabilities the installed one carries (which an
// unprivileged exec here refuses), a desktop file that grants the test's program fake input, and one connection of the
// test's own that stays for the session, since the seat has a pointer only while a fake-input client is connected.
#include "tests/desktops/kwin_session.h"
#include "tests/linux/test_times.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake-input-client-protocol.h"
#include "kde-output-device-v2-client-protocol.h"
#include "kde-output-management-v2-client-protocol.h"

using namespace std::chrono_literals;

namespace {

void GlobalRemoved(void*, wl_registry*, uint32_t) { }

// What the tests ask of an output: its name and whether it is on; the rest of its account is let pass.
void Geometry(void*, kde_output_device_v2*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
    int32_t)
{
}
// Fills both mode slots of the listener below; the modes themselves are not used here.
void Mode(void*, kde_output_device_v2*, kde_output_device_mode_v2*) { }
void Done(void*, kde_output_device_v2*) { }
void Scale(void*, kde_output_device_v2*, wl_fixed_t) { }
void Text(void*, kde_output_device_v2*, const char*) { }
void Number(void*, kde_output_device_v2*, uint32_t) { }
void Enabled(void* data, kde_output_device_v2*, int32_t enabled)
{
    // `data` is the Output that Global registered with the listener. It stays at one address
    // because outputs_ holds pointers, so the vector may grow without moving it.
    static_cast<KwinSession::Output*>(data)->enabled = enabled != 0;
}
void Name(void* data, kde_output_device_v2*, const char* name)
{
    static_cast<KwinSession::Output*>(data)->name = name;
}

// The entries stand in the order of the protocol's events, so a handler put in the wrong slot
// would take another event's arguments. Every event kwin can send needs one: libwayland aborts on
// an event whose handler is null. Binding the device at version 2 keeps events of later versions
// from coming.
const kde_output_device_v2_listener deviceListener { Geometry, Mode, Mode, Done, Scale, Text, Enabled, Text, Text,
    Text, Number, Number, Number, Number, Name };

// A configuration's outcome: 0 while kwin has not answered, 1 applied, -1 failed.
void Applied(void* data, kde_output_configuration_v2*)
{
    *static_cast<int*>(data) = 1;
}
void Failed(void* data, kde_output_configuration_v2*)
{
    *static_cast<int*>(data) = -1;
}

const kde_output_configuration_v2_listener configurationListener { Applied, Failed };

// Everything written into `fd` until its writer closes it, or false at the deadline.
bool ReadAll(int fd, std::string& data, std::chrono::steady_clock::time_point deadline)
{
    char buffer[65536];
    while (true) {
        // Reckoned anew on each pass, so the deadline bounds the whole read and not each wait.
        // Less than a millisecond left rounds down to 0 and counts as past.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd readable { fd, POLLIN, 0 };
        if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
        // Still 0 after a timeout or an interrupted poll; the next pass then checks the deadline.
        // A writer's close sets POLLHUP, which goes on to the read and its 0.
        if (readable.revents == 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        if (got > 0)
            data.append(buffer, static_cast<std::size_t>(got));
    }
}

// Gives 0 when the key is missing or its value is not an unsigned 32-bit integer, since the lookup
// then leaves `value` alone. Workspace turns down a 0 in any of the fields it asks for except
// through its size checks, where a width of 0 is caught by itself.
std::uint32_t Lookup(GVariant* results, const char* key)
{
    std::uint32_t value = 0;
    g_variant_lookup(results, key, "u", &value);
    return value;
}

// Empty while the file does not exist yet, which Start's waiting loop takes as "not ready".
std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

} // namespace

// Runs inside wl_display_roundtrip or a later dispatch, once for each global kwin announces. What
// is not announced, or only at too low a version, leaves its member null, which Start checks for
// the input and EnableOutput for the management.
void KwinSession::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
    std::uint32_t version)
{
    auto* session = static_cast<KwinSession*>(data);
    // Version 4 brought the keyboard_key request that Key sends.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        session->input_ = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    } else if (std::strcmp(interface, kde_output_management_v2_interface.name) == 0) {
        // Bound at the lower of kwin's version and the one the generated interface knows: asking
        // for more than kwin announced is a protocol error that ends the connection.
        session->management_ = static_cast<kde_output_management_v2*>(wl_registry_bind(registry, name,
            &kde_output_management_v2_interface,
            std::min<std::uint32_t>(version, kde_output_management_v2_interface.version)));
    } else if (std::strcmp(interface, kde_output_device_v2_interface.name) == 0 && version >= 2) {
        // Version 2 names the output.
        auto output = std::make_unique<Output>();
        output->device = static_cast<kde_output_device_v2*>(
            wl_registry_bind(registry, name, &kde_output_device_v2_interface, 2));
        // Added before control returns to the dispatcher, so the device's first events, which come
        // in the next round trip, find their handler.
        kde_output_device_v2_add_listener(output->device, &deviceListener, output.get());
        session->outputs_.push_back(std::move(output));
    }
}

// A constructor has no result to give, so Start's is dropped; the failures Start finds itself
// leave their reason in problem_.
KwinSession::KwinSession(int count, MonitorSize size)
{
    Start(count, size);
}

// Each member is checked because Start may have stopped before setting it. The proxies go before
// the display they belong to, and kwin is let go last, when nothing of the test's is connected to
// it any more.
KwinSession::~KwinSession()
{
    if (input_ != nullptr)
        org_kde_kwin_fake_input_destroy(input_);
    for (const auto& output : outputs_)
        kde_output_device_v2_destroy(output->device);
    if (management_ != nullptr)
        kde_output_management_v2_destroy(management_);
    if (registry_ != nullptr)
        wl_registry_destroy(registry_);
    if (display_ != nullptr)
        wl_display_disconnect(display_);
    compositor_.reset();
}

bool KwinSession::Start(int count, MonitorSize size)
{
    const StartSlot slot;
    if (!MakeHome("kwin"))
        return false;
    const std::string kwin = directory_ + "/kwin_wayland";
    std::error_code error;
    std::filesystem::copy_file(ZU5_KWIN_WAYLAND, kwin, error);
    // The path of the running binary itself, whatever name it was started by: kwin compares a
    // client's executable with Exec to find the desktop file that grants it the interface.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::create_directories(directory_ + "/share/applications", error);
    {
        // The block closes the stream, so the file is written out before kwin starts and reads it.
        std::ofstream desktop(directory_ + "/share/applications/zu5-test-input.desktop");
        // A path with a space (a clone anywhere) is one word of Exec only quoted, with `"`, `` ` ``, `$` and `\`
        // escaped, as desktop files quote.
        std::string quoted = "\"";
        for (char c : self) {
            // Two backslashes are written because the value is unescaped twice, first as a desktop
            // file's string and then as a quoted argument: a `$` goes out as `\\$`, becomes `\$`,
            // then `$`.
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                quoted += "\\\\";
            quoted += c;
        }
        quoted += "\"";
        desktop << "[Desktop Entry]\nType=Application\nName=zu5 test input\nNoDisplay=true\nExec=" << quoted
                << "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
    }
    if (error || chmod(kwin.c_str(), 0755) != 0) {
        problem_ = "cannot copy kwin_wayland";
        return false;
    }
    EnvironmentChanges environment = CompositorEnvironment();
    // The test's own directory comes first, with the system's kept after it. The screenshot
    // variable lets Workspace call kwin's screenshot interface without a grant.
    environment.insert(environment.end(),
        { { "XDG_DATA_DIRS", directory_ + "/share:/usr/local/share:/usr/share" },
            { "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1" }, { "QT_LOGGING_RULES", "*=false" } });
    const std::string xFile = directory_ + "/x-display";
    // kwin runs the session command with Xwayland's display in its environment and exits when that
    // command ends, hence the long sleep. The line is written to another name and then renamed, so
    // a reader of x-display sees all of it or no file.
    compositor_ = std::make_unique<ChildProcess>(
        std::vector<std::string> { kwin, "--virtual", "--xwayland", "--socket", waylandDisplay_, "--width",
            std::to_string(size.width), "--height", std::to_string(size.height), "--output-count",
            std::to_string(count), "--exit-with-session",
            "sh -c 'echo \"$DISPLAY $XAUTHORITY\" > " + xFile + ".new && mv " + xFile + ".new " + xFile
                + " && exec sleep 100000'" },
        environment);
    const auto deadline = std::chrono::steady_clock::now() + sessionShowingTime;
    std::string x;
    // WaitForExit is both the pause between two looks and the check that kwin still runs: if it
    // exits, the loop ends at once and does not wait out the deadline.
    while (x.empty() && std::chrono::steady_clock::now() < deadline && !compositor_->WaitForExit(50ms))
        x = ReadLine(xFile);
    const std::size_t space = x.find(' ');
    if (x.empty() || space == std::string::npos) {
        problem_ = "kwin reported no Xwayland display; its errors: " + compositor_->Errors();
        return false;
    }
    // Split at the first space: ":1 /tmp/a b" gives the display ":1" and the authority file
    // "/tmp/a b".
    xDisplay_ = x.substr(0, space);
    xAuthority_ = x.substr(space + 1);
    if (!XwaylandAnswers(deadline))
        return false;

    // The full path of the socket, so that the test's own XDG_RUNTIME_DIR plays no part.
    display_ = wl_display_connect((directory_ + "/" + waylandDisplay_).c_str());
    if (display_ == nullptr) {
        problem_ = "no connection to kwin";
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    // Static because libwayland keeps the pointer to the listener and does not copy it.
    static const wl_registry_listener registryListener { Global, GlobalRemoved };
    wl_registry_add_listener(registry_, &registryListener, this);
    // The second round trip brings the output devices' accounts.
    wl_display_roundtrip(display_);
    wl_display_roundtrip(display_);
    if (input_ == nullptr) {
        problem_ = "kwin grants no fake input";
        return false;
    }
    // kwin ignores a client's fake input until it has authenticated, so this comes before any key
    // or motion.
    org_kde_kwin_fake_input_authenticate(input_, "zu5 tests", "the desktop tests' user");
    // Xwayland drops the first press of a new device; F10 ends nothing.
    if (!Sent() || !Tap(evdev::f10)) {
        problem_ = "kwin takes no fake input";
        return false;
    }
    return true;
}

// The round trip returns once kwin has handled every request sent before it, so a caller's input
// has reached kwin by then. False means the connection is broken, not that the input had no
// effect.
bool KwinSession::Sent()
{
    return wl_display_roundtrip(display_) >= 0;
}

// Handles events until `done` holds; false at the deadline or when the connection fails. `done` is
// asked between dispatches, so it should look at state that the listeners change.
bool KwinSession::DispatchUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)
{
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Reading may be prepared only while no events are queued, so those already here are
        // dispatched first.
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0)
                return false;
        }
        // Requests may still lie in the client's buffer; unsent, they would leave the poll waiting
        // for an answer to something kwin never got.
        wl_display_flush(display_);
        pollfd readable { wl_display_get_fd(display_), POLLIN, 0 };
        if (poll(&readable, 1, static_cast<int>(left.count())) > 0) {
            if (wl_display_read_events(display_) < 0)
                return false;
        } else {
            // A prepared read must be either carried out or cancelled. A timeout or an interrupted
            // poll comes here, and the loop then looks at the deadline again.
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_pending(display_) < 0)
            return false;
    }
    return true;
}

// Turns one output on or off and waits until kwin has answered. The output is sought by the name
// its device reported; on failure `why` says which step went wrong.
bool KwinSession::EnableOutput(const std::string& name, bool enabled, std::string& why)
{
    if (management_ == nullptr) {
        why = "kwin grants no output management";
        return false;
    }
    const auto found = std::find_if(
        outputs_.begin(), outputs_.end(), [&](const std::unique_ptr<Output>& each) { return each->name == name; });
    if (found == outputs_.end()) {
        why = "kwin has no output " + name;
        return false;
    }
    Output& output = **found;
    kde_output_configuration_v2* configuration = kde_output_management_v2_create_configuration(management_);
    // The listener writes here through its pointer, so the configuration is destroyed below before
    // this variable goes out of scope, even when no answer came.
    int outcome = 0;
    kde_output_configuration_v2_add_listener(configuration, &configurationListener, &outcome);
    kde_output_configuration_v2_enable(configuration, output.device, enabled ? 1 : 0);
    kde_output_configuration_v2_apply(configuration);
    // kwin tells the device's new state before it says the configuration applied.
    const bool answered = DispatchUntil([&] { return outcome != 0; }, std::chrono::steady_clock::now() + 10s);
    kde_output_configuration_v2_destroy(configuration);
    // An "applied" alone is not enough: the device's own report must agree. If an output was to go
    // off and still reports itself on, the outcome is 1 but this fails.
    if (!answered || outcome < 0 || output.enabled != enabled) {
        why = !answered ? "kwin did not answer the configuration"
            : outcome < 0 ? "kwin failed the configuration"
                          : "kwin applied it, but " + name + " is " + (output.enabled ? "on" : "off");
        return false;
    }
    return true;
}

// Takes an evdev key code; a press stays down until a second call with `down` false.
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
    // Wayland's fixed-point numbers have 8 bits of fraction, so a motion of 1.5 pixels is sent as
    // 384.
    org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    return Sent();
}

// A positive count scrolls down. Several notches go as one event: 2 is a single axis motion of 30.
bool KwinSession::Wheel(int notches)
{
    // The vertical axis, in the 15 units of a notch that libinput gives a wheel.
    org_kde_kwin_fake_input_axis(input_, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(15 * notches));
    return Sent();
}

bool KwinSession::Place(int x, int y)
{
    org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_int(x), wl_fixed_from_int(y));
    return Sent();
}

// Asks kwin over the session's own bus for a picture of all its outputs, without the cursor. The
// reply describes the image; its bytes come through a pipe.
bool KwinSession::Workspace(ScreenImage& image, std::string& why)
{
    // Formats as Qt numbers them; each a 32-bit 0xAARRGGBB in native order.
    constexpr std::uint32_t rgb32 = 4;
    constexpr std::uint32_t argb32 = 5;
    constexpr std::uint32_t argb32Premultiplied = 6;
    int ends[2];
    // Close-on-exec, so that a child process started meanwhile does not inherit the writing end
    // and keep the pipe from ending.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        why = "no pipe";
        return false;
    }
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(busAddress_.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GVariant* reply = nullptr;
    if (connection != nullptr) {
        GUnixFDList* fds = g_unix_fd_list_new();
        // The list takes a duplicate of the descriptor, at index 0, which is the handle number the
        // call passes as its `h` argument.
        g_unix_fd_list_append(fds, ends[1], nullptr);
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&options, "{sv}", "include-cursor", g_variant_new_boolean(FALSE));
        g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
        reply = g_dbus_connection_call_with_unix_fd_list_sync(connection, "org.kde.KWin", "/org/kde/KWin/ScreenShot2",
            "org.kde.KWin.ScreenShot2", "CaptureWorkspace", g_variant_new("(a{sv}h)", &options, 0),
            G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 5000, fds, nullptr, nullptr, &error);
        g_object_unref(fds);
    }
    // kwin writes the image after its reply, and the pipe ends when it closes its copy.
    close(ends[1]);
    std::string data;
    bool read = false;
    if (reply != nullptr)
        read = ReadAll(ends[0], data, std::chrono::steady_clock::now() + 10s);
    close(ends[0]);
    if (connection != nullptr)
        g_object_unref(connection);
    if (reply == nullptr) {
        why = std::string("no screenshot: ") + (error != nullptr ? error->message : "no bus");
        if (error != nullptr)
            g_error_free(error);
        return false;
    }
    GVariant* results = g_variant_get_child_value(reply, 0);
    const std::uint32_t width = Lookup(results, "width");
    const std::uint32_t height = Lookup(results, "height");
    const std::uint32_t stride = Lookup(results, "stride");
    const std::uint32_t format = Lookup(results, "format");
    g_variant_unref(results);
    g_variant_unref(reply);
    // Checked before any pixel is read: at 1280 x 720 the stride must be at least 5120 bytes and
    // the data at least 5120 * 720 = 3686400.
    if (!read || width == 0 || stride < width * 4 || data.size() < std::size_t { stride } * height
        || (format != rgb32 && format != argb32 && format != argb32Premultiplied)) {
        why = "a screenshot of " + std::to_string(data.size()) + " bytes for " + std::to_string(width) + "x"
            + std::to_string(height) + ", stride " + std::to_string(stride) + ", format " + std::to_string(format);
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(std::size_t { width } * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t pixel;
            // Rows are found by the stride, which may be wider than the pixels, while the image is
            // packed without gaps. Copying the bytes avoids reading an integer through a pointer
            // that may not be aligned for it.
            std::memcpy(&pixel, data.data() + std::size_t { y } * stride + std::size_t { x } * 4, sizeof pixel);
            // Drops the top byte, so 0xFF336699 is kept as 0x336699 and the three formats compare
            // alike where the picture is opaque.
            image.pixels[std::size_t { y } * width + x] = pixel & 0xFFFFFF;
        }
    }
    return true;
}
