// Reading the X11 screen-saver host's options: which window to draw on, and what is left for the argument text.
#include "compat/linux/host_options.h"

#include <cctype>

namespace host {

namespace {

// X resource ids keep their top three bits clear.
constexpr unsigned long largestWindowId = 0x1FFFFFFFul;

bool IsOption(const std::string& word, const char* name)
{
    return word == std::string("-") + name || word == std::string("--") + name;
}

} // namespace

bool ParseWindowId(const std::string& text, unsigned long& id)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty())
        return false;
    unsigned long value = 0;
    for (char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        int digit;
        if (std::isdigit(u))
            digit = c - '0';
        else if (hex && std::isxdigit(u))
            digit = std::tolower(u) - 'a' + 10;
        else
            return false;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        if (value > largestWindowId)
            return false;
    }
    if (value == 0)
        return false;
    id = value;
    return true;
}

HostOptions ReadHostOptions(const std::vector<std::string>& arguments, const char* windowVariable)
{
    HostOptions options;
    bool root = false;
    std::string windowId;
    bool windowIdGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (IsOption(word, "root")) {
            root = true;
        } else if (IsOption(word, "window-id")) {
            if (i + 1 == arguments.size()) {
                options.error = word + " needs a window id";
                return options;
            }
            windowId = arguments[++i];
            windowIdGiven = true;
        } else {
            options.words.push_back(word);
        }
    }

    std::string source;
    if (windowIdGiven) {
        source = "--window-id";
    } else if (root && windowVariable != nullptr && *windowVariable != '\0') {
        // The daemon's window stands in for the root window only; a saver started with /s opens its own.
        source = "XSCREENSAVER_WINDOW";
        windowId = windowVariable;
    } else if (root) {
        options.target = Target::RootWindow;
    }
    if (!source.empty()) {
        if (!ParseWindowId(windowId, options.window)) {
            options.error = source + " \"" + windowId + "\" is not an X window id (decimal, or hex after 0x)";
            return options;
        }
        options.target = Target::HostWindow;
    }
    // A hack is always run as the saver itself.
    if (options.target != Target::OwnWindow && options.words.empty())
        options.words.push_back("/s");
    return options;
}

} // namespace host
