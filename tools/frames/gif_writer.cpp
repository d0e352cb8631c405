// Animated GIF output through giflib.
#include "tools/frames/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Streams frames into a GIF as they arrive, keeping just the last one for comparison. Open writes
// the screen size and the loop block, Add finds the rectangle that changed and hands it to
// PutImage, and Close ends the stream and commits the file. Open must succeed before Add or Close
// is called, since they share its giflib handle, and frames must have the size given to Open.
static std::string GifError(const std::string& path, int code)
{
    const char* text = GifErrorString(code);
    return path + ": " + (text ? text : "GIF error");
}

GifAnimation::~GifAnimation()
{
    // Close clears gif, so this is for an animation left unfinished: the handle is released and
    // nothing is committed.
    if (gif) {
        int code = 0;
        EGifCloseFile(gif, &code);
    }
}

bool GifAnimation::Open(const std::string& outputPath, int width, int height, std::string& error)
{
    path = outputPath;
    int code = 0;
    // Written under a temporary name, so that an animation that cannot be finished leaves nothing behind.
    target = std::make_unique<FileInPlace>(path);
    const int file = target->Create(error);
    if (file < 0)
        return false;
    gif = EGifOpenFileHandle(file, &code);
    if (!gif) {
        // giflib has not taken over the descriptor here, so it is closed by hand.
        close(file);
        error = GifError(path, code);
        return false;
    }
    // Must come before the screen descriptor, because the version is written in the header ahead
    // of it.
    EGifSetGifVersion(gif, true);
    const int scale = halfSize ? 2 : 1;
    if (EGifPutScreenDesc(gif, width / scale, height / scale, 8, 0, nullptr) == GIF_ERROR) {
        error = GifError(path, gif->Error);
        return false;
    }
    // Loop for ever.
    const unsigned char loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
        error = GifError(path, gif->Error);
        return false;
    }
    return true;
}

IndexedFrame GifAnimation::Reduced(const IndexedFrame& frame) const
{
    if (!halfSize)
        return frame;
    IndexedFrame half;
    // Rounds down as Open does, so the frame fits the screen. A width of 5 gives 2, taken from
    // columns 0 and 2.
    half.width = frame.width / 2;
    half.height = frame.height / 2;
    half.palette = frame.palette;
    half.pixels.resize(half.width * half.height);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            half.pixels[y * half.width + x] = frame.pixels[2 * y * frame.width + 2 * x];
    return half;
}

bool GifAnimation::PutImage(const IndexedFrame& frame, int left, int top, int right, int bottom,
                            std::string& error)
{
    GraphicsControlBlock control = {};
    // Leaves the earlier picture on screen, which is what lets Add store only the changed
    // rectangle.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);

    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {frame.palette[i].red, frame.palette[i].green, frame.palette[i].blue};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = map && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_ERROR &&
              EGifPutImageDesc(gif, left, top, right - left, bottom - top, false, map) != GIF_ERROR;
    for (int y = top; ok && y < bottom; ++y) {
        GifPixelType* row = const_cast<GifPixelType*>(frame.pixels.data() + y * frame.width + left);
        ok = EGifPutLine(gif, row, right - left) != GIF_ERROR;
    }
    // giflib keeps its own copy of the map for the image, so this one is freed on success and
    // failure alike.
    GifFreeMapObject(map);
    if (!ok)
        error = GifError(path, gif->Error);
    return ok;
}

bool GifAnimation::Add(const IndexedFrame& fullFrame, std::string& error)
{
    IndexedFrame frame = Reduced(fullFrame);
    int left = 0, top = 0, right = frame.width, bottom = frame.height;
    // Equal indices mean equal colours only under the same palette; otherwise, and for the first
    // frame, the whole picture is written.
    if (havePrevious && previous.palette == frame.palette) {
        // Starts inside out so that the first difference sets all four edges. Right and bottom are
        // exclusive: a lone change at (5, 7) gives 5, 7, 6, 8.
        left = frame.width, top = frame.height, right = 0, bottom = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.pixels[y * frame.width + x] != previous.pixels[y * frame.width + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        // Nothing changed: one unchanged pixel keeps the frame's time on screen.
        if (right == 0)
            left = 0, top = 0, right = 1, bottom = 1;
    }
    if (!PutImage(frame, left, top, right, bottom, error))
        return false;
    // Keeps the reduced frame, so the next comparison is between pictures of the same size.
    previous = std::move(frame);
    havePrevious = true;
    return true;
}

bool GifAnimation::Close(std::string& error)
{
    int code = 0;
    const int result = EGifCloseFile(gif, &code);
    // Cleared whatever the result, so that the destructor does not close the handle again.
    gif = nullptr;
    if (result == GIF_ERROR) {
        error = GifError(path, code);
        return false;
    }
    return target->Commit(error);
}
