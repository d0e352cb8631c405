// Composes the scene from the indexed pictures and writes it as an 8-bit RGB PNG.
#include "tools/pictures/preview.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "scene/orbit_paths.h"
#include "tools/pictures/picture_checks.h"

namespace {

// Paints one indexed scene in layers, maps it through the palette to RGB bytes and streams those
// rows to a PNG through libpng. WritePreview gets its pixels from ComposeStill, which calls
// DrawKeyed for both spheres and then the overlay. DrawKeyed skips pixels equal to the key and
// clips against the scene's edges, so a sphere may hang partly outside.
void DrawKeyed(std::vector<std::uint8_t>& scene, const IndexedPicture& source, int atX, int atY, int key)
{
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const int tx = atX + x;
            const int ty = atY + y;
            if (source.At(x, y) != key && tx >= 0 && ty >= 0 && tx < pictureWidth && ty < pictureHeight) {
                scene[static_cast<std::size_t>(ty) * pictureWidth + tx] = source.At(x, y);
            }
        }
    }
}

}  // namespace

std::vector<std::uint8_t> ComposeStill(const IndexedPicture& backdrop, const IndexedPicture& overlay,
                                       const IndexedPicture& sphere, const Palette& palette, int rowA, int rowB)
{
    // The overlay's top left pixel supplies the key for the spheres too, so that corner must be a
    // see-through pixel and the sphere picture must use the same key index.
    const int key = overlay.At(0, 0);
    // The copy is addressed with pictureWidth as its row length, so the backdrop must have exactly
    // the scene's size.
    std::vector<std::uint8_t> scene = backdrop.pixels;
    // The orbit tables give the sphere's centre; taking off sphereHalf gives its top left corner.
    // The rows index the tables unchecked, so the caller must keep them in range.
    DrawKeyed(scene, sphere, orbitA[rowA].x - sphereHalf, orbitA[rowA].y - sphereHalf, key);
    DrawKeyed(scene, sphere, orbitB[rowB].x - sphereHalf, orbitB[rowB].y - sphereHalf, key);
    DrawKeyed(scene, overlay, 0, 0, key);

    std::vector<std::uint8_t> rgb(scene.size() * 3);
    for (std::size_t i = 0; i < scene.size(); ++i) {
        rgb[3 * i] = palette[scene[i]].red;
        rgb[3 * i + 1] = palette[scene[i]].green;
        rgb[3 * i + 2] = palette[scene[i]].blue;
    }
    return rgb;
}

bool WritePreview(const std::string& path, const IndexedPicture& backdrop, const IndexedPicture& overlay,
                  const IndexedPicture& sphere, const Palette& palette, int rowA, int rowB, std::string& error)
{
    // Composed before setjmp, so a libpng error that jumps back does not skip this vector's
    // construction or destruction.
    const std::vector<png_byte> rgb = ComposeStill(backdrop, overlay, sphere, palette, rowA, rowB);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": cannot be written";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // With no error handlers given, libpng reports a failure by jumping back here, and setjmp then
    // returns nonzero. Failed allocations take the same branch, where the destroy call accepts
    // null pointers.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = path + ": libpng failed to write it";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, pictureWidth, pictureHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < pictureHeight; ++y) {
        png_write_row(png, &rgb[static_cast<std::size_t>(y) * pictureWidth * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show only here.
    if (std::fclose(file) != 0) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}
