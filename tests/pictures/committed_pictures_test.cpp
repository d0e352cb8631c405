// Reads the committed pictures and resource script and checks what the program and the scene rely on in them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pictures/picture_checks.h"

namespace {

// Tests the picture files and resource script in the assets folder in two ways. The layout tests
// read raw bytes or text and compare them with fixed offsets and strings. The fixture tests share
// one decoded PictureSet, loaded once for the suite, and pass it to the checks in picture_checks,
// which return a list of faults that is empty on success. SetUp stops a fixture test before its
// body when a file did not read or a size is off, so the bodies can use the pictures directly.
std::string AssetPath(const std::string& name)
{
    return std::string(ZU5_ASSETS_DIR) + "/" + name;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    // Binary mode keeps the bytes free of newline translation. A file that cannot be opened yields
    // an empty vector, not an error, so the caller has to check the size.
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string Lines(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults) {
        text += "\n  " + fault;
    }
    return text;
}

// Reads a little-endian value: 36 04 00 00 in hex gives 0x0436, or 1078. There is no bounds check,
// so at + 3 must lie inside the vector. The cast keeps a top byte of 0x80 or more from being
// shifted into the sign bit of an int.
std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

class CommittedPictures : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        set = new PictureSet;
        // The references point into *set, so the set has to be allocated before this table is
        // built.
        const struct {
            const char* name;
            DecodedBitmap& into;
        } files[] = {{"zude.bmp", set->backdrop}, {"zude_forwardobject.bmp", set->overlay},
                     {"zude_sphere.bmp", set->sphere}};
        for (const auto& file : files) {
            std::string error;
            if (!ReadBitmapFile(AssetPath(file.name), file.into, error)) {
                // Errors are gathered here instead of asserted, so that one run names every file
                // that fails to read.
                readErrors += "\n  " + error;
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete set;
        set = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body. Read errors come first
        // because the sizes mean nothing for a picture that was not decoded.
        ASSERT_TRUE(readErrors.empty()) << "committed pictures do not read:" << readErrors;
        ASSERT_TRUE(CheckSizes(*set).empty()) << Lines(CheckSizes(*set));
    }

    // Static because GoogleTest builds a new fixture object for each test, while the decoded
    // pictures must outlast them all.
    static PictureSet* set;
    static std::string readErrors;
};

PictureSet* CommittedPictures::set = nullptr;
std::string CommittedPictures::readErrors;

TEST(CommittedPictureLayout, HeadersPlaceTheRowsAfterAFullColourTable)
{
    const struct {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t rowLength;
    } files[] = {
        {"zude.bmp", 640, 480, 640},
        {"zude_forwardobject.bmp", 640, 480, 640},
        {"zude_sphere.bmp", 30, 30, 32},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<std::uint8_t> bytes = ReadBytes(AssetPath(file.name));
        // 1078 is 14 + 40 + 256 * 4. This must stay an ASSERT, since the header reads below index
        // the vector unchecked.
        ASSERT_GE(bytes.size(), 1078u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // The loader takes the rows 1,064 bytes after the 40-byte info header, which follows the 14-byte file header.
        EXPECT_EQ(U32(bytes, 10), 14u + 1064u);
        EXPECT_EQ(U32(bytes, 14), 40u);
        EXPECT_EQ(U32(bytes, 18), file.width);
        EXPECT_EQ(U32(bytes, 22), file.height) << "a positive height: rows stored bottom first";
        EXPECT_EQ(bytes[28] | (bytes[29] << 8), 8) << "bits per pixel";
        EXPECT_EQ(U32(bytes, 30), 0u) << "uncompressed";
        // An exact match also rules out trailing bytes. For the sphere, 30 pixels pad to 32 bytes
        // a row, so the file is 1078 + 32 * 30 = 2038 bytes.
        EXPECT_EQ(bytes.size(), 14u + 1064u + file.rowLength * file.height);
    }
}

TEST(CommittedPictureLayout, ResourceScriptNamesTheThreeBitmaps)
{
    std::ifstream file(AssetPath("zu5.rc"));
    ASSERT_TRUE(file) << "assets/zu5.rc is missing";
    std::stringstream text;
    text << file.rdbuf();
    const std::string script = text.str();
    const char* lines[] = {"ZUDE BITMAP \"zude.bmp\"", "ZUDE_FORWARDOBJECT BITMAP \"zude_forwardobject.bmp\"",
                           "ZUDE_SPHERE BITMAP \"zude_sphere.bmp\""};
    for (const char* line : lines) {
        // This is a plain substring search, so case, spacing and quotes must match exactly.
        EXPECT_NE(script.find(line), std::string::npos) << "zu5.rc lacks: " << line;
    }
}

TEST_F(CommittedPictures, ShareOnePaletteWithBlackWhiteAndTheKeyInPlace)
{
    EXPECT_TRUE(CheckSharedPalette(*set).empty()) << Lines(CheckSharedPalette(*set));
}

TEST_F(CommittedPictures, UseNeitherIndexZeroNor255)
{
    EXPECT_TRUE(CheckReservedIndicesUnused(*set).empty()) << Lines(CheckReservedIndicesUnused(*set));
}

TEST_F(CommittedPictures, OverlayAndSphereStandOnTheKey)
{
    EXPECT_TRUE(CheckKeyPixels(*set).empty()) << Lines(CheckKeyPixels(*set));
}

TEST_F(CommittedPictures, SphereRowPaddingIsNotTheKey)
{
    EXPECT_TRUE(CheckSpherePadding(set->sphere.picture).empty()) << Lines(CheckSpherePadding(set->sphere.picture));
}

TEST_F(CommittedPictures, BackdropOutlinesUseTheKeyColour)
{
    EXPECT_TRUE(CheckOutlineIndices(set->backdrop.picture).empty())
        << Lines(CheckOutlineIndices(set->backdrop.picture));
}

TEST_F(CommittedPictures, EveryPathPointRidesOnItsPaintedOutline)
{
    EXPECT_TRUE(CheckPathsOnOutline(set->backdrop.picture).empty())
        << Lines(CheckPathsOnOutline(set->backdrop.picture));
}

TEST_F(CommittedPictures, OverlayHidesTheSphereAtExactlyTheExpectedRows)
{
    for (const PathRows& path : ShippedPaths()) {
        // Comparing the text form makes a failure print row ranges instead of two raw vectors.
        EXPECT_EQ(DescribeRows(HiddenRows(set->overlay.picture, set->sphere.picture, path.points)),
                  DescribeRows(path.hidden))
            << "hidden rows of path " << path.name;
    }
    EXPECT_TRUE(CheckHiddenRows(set->overlay.picture, set->sphere.picture).empty())
        << Lines(CheckHiddenRows(set->overlay.picture, set->sphere.picture));
}

// The fade turns the scene green, then red; that reads as intended only if the pictures are mostly blue.
TEST_F(CommittedPictures, BackdropIsMostlyBlue)
{
    double red = 0;
    double green = 0;
    double blue = 0;
    for (std::uint8_t index : set->backdrop.picture.pixels) {
        // Pixels hold palette indices, so each one is looked up to weigh a colour by the area it
        // covers.
        red += set->backdrop.palette[index].red;
        green += set->backdrop.palette[index].green;
        blue += set->backdrop.palette[index].blue;
    }
    EXPECT_GT(blue, 2 * green);
    EXPECT_GT(blue, 2 * red);
}

}  // namespace
