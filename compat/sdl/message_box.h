// The message box on the SDL back end: colours it can be read in on any visual, and the guard around it that keeps a
// process forked to show it from outliving zu5.
#ifndef ZU5_COMPAT_SDL_MESSAGE_BOX_H
#define ZU5_COMPAT_SDL_MESSAGE_BOX_H

#include <SDL.h>

namespace sdl {

// Colours for a message box on $DISPLAY: null where SDL's own serve, else black on white in the server's own black
// and white pixels.
const SDL_MessageBoxColorScheme* MessageBoxColours();

// Around SDL_ShowMessageBox: a process forked while the box is shown dies with this one, and writes its process id
// where EndForkedMessageBoxes finds it.
void BeginMessageBox();
void EndMessageBox();
// For a signal handler, so async-signal-safe: whether a box is being shown, and ending the processes forked to show
// it.
bool MessageBoxShowing();
void EndForkedMessageBoxes();

} // namespace sdl

#endif
