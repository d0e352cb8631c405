// The picture maker: paints the three built-in pictures, checks them, and writes them with their resource script.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/pictures/artwork.h"
#include "tools/pictures/icon_file.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/picture_checks.h"
#include "tools/pictures/preview.h"
#include "tools/pictures/quantize.h"

namespace {

// Runs the whole job in a fixed order: read the arguments, paint the three layers, reduce them to
// one palette, encode the bitmaps in memory, decode and check them, and only then write files.
// Everything after decoding works from the decoded pictures, so the icon, the preview and the
// printed report show what the bitmaps really hold. Each failure ends through Fail with exit code
// 1. A write that fails late leaves the files written before it in place.
const char* const resourceScript =
    "// Binds the three pictures into the program as bitmap resources, and the icon that Windows shows for the file.\n"
    "ZUDE BITMAP \"zude.bmp\"\n"
    "ZUDE_FORWARDOBJECT BITMAP \"zude_forwardobject.bmp\"\n"
    "ZUDE_SPHERE BITMAP \"zude_sphere.bmp\"\n"
    "1 ICON \"zu5.ico\"\n";

// The still shows one sphere on each path where both are in the open.
constexpr int previewRowA = 21;
// Row 21 is in neither of path A's row lists in ShippedPaths, and row 46 in neither of path B's,
// so the overlay does not hide these spheres. If the paths or the overlay change, check these rows
// again.
constexpr int previewRowB = 46;

const std::string usage = "usage: zu5_pictures --out ASSETS_FOLDER [--preview PNG_FILE] [--fonts DEJAVU_FOLDER]";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "zu5_pictures: %s\n", message.c_str());
    return 1;
}

// Each row of the sphere is padded with its own rightmost ball pixel, never the key.
void PadSphereRows(IndexedPicture& sphere)
{
    // A row of 30 pixels is stored as 32 bytes, which leaves 2 to fill.
    const int padLength = StoredRowLength(sphere.width) - sphere.width;
    sphere.rowPadding.assign(static_cast<std::size_t>(padLength) * sphere.height, 0);
    for (int y = 0; y < sphere.height; ++y) {
        // The scan keeps the last pixel that is not the key, which is the rightmost. A row without
        // a ball pixel would keep the key here, and CheckSpherePadding would report it.
        int edge = keyIndex;
        for (int x = 0; x < sphere.width; ++x) {
            if (sphere.At(x, y) != keyIndex) {
                edge = sphere.At(x, y);
            }
        }
        for (int k = 0; k < padLength; ++k) {
            sphere.rowPadding[static_cast<std::size_t>(y) * padLength + k] = static_cast<std::uint8_t>(edge);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string outFolder;
    std::string previewPath;
    std::string fonts = defaultFontFolder;
    for (int i = 1; i < argc; ++i) {
        // An option counts only with a value after it; given last without one, it falls through to
        // the unknown-argument failure.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            outFolder = argv[++i];
        } else if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
            previewPath = argv[++i];
        } else if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) {
            fonts = argv[++i];
        } else {
            return Fail(std::string("unknown argument ") + argv[i] +
                        "\n" + usage);
        }
    }
    if (outFolder.empty()) {
        return Fail(usage);
    }

    Artwork art;
    std::string error;
    if (!PaintArtwork(art, fonts, error)) {
        return Fail(error);
    }
    // All three layers go into one palette because CheckSharedPalette demands equal entries in the
    // three bitmaps.
    const Palette palette = BuildPalette({{&art.backdrop, 1}, {&art.overlay, 0.6f}, {&art.sphere, 12}});
    IndexedPicture sphere = ReduceLayer(art.sphere, palette);
    // The padding must be in place before the next statement, which copies the sphere into
    // outputs.
    PadSphereRows(sphere);
    const struct {
        const char* file;
        IndexedPicture picture;
    } outputs[] = {
        {"zude.bmp", ReduceLayer(art.backdrop, palette)},
        {"zude_forwardobject.bmp", ReduceLayer(art.overlay, palette)},
        {"zude_sphere.bmp", sphere},
    };

    // The checks run on the bytes about to be written, read back as the tests read the committed files.
    std::vector<std::vector<std::uint8_t>> files;
    PictureSet set;
    // The order matches outputs, so one index k ties together the file name, the encoded bytes and
    // the decoded picture.
    DecodedBitmap* decoded[] = {&set.backdrop, &set.overlay, &set.sphere};
    for (int k = 0; k < 3; ++k) {
        files.push_back(EncodeBitmapFile(outputs[k].picture, palette));
        if (!DecodeBitmapFile(files.back(), *decoded[k], error)) {
            return Fail(std::string(outputs[k].file) + " does not read back: " + error);
        }
    }
    const std::vector<std::string> faults = CheckPictureSet(set);
    // The faults found are all printed before giving up, so one run shows as much as possible.
    if (!faults.empty()) {
        for (const std::string& fault : faults) {
            std::fprintf(stderr, "zu5_pictures: %s\n", fault.c_str());
        }
        return Fail("the pictures fail " + std::to_string(faults.size()) + " check(s); nothing was written");
    }

    for (int k = 0; k < 3; ++k) {
        if (!WriteWholeFile(outFolder + "/" + outputs[k].file, files[k], error)) {
            return Fail(error);
        }
    }
    // The icon shows the same still as the preview.
    const std::vector<std::uint8_t> icon = EncodeIconFile(
        ComposeStill(set.backdrop.picture, set.overlay.picture, set.sphere.picture, palette, previewRowA, previewRowB));
    if (!WriteWholeFile(outFolder + "/zu5.ico", icon, error)) {
        return Fail(error);
    }
    // Going through a string leaves out the terminating null, which must not end up in the script
    // file.
    const std::string script = resourceScript;
    if (!WriteWholeFile(outFolder + "/zu5.rc", std::vector<std::uint8_t>(script.begin(), script.end()), error)) {
        return Fail(error);
    }
    if (!previewPath.empty() && !WritePreview(previewPath, set.backdrop.picture, set.overlay.picture,
                                              set.sphere.picture, palette, previewRowA, previewRowB, error)) {
        return Fail(error);
    }

    // The checks have passed by now, so each distance measured here is within outlineTolerance;
    // the report shows how much of that is used up. Rows listed in offOutline are skipped, as
    // CheckPathsOnOutline does.
    for (const PathRows& path : ShippedPaths()) {
        double worst = 0;
        for (int row = 0; row < orbitLength; ++row) {
            bool off = false;
            for (int r : path.offOutline) {
                off = off || r == row;
            }
            if (!off) {
                const double d =
                    DistanceToPaintedMiddle(set.backdrop.picture, path.outline, path.points[row].x, path.points[row].y);
                worst = d > worst ? d : worst;
            }
        }
        std::printf("path %c: hidden rows %s; farthest point %.2f px from the middle of its outline\n", path.name,
                    DescribeRows(HiddenRows(set.overlay.picture, set.sphere.picture, path.points)).c_str(), worst);
    }
    std::printf("wrote the pictures, zu5.ico and zu5.rc to %s%s%s\n", outFolder.c_str(), previewPath.empty() ? "" : " and ",
                previewPath.c_str());
    return 0;
}
