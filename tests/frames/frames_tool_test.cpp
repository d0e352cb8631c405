// zu5-frames as a user runs it: the files it writes, what they hold, and how it refuses.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/readme_recipes.h"
#include "tests/program/reference_scene.h"
#include "tests/program/transition_colours.h"

namespace fs = std::filesystem;

namespace {

// `text` as one word of a shell command, whatever it holds (a space in the folder the project was cloned to).
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The tool as a shell command's first words: the emulator that runs it, if any, then its path as one word.
const std::string toolCommand = std::string(ZU5_FRAMES_EMULATOR) + Quoted(ZU5_FRAMES_TOOL);

// What one run of the tool left behind. `exitCode` is -1 when the shell did not end normally,
// which matches none of the codes the tests expect; `errors` and `output` hold what went to
// standard error and standard output.
struct Outcome {
    int exitCode;
    std::string errors;
    std::string output;
};

// Returns the start of the file, at most 4096 bytes from a single read, and deletes it, so the
// next run cannot pick up stale text. A file that cannot be opened gives an empty string.
std::string TakeFile(const fs::path& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        size_t read = std::fread(buffer, 1, sizeof buffer, file);
        text.assign(buffer, read);
        std::fclose(file);
    }
    fs::remove(path);
    return text;
}

// `shellPrefix` runs in the shell before the tool starts, to set its limits.
Outcome RunTool(const std::string& arguments, const std::string& shellPrefix = "")
{
    const std::string stem = (fs::temp_directory_path() / ("zu5-frames-" + std::to_string(getpid()))).string();
    const std::string command =
        shellPrefix + toolCommand + " " + arguments + " 2>" + Quoted(stem + "-errors") + " >" + Quoted(stem + "-output");
    const int status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, {}};
    outcome.errors = TakeFile(stem + "-errors");
    outcome.output = TakeFile(stem + "-output");
    return outcome;
}

// A decoded image in the form the tests compare: one palette index per pixel, row after row from
// the top, with the palette kept apart.
struct Png {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;
};

