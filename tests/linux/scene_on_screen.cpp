// Reading the picture back off the screen and finding the pair of path rows whose reference scene it shows.
#include "tests/linux/scene_on_screen.h"

#include "scene/orbit_paths.h"
#include "tests/program/reference_scene.h"

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;
constexpr int sphereSize = 30;

bool Covers(OrbitPoint centre, int x, int y)
{
    return x >= centre.x - sphereSize / 2 && x < centre.x + sphereSize / 2 && y >= centre.y - sphereSize / 2
        && y < centre.y + sphereSize / 2;
}

// Whether two spheres' squares share no pixel.
bool Apart(OrbitPoint p, OrbitPoint q)
{
    return p.x - q.x >= sphereSize || q.x - p.x >= sphereSize || p.y - q.y >= sphereSize || q.y - p.y >= sphereSize;
}

bool SquareShows(const std::vector<std::uint32_t>& picture, const std::vector<std::uint8_t>& scene, OrbitPoint centre,
    const ScreenColours& colours)
{
    for (int y = centre.y - sphereSize / 2; y < centre.y + sphereSize / 2; ++y)
        for (int x = centre.x - sphereSize / 2; x < centre.x + sphereSize / 2; ++x) {
            if (x < 0 || y < 0 || x >= pictureWidth || y >= pictureHeight)
                continue;
            const std::size_t at = static_cast<std::size_t>(y) * pictureWidth + x;
            if (picture[at] != colours[scene[at]])
                return false;
        }
    return true;
}

bool Shows(
    const std::vector<std::uint32_t>& picture, const std::vector<std::uint8_t>& scene, const ScreenColours& colours)
{
    for (std::size_t i = 0; i < picture.size(); ++i)
        if (picture[i] != colours[scene[i]])
            return false;
    return true;
}

} // namespace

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

std::optional<std::pair<int, int>> ShownRows(const std::vector<std::uint32_t>& picture)
{
    return ShownRows(picture, LoadedColours());
}

namespace {

// The first pair of path rows whose scene `sceneShows` accepts, among the pairs whose spheres' squares hold every one
// of `differences` from the scene without spheres (`inSquare`). Inside a sphere's square, where the other's does not
// reach, the scene depends on that sphere's row alone, so each row's square is first checked once on its own
// (`squareShows`), with the other sphere put where it stays clear.
template <typename InSquare, typename SquareShows, typename SceneShows>
std::optional<std::pair<int, int>> FindRows(const std::vector<std::pair<int, int>>& differences, InSquare inSquare,
    SquareShows squareShows, SceneShows sceneShows)
{
    std::optional<bool> shownA[orbitLength];
    std::optional<bool> shownB[orbitLength];
    auto shown = [&](bool pathA, int row) {
        std::optional<bool>& known = pathA ? shownA[row] : shownB[row];
        if (!known) {
            const OrbitPoint centre = pathA ? orbitA[row] : orbitB[row];
            int other = 0;
            while (!Apart(centre, pathA ? orbitB[other] : orbitA[other]))
                ++other;
            known = squareShows(pathA ? ReferenceScene(row, other) : ReferenceScene(other, row), centre);
        }
        return *known;
    };
    for (int a = 0; a < orbitLength; ++a)
        for (int b = 0; b < orbitLength; ++b) {
            bool possible = true;
            for (std::size_t i = 0; possible && i < differences.size(); ++i)
                possible = inSquare(orbitA[a], differences[i]) || inSquare(orbitB[b], differences[i]);
            if (possible && Apart(orbitA[a], orbitB[b]))
                possible = shown(true, a) && shown(false, b);
            if (possible && sceneShows(ReferenceScene(a, b)))
                return std::make_pair(a, b);
        }
    return std::nullopt;
}

} // namespace

std::optional<std::pair<int, int>> ShownRows(const std::vector<std::uint32_t>& picture, const ScreenColours& colours)
{
    // The scene without spheres differs from any shown frame only inside the two spheres' squares; only the pairs
    // whose squares hold every such difference can be the one shown.
    const std::vector<std::uint8_t> hidden(sphereSize * sphereSize, Pictures().key);
    const std::vector<std::uint8_t> withoutSpheres = ReferenceScene(0, 0, &hidden);
    std::vector<std::pair<int, int>> differences;
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * pictureWidth + x;
            if (picture[at] != colours[withoutSpheres[at]])
                differences.emplace_back(x, y);
        }

    return FindRows(
        differences, [](OrbitPoint centre, std::pair<int, int> at) { return Covers(centre, at.first, at.second); },
        [&](const std::vector<std::uint8_t>& scene, OrbitPoint centre) {
            return SquareShows(picture, scene, centre, colours);
        },
        [&](const std::vector<std::uint8_t>& scene) { return Shows(picture, scene, colours); });
}

Fit FitPicture(int windowWidth, int windowHeight)
{
    // Rounded to the nearest pixel, as the renderer's own viewport is.
    if (windowWidth * pictureHeight >= windowHeight * pictureWidth) {
        const int width = (windowHeight * pictureWidth + pictureHeight / 2) / pictureHeight;
        return { (windowWidth - width) / 2, 0, width, windowHeight };
    }
    const int height = (windowWidth * pictureHeight + pictureWidth / 2) / pictureWidth;
    return { 0, (windowHeight - height) / 2, windowWidth, height };
}

namespace {

// A window showing the scaled picture: for each of its columns and rows the picture's column or row it samples, -1
// outside the picture and -2 on the seam where either the picture or the bar may show.
class ScaledWindow {
public:
    ScaledWindow(const ScreenImage& window, Fit fit)
        : window_(window)
        , fit_(fit)
    {
        columns_ = Samples(window.width, fit_.left, fit_.width, pictureWidth);
        rows_ = Samples(window.height, fit_.top, fit_.height, pictureHeight);
    }

