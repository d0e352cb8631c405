// What in the session holds the saver off for now: an inhibitor (a film, a call), a locked session, the desktop's own
// saver shown.
#ifndef ZU5_IDLE_SAVER_HOLDS_H
#define ZU5_IDLE_SAVER_HOLDS_H

#include <string>

namespace idle {

class SessionBus;
class ScreenSaverService;

class SaverHolds {
public:
    // Asks `bus` (none where there is no session bus) and `ours` (where the watcher serves the inhibitors itself); the
    // desktop's parts are asked where they are on the bus when asked.
    SaverHolds(SessionBus* bus, const ScreenSaverService* ours) : bus_(bus), ours_(ours) { }

    // What holds the saver off now, in a few words; empty where nothing does.
    std::string Held();
    // Which of the desktop's parts are asked, for the line on standard error.
    std::string Asked();

private:
    SessionBus* bus_;
    const ScreenSaverService* ours_;
};

} // namespace idle

#endif
