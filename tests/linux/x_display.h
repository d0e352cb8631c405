// An Xvfb server of its own for each test, with the X tools the tests drive it with: xdotool for input, XGetImage
// for screenshots, and an Xlib connection that watches for windows and asks them to close.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/display_number.h"

class XvfbServer {
public:
    // Starts Xvfb with one screen of `width` x `height` at `depth` bits on a free one of the tests' display numbers,
    // with `extraArguments` after its own; Running() tells whether it came up.
    XvfbServer(int width, int height, int depth = 24, const std::vector<std::string>& extraArguments = {});
    // Another X server that takes -displayfd, started with `argv`, a free one of `numbers` and that option.
    explicit XvfbServer(const std::vector<std::string>& argv, DisplayNumbers numbers = testDisplayNumbers);
    bool Running() const { return !display_.empty(); }
    // ":N"
    const std::string& Display() const { return display_; }
    // For a child that should use this server and no other.
    EnvironmentChanges Environment() const;
    // What the server has written on standard error so far (with -audit 2: each client's connection).
    std::string Errors() const;

private:
    // Held until the server has ended.
    std::unique_ptr<DisplayLock> lock_;
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

// xdotool with `arguments` on the server; true when it succeeded.
bool Xdotool(const XvfbServer& server, const std::vector<std::string>& arguments);
// xdotool's arguments that move the pointer through `points` in turn, `apart` from each other.
std::vector<std::string> PointerMoves(
    const std::vector<std::pair<int, int>>& points, std::chrono::milliseconds apart = std::chrono::milliseconds(50));
// Moves the pointer to (x, y) and waits until the server reports it there.
bool PlacePointer(const XvfbServer& server, int x, int y);

// A screenshot, 0xRRGGBB per pixel, row after row.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The whole screen as the server holds it, read with XGetImage off the root window; false with `error` when it
// cannot be read.
bool TakeScreenshot(const XvfbServer& server, ScreenImage& image, std::string& error);
// The same of `window` (0: the root of `displayName`'s screen) on `displayName`, connecting with the authority file
// `authority` where it is not empty.
bool TakeImage(const std::string& displayName, const std::string& authority, unsigned long window, ScreenImage& image,
    std::string& error);

// Where a window stands on the screen.
struct WindowPlace {
    unsigned long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A client connection that sees the windows other clients create on the server.
class WindowWatch {
public:
    explicit WindowWatch(const XvfbServer& server);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    bool Connected() const;
    // Windows created at the top level since the watch began.
    int WindowsCreated();
    // Top-level windows other than `except` mapped since the watch began.
    int WindowsMappedBesides(unsigned long except);
    // The id of a top-level window named `name` that is shown, or 0.
    unsigned long FindShownWindow(const std::string& name);
    // Every top-level window named `name` that is shown, topmost last.
    std::vector<WindowPlace> ShownWindows(const std::string& name);
    // Whether a window named `name` exists at any depth of the tree, shown or not.
    bool AnyWindowNamed(const std::string& name);
    // Asks `window` to close the way a window manager does, with WM_DELETE_WINDOW.
    void RequestClose(unsigned long window);
    // The whole screen as the server holds it, read straight off the root window on the watch's connection.
    bool Grab(ScreenImage& image, std::string& error);
    // Whether the pointer, as the server draws it where it stands, has any pixel that is not fully transparent.
    bool PointerVisible();

private:
    struct Connection;
    void ReadEvents();

    std::unique_ptr<Connection> connection_;
};

// Maps a white window over the whole screen, above every other, waits until the screen shows it, and takes it away
// again: what lay under it is left to be drawn anew by its owners. False with `why` when it never showed.
bool CoverTheScreenAWhile(const XvfbServer& server, std::string& why);

// One window's image, read with XGetImage.
bool TakeWindowScreenshot(const XvfbServer& server, unsigned long window, ScreenImage& image, std::string& error);
