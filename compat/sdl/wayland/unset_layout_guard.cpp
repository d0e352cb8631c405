// A virtual keyboard that is the first keyboard the window sees (an on-screen keyboard, wtype, a remote desktop's,
// on a seat without another): SDL 2.26 looks its held keys up at the keyboard's enter, before any modifiers event has
// told it the layout, and passes XKB_LAYOUT_INVALID as the layout; libxkbcommon 1.5 then reads outside the key's
// groups and the process dies. Until the compositor says otherwise, a keyboard is on its first layout, so that is the
// one looked up here. A keyboard without a layout (no keymap yet) finds nothing. Built only against SDL 2.26, whose
// Wayland keyboard makes that call; the definition, in the executable, comes before the library's for SDL's calls.
#include <xkbcommon/xkbcommon.h>

#include "compat/sdl/wayland/library_lookup.h"

extern "C" int xkb_keymap_key_get_syms_by_level(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout,
    xkb_level_index_t level, const xkb_keysym_t** symbols)
{
    static const auto library
        = sdl::LibraryFunction<decltype(&xkb_keymap_key_get_syms_by_level)>("xkb_keymap_key_get_syms_by_level");
    if (keymap == nullptr || library == nullptr) {
        *symbols = nullptr;
        return 0;
    }
    return library(keymap, key, layout == XKB_LAYOUT_INVALID ? 0 : layout, level, symbols);
}
