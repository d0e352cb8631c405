// Reads the frames tool's command line.
#include "tools/frames/frames_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Turns the argument list into a FramesOptions in two passes: the first looks only for help and
// version, which win over everything else, and the second reads the options that choose and shape
// the frames. A value is checked as it is read, but rules between options wait until the whole
// line is known, so their order does not matter. The first broken rule ends the reading with its
// reason in error, and whatever was read before it stays set.
bool ParseNumber(const char* text, std::uint64_t limit, std::uint64_t& value)
{
    // strtoull would accept leading spaces and a sign, turning "-1" into a huge number, so only
    // plain digits reach it.
    if (!*text || std::strspn(text, "0123456789") != std::strlen(text))
        return false;
    // strtoull reports overflow through errno but does not clear it on success, so a stale value
    // would refuse a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && value <= limit;
}

bool Refuse(FramesOptions& options, std::string why)
{
    options.error = std::move(why);
    return false;
}

// Reads the value of a numeric option into `target`, or says what the option takes.
bool ReadNumber(FramesOptions& options, const std::string& name, const char* value, std::uint64_t lowest,
                std::uint64_t highest, std::uint32_t& target)
{
    std::uint64_t number = 0;
    if (!ParseNumber(value, highest, number) || number < lowest)
        return Refuse(options, name + " takes a whole number from " + std::to_string(lowest) + " to " +
                                   std::to_string(highest) + ", not \"" + value + "\"");
    // The callers pass a highest of UINT32_MAX or less, so the cast loses nothing.
    target = static_cast<std::uint32_t>(number);
    return true;
}

} // namespace

bool ParseFramesOptions(int argc, char** argv, FramesOptions& options)
{
    // Looks at words in a value's place too: "--out --help" asks for help.
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return true;
        }
        if (name == "--version" || name == "-V") {
            options.version = true;
            return true;
        }
    }
    bool haveCount = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--half") {
            options.half = true;
            continue;
        }
        const bool known = name == "--tick" || name == "--from" || name == "--count" || name == "--step" ||
                           name == "--out" || name == "--gif";
        if (!known)
            return Refuse(options, "unknown option \"" + name + "\"");
        if (i + 1 >= argc)
            return Refuse(options, name + " needs a value");
        // Steps over the value so that the loop does not take it for an option. A repeated option
        // overwrites the earlier value.
        const char* value = argv[++i];
        bool read = true;
        if (name == "--tick") {
            std::uint32_t tick = 0;
            read = ReadNumber(options, name, value, 0, UINT32_MAX, tick);
            options.tick = tick;
        } else if (name == "--from") {
            read = ReadNumber(options, name, value, 0, maxFramesFromOrCount, options.from);
        } else if (name == "--count") {
            read = ReadNumber(options, name, value, 1, maxFramesFromOrCount, options.count);
            haveCount = true;
        } else if (name == "--step") {
            read = ReadNumber(options, name, value, 1, maxFramesStep, options.step);
        } else if (!*value) {
            read = Refuse(options, name + (name == "--out" ? " needs a folder" : " needs a file name") +
                                       ", not an empty word");
        } else {
            (name == "--out" ? options.outDir : options.gifPath) = value;
        }
        if (!read)
            return false;
    }
    const bool gif = !options.gifPath.empty();
    if (!haveCount)
        return Refuse(options, "--count is required");
    // The two sides are equal when both are set or neither is; gif then tells which message fits.
    if (gif == !options.outDir.empty())
        return Refuse(options, gif ? "--out and --gif cannot both be given" : "--out or --gif is required");
    // An explicit "--step 1" passes without --gif, as it equals the default.
    if (!gif && options.step != 1)
        return Refuse(options, "--step is for --gif only");
    if (!gif && options.half)
        return Refuse(options, "--half is for --gif only");
    return true;
}
