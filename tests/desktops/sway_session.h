// A headless sway session of the test's own, run as an unprivileged user (sway refuses root): wlroots' headless
// back end with the pixman renderer and no input devices of its own; Xwayland for X clients; wayvnc, which gives the
// seat a virtual pointer and keyboard that an RFB client drives, unless the seat is to have no devices; grim for
// screenshots.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/rfb_client.h"
#include "tests/linux/child_process.h"
#include "tests/linux/x_display.h"

class SwaySession {
public:
    // Whether wayvnc gives the seat its pointer and keyboard, or the seat starts with no input device at all.
    enum class Seat { withWayvnc, empty };
    // One output of `width` x `height`.
    SwaySession(int width, int height, Seat seat = Seat::withWayvnc);
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // Everything came up; else Problem() says what did not.
    bool Ready() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // `program` copied where the session's user may run it; the copy's path, or empty.
    std::string Install(const std::string& program);
    // `argv` run as the session's user.
    std::vector<std::string> AsUser(const std::vector<std::string>& argv) const;
    // For the session's clients: its runtime directory and Wayland display, and with `x` Xwayland's display.
    EnvironmentChanges Environment(bool x) const;

    // swaymsg with `arguments`; true when it succeeded.
    bool Swaymsg(const std::vector<std::string>& arguments);
    // The seat's virtual pointer and keyboard; only with wayvnc on the seat.
    RfbClient& Input() { return *input_; }
    // Ends sway, and Xwayland with it, as a compositor that goes away under its clients.
    void EndCompositor() { sway_.reset(); }
    // The output as grim takes it: all of them, or the one named `output`.
    bool Screenshot(ScreenImage& image, std::string& error, const std::string& output = {});
    // Waits until the output (all of them, or the one named `output`) shows a frame of the scene fitted into it as
    // the presenter fits it, while `run` goes on; false with `why` when it does not within the start-up's time.
    bool WaitForScene(ChildProcess& run, std::string& why, const std::string& output = {});

private:
    bool Start();
    bool WaitFor(const std::string& what, const std::string& pattern, std::string& found);
    // The leak checker's suppressions, copied where the session's user can read them: the tree that holds them may
    // lie under a home that only root enters.
    bool ShareLeakSuppressions();

    int width_;
    int height_;
    Seat seat_;
    std::string directory_;
    std::string xDisplay_;
    std::string waylandDisplay_;
    std::string swaySocket_;
    // LSAN_OPTIONS naming the shared copy, when the tests run with suppressions.
    std::string leakOptions_;
    bool asNobody_ = false;
    unsigned nobodyUid_ = 0;
    unsigned nobodyGid_ = 0;
    std::unique_ptr<ChildProcess> sway_;
    std::unique_ptr<ChildProcess> vnc_;
    std::unique_ptr<RfbClient> input_;
    std::string problem_;
};

// Reads a binary PPM (P6) image with 8-bit channels.
bool ReadPpm(const std::string& data, ScreenImage& image, std::string& error);
