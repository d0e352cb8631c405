// An account of the user's input that the desktop gives: it tells when the user has been idle for the watcher's time,
// and when input comes after that.
#ifndef ZU5_IDLE_IDLE_SOURCE_H
#define ZU5_IDLE_IDLE_SOURCE_H

#include <functional>
#include <string>

namespace idle {

class IdleSource {
public:
    virtual ~IdleSource() = default;
    // Which account it is, for the line on standard error.
    virtual std::string Name() const = 0;
    // Whether the user has given no input for the idle time, by what the source last told.
    virtual bool Idle() const = 0;
    // Told when the saver starts and ends: while it runs, its own end tells of the user's input, and a source that
    // has to ask for it can rest.
    virtual void SaverRunning(bool) { }

    // Told once each time the user has been idle for the idle time, and once at the first input after that.
    std::function<void()> idled;
    std::function<void()> resumed;

protected:
    void TellIdled()
    {
        if (idled)
            idled();
    }
    void TellResumed()
    {
        if (resumed)
            resumed();
    }
};

} // namespace idle

#endif
