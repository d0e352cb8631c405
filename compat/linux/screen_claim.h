// One zu5 with a full-screen window of its own per X screen.
#ifndef ZU5_COMPAT_LINUX_SCREEN_CLAIM_H
#define ZU5_COMPAT_LINUX_SCREEN_CLAIM_H

namespace host {

// Claims the X screen of the start-up's connection (x_server) for this process; false when another zu5 holds it.
// Where no connection is open (no X server answers), there is nothing to claim and it returns true.
bool ClaimScreen();
// Gives the claim back; the server also drops it when the connection ends, however the process ends.
void ReleaseScreen();

} // namespace host

#endif
