// The keys down as the gate asks for them, on a real X server: a key pressed just before the question, its press still
// unread in the queue, is not taken for one held; a key held before the window had the keys, or whose press was
// heard, is down.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "compat/sdl/x11/keys_down.h"
#include "tests/linux/x_display.h"

using namespace std::chrono_literals;
using sdl::InputGate;

namespace {

bool Down(::Display* display, unsigned key)
{
    char keys[32];
    XQueryKeymap(display, keys);
    return (static_cast<unsigned char>(keys[key / 8]) >> (key % 8) & 1) != 0;
}

// Until the server has taken xdotool's key, as another client asks it.
bool WaitUntilDown(const XvfbServer& server, unsigned key)
{
    ::Display* other = XOpenDisplay(server.Display().c_str());
    if (other == nullptr)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool down = Down(other, key);
    while (!down && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        down = Down(other, key);
    }
    XCloseDisplay(other);
    return down;
}

TEST(KeysDownUnheard, LeavesOutOnlyThePressesStillQueued)
{
    XvfbServer server(640, 480);
    ASSERT_TRUE(server.Running());
    ::Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);
    const unsigned a = XKeysymToKeycode(display, XK_a);
    const unsigned b = XKeysymToKeycode(display, XK_b);

    // b goes down while the root has the keys.
    ASSERT_TRUE(Xdotool(server, { "keydown", "b" }));
    ASSERT_TRUE(WaitUntilDown(server, b));
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | FocusChangeMask | KeymapStateMask);
    XMapWindow(display, window);
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }

    // a's press is sent to the window, and waits unread as the keys are asked for.
    ASSERT_TRUE(Xdotool(server, { "keydown", "a" }));
    ASSERT_TRUE(WaitUntilDown(server, a));
    InputGate::Keys down = sdl::KeysDownUnheard(display);
    EXPECT_FALSE(down.test(a)) << "a key whose press is still to be read counts as held";
    EXPECT_TRUE(down.test(b)) << "a key held before the window had the keys is not down";

    // The queue as it was: a's press is still there to be read, and once read, a is down.
    bool pressed = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        pressed = pressed || (event.type == KeyPress && event.xkey.keycode == a);
    }
    EXPECT_TRUE(pressed);
    down = sdl::KeysDownUnheard(display);
    EXPECT_TRUE(down.test(a));
    EXPECT_TRUE(down.test(b));

    XCloseDisplay(display);
}

} // namespace
