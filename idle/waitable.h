// What the watcher's one wait listens to: a connection's descriptor, and the time by which it must be served even
// without news.
#ifndef ZU5_IDLE_WAITABLE_H
#define ZU5_IDLE_WAITABLE_H

#include <chrono>
#include <optional>

namespace idle {

using Clock = std::chrono::steady_clock;

class Waitable {
public:
    virtual ~Waitable() = default;
    // Called before each wait: sends what is queued and says what to wait for (poll's events) on Descriptor().
    virtual short Prepare() = 0;
    virtual int Descriptor() const = 0;
    // When Serve must run even if nothing came; none where only news counts.
    virtual std::optional<Clock::time_point> Due() const { return std::nullopt; }
    // Called after each wait with poll's answer for the descriptor (0 for none): reads and handles what came. False
    // once the connection is gone, the line that says so written.
    virtual bool Serve(short happened) = 0;
};

} // namespace idle

#endif
