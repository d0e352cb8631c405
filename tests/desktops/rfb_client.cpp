// libvncclient does the handshake (no security, a shared session) and the messages; what it logs is kept as the
// reason of a failure instead of going to standard error.
#include "tests/desktops/rfb_client.h"

#include <rfb/rfbclient.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int bitsPerSample = 8;
constexpr int samplesPerPixel = 3;
constexpr int bytesPerPixel = 4;

thread_local std::string lastLogged;

void Logged(const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    lastLogged = line;
    while (!lastLogged.empty() && lastLogged.back() == '\n')
        lastLogged.pop_back();
}

// libvncclient gives back all of a client but the picture it made for it.
void GiveBack(rfbClient* client)
{
    std::free(client->frameBuffer);
    client->frameBuffer = nullptr;
    rfbClientCleanup(client);
}

} // namespace

RfbClient::RfbClient(const std::string& socketPath)
{
    rfbClientLog = Logged;
    rfbClientErr = Logged;
    lastLogged.clear();
    rfbClient* client = rfbGetClient(bitsPerSample, samplesPerPixel, bytesPerPixel);
    if (client == nullptr) {
        Fail("libvncclient could not make a client");
        return;
    }
    // A path that names a unix socket is connected to as one; the client came with an empty host of its own.
    std::free(client->serverHost);
    client->serverHost = strdup(socketPath.c_str());
    client->serverPort = 0;
    client->appData.shareDesktop = TRUE;
    // The first picture is asked for whole-screen and in the cheapest encoding: only input matters here.
    client->appData.encodingsString = "raw";
    // On failure it gives the client back itself.
    if (!rfbInitClient(client, nullptr, nullptr)) {
        Fail("cannot connect to " + socketPath + (lastLogged.empty() ? "" : ": " + lastLogged));
        return;
    }
    client_ = client;
}

RfbClient::~RfbClient()
{
    if (client_ != nullptr)
        GiveBack(client_);
}

int RfbClient::Width() const
{
    return client_ != nullptr ? client_->width : 0;
}

int RfbClient::Height() const
{
    return client_ != nullptr ? client_->height : 0;
}

bool RfbClient::Fail(const std::string& why)
{
    problem_ = why;
    if (client_ != nullptr)
        GiveBack(client_);
    client_ = nullptr;
    return false;
}

bool RfbClient::Drain()
{
    if (client_ == nullptr)
        return false;
    for (;;) {
        const int ready = WaitForMessage(client_, 0);
        if (ready < 0)
            return Fail("the server closed the connection");
        if (ready == 0)
            return true;
        if (!HandleRFBServerMessage(client_))
            return Fail("the server closed the connection" + (lastLogged.empty() ? "" : ": " + lastLogged));
    }
}

bool RfbClient::Pointer(int x, int y, std::uint8_t buttons)
{
    if (!Drain())
        return false;
    return SendPointerEvent(client_, x, y, buttons) ? true : Fail("the server closed the connection");
}

bool RfbClient::Key(std::uint32_t keysym, bool down)
{
    if (!Drain())
        return false;
    return SendKeyEvent(client_, keysym, down ? TRUE : FALSE) ? true : Fail("the server closed the connection");
}

bool RfbClient::Tap(std::uint32_t keysym)
{
    if (!Key(keysym, true))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return Key(keysym, false);
}
