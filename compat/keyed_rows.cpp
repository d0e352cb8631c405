// The colour-keyed copy of rows between surfaces, the loop that BltFast spends the program's frames in.
#include "compat/keyed_rows.h"

#include <algorithm>
#include <cstring>

#include "compat/widest_vectors.h"

namespace compat {

namespace {

// Copies `width` pixels except those whose value minus `low` is at most `span`; `in` and `out` do not overlap.
inline __attribute__((always_inline)) void CopyRowKeyed(
    const BYTE* __restrict in, BYTE* __restrict out, LONG width, BYTE low, BYTE span)
{
    for (LONG x = 0; x < width; ++x) {
        const BYTE value = in[x];
        out[x] = static_cast<BYTE>(value - low) <= span ? out[x] : value;
    }
}

} // namespace

ZU5_ON_A_CACHE_LINE ZU5_WIDEST_VECTORS void CopyRowsKeyed(
    const BYTE* in, LONG inStep, BYTE* out, LONG outStep, LONG width, LONG height, const DDCOLORKEY& key)
{
    const bool keysNothing = key.dwColorSpaceLowValue > 255 || key.dwColorSpaceHighValue < key.dwColorSpaceLowValue;
    // One unsigned comparison tests both ends of the range; in locals, the key cannot change under the byte writes,
    // so the loop becomes a select over many pixels at once.
    const BYTE low = keysNothing ? 0 : static_cast<BYTE>(key.dwColorSpaceLowValue);
    const BYTE span = keysNothing ? 0 : static_cast<BYTE>(std::min<DWORD>(key.dwColorSpaceHighValue, 255) - low);
    for (LONG y = 0; y < height; ++y) {
        const BYTE* from = in + std::ptrdiff_t{y} * inStep;
        BYTE* to = out + std::ptrdiff_t{y} * outStep;
        if (keysNothing)
            std::memcpy(to, from, width);
        else
            CopyRowKeyed(from, to, width, low, span);
    }
}

} // namespace compat
