// A keyboard without a layout, as a Wayland compositor gives one when the last keyboard that had a layout went away
// (a virtual keyboard's client that ended): SDL 2.26 then hands libxkbcommon the keymap and state it never made, and
// the process dies at the keyboard's first modifier event (SDL 2.26's key lookups are guarded in
// unset_layout_guard.cpp). These definitions, in the executable, come before the library's for SDL's calls of the
// functions its keyboard events reach, so that such a keyboard does nothing until a layout arrives; with a keymap and a
// state they are the library's own. Built only against an SDL before 2.30.
#include <xkbcommon/xkbcommon.h>

#include "compat/sdl/wayland/library_lookup.h"

extern "C" {

xkb_state_component xkb_state_update_mask(xkb_state* state, xkb_mod_mask_t depressedMods, xkb_mod_mask_t latchedMods,
    xkb_mod_mask_t lockedMods, xkb_layout_index_t depressedLayout, xkb_layout_index_t latchedLayout,
    xkb_layout_index_t lockedLayout)
{
    static const auto library = sdl::LibraryFunction<decltype(&xkb_state_update_mask)>("xkb_state_update_mask");
    if (state == nullptr || library == nullptr)
        return static_cast<xkb_state_component>(0);
    return library(state, depressedMods, latchedMods, lockedMods, depressedLayout, latchedLayout, lockedLayout);
}

void xkb_keymap_key_for_each(xkb_keymap* keymap, xkb_keymap_key_iter_t iterator, void* data)
{
    static const auto library = sdl::LibraryFunction<decltype(&xkb_keymap_key_for_each)>("xkb_keymap_key_for_each");
    if (keymap != nullptr && library != nullptr)
        library(keymap, iterator, data);
}

int xkb_keymap_key_repeats(xkb_keymap* keymap, xkb_keycode_t key)
{
    static const auto library = sdl::LibraryFunction<decltype(&xkb_keymap_key_repeats)>("xkb_keymap_key_repeats");
    return keymap != nullptr && library != nullptr ? library(keymap, key) : 0;
}

int xkb_state_key_get_syms(xkb_state* state, xkb_keycode_t key, const xkb_keysym_t** symbols)
{
    static const auto library = sdl::LibraryFunction<decltype(&xkb_state_key_get_syms)>("xkb_state_key_get_syms");
    if (state != nullptr && library != nullptr)
        return library(state, key, symbols);
    *symbols = nullptr;
    return 0;
}

} // extern "C"
