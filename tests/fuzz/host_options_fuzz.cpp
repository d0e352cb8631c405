// Fuzzes the X11 host's options: the bytes up to the first NUL are XSCREENSAVER_WINDOW, each NUL-separated word after
// it an argument. Whatever they hold, the reading keeps its promises: every word reads as an id exactly when strtoul
// reads it as one, and as the same id; a host window is the id its option or the variable names; a hack runs as the
// saver.
#include <cerrno>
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

// The id `text` names, read apart from the reader under test, by the C library: decimal digits, or hex digits after
// 0x or 0X, with no sign or space, naming 1 to 0x1FFFFFFF; false for anything else.
bool ExpectedWindowId(const std::string& text, unsigned long& id)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    if (errno == ERANGE || *end != '\0' || value < 1 || value > 0x1FFFFFFFul)
        return false;
    id = value;
    return true;
}

void CheckWindowId(const std::string& text)
{
    unsigned long expected = 0;
    const bool named = ExpectedWindowId(text, expected);
    unsigned long id = 0;
    const bool read = host::ParseWindowId(text, id);
    Require(read == named, "an id refused that strtoul reads, or read that it refuses");
    if (read)
        Require(id == expected, "an id read otherwise than strtoul reads it");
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

    const host::HostOptions options = host::ReadHostOptions(arguments, variable.c_str());
    if (!options.error.empty())
        return 0;
    Require(options.words.size() <= arguments.size() + 1, "more words than were given");
    // The window named: the last --window-id's, else with --root the variable's.
    bool root = false;
    const std::string* named = nullptr;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "-root" || word == "--root")
            root = true;
        else if ((word == "-window-id" || word == "--window-id") && i + 1 < arguments.size())
            named = &arguments[++i];
    }
    if (named == nullptr && root && !variable.empty())
        named = &variable;
    unsigned long expected = 0;
    Require((options.target == host::Target::HostWindow) == (named != nullptr), "a host window where none was named");
    if (named != nullptr)
        Require(ExpectedWindowId(*named, expected) && options.window == expected, "not the window that was named");
    if (options.target != host::Target::OwnWindow)
        Require(!options.words.empty(), "a hack without an argument text");
    return 0;
}
