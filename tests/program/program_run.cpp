// Whole-program runs for the tests.
#include "tests/program/program_run.h"

#include <cstring>
#include <string>

// Copies frames as they are presented and runs WinMain with a planned end. The hook writes through
// this, so the recorder must stay in place while frames are presented.
FrameRecorder::FrameRecorder(std::function<bool(std::uint32_t)> wanted)
{
    compat::SetPresentHook([this, wanted](const compat::Frame& shown) {
        if (wanted && !wanted(shown.number))
            return;
        ShownFrame frame;
        frame.number = shown.number;
        frame.pixels.resize(640 * 480);
        // Rows go one at a time because the pitch may exceed 640: row 2 starts at 2 * pitch but
        // lands at 1280.
        for (int row = 0; row < 480; ++row)
            std::memcpy(frame.pixels.data() + row * 640, shown.pixels + row * shown.pitch, 640);
        std::memcpy(frame.palette.data(), shown.palette, sizeof frame.palette);
        frames.push_back(std::move(frame));
    });
}

int RunProgram(const char* arguments, int frames)
{
    // Queued before WinMain, which returns only after the program ends.
    if (frames >= 0)
        compat::InjectMessage(static_cast<std::uint32_t>(frames), WM_KEYDOWN, 'A', 0);
    std::string text = arguments;
    return WinMain(GetModuleHandleA(NULL), NULL, text.data(), SW_SHOWDEFAULT);
}

PaletteColours ColoursOf(const PALETTEENTRY* palette)
{
    PaletteColours colours {};
    for (int i = 0; i < 256; ++i)
        colours[i] = { palette[i].peRed, palette[i].peGreen, palette[i].peBlue };
    return colours;
}
