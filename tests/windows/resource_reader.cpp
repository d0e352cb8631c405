// Prints what Windows reads of a program's resources: string 1 (the name the Screen Saver Settings list) and the
// version resource's fields (what a file's Properties show), one "name: value" a line.
#include <windows.h>

#include <cstdio>

// Exits with 2 on a wrong argument count, 1 when the program cannot be loaded or its version block
// is too large or unreadable, and otherwise 0, even if some resources are absent.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: resource_reader PROGRAM\n");
        return 2;
    }
    // Mapped as data, the program's own code does not run, yet its string table can still be read
    // through the handle.
    HMODULE module = LoadLibraryExA(argv[1], NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) {
        std::fprintf(stderr, "resource_reader: cannot load %s\n", argv[1]);
        return 1;
    }
    char name[256];
    if (LoadStringA(module, 1, name, sizeof name) > 0)
        std::printf("String 1: %s\n", name);
    FreeLibrary(module);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    // Without a version block, string 1 alone is the whole output.
    if (size == 0)
        return 0;
    static char info[65536];
    if (size > sizeof info || !GetFileVersionInfoA(argv[1], 0, size, info))
        return 1;
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    // The pointer returned lies inside info, so nothing is freed. Each half holds two 16-bit
    // parts: 0x00010002 prints as 1.2.
    if (VerQueryValueA(info, "\\", reinterpret_cast<void**>(&fixed), &length) && length >= sizeof *fixed)
        std::printf("Fixed file version: %u.%u.%u.%u\n", static_cast<unsigned>(HIWORD(fixed->dwFileVersionMS)),
            static_cast<unsigned>(LOWORD(fixed->dwFileVersionMS)),
            static_cast<unsigned>(HIWORD(fixed->dwFileVersionLS)),
            static_cast<unsigned>(LOWORD(fixed->dwFileVersionLS)));
    // The Wine test compares the whole output, so this order matters.
    const char* fields[] = { "FileDescription", "ProductName", "FileVersion", "ProductVersion", "LegalCopyright",
        "OriginalFilename", "CompanyName" };
    for (const char* field : fields) {
        char path[128];
        std::snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", field);
        char* value = NULL;
        if (VerQueryValueA(info, path, reinterpret_cast<void**>(&value), &length) && length > 0)
            std::printf("%s: %s\n", field, value);
    }
    return 0;
}
