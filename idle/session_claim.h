// One idle watcher per session, as one zu5 per screen: a second would start a second saver over the first.
#ifndef ZU5_IDLE_SESSION_CLAIM_H
#define ZU5_IDLE_SESSION_CLAIM_H

typedef struct _XDisplay Display;

namespace idle {

// Claims the session for this process: its Wayland compositor where WAYLAND_DISPLAY names one, else the X display of
// `x` (or of DISPLAY, on a connection of its own, where `x` is null). False where another watcher holds it. The claim
// goes with the process, however that ends.
bool ClaimSession(Display* x);

} // namespace idle

#endif
