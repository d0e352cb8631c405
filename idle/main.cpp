// zu5-idle, the idle watcher: starts zu5 /s once the user has given no input for the time asked, waits for it to end
// and watches again. It asks the desktop what it offers, once: GNOME's idle monitor, the Wayland compositor's idle
// notification, or the X server's idle time; where no desktop serves org.freedesktop.ScreenSaver it serves its
// inhibitors itself.
#include <X11/Xlib.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "idle/gnome_idle_monitor.h"
#include "idle/saver_holds.h"
#include "idle/screen_saver_service.h"
#include "idle/session_bus.h"
#include "idle/session_claim.h"
#include "idle/watch_options.h"
#include "idle/watcher.h"
#include "idle/wayland_idle.h"
#include "idle/x_idle.h"

namespace {

// Settles everything that can fail before the watching starts: options, the saver's path, a
// display, one source of idle time, the claim on the session. Each of those failures prints its
// reason and returns 1, while a missing session bus only narrows what can be heard. The sources
// are tried in a fixed order, and a later one is opened only if the earlier ones gave nothing. The
// objects in `main` point at each other, so their order of declaration matters: the watcher comes
// last and is destroyed first, the bus outlives all that use it.
const char usage[] =
    "usage: zu5-idle MINUTES\n"
    "       zu5-idle --help | --version\n"
    "Starts the screen saver (zu5 /s) once the user has given no input for MINUTES minutes (a positive number;\n"
    "0.5 is 30 seconds), waits for it to end and watches again: one watcher per session.\n"
    "\n"
    "What tells it of the user's input, the first that the session offers:\n"
    "  GNOME's idle monitor (org.gnome.Mutter.IdleMonitor on the session bus), on Wayland and on X11\n"
    "  the Wayland compositor's ext_idle_notifier_v1, else its org_kde_kwin_idle (KDE, sway)\n"
    "  the X server's MIT-SCREEN-SAVER idle time (other X11 desktops, a bare window manager)\n"
    "What holds the saver off: an inhibitor (a film, a call) on the Wayland compositor or on the session bus, a locked\n"
    "session, the desktop's own screen saver shown. Where no desktop serves org.freedesktop.ScreenSaver, it serves\n"
    "Inhibit and UnInhibit itself, and a caller's holds end when it leaves the bus.\n"
    "\n"
    "Options:\n"
    "  --help, -h     print this and exit\n"
    "  --version, -V  print the version and exit\n"
    "\n"
    "Environment:\n"
    "  WAYLAND_DISPLAY, DISPLAY   the session's display\n"
    "  DBUS_SESSION_BUS_ADDRESS   the session bus (else the runtime directory's)\n"
    "zu5 is the one beside zu5-idle, else the first on PATH.\n"
    "\n"
    "SIGTERM, SIGINT, SIGHUP and SIGQUIT end it, and a saver it started.\n"
    "Exit status:\n"
    "  0  ended by a signal\n"
    "  1  the idle time is not a positive number of minutes, zu5 is missing, another watcher watches the session,\n"
    "     or the session offers nothing that tells of the user's input\n"
    "  2  the display, its idle monitor or the session bus went away\n";

// The idle time as a person says it.
std::string Spoken(std::chrono::milliseconds time)
{
    // Whole minutes are said as minutes, the rest as seconds: 60000 gives "1 minute", 120000 "2
    // minutes", 90000 "90 s" and 1500 "1.5 s".
    const long long ms = time.count();
    char text[64];
    if (ms % 60000 == 0)
        std::snprintf(text, sizeof text, "%lld minute%s", ms / 60000, ms == 60000 ? "" : "s");
    else
        std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms) / 1000);
    return text;
}

