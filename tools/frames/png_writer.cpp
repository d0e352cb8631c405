// PNG output through libpng.
#include "tools/frames/png_writer.h"

#include "tools/frames/file_in_place.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Writes one frame through a stream opened on FileInPlace's descriptor and commits it only after
// the stream has closed without error. The deleter closes the stream on early returns, while the
// libpng structures have to be destroyed by hand on each path.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool WritePalettedPng(const std::string& path, const IndexedFrame& frame, std::string& error)
{
    FileInPlace target(path);
    const int descriptor = target.Create(error);
    if (descriptor < 0)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(fdopen(descriptor, "wb"));
    if (!file) {
        error = path + ": " + std::strerror(errno);
        // fdopen owns the descriptor only when it succeeds.
        close(descriptor);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // png may itself be null here, which libpng accepts.
        png_destroy_write_struct(&png, nullptr);
        error = path + ": out of memory";
        return false;
    }
    // libpng reports errors by jumping back here, so a failure in any later png call ends in this
    // branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = path + ": cannot write PNG";
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {frame.palette[i].red, frame.palette[i].green, frame.palette[i].blue};
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int row = 0; row < frame.height; ++row)
        png_write_row(png, frame.pixels.data() + row * frame.width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    const bool written = !std::ferror(file.get());
    // fclose writes out the last buffered bytes, so its result counts too. It stands first in the
    // test so that the stream is closed even after an earlier write error.
    if (std::fclose(file.release()) != 0 || !written) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return target.Commit(error);
}