// Reads the header, the palette and each row, and returns false if the file cannot be opened or
// libpng stops on an error. No transformation is asked for, so the bytes of an 8-bit palette image
// stay indices and can be compared with the scene directly.
bool ReadPng(const fs::path& path, Png& png)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    // With no error handler given, libpng reports an error by jumping back here, for instance when
    // the file ends in the middle of a row. The reader and the file have to be released on this
    // path too.
    if (setjmp(png_jmpbuf(read))) {
        png_destroy_read_struct(&read, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(read, file);
    png_read_info(read, info);
    png_get_IHDR(read, info, &png.width, &png.height, &png.bitDepth, &png.colourType, nullptr, nullptr, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    // Without a palette in the file this call leaves `colours` null and `count` 0, so the palette
    // stays empty and the caller's check for 256 entries fails.
    png_get_PLTE(read, info, &colours, &count);
    png.palette.assign(colours, colours + count);
    png.pixels.resize(png.width * png.height);
    // Rows lie without padding: row 2 of a 640 pixel wide image starts at index 1280.
    for (png_uint_32 row = 0; row < png.height; ++row)
        png_read_row(read, png.pixels.data() + row * png.width, nullptr);
    png_destroy_read_struct(&read, &info, nullptr);
    std::fclose(file);
    return true;
}

// Gives each test an empty folder of its own and removes it afterwards with whatever the tool
// wrote there.
class FramesTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("zu5-frames-test-" + std::to_string(getpid()));
        // A run that was killed may have left a folder under the same process id, and its files
        // would upset the tests that list what was written.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(FramesTool, WritesTheAskedFramesAsPalettizedPngs)
{
    // Starting at 2 shows that files are numbered by the frame presented, not by their place in
    // the run: two frames from 2 on are 2 and 3.
    const Outcome outcome = RunTool("--tick 1 --from 2 --count 2 --out " + (dir / "out").string());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order. The zero-padded numbers make the
    // order of names the order of frames.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000002.png", "frame-000003.png"}));

    for (int frame : {2, 3}) {
        Png png;
        ASSERT_TRUE(ReadPng(dir / "out" / names[frame - 2], png)) << names[frame - 2];
        EXPECT_EQ(png.width, 640u);
        EXPECT_EQ(png.height, 480u);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(png.palette.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            const auto& colour = Pictures().colours[i];
            EXPECT_EQ(png.palette[i].red, colour[0]) << "entry " << i;
            EXPECT_EQ(png.palette[i].green, colour[1]) << "entry " << i;
            EXPECT_EQ(png.palette[i].blue, colour[2]) << "entry " << i;
        }
        // Tick 1 starts the spheres at rows 41 and 23, one row on per frame.
        EXPECT_TRUE(png.pixels == ReferenceScene(41 + frame, 23 + frame)) << "frame " << frame;
    }
}

using Rgb = std::array<std::uint8_t, 3>;

// The scene at `frame` as a viewer shows it: each pixel in its colour, at full or half size.
std::vector<Rgb> SceneInColours(int frame, bool half)
{
    // The rows start at 41 and 23 and come round after 53: at frame 12 the first is 53 % 53 = 0
    // and the second is 35.
    const std::vector<std::uint8_t> scene = ReferenceScene((41 + frame) % 53, (23 + frame) % 53);
    const PaletteColours colours = ColoursAtFrame(Pictures().colours, frame);
    // Half size keeps the top left pixel of each block of two by two and mixes no colours, so
    // 640x480 gives 320x240 pixels that still have exact palette colours.
    const int scale = half ? 2 : 1;
    std::vector<Rgb> shown;
    for (int y = 0; y < 480; y += scale)
        for (int x = 0; x < 640; x += scale)
            shown.push_back(colours[scene[y * 640 + x]]);
    return shown;
}

// Each image of a GIF written with `arguments` after `--gif FILE`, against the frames the program presented: its
// delay and its own colour map, and the picture a viewer shows once it is drawn (an image covers only the part that
// changed when the colours stay), in every frame outside the transition, where the wave moves the pixels.
void ExpectGif(const fs::path& dir, const std::string& arguments, int from, int count, int step, bool half)
{
    // The calls within one test write to the same file, so the exit code is checked before the
    // file is read. An ASSERT that fails in here leaves only this helper; the test goes on to its
    // next call.
    const fs::path gif = dir / "run.gif";
    const Outcome outcome = RunTool(arguments + " --gif " + gif.string());
    ASSERT_EQ(outcome.exitCode, 0) << arguments << ": " << outcome.errors;
    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(file, nullptr) << arguments;
    // Loads the whole file at once, so that the images, their colour maps and their extension
    // blocks can be reached by index below.
    ASSERT_EQ(DGifSlurp(file), GIF_OK) << arguments;
    const int width = half ? 320 : 640;
    const int height = half ? 240 : 480;
    EXPECT_EQ(file->SWidth, width) << arguments;
    EXPECT_EQ(file->SHeight, height) << arguments;
    // `count` counts presented frames, not images, and the division rounds up: 5 frames at step 2
    // give (5 + 1) / 2 = 3 images.
    ASSERT_EQ(file->ImageCount, (count + step - 1) / step) << arguments;
    // Lives across the images because one that covers only a part relies on what earlier ones
    // drew. The images must therefore be drawn in file order, those within the transition
    // included.
    std::vector<Rgb> canvas(static_cast<std::size_t>(width) * height);
    for (int i = 0; i < file->ImageCount; ++i) {
        // From 516 at step 3, image 2 stands for frame 522.
        const int frame = from + i * step;
        const std::string where = arguments + ", image " + std::to_string(i) + " (frame " + std::to_string(frame) + ")";
        const SavedImage& image = file->SavedImages[i];
        const GifImageDesc& place = image.ImageDesc;
        // The drawing below indexes the canvas by this rectangle without further checks, so one
        // that reaches outside has to end the comparison here.
        ASSERT_TRUE(place.Left >= 0 && place.Top >= 0 && place.Width >= 1 && place.Height >= 1
            && place.Left + place.Width <= width && place.Top + place.Height <= height)
            << where;
        // Each image must bring its own map; a file that relies on the global one fails. With
        // exactly 256 entries, every one-byte index in the raster finds a colour.
        const ColorMapObject* map = place.ColorMap;
        ASSERT_NE(map, nullptr) << where;
        ASSERT_EQ(map->ColorCount, 256) << where;
        const PaletteColours expected = ColoursAtFrame(Pictures().colours, frame);
        for (int c = 0; c < 256; ++c) {
            const GifColorType& colour = map->Colors[c];
            ASSERT_EQ((Rgb { colour.Red, colour.Green, colour.Blue }), expected[c]) << where << ", colour " << c;
        }
        // The delay sits in the graphics control block before the image, and the call fails if
        // image `i` has none.
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(file, i, &control), GIF_OK) << where;
        // GIF delays count hundredths of a second, so a 20 ms frame is 2 units: step 3 gives 6,
        // which keeps the playing speed the same though two frames in three are left out.
        EXPECT_EQ(control.DelayTime, 2 * step) << where << ": 20 ms for each frame it stands for";
        for (int y = 0; y < place.Height; ++y)
            for (int x = 0; x < place.Width; ++x) {
                const GifColorType& colour = map->Colors[image.RasterBits[y * place.Width + x]];
                // Moves from the image's own coordinates to the canvas: on a 320 wide canvas, x 2
                // and y 1 of an image at left 10 and top 5 land at (5 + 1) * 320 + 10 + 2 = 1932.
                canvas[(place.Top + y) * width + place.Left + x] = { colour.Red, colour.Green, colour.Blue };
            }
        // Both ends count as part of the transition, so transitionSteps + 1 frames skip the
        // picture check. Their colours and delay have been checked above all the same.
        const bool inTransition = frame >= static_cast<int>(firstTransitionFrame)
            && frame <= static_cast<int>(firstTransitionFrame) + transitionSteps;
        if (!inTransition) {
            ASSERT_TRUE(canvas == SceneInColours(frame, half)) << where;
        }
    }
    DGifCloseFile(file, &error);
}

TEST_F(FramesTool, WritesOneAnimatedGifWithAPaletteForEachFrame)
{
    // Without --from the frames start at 0. Neither --tick 1 nor its absence reaches ExpectGif's
    // own parameters, so both runs are held to the same starting rows.
    ExpectGif(dir, "--count 3", 0, 3, 1, false);
    ExpectGif(dir, "--tick 1 --from 5 --count 4", 5, 4, 1, false);
}

// As the README makes docs/transition.gif: across the first transition, every third frame at half size.
TEST_F(FramesTool, StepHalfAndFromPickTheFramesTheirSizeAndTheirTime)
{
    // The images stand for frames 516, 519 and so on to 873: 120 of them, at 320x240, each with a
    // delay of 6.
    ExpectGif(dir, "--from 516 --count 360 --step 3 --half", 516, 360, 3, true);
    // Images for frames 10, 12 and 14: the step is counted from --from, and the fifth frame still
    // gets an image.
    ExpectGif(dir, "--from 10 --count 5 --step 2", 10, 5, 2, false);
    ExpectGif(dir, "--from 7 --count 3 --half", 7, 3, 1, true);
}

// Each refusal names the option and the rule it broke, then gives the usage.
TEST_F(FramesTool, RefusesBadArgumentsNamingTheRuleThenTheUsage)
{
    // The leading space lets these be appended to the arguments. Both name paths that do not exist
    // yet, which the checks after the loop rely on.
    const std::string out = " --out " + (dir / "x").string();
    const std::string gif = " --gif " + (dir / "x.gif").string();
    // Number cases sit just outside the allowed range: 2147483648 is 2^31 and 4294967296 is 2^32.
    // Where a case breaks two rules, the reason tells which is reported: --step without any output
    // is refused for the missing output.
    const struct {
        std::string arguments;
        std::string reason;
    } refused[] = {
        {"", "--count is required"},
        {"--count 3", "--out or --gif is required"},
        {"--count 0" + out, "--count takes a whole number from 1 to 2147483647, not \"0\""},
        {"--count x" + out, "--count takes a whole number from 1 to 2147483647, not \"x\""},
        {"--count 2147483648" + out, "--count takes a whole number from 1 to 2147483647, not \"2147483648\""},
        {"--count 3 --from 2147483648" + out,
         "--from takes a whole number from 0 to 2147483647, not \"2147483648\""},
        {"--count 1 --step 2", "--out or --gif is required"},
        {"--count 1 --step 2" + out, "--step is for --gif only"},
        {"--count 1 --step 1001" + gif, "--step takes a whole number from 1 to 1000, not \"1001\""},
        {"--count 1 --step 0" + gif, "--step takes a whole number from 1 to 1000, not \"0\""},
        {"--count 3 --tick -5" + out, "--tick takes a whole number from 0 to 4294967295, not \"-5\""},
        {"--count 3 --tick 4294967296" + out,
         "--tick takes a whole number from 0 to 4294967295, not \"4294967296\""},
        {"--count 3 --frames 2" + out, "unknown option \"--frames\""},
        {"--count 3 --half" + out, "--half is for --gif only"},
        {"--count 3" + gif + out, "--out and --gif cannot both be given"},
        {"--count 1 --out ''", "--out needs a folder, not an empty word"},
        {"--count 1 --gif ''", "--gif needs a file name, not an empty word"},
        {out + " --count", "--count needs a value"},
    };
    for (const auto& c : refused) {
        const Outcome outcome = RunTool(c.arguments);
        // Code 2 is for a command the tool refuses; an output it cannot write gives 1.
        EXPECT_EQ(outcome.exitCode, 2) << '"' << c.arguments << '"';
        // rfind with position 0 can only match at the very start, so this is a test for the
        // beginning of the text. The usage must follow on the next line, and its remainder is left
        // open.
        EXPECT_EQ(outcome.errors.rfind("zu5-frames: " + c.reason + "\nusage: zu5-frames", 0), 0u)
            << '"' << c.arguments << "\": " << outcome.errors;
        EXPECT_EQ(outcome.output, "") << '"' << c.arguments << '"';
    }
    // The refused commands named these paths, so this shows that arguments are checked before
    // anything is created.
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_FALSE(fs::exists(dir / "x.gif"));
}

TEST_F(FramesTool, HelpPrintsItsUsageAndSucceeds)
{
    const std::string out = " --out " + (dir / "x").string();
    // Help wins wherever it stands: over a complete command that would write frames, and over a
    // bad value before or after it.
    const std::vector<std::string> asked = { "--help", "-h", "--count 3 --help" + out, "--help --count x",
                                             "--count x --help" };
    for (const std::string& arguments : asked) {
        const Outcome outcome = RunTool(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << '"' << arguments << '"';
        EXPECT_EQ(outcome.output.rfind("usage: zu5-frames", 0), 0u) << '"' << arguments << "\": " << outcome.output;
        // One option stands for the list of options. Only the first 4096 bytes of the output are
        // kept, so it has to appear within them.
        EXPECT_NE(outcome.output.find("--half"), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.errors, "") << '"' << arguments << '"';
    }
    EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST_F(FramesTool, VersionPrintsTheVersionAndSucceeds)
{
    const std::string out = " --out " + (dir / "x").string();
    // The last case is a complete command, which must print the version instead of writing frames.
    for (const std::string& arguments : { std::string("--version"), std::string("-V"), "--count 3 -V" + out }) {
        const Outcome outcome = RunTool(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << '"' << arguments << '"';
        EXPECT_EQ(outcome.output, "zu5-frames " ZU5_VERSION "\n") << '"' << arguments << '"';
        EXPECT_EQ(outcome.errors, "") << '"' << arguments << '"';
    }
    EXPECT_FALSE(fs::exists(dir / "x"));
}

// The README's frames recipe, its commands run as it writes them from a folder that holds the built tool where the
// build puts it: they write what they say, and only under the build folder.
TEST_F(FramesTool, TheReadmesRecipeWritesUnderTheBuildFolder)
{
    const std::vector<std::string> recipe = ReadmeBlock("writes what it presents:");
    const fs::path tool = dir / "build/tools/frames/zu5-frames";
    fs::create_directories(tool.parent_path());
    std::ofstream(tool) << "#!/bin/sh\nexec " << toolCommand << " \"$@\"\n";
    fs::permissions(tool, fs::perms::owner_all);
    int run = 0;
    for (const std::string& line : recipe) {
        if (line.rfind("build/tools/frames/zu5-frames ", 0) != 0)
            continue;
        ++run;
        const std::string command = "cd '" + dir.string() + "' && " + line.substr(0, line.find('#'));
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    EXPECT_EQ(run, 2) << "the recipe has no PNG and GIF commands: " << Joined(recipe);
    std::vector<std::string> top, frames;
    for (const auto& entry : fs::directory_iterator(dir))
        top.push_back(entry.path().filename());
    EXPECT_EQ(top, std::vector<std::string>{"build"}) << "written outside the build folder";
    for (const auto& entry : fs::directory_iterator(dir / "build/frames"))
        frames.push_back(entry.path().filename());
    std::sort(frames.begin(), frames.end());
    ASSERT_EQ(frames.size(), 60u);
    EXPECT_EQ(frames.front(), "frame-000000.png");
    EXPECT_EQ(frames.back(), "frame-000059.png");
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir / "build/zu5.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 200);
    DGifCloseFile(gif, &error);
}

TEST_F(FramesTool, NamesAnOutputItCannotWrite)
{
    // A plain file where a folder is needed stops both outputs, since nothing can be created
    // beneath it. Unlike missing write permission, this holds for root as well.
    const std::string blocked = (dir / "file").string();
    std::FILE* file = std::fopen(blocked.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const std::vector<std::string> targets = {"--out " + blocked + "/frames", "--gif " + blocked + "/run.gif"};
    for (const std::string& target : targets) {
        const Outcome outcome = RunTool("--count 2 " + target);
        EXPECT_EQ(outcome.exitCode, 1) << target;
        EXPECT_NE(outcome.errors.find(blocked), std::string::npos) << target << ": " << outcome.errors;
    }
}

// Writes that fail part-way, as on a full disk, leave no file behind: neither the half-written one nor a temporary
// one. The shell's file-size limit makes the writes fail for real (with SIGXFSZ ignored, they fail with EFBIG).
TEST_F(FramesTool, LeavesNothingHalfWrittenWhenAWriteFails)
{
    // The limits are 100 * 512 = 51200 bytes, less than one PNG, and 400 * 512 = 204800 bytes,
    // enough for the GIF's first frame but not for forty. The GIF therefore fails with part of it
    // already written.
    struct Case {
        std::string name;
        std::string arguments;
        int limitBlocks;  // of 512 bytes: a frame's PNG takes about 110 kB, the GIF's first frame about 150 kB
        // The file that the error message must name.
        std::string named;
    };
    const fs::path out = dir / "out";
    const Case cases[] = {
        {"a PNG frame", "--count 3 --out " + out.string(), 100, "frame-000000.png"},
        {"a GIF after its first frames", "--count 40 --gif " + (out / "run.gif").string(), 400, "run.gif"},
    };
    for (const Case& c : cases) {
        fs::remove_all(out);
        fs::create_directories(out);
        // The limit and the ignored signal are set in the shell that std::system starts. The tool
        // inherits both, while the test process keeps its own. If the signal were not ignored, it
        // would kill the tool before it could report or clean up.
        const Outcome outcome =
            RunTool("--tick 1 " + c.arguments, "trap '' XFSZ; ulimit -f " + std::to_string(c.limitBlocks) + "; ");
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
        EXPECT_NE(outcome.errors.find((out / c.named).string()), std::string::npos) << c.name << ": " << outcome.errors;
        std::vector<std::string> left;
        // The iterator lists names that start with a dot too, so a hidden temporary file would
        // show up here.
        for (const auto& entry : fs::directory_iterator(out))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << c.name << ": left " << ::testing::PrintToString(left);
    }
}

// A real full disk: a small tmpfs of its own, mounted in a mount namespace of the tool's own, so nothing outside sees
// it. The first frame fits and is kept whole; the second fills the disk and leaves nothing behind. Where the machine
// allows no mount namespace or tmpfs (no privileges, no unshare), the case is skipped with the reason.
TEST_F(FramesTool, KeepsTheFramesItFinishedWhenTheDiskFills)
{
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    const fs::path errors = dir / "errors", code = dir / "code", listing = dir / "listing", first = dir / "first.png";
    const std::string script =
        "mount -t tmpfs -o size=200k zu5-frames-test \"$1\" || exit 77; "
        ZU5_FRAMES_EMULATOR "\"$2\" --count 3 --out \"$1/out\" 2>\"$3\"; echo $? >\"$4\"; ls -A \"$1/out\" >\"$5\"; "
        "cp \"$1/out/frame-000000.png\" \"$6\" 2>/dev/null; exit 0";
    const std::string command = "unshare --mount --propagation private sh -c " + Quoted(script) + " sh " +
                                Quoted(disk.string()) + " " + Quoted(ZU5_FRAMES_TOOL) + " " + Quoted(errors.string()) +
                                " " + Quoted(code.string()) + " " + Quoted(listing.string()) + " " +
                                Quoted(first.string()) + " 2>/dev/null";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        GTEST_SKIP() << "no mount namespace with a tmpfs here (unshare or mount refused)";
    auto read = [](const fs::path& path) {
        std::string text;
        if (std::FILE* file = std::fopen(path.c_str(), "r")) {
            char buffer[4096];
            text.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
            std::fclose(file);
        }
        return text;
    };
    EXPECT_EQ(read(code), "1\n");
    EXPECT_NE(read(errors).find("frame-000001.png"), std::string::npos) << read(errors);
    EXPECT_EQ(read(listing), "frame-000000.png\n") << "only the finished frame, and no temporary file";
    Png png;
    ASSERT_TRUE(ReadPng(first, png)) << "the finished frame is whole";
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 480u);
}

// What stands at an output's path is written where it leads, not replaced: a symbolic link through to its file (a
// dangling one makes it), an existing file keeping its permissions, a FIFO to its reader and a device as it is; a
// folder is refused. The GIF's path and a PNG frame's alike.
TEST_F(FramesTool, WritesThroughWhatStandsAtItsPath)
{
    // What is put at the output's path before the tool runs.
    enum class Standing { Link, DanglingLink, PrivateFile, Fifo, Device, Folder };
    struct Output {
        std::string name;
        std::string arguments;  // the tool's, given the folder of the frames and the GIF's path
        std::string file;       // the path written, in that folder
        // The first bytes of the format, which show that picture data arrived.
        std::string magic;
    };
    const fs::path out = dir / "out", elsewhere = dir / "elsewhere";
    const Output outputs[] = {
        {"GIF", "--count 2 --gif " + (out / "run.gif").string(), "run.gif", "GIF89a"},
        {"PNG", "--count 1 --out " + out.string(), "frame-000000.png", "\x89PNG"},
    };
    const std::pair<Standing, const char*> standings[] = {
        {Standing::Link, "a symbolic link"}, {Standing::DanglingLink, "a dangling symbolic link"},
        {Standing::PrivateFile, "a file of mode 0600"}, {Standing::Fifo, "a FIFO"},
        {Standing::Device, "a character device"}, {Standing::Folder, "a folder"},
    };
    // Returns fewer bytes than asked for if the file is shorter, and an empty string if it cannot
    // be opened, so an empty or absent file does not pass for a picture.
    auto startOf = [](const fs::path& path, std::size_t length) {
        std::string text(length, '\0');
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return std::string();
        text.resize(std::fread(text.data(), 1, length, file));
        std::fclose(file);
        return text;
    };
    for (const Output& output : outputs) {
        for (const auto& [standing, what] : standings) {
            // The checks below serve every combination, so a failure needs this to say which one
            // it belongs to.
            SCOPED_TRACE(output.name + " over " + what);
            fs::remove_all(out);
            fs::remove_all(elsewhere);
            fs::create_directories(out);
            fs::create_directories(elsewhere);
            const fs::path path = out / output.file, real = elsewhere / "real", got = dir / "got";
            std::string prefix;
            switch (standing) {
            // The two link cases differ only in whether the target exists beforehand: this one
            // makes it empty, then shares the making of the link.
            case Standing::Link:
                std::fclose(std::fopen(real.c_str(), "w"));
                [[fallthrough]];
            case Standing::DanglingLink:
                // A relative target is resolved from the link's own folder, so it leads from `out`
                // to `elsewhere/real`.
                fs::create_symlink("../elsewhere/real", path);
                break;
            case Standing::PrivateFile:
                std::fclose(std::fopen(path.c_str(), "w"));
                // Narrower than the mode a new file commonly gets, so a file that had been
                // replaced by a new one would show.
                fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
                break;
            case Standing::Fifo:
                // Opening a FIFO waits until its other end is opened too, so the reader has to run
                // in the background beside the tool.
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                // The reader gives up after a while, so that a tool that never opens the FIFO cannot hang the test.
                prefix = "(timeout 20 cat " + path.string() + " >" + got.string() + "; touch " + got.string() +
                         ".done) & ";
                break;
            case Standing::Device:
                // A copy of /dev/null's node; only root may make one.
                if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                    continue;
                break;
            case Standing::Folder:
                fs::create_directories(path);
                break;
            }
            const Outcome outcome = RunTool(output.arguments, prefix);
            if (standing == Standing::Fifo) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!fs::exists(got.string() + ".done") && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Names from both folders go into one list, so a stray file is noticed beside the
            // output as well as beside the link's target.
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(out))
                left.push_back(entry.path().filename().string());
            for (const auto& entry : fs::directory_iterator(elsewhere))
                left.push_back(entry.path().filename().string());
            std::sort(left.begin(), left.end());
            switch (standing) {
            case Standing::Link:
            case Standing::DanglingLink:
                EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
                // A tool that renamed a finished file over the path would leave a regular file
                // here instead of the link.
                EXPECT_TRUE(fs::is_symlink(path));
                EXPECT_EQ(startOf(real, output.magic.size()), output.magic);
                break;
            case Standing::PrivateFile:
                EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
                EXPECT_EQ(startOf(path, output.magic.size()), output.magic);
                // The mask leaves only the read, write and execute bits for the comparison.
                EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write);
                break;
            case Standing::Fifo:
                EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
                EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
                EXPECT_EQ(startOf(got, output.magic.size()), output.magic) << "the reader got the picture";
                break;
            case Standing::Device:
                EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
                // What is written to this device is discarded, so only the node itself can be
                // checked. symlink_status looks at what stands at the path without following a
                // link.
                EXPECT_TRUE(fs::is_character_file(fs::symlink_status(path)));
                break;
            case Standing::Folder:
                EXPECT_EQ(outcome.exitCode, 1);
                EXPECT_NE(outcome.errors.find(path.string() + ": Is a directory"), std::string::npos)
                    << outcome.errors;
                EXPECT_TRUE(fs::is_directory(path));
                // A tool that took the folder as a place to write into would have left something
                // in it.
                EXPECT_TRUE(fs::is_empty(path));
                break;
            }
            // Nothing but what stood there (and the file a link leads to): no temporary file is left.
            std::vector<std::string> expected{output.file};
            if (standing == Standing::Link || standing == Standing::DanglingLink)
                expected.push_back("real");
            // `left` was sorted, so this must be too: for the GIF, "real" is appended after
            // "run.gif" but sorts before it.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(left, expected);
        }
    }
}

namespace {

// The tool started as a process of its own, with the arguments given, its output and errors thrown away: its id.
pid_t StartTool(const std::string& arguments)
{
    const std::string command = "exec " + toolCommand + " " + arguments + " >/dev/null 2>&1";
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

}  // namespace

// An interrupt, the terminal closing or a kill ends the tool as the signal would, and takes its temporary file with
// it: the hidden file of a long GIF is gone, nothing but what was there before is left.
TEST_F(FramesTool, LeavesNoTemporaryFileWhenASignalEndsIt)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path gif = dir / "long.gif";
        const pid_t tool = StartTool("--count 100000 --gif " + gif.string());
        ASSERT_GT(tool, 0);
        // Until its temporary file has begun to fill.
        bool writing = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!writing && std::chrono::steady_clock::now() < deadline) {
            for (const auto& entry : fs::directory_iterator(dir))
                writing = writing || (entry.path().filename().string().rfind(".long.gif.", 0) == 0 &&
                                      fs::file_size(entry.path()) > 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(writing) << "no temporary file was written";
        ASSERT_EQ(kill(tool, signal), 0);
        // Ended within a few seconds; a tool that ignored the signal is killed, and the case fails.
        int status = 0;
        pid_t ended = 0;
        const auto endBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((ended = waitpid(tool, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < endBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended == 0) {
            kill(tool, SIGKILL);
            waitpid(tool, &status, 0);
            FAIL() << "it did not end on the signal";
        }
        ASSERT_EQ(ended, tool);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_TRUE(fs::is_empty(dir)) << "something was left in " << dir;
    }
}

// What the tool decides for a file that stands at its path: a name as long as the system allows is written (its
// temporary then takes a shorter name), a program's set-ID bits are not copied onto the picture, and a file the user
// may not write is refused and left as it is.
TEST_F(FramesTool, WritesLongNamesDropsSetIdBitsAndRefusesWhatTheUserMayNotWrite)
{
    const fs::path longName = dir / (std::string(251, 'f') + ".gif");
    Outcome outcome = RunTool("--count 1 --gif " + longName.string());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(fs::exists(longName));

    const fs::path program = dir / "program.gif";
    std::fclose(std::fopen(program.c_str(), "w"));
    ASSERT_EQ(chmod(program.c_str(), 06755), 0);
    outcome = RunTool("--count 1 --gif " + program.string());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    struct stat written {};
    ASSERT_EQ(stat(program.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0755u);

    // Root may write any file, as cp would.
    if (geteuid() == 0)
        return;
    const fs::path readOnly = dir / "kept.gif";
    std::fclose(std::fopen(readOnly.c_str(), "w"));
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    outcome = RunTool("--count 1 --gif " + readOnly.string());
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errors.find(readOnly.string() + ": Permission denied"), std::string::npos) << outcome.errors;
    EXPECT_EQ(fs::file_size(readOnly), 0u);
}