bool Executable(const std::string& path)
{
    struct stat file { };
    // The check for a regular file matters because a folder named zu5 would pass the execute test
    // too.
    return stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The zu5 beside this program (its build folder, or where the package put both), else the first on PATH; empty
// where there is none.
std::string FindSaver()
{
    char self[PATH_MAX];
    // `readlink` writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string beside(self, static_cast<std::size_t>(length));
        // Keeps all up to the last slash: /usr/bin/zu5-idle becomes /usr/bin/zu5.
        beside = beside.substr(0, beside.rfind('/') + 1) + "zu5";
        if (Executable(beside))
            return beside;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    std::size_t start = 0;
    // `<=` lets the last folder through and still ends: with "/a:/b" the starts are 0 and 3, then
    // 6, past the size of 5. An empty PATH gives one empty folder, which is skipped.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // Only absolute folders: an empty or relative one would run whatever zu5 the current folder holds.
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/' && Executable(folder + "/zu5"))
            return folder + "/zu5";
        start = end + 1;
    }
    return {};
}

// Xlib calls this when the connection breaks and ends the process itself if it returns, so the
// saver has to be ended from here.
int XServerGone(Display* x)
{
    std::fprintf(stderr, "zu5-idle: the display went away: the X server at DISPLAY=%s ended the connection\n",
        DisplayString(x));
    idle::EndSaverAndExit(2);
}

