// The guard around a message box that keeps a process forked to show it from outliving zu5: a signal that ends zu5
// while a box is shown ends such processes too.
#include "compat/process/forked_boxes.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace process {

namespace {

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

// A box's child that lost the display asks this process to end with the code it sends.
constexpr int endSignal = SIGUSR1;

void OnEndAsked(int, siginfo_t* info, void*)
{
    // Only while a box is shown, and only from this user's processes (as the box's own are).
    if (info->si_code != SI_QUEUE || getpid() != mainProcess || !boxOpen || info->si_uid != getuid())
        return;
    EndForkedMessageBoxes();
    _exit(info->si_value.sival_int);
}

} // namespace

void BeginMessageBox()
{
    if (mainProcess == 0) {
        mainProcess = getpid();
        if (pipe2(boxChildren, O_CLOEXEC | O_NONBLOCK) != 0)
            boxChildren[0] = boxChildren[1] = -1;
        pthread_atfork(nullptr, nullptr, InForkedChild);
        struct sigaction action = {};
        action.sa_sigaction = OnEndAsked;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(endSignal, &action, nullptr);
    }
    boxOpen = 1;
}

bool InForkedBox()
{
    return mainProcess != 0 && boxOpen && getpid() != mainProcess;
}

void EndMainProcessWith(int code)
{
    sigval value {};
    value.sival_int = code;
    sigqueue(mainProcess, endSignal, value);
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

} // namespace process
