// A stand-in for the program, linked the way the program is: its WinMain in a static library, started by the
// layer's C runtime start-up. It returns 0 when the layer it got is the right one, else the number of the failed check.
#include <ddraw.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd)
{
    if (std::strcmp(lpCmdLine, "/s 1234") != 0) {
        std::printf("argument text \"%s\"\n", lpCmdLine);
        return 1;
    }
    if (hInstance != GetModuleHandleA(nullptr) || hPrevInstance != nullptr || nShowCmd != SW_SHOWDEFAULT)
        return 2;
    // The host's own rand would give other draws.
    std::srand(1);
    int first = std::rand() % 53;
    int second = std::rand() % 53;
    if (first != 41 || second != 23) {
        std::printf("draws %d %d\n", first, second);
        return 3;
    }
    LPDIRECTDRAW directDraw = nullptr;
    if (DirectDrawCreate(nullptr, &directDraw, nullptr) != DD_OK)
        return 4;
    if (directDraw->Release() != 0)
        return 5;
    if (GetTickCount() != 0 || GetTickCount() != 1)
        return 6;
    return 0;
}
