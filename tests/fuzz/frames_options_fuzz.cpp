// Fuzzes the frames tool's command line: each NUL-separated word of the input is one argument. A command it accepts
// keeps what the tool relies on: at least one frame, no wrap past the last, one kind of output, GIF-only choices only
// with a GIF; one it refuses says why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    Require(options.count >= 1, "no frame to write");
    Require(static_cast<std::uint64_t>(options.from) + options.count <= UINT32_MAX, "the last frame wraps");
    Require(options.gifPath.empty() != options.outDir.empty(), "not exactly one output");
    Require(options.step >= 1 && options.step <= 1000, "a step out of range");
    if (options.gifPath.empty())
        Require(options.step == 1 && !options.half, "a GIF-only choice without a GIF");
    return 0;
}
