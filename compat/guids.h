// Interface identifiers beyond those the program names, and their comparison.
#ifndef ZU5_COMPAT_GUIDS_H
#define ZU5_COMPAT_GUIDS_H

#include <ddraw.h>

extern "C" const GUID IID_IUnknown;

namespace compat {

bool SameGuid(const GUID& a, const GUID& b);

}  // namespace compat

#endif
