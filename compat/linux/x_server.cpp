// One connection to the X server for the whole process's own requests (SDL has its own), opened where the display is
// settled and kept until the display is given back: a server whose only client closes resets, and would refuse the
// connections made just after.
#include "compat/linux/x_server.h"

#include <cstdlib>
#include <string>

namespace host {

namespace {

Display* connection = nullptr;
int screen = 0;
std::string connectedTo;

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
    Display* server = XOpenDisplay(display.substr(0, dot).c_str());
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
