// One zu5 with a full-screen window of its own per Wayland compositor.
#ifndef ZU5_COMPAT_LINUX_COMPOSITOR_CLAIM_H
#define ZU5_COMPAT_LINUX_COMPOSITOR_CLAIM_H

#include <string>

namespace host {

// The path of the socket that `waylandDisplay` names (a socket's name in `runtimeDirectory`, or an absolute path);
// empty where it names none (no display, or a name without a runtime directory).
std::string CompositorSocketPath(const char* waylandDisplay, const char* runtimeDirectory);
// The claim's name for the socket at `path`, the same for every name that reaches that socket (a link, a path, another
// user's runtime directory); empty where nothing is there. `kind` tells one program's claims from another's.
std::string CompositorClaimName(const std::string& path, const char* kind = "zu5-compositor");
// Holds `name` in the abstract socket namespace for this process, on a descriptor no child inherits: the descriptor,
// or -1 with errno (EADDRINUSE where another process holds it).
int HoldAbstractName(const std::string& name);

// Claims the compositor of $WAYLAND_DISPLAY for this process; false when another zu5 holds it, whoever started that
// one and however it named the compositor. Where no socket is named there is nothing to claim, and it returns true.
bool ClaimCompositor();
// Gives the claim back; it also goes with the process, however that ends.
void ReleaseCompositor();

} // namespace host

#endif
