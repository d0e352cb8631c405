// Writes presented frames as one looping animated GIF, each frame with its own palette.
#pragma once

#include <memory>
#include <string>

#include "tools/frames/file_in_place.h"
#include "tools/frames/indexed_frame.h"

struct GifFileType;

class GifAnimation {
public:
    // delayMs is the time each frame stays; halfSize keeps every second pixel of every second row.
    GifAnimation(int delayMs, bool halfSize) : delayCentiseconds(delayMs / 10), halfSize(halfSize) {}
    ~GifAnimation();

    // Starts the file; on failure false with a reason in error. It takes its name only once Close has finished it.
    bool Open(const std::string& path, int width, int height, std::string& error);

    // Appends a frame; a frame whose palette did not change is stored as the rectangle that did.
    bool Add(const IndexedFrame& frame, std::string& error);

    // Finishes the file; on failure false with a reason in error.
    bool Close(std::string& error);

private:
    IndexedFrame Reduced(const IndexedFrame& frame) const;
    bool PutImage(const IndexedFrame& frame, int left, int top, int right, int bottom, std::string& error);

    int delayCentiseconds;
    bool halfSize;
    std::string path;
    std::unique_ptr<FileInPlace> target;
    GifFileType* gif = nullptr;
    IndexedFrame previous;
    bool havePrevious = false;
};
