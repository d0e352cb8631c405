// The client side of RFB 3.8 as far as input needs it: version, security type 1 (None), ClientInit, ServerInit, then
// PointerEvent (type 5) and KeyEvent (type 4) messages; it never asks for the framebuffer.
#include "tests/desktops/rfb_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int receiveTimeoutMs = 5000;

void PutBig16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

void PutBig32(std::uint8_t* at, std::uint32_t value)
{
    PutBig16(at, value >> 16);
    PutBig16(at + 2, value & 0xFFFF);
}

std::uint32_t Big32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16
        | static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

} // namespace

RfbClient::RfbClient(const std::string& socketPath)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        Fail("socket path too long");
        return;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Fail("cannot connect to " + socketPath);
        return;
    }
    char version[12];
    if (!Receive(version, sizeof version) || std::memcmp(version, "RFB 003.", 8) != 0) {
        Fail("no RFB version from the server");
        return;
    }
    if (!Send("RFB 003.008\n", 12))
        return;
    std::uint8_t count = 0;
    if (!Receive(&count, 1))
        return;
    if (count == 0) {
        Fail("the server refused the connection");
        return;
    }
    std::vector<std::uint8_t> types(count);
    if (!Receive(types.data(), types.size()))
        return;
    bool none = false;
    for (std::uint8_t type : types)
        none = none || type == 1;
    if (!none) {
        Fail("the server offers no connection without security");
        return;
    }
    const std::uint8_t noSecurity = 1;
    std::uint8_t result[4];
    if (!Send(&noSecurity, 1) || !Receive(result, 4))
        return;
    if (Big32(result) != 0) {
        Fail("the server refused the connection without security");
        return;
    }
    const std::uint8_t shared = 1;
    std::uint8_t init[24];
    if (!Send(&shared, 1) || !Receive(init, sizeof init))
        return;
    width_ = init[0] << 8 | init[1];
    height_ = init[2] << 8 | init[3];
    std::vector<std::uint8_t> name(Big32(init + 20));
    if (!name.empty() && !Receive(name.data(), name.size()))
        return;
}

RfbClient::~RfbClient()
{
    if (fd_ >= 0)
        close(fd_);
}

bool RfbClient::Fail(const std::string& why)
{
    problem_ = why;
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    return false;
}

bool RfbClient::Send(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t sent = send(fd_, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return Fail("the server closed the connection");
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool RfbClient::Receive(void* data, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        pollfd ready { fd_, POLLIN, 0 };
        if (poll(&ready, 1, receiveTimeoutMs) <= 0)
            return Fail("the server did not answer");
        const ssize_t got = recv(fd_, bytes, size, 0);
        if (got <= 0)
            return Fail("the server closed the connection");
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool RfbClient::Pointer(int x, int y, std::uint8_t buttons)
{
    if (fd_ < 0)
        return false;
    std::uint8_t message[6] = { 5, buttons };
    PutBig16(message + 2, static_cast<std::uint32_t>(x));
    PutBig16(message + 4, static_cast<std::uint32_t>(y));
    return Send(message, sizeof message);
}

bool RfbClient::Key(std::uint32_t keysym, bool down)
{
    if (fd_ < 0)
        return false;
    std::uint8_t message[8] = { 4, static_cast<std::uint8_t>(down ? 1 : 0) };
    PutBig32(message + 4, keysym);
    return Send(message, sizeof message);
}

bool RfbClient::Tap(std::uint32_t keysym)
{
    if (!Key(keysym, true))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return Key(keysym, false);
}
