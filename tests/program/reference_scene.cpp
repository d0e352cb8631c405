// An independent composition of the scene, to compare the program's frames against.
#include "tests/program/reference_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/orbit_paths.h"
#include "tools/pictures/picture_file.h"

// Composes the expected 640 x 480 picture as palette indices, painting from back to front.
// Pictures reads the bitmap files on its first call and keeps them for the rest of the process.
// ReferenceSceneShowing copies the backdrop, has DrawSphereAt add the spheres, then lays the
// overlay on top. One key, taken from the overlay, decides what is left out of both the spheres
// and the overlay.
static std::vector<std::uint8_t> ReadPicture(const char* name, int width, int height,
                                             std::array<std::array<std::uint8_t, 3>, 256>* colours)
{
    DecodedBitmap decoded;
    std::string error;
    const std::string path = std::string(ZU5_SOURCE_DIR) + "/assets/" + name;
    if (!ReadBitmapFile(path, decoded, error)) {
        ADD_FAILURE() << error;
        // Zeros at the expected size keep later indexing, such as overlay[0], in range after the
        // failure is recorded.
        return std::vector<std::uint8_t>(width * height);
    }
    EXPECT_EQ(decoded.picture.width, width) << path;
    EXPECT_EQ(decoded.picture.height, height) << path;
    if (colours)
        for (int i = 0; i < 256; ++i)
            (*colours)[i] = {decoded.palette[i].red, decoded.palette[i].green, decoded.palette[i].blue};
    return decoded.picture.pixels;
}

const ReferencePictures& Pictures()
{
    static const ReferencePictures pictures = [] {
        ReferencePictures read;
        read.backdrop = ReadPicture("zude.bmp", 640, 480, &read.colours);
        read.overlay = ReadPicture("zude_forwardobject.bmp", 640, 480, nullptr);
        read.sphere = ReadPicture("zude_sphere.bmp", 30, 30, nullptr);
        read.key = read.overlay[0];
        return read;
    }();
    return pictures;
}

static void DrawSphereAt(std::vector<std::uint8_t>& canvas, const std::vector<std::uint8_t>& sphere,
                         std::uint8_t key, OrbitPoint centre)
{
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const std::uint8_t index = sphere[y * 30 + x];
            // The centre is pixel 15 of 30, so the sphere reaches from centre - 15 to centre + 14.
            // Nothing is clipped: x must lie in 15 to 625 and y in 15 to 465. A centre of (100,
            // 50) puts the first pixel at 35 * 640 + 85 = 22485.
            if (index != key)
                canvas[(centre.y - 15 + y) * 640 + centre.x - 15 + x] = index;
        }
}

std::vector<std::uint8_t> ReferenceScene(int rowA, int rowB, const std::vector<std::uint8_t>* sphere)
{
    return ReferenceSceneShowing(rowA, rowB, true, true, sphere);
}

std::vector<std::uint8_t> ReferenceSceneShowing(int rowA, int rowB, bool showA, bool showB,
                                                const std::vector<std::uint8_t>* sphere)
{
    const ReferencePictures& pictures = Pictures();
    const std::vector<std::uint8_t>& ball = sphere ? *sphere : pictures.sphere;
    std::vector<std::uint8_t> canvas = pictures.backdrop;
    if (showA)
        DrawSphereAt(canvas, ball, pictures.key, orbitA[rowA]);
    // Drawn second, so B covers A where they overlap.
    if (showB)
        DrawSphereAt(canvas, ball, pictures.key, orbitB[rowB]);
    for (std::size_t i = 0; i < canvas.size(); ++i)
        if (pictures.overlay[i] != pictures.key)
            canvas[i] = pictures.overlay[i];
    return canvas;
}
