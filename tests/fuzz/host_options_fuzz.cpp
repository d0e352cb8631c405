// Fuzzes the X11 host's options: the bytes up to the first NUL are XSCREENSAVER_WINDOW, each NUL-separated word after
// it an argument. Whatever they hold, the reading keeps its promises: a host window is a valid X id, a hack runs as
// the saver, and an id that parses reads back as itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/linux/host_options.h"

namespace {

void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "host_options_fuzz: %s\n", what);
        std::abort();
    }
}

void CheckWindowId(const std::string& text)
{
    unsigned long id = 0;
    if (!sdl::ParseWindowId(text, id))
        return;
    Require(id >= 1 && id <= 0x1FFFFFFFul, "an id outside what X gives");
    unsigned long again = 0;
    Require(sdl::ParseWindowId(std::to_string(id), again) && again == id, "an id that does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\0')
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    const std::string variable = words.front();
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    for (const std::string& word : words)
        CheckWindowId(word);

    const sdl::HostOptions options = sdl::ReadHostOptions(arguments, variable.c_str());
    if (!options.error.empty())
        return 0;
    Require(options.words.size() <= arguments.size() + 1, "more words than were given");
    if (options.target == sdl::Target::HostWindow)
        Require(options.window >= 1 && options.window <= 0x1FFFFFFFul, "a host window that is not an X id");
    if (options.target != sdl::Target::OwnWindow)
        Require(!options.words.empty(), "a hack without an argument text");
    return 0;
}
