// The look and the claim under one grab, so that two programs starting at the same moment cannot both claim.
#include "compat/linux/selection_claim.h"

namespace host {

bool OwnSelection(Display* x, Atom selection, Window own)
{
    XGrabServer(x);
    const bool taken = XGetSelectionOwner(x, selection) != None;
    if (!taken)
        XSetSelectionOwner(x, selection, own, CurrentTime);
    XUngrabServer(x);
    XSync(x, False);
    return !taken && XGetSelectionOwner(x, selection) == own;
}

} // namespace host
