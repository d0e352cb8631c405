// The colour-keyed copy of rows between surfaces.
#pragma once

#include <ddraw.h>

namespace compat {

// Copies `height` rows of `width` pixels, row r from in + r * inStep to out + r * outStep, except the pixels within
// the key's range; no row overlaps the row it is copied onto.
void CopyRowsKeyed(const BYTE* in, LONG inStep, BYTE* out, LONG outStep, LONG width, LONG height, const DDCOLORKEY& key);

} // namespace compat
