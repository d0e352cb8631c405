// One connection to the X server for the whole process's own requests (SDL has its own), opened where the display is
// settled and kept until the display is given back: a server whose only client closes resets, and would refuse the
// connections made just after.
#include "compat/linux/x_server.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace host {

namespace {

Display* connection = nullptr;
int screen = 0;
std::string connectedTo;

// How long a server may take to accept the connection.
constexpr auto answerTime = std::chrono::seconds(5);

// XOpenDisplay waits without end on a server that takes the connection and says nothing (or a host that drops the
// packets): it runs in a thread of its own, given up on after answerTime and left to finish alone, closing what it
// opened late. Nothing else of Xlib runs meanwhile.
struct Attempt {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    Display* server = nullptr;
};

Display* OpenWithin(const std::string& name, bool& answered)
{
    const auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, name] {
        Display* server = XOpenDisplay(name.c_str());
        std::lock_guard<std::mutex> held(attempt->lock);
        if (attempt->abandoned) {
            if (server != nullptr)
                XCloseDisplay(server);
            return;
        }
        attempt->server = server;
        attempt->done = true;
        attempt->finished.notify_one();
    }).detach();
    std::unique_lock<std::mutex> held(attempt->lock);
    answered = attempt->finished.wait_for(held, answerTime, [&] { return attempt->done; });
    attempt->abandoned = !answered;
    return attempt->server;
}

} // namespace

XAnswer OpenXServer(const char* name)
{
    if (connection != nullptr && connectedTo == name)
        return XAnswer::yes;
    CloseXServer();
    // Xlib refuses a display name whose screen the server does not have, though the server answers: the server is
    // asked without the screen, which is then looked for among its screens.
    const std::string display = name;
    const std::size_t colon = display.rfind(':');
    const std::size_t dot = colon == std::string::npos ? std::string::npos : display.find('.', colon);
    bool answered = false;
    Display* server = OpenWithin(display.substr(0, dot), answered);
    if (!answered)
        return XAnswer::silent;
    if (server == nullptr)
        return XAnswer::no;
    long named = 0;
    if (dot != std::string::npos) {
        char* end = nullptr;
        named = std::strtol(display.c_str() + dot + 1, &end, 10);
        if (*end != '\0' || named < 0 || named >= ScreenCount(server)) {
            XCloseDisplay(server);
            return XAnswer::noSuchScreen;
        }
    }
    connection = server;
    screen = static_cast<int>(named);
    connectedTo = display;
    return XAnswer::yes;
}

Display* XServer()
{
    return connection;
}

int XScreen()
{
    return screen;
}

void CloseXServer()
{
    if (connection != nullptr)
        XCloseDisplay(connection);
    connection = nullptr;
    screen = 0;
    connectedTo.clear();
}

} // namespace host
