// A claim held as the ownership of an X selection by a window of the claiming connection: it lasts no longer than the
// connection, however the process ends.
#ifndef ZU5_COMPAT_LINUX_SELECTION_CLAIM_H
#define ZU5_COMPAT_LINUX_SELECTION_CLAIM_H

#include <X11/Xlib.h>

namespace host {

// Makes `own` the owner of `selection` where nobody owns it, looking and claiming under one server grab; true where
// `own` owns it then.
bool OwnSelection(Display* x, Atom selection, Window own);

} // namespace host

#endif
