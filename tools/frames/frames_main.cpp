// zu5-frames: runs the real program on the headless back end and writes the frames it presents.
#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "compat/memory_backend.h"
#include "tools/frames/frames_options.h"
#include "tools/frames/gif_writer.h"
#include "tools/frames/png_writer.h"

namespace {

// Sets up the output, a GIF or a folder of PNGs, then runs the program's own WinMain with a hook
// that is called with the frames it presents. The hook picks the wanted frames, copies each one
// and hands it to the writer; injected key presses bring the run to its end. Errors inside the
// hook are kept in variables shared with main, which turns them into the exit status after WinMain
// returns. Ticks, key press and hook must therefore be in place before WinMain is called.
const char usage[] =
    "usage: zu5-frames [--tick T] [--from A] --count N (--out DIR | --gif FILE [--step S] [--half])\n"
    "       zu5-frames --help | --version\n"
    "  --tick T       the program's first GetTickCount returns T, 0 to 4294967295 (default 1)\n"
    "  --from A       first frame to write, counting the first presented frame as 0, at most 2147483647\n"
    "                 (default 0)\n"
    "  --count N      how many frames to write, 1 to 2147483647 (required)\n"
    "  --out DIR      write DIR/frame-NNNNNN.png, 8-bit palettized, making DIR when missing\n"
    "  --gif FILE     write one looping animated GIF instead, 20 ms per frame\n"
    "  --step S       GIF only: keep every S-th frame, each shown S times as long, 1 to 1000 (default 1)\n"
    "  --half         GIF only: half width and height\n"
    "  --help, -h     print this and exit\n"
    "  --version, -V  print the version and exit\n"
    "exit status: 0 done, 1 a file could not be written or the program ended early, 2 bad options\n";

// Standard output's answer to --help or --version: 0 once written, 1 when it could not be.
int Answer(const char* text)
{
    std::fputs(text, stdout);
    // fputs may only fill the buffer, so a full disk can show up as late as the flush; both
    // results count.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

IndexedFrame CopyFrame(const compat::Frame& shown)
{
    IndexedFrame frame;
    frame.width = shown.width;
    frame.height = shown.height;
    frame.pixels.resize(static_cast<std::size_t>(shown.width) * shown.height);
    // Rows in the source lie pitch bytes apart, which may differ from the width; the copy packs
    // them without gaps.
    for (int row = 0; row < shown.height; ++row)
        std::memcpy(frame.pixels.data() + row * shown.width, shown.pixels + row * shown.pitch, shown.width);
    for (int i = 0; i < 256; ++i)
        frame.palette[i] = {shown.palette[i].peRed, shown.palette[i].peGreen, shown.palette[i].peBlue};
    return frame;
}

std::string PngPath(const std::string& dir, std::uint32_t number)
{
    char name[32];
    // Zero padding keeps the names in frame order when sorted: 12 gives frame-000012.png. Numbers
    // above 999999 just grow longer, and ten digits still fit the buffer.
    std::snprintf(name, sizeof name, "frame-%06" PRIu32 ".png", number);
    return (std::filesystem::path(dir) / name).string();
}

}  // namespace

int main(int argc, char** argv)
{
    FramesOptions options;
    if (!ParseFramesOptions(argc, argv, options)) {
        std::fprintf(stderr, "zu5-frames: %s\n%s", options.error.c_str(), usage);
        return 2;
    }
    if (options.help)
        return Answer(usage);
    if (options.version)
        return Answer("zu5-frames " ZU5_VERSION "\n");

    std::string error;
    std::unique_ptr<GifAnimation> gif;
    if (!options.gifPath.empty()) {
        // A kept frame stands in for the skipped ones, so a step of 3 shows it for 60 ms and the
        // speed stays the same.
        gif = std::make_unique<GifAnimation>(20 * options.step, options.half);
        if (!gif->Open(options.gifPath, 640, 480, error)) {
            std::fprintf(stderr, "zu5-frames: cannot write %s\n", error.c_str());
            return 1;
        }
    } else {
        std::error_code made;
        std::filesystem::create_directories(options.outDir, made);
        if (made) {
            std::fprintf(stderr, "zu5-frames: cannot write %s: %s\n", options.outDir.c_str(), made.message().c_str());
            return 1;
        }
    }

    // One past the last wanted frame: from 10 with count 5 gives 15, so frames 10 to 14 are
    // written. With both at the usage's upper limit the sum is 4294967294, which still fits 32
    // bits.
    const std::uint32_t end = options.from + options.count;
    compat::Reset();
    compat::SetTicks(options.tick, 1);
    // Ends the run as a user would, once the last frame wanted has been presented.
    compat::InjectMessage(end, WM_KEYDOWN, 'A', 0);
    bool failed = false;
    compat::SetPresentHook([&](const compat::Frame& shown) {
        // The program may present more frames after a failure; skipping them keeps the first
        // error's text from being overwritten.
        if (failed || shown.number < options.from || shown.number >= end)
            return;
        // Steps count from the first wanted frame, not from 0: from 10 with step 3 keeps 10, 13,
        // 16.
        if ((shown.number - options.from) % options.step != 0)
            return;
        const IndexedFrame frame = CopyFrame(shown);
        const bool written =
            gif ? gif->Add(frame, error) : WritePalettedPng(PngPath(options.outDir, shown.number), frame, error);
        if (!written) {
            failed = true;
            // Nothing more can be written, so the run ends at once.
            compat::InjectMessage(shown.number + 1, WM_KEYDOWN, 'A', 0);
        }
    });

    // WinMain takes a writable char pointer, so the argument is an array and not a literal.
    char arguments[] = "/s";
    WinMain(GetModuleHandleA(NULL), NULL, arguments, SW_SHOWDEFAULT);

    // Close can fail too, and is tried only when no frame failed, so error still holds the first
    // reason.
    if (!failed && gif && !gif->Close(error))
        failed = true;
    if (failed) {
        std::fprintf(stderr, "zu5-frames: cannot write %s\n", error.c_str());
        return 1;
    }
    // With from 10 and count 5, a run that stops after 12 frames ends here with status 1, though
    // frames 10 and 11 have been handed to the writer.
    if (compat::FramesPresented() < end) {
        std::fprintf(stderr, "zu5-frames: the program ended after %" PRIu32 " frames\n", compat::FramesPresented());
        return 1;
    }
    return 0;
}
