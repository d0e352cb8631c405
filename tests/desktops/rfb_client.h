// A minimal RFB (VNC) client that only sends input: it connects to a VNC server's unix socket, asks for no security
// and a shared session, and sends pointer and key events. With wayvnc, these reach a Wayland seat through its
// virtual pointer and keyboard, as a real pointer and keyboard would.
#pragma once

#include <cstdint>
#include <string>

class RfbClient {
public:
    // Connects and completes the handshake; Connected() tells whether it did, Problem() why not.
    explicit RfbClient(const std::string& socketPath);
    ~RfbClient();
    RfbClient(const RfbClient&) = delete;
    RfbClient& operator=(const RfbClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    const std::string& Problem() const { return problem_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The pointer to (x, y) of the server's framebuffer, with the buttons in `buttons` (bit 0 the left one) down.
    bool Pointer(int x, int y, std::uint8_t buttons = 0);
    // A press and release of the key with X keysym `keysym`.
    bool Key(std::uint32_t keysym, bool down);
    bool Tap(std::uint32_t keysym);

private:
    bool Send(const void* data, std::size_t size);
    bool Receive(void* data, std::size_t size);
    bool Fail(const std::string& why);

    int fd_ = -1;
    int width_ = 0;
    int height_ = 0;
    std::string problem_;
};
