// Fuzzes the frames tool's command line: each NUL-separated word of the input is one argument. A command it accepts
// holds the values its words give, read apart from the parser, and keeps what the tool relies on: at least one frame,
// no wrap past the last, one kind of output, GIF-only choices only with a GIF; one it refuses says why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/frames/frames_options.h"

namespace {

void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "frames_options_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words { "zu5-frames", "" };
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\0')
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    if (size == 0)
        words.pop_back();
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    FramesOptions options;
    if (!ParseFramesOptions(static_cast<int>(words.size()), argv.data(), options)) {
        Require(!options.error.empty(), "a refusal that says nothing");
        return 0;
    }
    if (options.help || options.version)
        return 0;
    // Each value is the text of the last option that gives it, read here word by word apart from the parser.
    std::map<std::string, std::string> given;
    bool half = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "--half")
            half = true;
        else if (i + 1 < words.size())
            given[words[i]] = words[i + 1], ++i;
    }
    auto number = [&](const char* name, unsigned long otherwise) {
        const auto value = given.find(name);
        return value == given.end() ? otherwise : std::strtoul(value->second.c_str(), nullptr, 10);
    };
    auto text = [&](const char* name) {
        const auto value = given.find(name);
        return value == given.end() ? std::string() : value->second;
    };
    Require(options.tick == number("--tick", 1), "a tick other than its text");
    Require(options.from == number("--from", 0), "a first frame other than its text");
    Require(options.count == number("--count", 0), "a count other than its text");
    Require(options.step == number("--step", 1), "a step other than its text");
    Require(options.outDir == text("--out") && options.gifPath == text("--gif"), "an output other than its text");
    Require(options.half == half, "half size other than asked");
    Require(options.count >= 1, "no frame to write");
    Require(static_cast<std::uint64_t>(options.from) + options.count <= UINT32_MAX, "the last frame wraps");
    Require(options.gifPath.empty() != options.outDir.empty(), "not exactly one output");
    Require(options.step >= 1 && options.step <= 1000, "a step out of range");
    if (options.gifPath.empty())
        Require(options.step == 1 && !options.half, "a GIF-only choice without a GIF");
    return 0;
}
