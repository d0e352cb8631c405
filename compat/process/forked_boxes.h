// Around a message box: a process forked while the box is shown dies with this one, and a signal that ends this one
// ends it at once.
#ifndef ZU5_COMPAT_PROCESS_FORKED_BOXES_H
#define ZU5_COMPAT_PROCESS_FORKED_BOXES_H

namespace process {

// Around SDL_ShowMessageBox: a process forked while the box is shown dies with this one, and writes its process id
// where EndForkedMessageBoxes finds it.
void BeginMessageBox();
void EndMessageBox();

// Whether this process is one forked to show a box, and, from there, the main process ended at once with `code`, so
// that what went wrong under the box is the whole run's end rather than a box that failed and is tried another way.
bool InForkedBox();
void EndMainProcessWith(int code);

// For a signal handler, so async-signal-safe: whether a box is being shown, and ending the processes forked to show
// it.
bool MessageBoxShowing();
void EndForkedMessageBoxes();

} // namespace process

#endif
