// Reads the frames tool's command line.
#include "tools/frames/frames_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool ParseNumber(const char* text, std::uint64_t limit, std::uint64_t& value)
{
    if (!*text || std::strspn(text, "0123456789") != std::strlen(text))
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && value <= limit;
}

} // namespace

bool ParseFramesOptions(int argc, char** argv, FramesOptions& options)
{
    bool haveCount = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return true;
        }
        if (name == "--half") {
            options.half = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        std::uint64_t number = 0;
        if (name == "--tick" && ParseNumber(value, UINT32_MAX, number))
            options.tick = static_cast<DWORD>(number);
        else if (name == "--from" && ParseNumber(value, UINT32_MAX / 2, number))
            options.from = static_cast<std::uint32_t>(number);
        else if (name == "--count" && ParseNumber(value, UINT32_MAX / 2, number) && number > 0)
            options.count = static_cast<std::uint32_t>(number), haveCount = true;
        else if (name == "--step" && ParseNumber(value, 1000, number) && number > 0)
            options.step = static_cast<std::uint32_t>(number);
        else if (name == "--out" && *value)
            options.outDir = value;
        else if (name == "--gif" && *value)
            options.gifPath = value;
        else
            return false;
    }
    const bool gif = !options.gifPath.empty();
    if (!haveCount || gif == !options.outDir.empty())
        return false;
    return gif || (options.step == 1 && !options.half);
}
