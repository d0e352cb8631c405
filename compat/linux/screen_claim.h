// One zu5 with a full-screen window of its own per X screen.
#ifndef ZU5_COMPAT_LINUX_SCREEN_CLAIM_H
#define ZU5_COMPAT_LINUX_SCREEN_CLAIM_H

namespace host {

// Claims the X screen of $DISPLAY for this process; false when another zu5 holds it. Where there is no X server to
// ask (no DISPLAY, or none answering), there is nothing to claim and it returns true.
bool ClaimScreen();
// Gives the claim back; the server also drops it when the process ends, however that happens.
void ReleaseScreen();

} // namespace host

#endif