    // Whether everything outside the picture is black.
    bool BarsBlack(std::string& why) const
    {
        for (int y = 0; y < window_.height; ++y)
            for (int x = 0; x < window_.width; ++x)
                if ((columns_[x] == -1 || rows_[y] == -1) && columns_[x] != -2 && rows_[y] != -2
                    && window_.At(x, y) != 0) {
                    why = "window pixel (" + std::to_string(x) + ", " + std::to_string(y)
                        + ") outside the picture is not black";
                    return false;
                }
        return true;
    }

    // Whether each window pixel that samples a picture pixel in [left, right) x [top, bottom) shows `scene` there.
    bool Shows(const std::vector<std::uint8_t>& scene, int left, int top, int right, int bottom) const
    {
        for (int y = 0; y < window_.height; ++y) {
            if (rows_[y] < top || rows_[y] >= bottom)
                continue;
            for (int x = 0; x < window_.width; ++x)
                if (columns_[x] >= left && columns_[x] < right && !Matches(scene, x, y))
                    return false;
        }
        return true;
    }

    // The picture pixels sampled by window pixels that `scene` does not explain.
    std::vector<std::pair<int, int>> Unexplained(const std::vector<std::uint8_t>& scene) const
    {
        std::vector<std::pair<int, int>> found;
        for (int y = 0; y < window_.height; ++y)
            for (int x = 0; x < window_.width; ++x)
                if (columns_[x] >= 0 && rows_[y] >= 0 && !Matches(scene, x, y))
                    found.emplace_back(columns_[x], rows_[y]);
        return found;
    }

private:
    static std::vector<int> Samples(int size, int start, int length, int pictureSize)
    {
        std::vector<int> samples(size);
        for (int i = 0; i < size; ++i) {
            const int offset = i - start;
            if (offset < -1 || offset > length)
                samples[i] = -1;
            else if (offset == -1 || offset == 0 || offset == length - 1 || offset == length)
                samples[i] = -2;
            else
                samples[i] = static_cast<int>((2 * offset + 1) * static_cast<long>(pictureSize) / (2 * length));
        }
        return samples;
    }

    // Nearest sampling may round either way at a pixel's edge, so a neighbouring picture pixel counts as well.
    bool Matches(const std::vector<std::uint8_t>& scene, int x, int y) const
    {
        const std::uint32_t colour = window_.At(x, y);
        for (int py = rows_[y] - 1; py <= rows_[y] + 1; ++py)
            for (int px = columns_[x] - 1; px <= columns_[x] + 1; ++px)
                if (px >= 0 && py >= 0 && px < pictureWidth && py < pictureHeight
                    && colours_[scene[static_cast<std::size_t>(py) * pictureWidth + px]] == colour)
                    return true;
        return false;
    }

    const ScreenImage& window_;
    const ScreenColours colours_ = LoadedColours();
    Fit fit_;
    std::vector<int> columns_;
    std::vector<int> rows_;
};

// Within a picture pixel of the sphere's square, for the sampling's slack.
bool Near(OrbitPoint centre, std::pair<int, int> point)
{
    return point.first >= centre.x - sphereSize / 2 - 1 && point.first <= centre.x + sphereSize / 2
        && point.second >= centre.y - sphereSize / 2 - 1 && point.second <= centre.y + sphereSize / 2;
}

// The renderer may round the picture's size and place a pixel either way; the fits it may have chosen.
std::vector<Fit> PossibleFits(int windowWidth, int windowHeight)
{
    const Fit exact = FitPicture(windowWidth, windowHeight);
    std::vector<Fit> fits;
    for (int width = exact.width - 1; width <= exact.width + 1; ++width)
        for (int height = exact.height - 1; height <= exact.height + 1; ++height) {
            if (width > windowWidth || height > windowHeight || (width != windowWidth && height != windowHeight))
                continue;
            for (int left : { (windowWidth - width) / 2, (windowWidth - width + 1) / 2 })
                for (int top : { (windowHeight - height) / 2, (windowHeight - height + 1) / 2 })
                    fits.push_back({ left, top, width, height });
        }
    return fits;
}

std::optional<std::pair<int, int>> RowsInFit(const ScreenImage& window, Fit fit, std::string& why)
{
    const ScaledWindow scaled(window, fit);
    if (!scaled.BarsBlack(why))
        return std::nullopt;
    const std::vector<std::uint8_t> hidden(sphereSize * sphereSize, Pictures().key);
    const std::vector<std::pair<int, int>> differences = scaled.Unexplained(ReferenceScene(0, 0, &hidden));

    auto rows = FindRows(
        differences, [](OrbitPoint centre, std::pair<int, int> at) { return Near(centre, at); },
        [&](const std::vector<std::uint8_t>& scene, OrbitPoint centre) {
            return scaled.Shows(scene, centre.x - sphereSize / 2, centre.y - sphereSize / 2, centre.x + sphereSize / 2,
                centre.y + sphereSize / 2);
        },
        [&](const std::vector<std::uint8_t>& scene) { return scaled.Shows(scene, 0, 0, pictureWidth, pictureHeight); });
    if (rows)
        return rows;
    why = "the window does not show the scene, scaled, for any pair of path rows";
    return std::nullopt;
}

} // namespace

std::optional<std::pair<int, int>> FittedShownRows(const ScreenImage& window, std::string& why)
{
    return RowsInFit(window, FitPicture(window.width, window.height), why);
}

std::optional<std::pair<int, int>> ScaledShownRows(const ScreenImage& window, std::string& why)
{
    for (Fit fit : PossibleFits(window.width, window.height))
        if (auto rows = RowsInFit(window, fit, why))
            return rows;
    return std::nullopt;
}
