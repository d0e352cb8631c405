// The C runtime's start-up for hosts without Windows: the argument text from the command line, then WinMain.
#include <windows.h>

#include <string>

// The argument text is what follows the program's name, with the arguments joined by single spaces.
int main(int argc, char** argv)
{
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            arguments += ' ';
        arguments += argv[i];
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, arguments.data(), SW_SHOWDEFAULT);
}
