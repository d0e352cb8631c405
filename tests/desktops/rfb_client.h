// An RFB (VNC) client, libvncclient's, that only sends input: it connects to a VNC server's unix socket and sends
// pointer and key events. With wayvnc, these reach a Wayland seat through its virtual pointer and keyboard, as a real
// pointer and keyboard would.
#pragma once

#include <cstdint>
#include <string>

struct _rfbClient;

class RfbClient {
public:
    // Connects and completes the handshake; Connected() tells whether it did, Problem() why not.
    explicit RfbClient(const std::string& socketPath);
    ~RfbClient();
    RfbClient(const RfbClient&) = delete;
    RfbClient& operator=(const RfbClient&) = delete;

    bool Connected() const { return client_ != nullptr; }
    const std::string& Problem() const { return problem_; }
    int Width() const;
    int Height() const;

    // The pointer to (x, y) of the server's framebuffer, with the buttons in `buttons` (bit 0 the left one) down.
    bool Pointer(int x, int y, std::uint8_t buttons = 0);
    // A press and release of the key with X keysym `keysym`.
    bool Key(std::uint32_t keysym, bool down);
    bool Tap(std::uint32_t keysym);

private:
    // Reads what the server sent meanwhile (the first picture it was asked for), so that its sending never stalls.
    bool Drain();
    bool Fail(const std::string& why);

    _rfbClient* client_ = nullptr;
    std::string problem_;
};