// A variable set to nothing counts as unset, so callers need only test for null.
const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    idle::BlockQuitSignals();
    const idle::WatchOptions options = idle::ReadWatchOptions(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.request) {
    case idle::WatchOptions::Request::help:
    case idle::WatchOptions::Request::version:
        std::fputs(options.request == idle::WatchOptions::Request::help ? usage : "zu5-idle " ZU5_VERSION "\n", stdout);
        // Output is buffered, so a full disk may show only at the flush; checking here keeps a
        // lost help text from exiting with 0.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case idle::WatchOptions::Request::wrong:
        std::fprintf(stderr, "zu5-idle: %s\n(zu5-idle --help tells more)\n", options.problem.c_str());
        return 1;
    case idle::WatchOptions::Request::watch:
        break;
    }
    // Looked up before anything is watched, so that a missing saver is reported at once and not
    // when the user first goes idle.
    const std::string saver = FindSaver();
    if (saver.empty()) {
        std::fputs("zu5-idle: zu5 is not installed: it is neither beside zu5-idle nor on PATH\n", stderr);
        return 1;
    }
    const char* waylandDisplay = Variable("WAYLAND_DISPLAY");
    const char* xDisplay = Variable("DISPLAY");
    if (waylandDisplay == nullptr && xDisplay == nullptr) {
        std::fputs("zu5-idle: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n", stderr);
        return 1;
    }
    // The handler holds for the whole process and is set before `XIdle::Watch` is called.
    XSetIOErrorHandler(XServerGone);

    // Kept beyond the opening because two later messages quote it where `bus` is null.
    std::string busProblem;
    std::unique_ptr<idle::SessionBus> bus = idle::SessionBus::Open(busProblem);
    std::unique_ptr<idle::GnomeIdleMonitor> gnome;
    if (bus) {
        std::string why;
        gnome = idle::GnomeIdleMonitor::Watch(*bus, options.idleTime, why);
        // Null with an empty `why` means the monitor is not on the bus, and the search goes on. A
        // refusal stops the program instead of falling back to another source.
        if (!gnome && !why.empty()) {
            std::fprintf(stderr, "zu5-idle: %s\n", why.c_str());
            return 1;
        }
    }
    std::unique_ptr<idle::WaylandIdle> wayland;
    std::unique_ptr<idle::XIdle> x;
    if (!gnome && waylandDisplay != nullptr) {
        idle::WaylandIdle::Found found;
        wayland = idle::WaylandIdle::Watch(options.idleTime, found);
        if (found == idle::WaylandIdle::Found::noIdleProtocol) {
            // The X server of its Xwayland hears only its X clients: it would start the saver as the user types.
            std::fprintf(stderr,
                "zu5-idle: the Wayland compositor at WAYLAND_DISPLAY=%s tells no idle time: it offers neither "
                "ext_idle_notifier_v1 nor org_kde_kwin_idle, and GNOME's idle monitor is %s%s%s\n",
                waylandDisplay, bus ? "not on the session bus" : "not asked: no session bus answers (",
                bus ? "" : busProblem.c_str(), bus ? "" : ")");
            return 1;
        }
        // With DISPLAY set, a compositor that does not answer is no error: `wayland` stays null
        // and the X server is tried next.
        if (found == idle::WaylandIdle::Found::noCompositor && xDisplay == nullptr) {
            std::fprintf(stderr, "zu5-idle: no display: no Wayland compositor answers at WAYLAND_DISPLAY=%s\n",
                waylandDisplay);
            return 1;
        }
    }
    if (!gnome && !wayland) {
        idle::XIdle::Found found;
        x = idle::XIdle::Watch(options.idleTime, found);
        if (found == idle::XIdle::Found::noServer) {
            std::fprintf(stderr, "zu5-idle: no display: no X server answers at DISPLAY=%s\n",
                xDisplay != nullptr ? xDisplay : "");
            return 1;
        }
        if (found == idle::XIdle::Found::noExtension) {
            std::fprintf(stderr, "zu5-idle: the X server at DISPLAY=%s has no MIT-SCREEN-SAVER extension\n", xDisplay);
            return 1;
        }
    }
    // Claimed once a source is found, as the claim takes the X connection where there is one and
    // null otherwise. It comes before the service, so a second watcher leaves without asking for
    // the org.freedesktop.ScreenSaver name.
    if (!idle::ClaimSession(x ? x->Connection() : nullptr)) {
        std::fputs("zu5-idle: already watching this session\n", stderr);
        return 1;
    }

    std::unique_ptr<idle::ScreenSaverService> service;
    if (bus) {
        std::string why;
        service = idle::ScreenSaverService::Take(*bus, why);
        // Null with an empty `why` means that another program owns the name, which is normal on a
        // full desktop and goes unreported. Any other failure is printed, and the watching goes on
        // without the service.
        if (!service && !why.empty())
            std::fprintf(stderr, "zu5-idle: not serving org.freedesktop.ScreenSaver: %s\n", why.c_str());
    }
    // Either pointer may be null. A null `service` makes `SaverHolds` ask the desktop's own screen
    // saver and power manager instead.
    idle::SaverHolds holds(bus.get(), service.get());
    // The last arm dereferences `x` untested: it relies on the steps above having returned unless
    // one source was found. The casts give the three arms a common type.
    idle::IdleSource& source = gnome ? static_cast<idle::IdleSource&>(*gnome)
        : wayland                    ? static_cast<idle::IdleSource&>(*wayland)
                                     : static_cast<idle::IdleSource&>(*x);
    // What the watcher waits on. GNOME's monitor is not added, since its signals arrive through
    // `bus`.
    std::vector<idle::Waitable*> waits;
    if (bus)
        waits.push_back(bus.get());
    if (wayland)
        waits.push_back(wayland.get());
    if (x)
        waits.push_back(x.get());
    std::fprintf(stderr, "zu5-idle: watching %s: %s /s starts after %s without input\n", source.Name().c_str(),
        saver.c_str(), Spoken(options.idleTime).c_str());
    // The joined string is a temporary that lives until `fprintf` returns, so its `c_str()` must
    // not be kept in a variable first.
    std::fprintf(stderr, "zu5-idle: what holds it off: %s%s\n", holds.Asked().c_str(),
        bus ? "" : ("; inhibitors on D-Bus are not heard: no session bus answers (" + busProblem + ")").c_str());
    idle::Watcher watcher(source, holds, waits, saver, options.idleTime);
    // Set only now because the lambda refers to `watcher`. It is called when the last inhibitor
    // goes, not from the service's destructor, which runs after the watcher is gone.
    if (service)
        service->released = [&watcher] { watcher.HoldReleased(); };
    return watcher.Run();
}
