// The message box's colours and its fork guard. SDL's X11 message box hands the server its colours as packed red,
// green and blue: on a colour-mapped visual (8 bits per pixel) the server takes those as colour-map indices, and
// SDL's grey scheme comes out as an orange box with a button that cannot be read. There the box is drawn with the
// pixel values the server itself gives for black and white, which every colour map holds. SDL may show its box from
// a forked child, which a signal to zu5 must end with it.
#include "compat/sdl/message_box.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace sdl {

namespace {

SDL_MessageBoxColor AsPacked(unsigned long pixel)
{
    return { static_cast<Uint8>(pixel >> 16 & 0xFF), static_cast<Uint8>(pixel >> 8 & 0xFF),
        static_cast<Uint8>(pixel & 0xFF) };
}

SDL_MessageBoxColorScheme mappedColours;

pid_t mainProcess = 0;
volatile std::sig_atomic_t boxOpen = 0;
// The child writes its process id here, so a signal can end it.
int boxChildren[2] = { -1, -1 };

// In the child of a fork made while a box is shown: it dies with this process, however that ends.
void InForkedChild()
{
    if (!boxOpen)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != mainProcess)
        _exit(0);
    const pid_t self = getpid();
    if (write(boxChildren[1], &self, sizeof self) != static_cast<ssize_t>(sizeof self))
        _exit(0);
}

} // namespace

const SDL_MessageBoxColorScheme* MessageBoxColours()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return nullptr;
    Display* x = XOpenDisplay(name);
    if (x == nullptr)
        return nullptr;
    const int screen = DefaultScreen(x);
    const Visual* visual = DefaultVisual(x, screen);
    const bool trueColour = visual->c_class == TrueColor || visual->c_class == DirectColor;
    const SDL_MessageBoxColor white = AsPacked(WhitePixel(x, screen));
    const SDL_MessageBoxColor black = AsPacked(BlackPixel(x, screen));
    XCloseDisplay(x);
    if (trueColour)
        return nullptr;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BACKGROUND] = white;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_TEXT] = black;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BORDER] = black;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BACKGROUND] = white;
    mappedColours.colors[SDL_MESSAGEBOX_COLOR_BUTTON_SELECTED] = black;
    return &mappedColours;
}

void BeginMessageBox()
{
    if (mainProcess == 0) {
        mainProcess = getpid();
        if (pipe2(boxChildren, O_CLOEXEC | O_NONBLOCK) != 0)
            boxChildren[0] = boxChildren[1] = -1;
        pthread_atfork(nullptr, nullptr, InForkedChild);
    }
    boxOpen = 1;
}

void EndMessageBox()
{
    boxOpen = 0;
    pid_t child = 0;
    while (read(boxChildren[0], &child, sizeof child) == static_cast<ssize_t>(sizeof child)) { }
}

bool MessageBoxShowing()
{
    return boxOpen != 0;
}

void EndForkedMessageBoxes()
{
    pid_t child = 0;
    while (read(boxChildren[0], &child, sizeof child) == static_cast<ssize_t>(sizeof child))
        kill(child, SIGKILL);
}

} // namespace sdl
