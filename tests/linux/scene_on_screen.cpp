// Reading the picture back off the screen and finding the pair of path rows whose reference scene it shows.
#include "tests/linux/scene_on_screen.h"

#include "scene/orbit_paths.h"
#include "tests/program/reference_scene.h"
#include "tests/program/transition_colours.h"

namespace {

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;
constexpr int sphereSize = 30;
// How close to a picture pixel's edge, in picture pixels, a window pixel's centre may lie for SDL's renderer to take
// the pixel across it.
constexpr double rendererSlack = 1.0 / 64;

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

// The scene with both spheres hidden, which every frame shows outside the spheres' squares.
const std::vector<std::uint8_t>& SceneWithoutSpheres()
{
    static const std::vector<std::uint8_t> scene = [] {
        const std::vector<std::uint8_t> hidden(sphereSize * sphereSize, Pictures().key);
        return ReferenceScene(0, 0, &hidden);
    }();
    return scene;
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

ScreenColours LoadedColours(int transitions)
{
    const PaletteColours loaded = RotatedColours(Pictures().colours, transitions);
    ScreenColours colours {};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto& rgb = loaded[i];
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
            while (other + 1 < orbitLength && !Apart(centre, pathA ? orbitB[other] : orbitA[other]))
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
    const std::vector<std::uint8_t>& withoutSpheres = SceneWithoutSpheres();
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
    // The picture's shape kept and its size rounded down, as SDL's renderer fits a logical size.
    if (windowWidth * pictureHeight >= windowHeight * pictureWidth) {
        const int width = windowHeight * pictureWidth / pictureHeight;
        return { (windowWidth - width) / 2, 0, width, windowHeight };
    }
    const int height = windowWidth * pictureHeight / pictureWidth;
    return { 0, (windowHeight - height) / 2, windowWidth, height };
}

namespace {

// Where a window's column or row samples the picture: the picture's column or row under its centre (-1 outside the
// picture), and the one beside it that SDL's renderer may take instead (the same when there is none).
struct Sample {
    int at;
    int or_;
};

// A window showing the scaled picture, each of its columns and rows with the picture's column or row it samples.
class ScaledWindow {
public:
    ScaledWindow(const ScreenImage& window, Fit fit, Sampling sampling, const ScreenColours& colours)
        : window_(window)
        , colours_(colours)
        , fit_(fit)
    {
        columns_ = Samples(window.width, fit_.left, fit_.width, pictureWidth, sampling);
        rows_ = Samples(window.height, fit_.top, fit_.height, pictureHeight, sampling);
    }

    // Whether everything outside the picture is black.
    bool BarsBlack(std::string& why) const
    {
        for (int y = 0; y < window_.height; ++y)
            for (int x = 0; x < window_.width; ++x)
                if ((columns_[x].at == -1 || rows_[y].at == -1) && window_.At(x, y) != 0) {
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
            if (rows_[y].at < top || rows_[y].at >= bottom)
                continue;
            for (int x = 0; x < window_.width; ++x)
                if (columns_[x].at >= left && columns_[x].at < right && !Matches(scene, x, y))
                    return false;
        }
        return true;
    }

    // The picture pixels sampled by window pixels that `scene` does not explain, each once; nullopt once there are
    // more than `most`.
    std::optional<std::vector<std::pair<int, int>>> Unexplained(
        const std::vector<std::uint8_t>& scene, std::size_t most) const
    {
        std::vector<std::pair<int, int>> found;
        std::vector<bool> seen(static_cast<std::size_t>(pictureWidth) * pictureHeight);
        for (int y = 0; y < window_.height; ++y)
            for (int x = 0; x < window_.width; ++x) {
                const int px = columns_[x].at;
                const int py = rows_[y].at;
                if (px < 0 || py < 0 || Matches(scene, x, y))
                    continue;
                const std::size_t at = static_cast<std::size_t>(py) * pictureWidth + px;
                if (seen[at])
                    continue;
                seen[at] = true;
                if (found.size() == most)
                    return std::nullopt;
                found.emplace_back(px, py);
            }
        return found;
    }

private:
    static std::vector<Sample> Samples(int size, int start, int length, int pictureSize, Sampling sampling)
    {
        std::vector<Sample> samples(size, Sample { -1, -1 });
        for (int i = 0; i < size; ++i) {
            const int offset = i - start;
            if (offset < 0 || offset >= length)
                continue;
            // The centre lies at (2 offset + 1) pictureSize / (2 length) picture pixels; `within` is how far into
            // its picture pixel, in units of 1 / (2 length).
            const long position = (2L * offset + 1) * pictureSize;
            const int at = static_cast<int>(position / (2L * length));
            const long within = position % (2L * length);
            int other = at;
            if (sampling == Sampling::renderer) {
                // SDL's renderer (OpenGL's texture sampling in floating point) may round a centre that lies within
                // `rendererSlack` of a picture pixel's edge to the pixel across it.
                if (within < rendererSlack * 2L * length && at > 0)
                    other = at - 1;
                else if (2L * length - within < rendererSlack * 2L * length && at + 1 < pictureSize)
                    other = at + 1;
            }
            samples[i] = { at, other };
        }
        return samples;
    }

    bool Matches(const std::vector<std::uint8_t>& scene, int x, int y) const
    {
        const std::uint32_t colour = window_.At(x, y);
        for (int py : { rows_[y].at, rows_[y].or_ })
            for (int px : { columns_[x].at, columns_[x].or_ })
                if (colours_[scene[static_cast<std::size_t>(py) * pictureWidth + px]] == colour)
                    return true;
        return false;
    }

    const ScreenImage& window_;
    const ScreenColours& colours_;
    Fit fit_;
    std::vector<Sample> columns_;
    std::vector<Sample> rows_;
};

// Within a picture pixel of the sphere's square, for the renderer's slack.
bool Near(OrbitPoint centre, std::pair<int, int> point)
{
    return point.first >= centre.x - sphereSize / 2 - 1 && point.first <= centre.x + sphereSize / 2
        && point.second >= centre.y - sphereSize / 2 - 1 && point.second <= centre.y + sphereSize / 2;
}

// Whether the window shows a frame in `colours`, its bars already found black.
std::optional<std::pair<int, int>> RowsInFit(
    const ScreenImage& window, Fit fit, Sampling sampling, const ScreenColours& colours, std::string& why)
{
    const ScaledWindow scaled(window, fit, sampling, colours);
    // Two spheres' squares, each with a picture pixel round it for the renderer's slack, hold no more than these.
    constexpr std::size_t explainable = 2 * (sphereSize + 2) * (sphereSize + 2);
    const auto differences = scaled.Unexplained(SceneWithoutSpheres(), explainable);
    if (!differences) {
        why = "the window does not show the scene, scaled, for any pair of path rows";
        return std::nullopt;
    }

    auto rows = FindRows(
        *differences, [](OrbitPoint centre, std::pair<int, int> at) { return Near(centre, at); },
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

std::optional<std::pair<int, int>> FittedShownRows(const ScreenImage& window, std::string& why, Sampling sampling)
{
    const Fit fit = FitPicture(window.width, window.height);
    if (!ScaledWindow(window, fit, sampling, LoadedColours()).BarsBlack(why))
        return std::nullopt;
    for (int times = 0; times < 3; ++times)
        if (auto rows = RowsInFit(window, fit, sampling, LoadedColours(times), why))
            return rows;
    return std::nullopt;
}

std::optional<std::pair<int, int>> ScaledShownRows(const ScreenImage& window, std::string& why)
{
    return FittedShownRows(window, why, Sampling::renderer);
}

std::optional<SceneSighting> WaitForMovingScene(
    const SceneLook& look, ChildProcess& program, std::chrono::steady_clock::time_point until, std::string& why)
{
    why = "nothing shown yet";
    // Per monitor: the rows of the last look that found the scene, when it was taken, and whether two such looks, one
    // right after the other or at most `apart` from each other, have found different rows. Looks that close together
    // keep a monitor that is drawn only now and then (on a whole repaint, say) from passing, and still let a look that
    // misses the scene (a frame half drawn, a transition's ripple) come between.
    constexpr auto apart = std::chrono::milliseconds(1000);
    std::optional<std::vector<std::pair<int, int>>> last;
    std::chrono::steady_clock::time_point lastAt;
    std::vector<bool> moved;
    bool previousFound = false;
    while (std::chrono::steady_clock::now() < until) {
        const auto before = std::chrono::steady_clock::now();
        std::string wrong;
        std::optional<std::vector<std::pair<int, int>>> rows = look(wrong);
        const auto at = before + (std::chrono::steady_clock::now() - before) / 2;
        if (!rows) {
            why = wrong;
            previousFound = false;
        } else {
            if (moved.size() != rows->size())
                moved.assign(rows->size(), false);
            const bool close = last && (previousFound || at - lastAt <= apart);
            previousFound = true;
            for (std::size_t i = 0; close && i < rows->size() && i < last->size(); ++i)
                moved[i] = moved[i] || (*rows)[i] != (*last)[i];
            last = rows;
            lastAt = at;
            bool all = true;
            for (std::size_t i = 0; i < moved.size(); ++i)
                if (!moved[i]) {
                    all = false;
                    why = (moved.size() > 1 ? "monitor " + std::to_string(i) + ": " : std::string())
                        + "the scene shows but has not moved between two looks close together";
                }
            if (all && !moved.empty())
                return SceneSighting { *rows, at };
        }
        if (const auto code = program.WaitForExit(std::chrono::milliseconds(20))) {
            why = "the program ended with " + std::to_string(*code) + " before its scene moved on every monitor (" + why
                + "); its errors: " + program.Errors();
            return std::nullopt;
        }
    }
    why = "no moving scene in time; last: " + why;
    return std::nullopt;
}

SceneLook SingleLook(std::function<std::optional<std::pair<int, int>>(std::string& why)> look)
{
    return [look = std::move(look)](std::string& why) -> std::optional<std::vector<std::pair<int, int>>> {
        if (auto rows = look(why))
            return std::vector<std::pair<int, int>> { *rows };
        return std::nullopt;
    };
}
