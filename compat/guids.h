// Comparison of interface identifiers.
#ifndef ZU5_COMPAT_GUIDS_H
#define ZU5_COMPAT_GUIDS_H

#include <ddraw.h>

namespace compat {

bool SameGuid(const GUID& a, const GUID& b);

} // namespace compat

#endif
