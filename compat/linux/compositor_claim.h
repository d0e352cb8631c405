// One zu5 with a full-screen window of its own per Wayland compositor.
#ifndef ZU5_COMPAT_LINUX_COMPOSITOR_CLAIM_H
#define ZU5_COMPAT_LINUX_COMPOSITOR_CLAIM_H

#include <string>

namespace host {

// The claim's lock file for the compositor that `waylandDisplay` names (a socket's name in `runtimeDirectory`, or an
// absolute path), always in `runtimeDirectory`; empty where there is none to name (no display, or no runtime
// directory).
std::string CompositorLockPath(const char* waylandDisplay, const char* runtimeDirectory);

// Claims the compositor of $WAYLAND_DISPLAY for this process; false when another zu5 holds it. Where there is no
// compositor named there is nothing to claim, and where the claim cannot be checked (no runtime directory of this
// user's to keep it in) one line on standard error says why; both return true.
bool ClaimCompositor();
// Gives the claim back; it also goes with the process, however that ends.
void ReleaseCompositor();

} // namespace host

#endif
