// Which of SDL's input events are the user's doing: keys already down when the window takes the keyboard, and
// pointer positions that the window's mapping, focus and moves produce, are not.
#ifndef ZU5_COMPAT_SDL_INPUT_GATE_H
#define ZU5_COMPAT_SDL_INPUT_GATE_H

#include <SDL.h>

#include <bitset>
#include <functional>

namespace sdl {

class InputGate {
public:
    // X key codes, as XQueryKeymap and KeymapNotify give them.
    using Keys = std::bitset<256>;

    // Who tells the window of its input. An X server reports its key events raw, before SDL's events made of them,
    // and corrects a stale pointer position soon after the window comes up. Xwayland reports where the pointer was
    // when an X window last had it until the compositor tells it, which some compositors do only when the pointer
    // next moves. A Wayland compositor gives every position as it is, in the window's own surface, and tells the keys
    // down as the window takes the keyboard only to SDL, which makes presses of the modifiers among them.
    enum class Server { x11, xwayland, wayland };
    void ServedBy(Server server) { server_ = server; }

    // The window takes the keyboard with `held` down: their presses, and their autorepeat, are not the user's until
    // they have been released. Replaces what was held before.
    void TakeKeyboard(const Keys& held);
    // A key event or the keys down, as the server reports them before SDL's event made of them; the driver takes its
    // own events into these.
    struct RawInput {
        enum class Kind { other, press, release, keymap };
        Kind kind = Kind::other;
        // A press's or release's key (X key codes) and the server's time of it.
        unsigned key = 0;
        unsigned long time = 0;
        // A keymap's keys down.
        Keys down;
        // With a press or a release: whether Alt and Ctrl were down as it came, where the server tells.
        bool modifiersKnown = false;
        bool altHeld = false;
        bool ctrlHeld = false;
    };
    void NoteRaw(const RawInput& raw);
    // The end of a batch of events at SDL tick `now`: a key's release that no autorepeat press followed is a release.
    void EndBatch(Uint32 now);

    // Whether SDL's event is passed on as a message. SDL reports keys it finds down at focus as presses; only a press
    // that the server reported of a key not held counts (on Wayland: none of the presses SDL makes with the focus,
    // nor a key of those until its release). The positions of motion and buttons, window coordinates from
    // SDL (on Wayland, the outputs' plane's), become `Place`'s; the window's showing, focus, moves and the pointer's
    // entering it make the next position no move.
    bool Admit(SDL_Event& event);

    // The keys down now, as the server has them; false when that cannot be told.
    using KeysQuery = std::function<bool(Keys& down)>;
    // Asked again at the end of each batch for a while after the window came up or took the focus: Xwayland shows the
    // keys held as the window took the keyboard only some time after the keymap it reports with the focus, and never
    // reports their presses. Keys found down then whose press was not heard are held.
    void QueryKeysWith(KeysQuery query) { keysQuery_ = std::move(query); }

    // Where the pointer really is now, in window coordinates; false when that cannot be told.
    using PointerQuery = std::function<bool(int& x, int& y)>;
    void QueryPointerWith(PointerQuery query) { query_ = std::move(query); }

    // The program's first position: where the pointer really is when the window is shown.
    void Anchor(int x, int y);
    // The pointer really is at (x, y), which continues from the last position given, whatever lies between.
    void Rebase(int x, int y);
    // The monitors changed under the window at `now`: the first position in the settle time is the server's after
    // the change, not a move.
    void Resettle(Uint32 now);
    // On Wayland, the outputs came, went or changed at `now`: the compositor may have put the pointer elsewhere (off
    // an output that went), so the first position in the settle time, entering a window or not, is where it put it.
    void OutputsChanged(Uint32 now);

    // How long after the window's showing or focus the server may still correct a stale position: Xwayland reports
    // where the pointer was when an X window last had it until the compositor tells it where the pointer is, which a
    // busy compositor does only once it has mapped the window, and not always after the focus. Only the first position
    // in that time is taken as the correction; a user's move is many, and the next one still counts.
    // Through Xwayland the first position after showing or focus is taken as the correction whenever it comes.
    static constexpr Uint32 settleTime = 1500;
    // A position as the program hears it. The pointer's own pixels, not the picture's: a hand moves the pointer as
    // many of them whatever the monitor's size, as it moves it as many of the screen's pixels on Windows, where the
    // screen is the picture. So the program's 20 pixels are as far on a 4K monitor as at 640 x 480. The same
    // distances as the pointer moves, except across a discontinuity, which is left out.
    void Place(int& x, int& y);

private:
    bool AdmitKey(SDL_KeyboardEvent& key);
    void ResolveRelease();

    Server server_ = Server::x11;
    Keys held_;
    // On Wayland: the keys, by SDL's scan code, whose presses SDL made as the window took the keyboard, until their
    // release; and whether no other key event has come since the focus, and when it came.
    std::bitset<SDL_NUM_SCANCODES> heldScancodes_;
    bool justFocused_ = false;
    Uint32 focusedAt_ = 0;
    // Keys whose press the server reported since the window took the keyboard.
    Keys pressed_;
    // Until this SDL tick the keys down are looked at again.
    bool keysSettling_ = false;
    Uint32 keysSettledBy_ = 0;
    // The last raw key event, until the next raw event: SDL makes its own event of it in between.
    enum class Raw { none, press, heldPress };
    Raw lastRaw_ = Raw::none;
    // The server's Alt and Ctrl with the last raw key event, for SDL's event made of it. SDL keeps its own account of
    // them from the key events it heard, which a release that went elsewhere (a window manager's switcher taking the
    // keyboard between Alt's press and release) leaves held.
    bool rawModifiers_ = false;
    bool rawAlt_ = false;
    bool rawCtrl_ = false;
    // A release of a held key, which the same key's press at the same server time would show to be autorepeat.
    bool releasePending_ = false;
    unsigned pendingKey_ = 0;
    unsigned long pendingTime_ = 0;

    PointerQuery query_;
    KeysQuery keysQuery_;
    bool placed_ = false;
    // The next event is the position SDL makes of the pointer's entering the window.
    bool entering_ = false;
    // Until this SDL tick (through Xwayland, and on Wayland after the window's showing or change, until it comes),
    // the first position is the one the server settles on after the window's showing or focus. On Wayland an
    // entering after it is no stale one.
    bool settling_ = false;
    Uint32 settledBy_ = 0;
    // On Wayland, until this SDL tick, the first position is where the compositor put the pointer as the outputs
    // changed.
    bool outputsChanged_ = false;
    Uint32 outputsChangedBy_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    int offsetX_ = 0;
    int offsetY_ = 0;
};

} // namespace sdl

#endif
