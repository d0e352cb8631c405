// Reading the picture back off the screen and finding the pair of path rows whose reference scene it shows.
#include "tests/screen/scene_on_screen.h"

#include "scene/orbit_paths.h"
#include "tests/program/reference_scene.h"

namespace {

// Undoes the scaling and placement of the picture on a screen capture, then searches for the two
// path rows whose reference scene has the same colours. PictureOnScreen yields one 0xRRGGBB value
// per picture pixel, or a reason for refusing the capture. ShownRows takes that picture and
// compares it with scenes of palette indices, looked up in a colour table. It rules out pairs of
// rows by cheap tests first and composes the full scene only for those left.
constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;
constexpr int sphereSize = 30;

// The square is half open: a centre at x = 100 covers columns 85 to 114, 30 in all.
bool Covers(OrbitPoint centre, int x, int y)
{
    return x >= centre.x - sphereSize / 2 && x < centre.x + sphereSize / 2 && y >= centre.y - sphereSize / 2
        && y < centre.y + sphereSize / 2;
}

// Whether two spheres' squares share no pixel.
bool Apart(OrbitPoint p, OrbitPoint q)
{
    // A distance of 30 on one axis is enough, as the squares are half open: centres at 100 and 130
    // cover 85 to 114 and 115 to 144.
    return p.x - q.x >= sphereSize || q.x - p.x >= sphereSize || p.y - q.y >= sphereSize || q.y - p.y >= sphereSize;
}

bool SquareShows(const std::vector<std::uint32_t>& picture, const std::vector<std::uint8_t>& scene, OrbitPoint centre,
    const ScreenColours& colours)
{
    for (int y = centre.y - sphereSize / 2; y < centre.y + sphereSize / 2; ++y)
        for (int x = centre.x - sphereSize / 2; x < centre.x + sphereSize / 2; ++x) {
            // Parts of a square beyond the picture's edge have no pixel to compare; a negative x
            // would otherwise index into the row above.
            if (x < 0 || y < 0 || x >= pictureWidth || y >= pictureHeight)
                continue;
            const std::size_t at = static_cast<std::size_t>(y) * pictureWidth + x;
            if (picture[at] != colours[scene[at]])
                return false;
        }
    return true;
}

// The length comes from the picture, so the scene must hold at least as many pixels.
bool Shows(
    const std::vector<std::uint32_t>& picture, const std::vector<std::uint8_t>& scene, const ScreenColours& colours)
{
    for (std::size_t i = 0; i < picture.size(); ++i)
        if (picture[i] != colours[scene[i]])
            return false;
    return true;
}

} // namespace

// On failure `why` names the first offending screen pixel; on success it is left untouched. The
// scale must not be 0, as it divides.
std::optional<std::vector<std::uint32_t>> PictureOnScreen(
    const ScreenImage& screen, Placement placement, std::string& why)
{
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(pictureWidth) * pictureHeight);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const int px = x - placement.left;
            const int py = y - placement.top;
            const bool inside
                = px >= 0 && py >= 0 && px < pictureWidth * placement.scale && py < pictureHeight * placement.scale;
            const std::uint32_t colour = screen.At(x, y);
            if (!inside) {
                if (colour != 0) {
                    why = "screen pixel (" + std::to_string(x) + ", " + std::to_string(y)
                        + ") outside the picture is not black";
                    return std::nullopt;
                }
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(py / placement.scale) * pictureWidth + px / placement.scale;
            // The scan goes by rows from the top left, so a square's first pixel is stored before
            // the others are compared with it. At scale 2, px 4 and py 0 store column 2, and px 5
            // is checked against it.
            const bool first = px % placement.scale == 0 && py % placement.scale == 0;
            if (first) {
                picture[at] = colour;
            } else if (picture[at] != colour) {
                why = "screen pixel (" + std::to_string(x) + ", " + std::to_string(y)
                    + ") differs from the rest of its picture pixel's square";
                return std::nullopt;
            }
        }
    return picture;
}

ScreenColours LoadedColours()
{
    ScreenColours colours {};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto& rgb = Pictures().colours[i];
        colours[i] = std::uint32_t { rgb[0] } << 16 | std::uint32_t { rgb[1] } << 8 | rgb[2];
    }
    return colours;
}

// Fits only frames shown in the loaded palette; a frame from a transition needs the overload that
// takes its colours.
std::optional<std::pair<int, int>> ShownRows(const std::vector<std::uint32_t>& picture)
{
    return ShownRows(picture, LoadedColours());
}

std::optional<std::pair<int, int>> ShownRows(const std::vector<std::uint32_t>& picture, const ScreenColours& colours)
{
    // The scene without spheres differs from any shown frame only inside the two spheres' squares; only the pairs
    // whose squares hold every such difference can be the one shown.
    const std::vector<std::uint8_t> hidden(sphereSize * sphereSize, Pictures().key);
    // With every sphere pixel set to the key nothing of the spheres is drawn, so the rows 0 and 0
    // have no effect.
    const std::vector<std::uint8_t> withoutSpheres = ReferenceScene(0, 0, &hidden);
    std::vector<std::pair<int, int>> differences;
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * pictureWidth + x;
            if (picture[at] != colours[withoutSpheres[at]])
                differences.emplace_back(x, y);
        }

    // Inside a sphere's square, where the other's does not reach, the scene depends on that sphere's row alone; each
    // row's square is composed once, with the other sphere put where it stays clear.
    std::optional<bool> shownA[orbitLength];
    // An empty entry means not worked out yet, as opposed to a known false, so a row that failed
    // is not composed again.
    std::optional<bool> shownB[orbitLength];
    auto shown = [&](bool pathA, int row) {
        std::optional<bool>& known = pathA ? shownA[row] : shownB[row];
        if (!known) {
            const OrbitPoint centre = pathA ? orbitA[row] : orbitB[row];
            int other = 0;
            // Needs the other path to have at least one row whose square stays clear of this one;
            // nothing else ends the search.
            while (!Apart(centre, pathA ? orbitB[other] : orbitA[other]))
                ++other;
            known = SquareShows(
                picture, pathA ? ReferenceScene(row, other) : ReferenceScene(other, row), centre, colours);
        }
        return *known;
    };

    for (int a = 0; a < orbitLength; ++a)
        for (int b = 0; b < orbitLength; ++b) {
            bool possible = true;
            // A single difference outside both squares rules the pair out. Without differences
            // every pair passes here, and the later comparisons decide.
            for (std::size_t i = 0; possible && i < differences.size(); ++i) {
                const auto [x, y] = differences[i];
                possible = Covers(orbitA[a], x, y) || Covers(orbitB[b], x, y);
            }
            // Where the squares overlap, shared pixels depend on both rows, so the stored
            // single-sphere results do not apply and the pair goes straight to the full
            // comparison.
            if (possible && Apart(orbitA[a], orbitB[b]))
                possible = shown(true, a) && shown(false, b);
            // The tests above only exclude pairs; the whole picture has to match before one is
            // returned. If several match, the lowest a wins, then the lowest b.
            if (possible && Shows(picture, ReferenceScene(a, b), colours))
                return std::make_pair(a, b);
        }
    return std::nullopt;
}
