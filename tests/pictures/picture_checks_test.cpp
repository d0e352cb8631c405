// The checks that judge the pictures, on small fixtures that hold exactly one fault each.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/pictures/picture_checks.h"

namespace {

// Runs the picture checks on pictures built in memory, so no asset file is needed. The small
// painters at the top fill, dot and draw discs or lines; SoundSet combines them into a set that
// the palette, reserved-index and key tests first confirm as faultless and then alter. The
// remaining tests paint overlays at orbit points, or outlines along lines and fitted ellipses, and
// compare the result with known rows, distances or exact fault texts. Each test builds its own
// pictures, so their order does not matter.
constexpr double degrees = 3.14159265358979 / 180;

// Leaves rowPadding empty; a test that needs padding bytes adds them itself.
IndexedPicture Filled(int width, int height, std::uint8_t index)
{
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, index);
    return picture;
}

// Pixels are stored row by row from the top, without the file's padding. Nothing is clipped, so x
// and y must lie inside the picture: an x equal to the width would silently land in the next row.
void Set(IndexedPicture& picture, int x, int y, std::uint8_t index)
{
    picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = index;
}

// The moving sphere as the shipped one is shaped: a disc of radius 15 on the key.
IndexedPicture DiscSphere()
{
    IndexedPicture sphere = Filled(sphereSize, sphereSize, keyIndex);
    for (int y = 0; y < sphereSize; ++y) {
        for (int x = 0; x < sphereSize; ++x) {
            // The 0.5 measures from pixel centres, which keeps the disc symmetric in an even-sized
            // square. Pixel (0, 0) is 14.5 from the middle each way, about 20.5 in all, so the
            // corners stay on the key.
            if (std::hypot(x + 0.5 - sphereHalf, y + 0.5 - sphereHalf) <= sphereHalf) {
                Set(sphere, x, y, 20);
            }
        }
    }
    // Two padding bytes per row bring 30 pixels up to a stored length of 32. They take the disc's
    // index, because the key is what the padding check reports.
    sphere.rowPadding.assign(2 * sphereSize, 20);
    return sphere;
}

// Scans the whole picture instead of the disc's bounding box, so a disc that reaches past an edge
// is clipped and Set never gets a bad coordinate.
void PaintDisc(IndexedPicture& picture, double cx, double cy, double radius, std::uint8_t index)
{
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) {
                Set(picture, x, y, index);
            }
        }
    }
}

// A straight line of the given width through (x0, y0) at the given angle, in the given index.
void PaintStraightLine(IndexedPicture& picture, double x0, double y0, double angle, double width,
                       std::uint8_t index)
{
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Signed distance from the line, measured at a right angle to it. At angle 0 it is
            // simply y - y0, so a width of 5 paints the five rows from y0 - 2 to y0 + 2. With y
            // pointing down, a positive angle tilts the line downwards to the right.
            const double across = -(x - x0) * std::sin(angle) + (y - y0) * std::cos(angle);
            if (std::fabs(across) <= width / 2) {
                Set(picture, x, y, index);
            }
        }
    }
}

PictureSet SoundSet()
{
    PictureSet set;
    // Value initialisation leaves entry 0 black, which the palette check requires; the loop below
    // therefore starts at 1.
    Palette palette{};
    palette[255] = {255, 255, 255};
    palette[keyIndex] = keyColour;
    for (int i = 1; i < 255; ++i) {
        if (i != keyIndex) {
            // Red differs in every entry and blue stays at 100, so no filler entry can equal the
            // key colour (8, 8, 255) by accident.
            palette[i] = {static_cast<std::uint8_t>(i), 10, 100};
        }
    }
    set.backdrop = {Filled(pictureWidth, pictureHeight, 30), palette};
    set.overlay = {Filled(pictureWidth, pictureHeight, keyIndex), palette};
    set.sphere = {DiscSphere(), palette};
    return set;
}

TEST(PaletteCheck, NamesEachBrokenFact)
{
    const struct {
        const char* what;
        int index;
        Rgb colour;
        const char* fault;
    } cases[] = {
        {"entry 0 grey", 0, {1, 1, 1}, "entry 0 is not black"},
        {"entry 255 off-white", 255, {255, 255, 254}, "entry 255 is not white"},
        {"key entry a shade off", keyIndex, {8, 9, 255}, "entry 244 is (8, 9, 255), expected (8, 8, 255)"},
        {"key colour twice", 17, keyColour, "entry 17 has the key colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureSet set = SoundSet();
        // Shows that the palette has no fault before the change, so the single fault expected
        // below can only come from the altered entry.
        ASSERT_TRUE(CheckPaletteEntries(set.backdrop.palette).empty());
        set.backdrop.palette[c.index] = c.colour;
        const std::vector<std::string> faults = CheckPaletteEntries(set.backdrop.palette);
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
}

TEST(PaletteCheck, OverlayAndSphereMustCarryTheBackdropsTable)
{
    PictureSet set = SoundSet();
    EXPECT_TRUE(CheckSharedPalette(set).empty());
    // Flips the lowest bit, turning green from 10 to 11: the smallest possible difference must
    // still be reported.
    set.sphere.palette[99].green ^= 1;
    const std::vector<std::string> faults = CheckSharedPalette(set);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "sphere palette entry 99 differs from the backdrop's");
}

TEST(ReservedIndexCheck, FindsIndexZeroOr255InAnyPicture)
{
    const struct {
        const char* picture;
        std::uint8_t index;
    } cases[] = {{"backdrop", 0}, {"overlay", 255}, {"sphere", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        PictureSet set = SoundSet();
        ASSERT_TRUE(CheckReservedIndicesUnused(set).empty());
        // A reference, so the pixel set below changes the set that is then checked, not a copy.
        IndexedPicture& target = std::string(c.picture) == "backdrop"
                                     ? set.backdrop.picture
                                     : (std::string(c.picture) == "overlay" ? set.overlay.picture : set.sphere.picture);
        Set(target, 3, 7, c.index);
        const std::vector<std::string> faults = CheckReservedIndicesUnused(set);
        ASSERT_EQ(faults.size(), 1u);
        // The index is a byte, but to_string takes it as an int, so the text reads "0" or "255"
        // and not a character.
        EXPECT_EQ(faults[0], std::string(c.picture) + " pixel (3, 7) uses index " + std::to_string(c.index));
    }
}

TEST(KeyCheck, OverlayCornerAndSphereCornersMustBeTheKey)
{
    PictureSet set = SoundSet();
    EXPECT_TRUE(CheckKeyPixels(set).empty());
    Set(set.overlay.picture, 0, 0, 12);
    // With 30 pixels a side, (29, 29) is the bottom-right corner. Index 12 is neither the key nor
    // a reserved index.
    Set(set.sphere.picture, 29, 29, 12);
    const std::vector<std::string> faults = CheckKeyPixels(set);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "overlay top-left pixel is index 12, expected 244");
    EXPECT_EQ(faults[1], "sphere corner (29, 29) is not the key index 244");
}

TEST(SpherePaddingCheck, KeyInThePaddingShowsIfTheWholeSurfaceIsCopied)
{
    IndexedPicture sphere = DiscSphere();
    EXPECT_TRUE(CheckSpherePadding(sphere).empty());
    // Padding is stored as two bytes per row, so row 5, byte 1 is element 11.
    sphere.rowPadding[2 * 5 + 1] = keyIndex;
    const std::vector<std::string> faults = CheckSpherePadding(sphere);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "sphere row 5 padding byte 1 is index 244");
}

TEST(HiddenRows, ASphereIsHiddenOnlyWhenEveryPixelFallsOnOverlayInk)
{
    const IndexedPicture sphere = DiscSphere();
    const OrbitPoint at = orbitA[10];
    // The sphere's disc has radius 15. An overlay disc of 15.5 covers all of it, while one of 14
    // leaves a thin rim over key pixels, and that rim is enough to make the sphere count as
    // showing.
    const struct {
        const char* what;
        double radius;
        bool hidden;
    } cases[] = {
        {"a disc just wide enough", 15.5, true},
        {"a disc one pixel short", 14.0, false},
        {"a disc far wider", 40.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedPicture overlay = Filled(pictureWidth, pictureHeight, keyIndex);
        PaintDisc(overlay, at.x, at.y, c.radius, 50);
        const std::vector<int> rows = HiddenRows(overlay, sphere, orbitA);
        // Only row 10 is judged, because a wide disc can cover neighbouring path points as well.
        const bool rowTenHidden = std::find(rows.begin(), rows.end(), 10) != rows.end();
        EXPECT_EQ(rowTenHidden, c.hidden) << "hidden rows: " << DescribeRows(rows);
    }
}

TEST(HiddenRows, TwoShapesTogetherHideWhatNeitherHidesAlone)
{
    const IndexedPicture sphere = DiscSphere();
    const OrbitPoint at = orbitB[5];
    IndexedPicture left = Filled(pictureWidth, pictureHeight, keyIndex);
    IndexedPicture right = Filled(pictureWidth, pictureHeight, keyIndex);
    IndexedPicture both = Filled(pictureWidth, pictureHeight, keyIndex);
    // The square reaches 20 pixels from the orbit point, beyond the sphere's 15, and is split down
    // the middle. Each half leaves the other side of the sphere uncovered, so only the joined ink
    // hides it. The square must stay inside the picture, as Set does not clip.
    for (int y = at.y - 20; y < at.y + 20; ++y) {
        for (int x = at.x - 20; x < at.x + 20; ++x) {
            Set(x < at.x ? left : right, x, y, 60);
            Set(both, x, y, 60);
        }
    }
    EXPECT_EQ(DescribeRows(HiddenRows(left, sphere, orbitB)), "none");
    EXPECT_EQ(DescribeRows(HiddenRows(right, sphere, orbitB)), "none");
    EXPECT_EQ(DescribeRows(HiddenRows(both, sphere, orbitB)), "5");
}

TEST(HiddenRows, TheOverlaysOwnCornerPixelIsTheKey)
{
    // Whatever index the overlay's top-left pixel holds is what counts as transparent.
    IndexedPicture sphere = Filled(sphereSize, sphereSize, 77);
    // Index 77 fills the overlay, corner included. If the standard key were used as the
    // transparent index instead, all of this would count as ink and every row would be reported as
    // hidden.
    IndexedPicture overlay = Filled(pictureWidth, pictureHeight, 77);
    for (int x = 0; x < pictureWidth; ++x) {
        Set(overlay, x, 400, 90);
    }
    Set(overlay, 0, 0, 77);
    for (int y = 0; y < sphereSize; ++y) {
        for (int x = 0; x < sphereSize; ++x) {
            // The chequered pattern puts index 90 in all 30 sphere rows, so the overlay's single
            // inked row cannot cover the sphere at any orbit point.
            Set(sphere, x, y, (x + y) % 2 == 0 ? 77 : 90);
        }
    }
    EXPECT_EQ(DescribeRows(HiddenRows(overlay, sphere, orbitA)), "none");
}

TEST(HiddenRowsCheck, NamesRowsThatShowAndRowsThatHide)
{
    const IndexedPicture sphere = DiscSphere();
    IndexedPicture overlay = Filled(pictureWidth, pictureHeight, keyIndex);
    // Hides path A rows 35 to 39 and path B rows 34 to 39, and nothing else.
    PaintDisc(overlay, 342, 266, 67, 50);
    // Hides path A row 12 too, which must show.
    PaintDisc(overlay, orbitA[12].x, orbitA[12].y, 17, 50);
    const std::vector<std::string> faults = CheckHiddenRows(overlay, sphere);
    // Faults come in path order and then by row, whichever way the row is wrong. Rows 35 to 39 of
    // path A and 34 to 39 of path B are missing from the list because the large disc hides them as
    // expected.
    const std::vector<std::string> expected = {
        "path A row 12 is hidden by the overlay, but should show",
        "path A row 43 shows past the overlay, but should be hidden",
        "path A row 44 shows past the overlay, but should be hidden",
        "path A row 45 shows past the overlay, but should be hidden",
        "path A row 46 shows past the overlay, but should be hidden",
        "path B row 17 shows past the overlay, but should be hidden",
        "path B row 29 shows past the overlay, but should be hidden",
        "path B row 30 shows past the overlay, but should be hidden",
    };
    EXPECT_EQ(faults, expected);
}

TEST(EllipseFit, FindsTheEllipseEachPathTraces)
{
    const struct {
        char name;
        double centreX;
        double centreY;
        double across;
        double along;
        double angle;
    } expected[] = {
        {'A', 299.1, 317.7, 66.5, 190.1, -64.4},
        {'B', 349.6, 320.6, 66.4, 191.0, 49.5},
    };
    for (std::size_t k = 0; k < 2; ++k) {
        const PathRows& path = ShippedPaths()[k];
        SCOPED_TRACE(std::string("path ") + path.name);
        // The table is matched to the paths by position, so a change in path order stops here
        // instead of showing up as confusing numeric differences.
        ASSERT_EQ(path.name, expected[k].name);
        const Ellipse e = FitEllipse(path);
        EXPECT_NEAR(e.centreX, expected[k].centreX, 0.5);
        EXPECT_NEAR(e.centreY, expected[k].centreY, 0.5);
        // The first axis is the short one, at the stated angle (screen coordinates, y down).
        EXPECT_NEAR(e.axisAlong, expected[k].across, 0.5);
        EXPECT_NEAR(e.axisAcross, expected[k].along, 0.5);
        // An axis turned by half a turn is the same axis, so angles are compared modulo 180
        // degrees. A fit of 115.6 against -64.4 differs by 180, which remainder reduces to 0. The
        // fitted angle is in radians and is divided by degrees to convert it.
        EXPECT_NEAR(std::remainder(e.angle / degrees - expected[k].angle, 180.0), 0.0, 0.5);
    }
}

TEST(EllipseFit, SignedDistanceIsNegativeInside)
{
    // The half-axes are 50 along x and 20 along y. At the centre the nearest edge is on the short
    // axis, hence -20 and not -50.
    const Ellipse e = {100, 100, 50, 20, 0};
    const struct {
        double x;
        double y;
        double distance;
    } cases[] = {
        {150, 100, 0}, {160, 100, 10}, {100, 110, -10}, {100, 70, 10}, {100, 100, -20}, {40, 100, 10},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SignedDistanceToEllipse(e, c.x, c.y), c.distance, 1e-6) << "at " << c.x << ", " << c.y;
    }
    // After a quarter turn the long axis is vertical: (100, 160) is 60 from the centre and so 10
    // beyond the 50, and (130, 100) is 10 beyond the 20.
    const Ellipse turned = {100, 100, 50, 20, 90 * degrees};
    EXPECT_NEAR(SignedDistanceToEllipse(turned, 100, 160), 10, 1e-6);
    EXPECT_NEAR(SignedDistanceToEllipse(turned, 130, 100), 10, 1e-6);
}

TEST(PaintedMiddle, MeasuresTheOffsetFromTheMiddleOfTheLine)
{
    // The cases cover points on the paint and beside it. A line of width 5 reaches 2.5 from its
    // middle, so an offset of 4 lies off the paint, yet the distance to the middle must still be
    // found.
    const struct {
        const char* what;
        double angle;
        double width;
        double offset;
    } cases[] = {
        {"on the middle of a level line", 0, 5, 0},
        {"two pixels off a level line", 0, 5, 2},
        {"at the edge of a wide line", 0, 9, 4},
        {"just past the edge of a line", 0, 5, 4},
        {"one pixel off a steep line", 70 * degrees, 5, 1},
        {"three pixels off a diagonal line", 45 * degrees, 5, 3},
        {"well beside a line", 30 * degrees, 5, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedPicture backdrop = Filled(200, 200, 30);
        PaintStraightLine(backdrop, 100, 100, c.angle, c.width, static_cast<std::uint8_t>(outlineAIndices.first));
        // Moves from (100, 100) at a right angle to the line by the offset, then rounds to a whole
        // pixel.
        const int x = static_cast<int>(std::lround(100 - c.offset * std::sin(c.angle)));
        const int y = static_cast<int>(std::lround(100 + c.offset * std::cos(c.angle)));
        // Rounding changes the true offset, so it is worked out again from the pixel. For 3 pixels
        // at 45 degrees the point becomes (98, 102), which is 2.83 from the line and not 3.
        const double exact = std::fabs(-(x - 100) * std::sin(c.angle) + (y - 100) * std::cos(c.angle));
        // The line consists of whole pixels, so its measured middle can stray from the ideal one
        // by a fraction; the tolerance allows for that.
        EXPECT_NEAR(DistanceToPaintedMiddle(backdrop, outlineAIndices, x, y), exact, 0.35);
    }
}

TEST(PaintedMiddle, SeesOnlyItsOwnLineAndTheCrossings)
{
    IndexedPicture backdrop = Filled(200, 200, 30);
    // Another line's pixels right beside the point must not count as this line.
    PaintStraightLine(backdrop, 100, 100, 0, 5, static_cast<std::uint8_t>(outlineBIndices.first));
    // The point sits on paint, but of the other line, so the result must be the noOutlineNear
    // marker and not a small distance.
    EXPECT_EQ(DistanceToPaintedMiddle(backdrop, outlineAIndices, 100, 100), noOutlineNear);
    EXPECT_NEAR(DistanceToPaintedMiddle(backdrop, outlineBIndices, 100, 101), 1, 0.35);
    // Crossing pixels belong to both lines.
    PaintStraightLine(backdrop, 100, 100, 0, 5, static_cast<std::uint8_t>(crossingIndices.first));
    EXPECT_NEAR(DistanceToPaintedMiddle(backdrop, outlineAIndices, 100, 101), 1, 0.35);
}

TEST(PathsOnOutlineCheck, NamesEachPointThatLeavesThePaintedLine)
{
    IndexedPicture backdrop = Filled(pictureWidth, pictureHeight, 30);
    const Ellipse a = FitEllipse(ShippedPaths()[0]);
    const Ellipse b = FitEllipse(ShippedPaths()[1]);
    // Path A's outline painted 4 px too far out; path B's where it belongs.
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            // Paints a band 5.5 px wide, from 1.25 to 6.75 px outside the ellipse.
            if (std::fabs(SignedDistanceToEllipse(a, x, y) - 4) <= 2.75) {
                Set(backdrop, x, y, static_cast<std::uint8_t>(outlineAIndices.first));
            }
            // Path B is painted second and overwrites path A where they meet. Its outline is thus
            // unbroken, and any path B fault fails the prefix test below.
            if (std::fabs(SignedDistanceToEllipse(b, x, y)) <= 2.75) {
                Set(backdrop, x, y, static_cast<std::uint8_t>(outlineBIndices.first));
            }
        }
    }
    const std::vector<std::string> faults = CheckPathsOnOutline(backdrop);
    int pathAFaults = 0;
    for (const std::string& fault : faults) {
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(fault.rfind("path A row ", 0), 0u) << "unexpected: " << fault;
        EXPECT_NE(fault.find(" px from the outline"), std::string::npos) << fault;
        ++pathAFaults;
    }
    // Points lying more than 1 px outside the fitted ellipse are still within 3 px of the shifted line.
    EXPECT_GT(pathAFaults, 40);
    EXPECT_NE(std::find(faults.begin(), faults.end(), "path A row 9 is 4.1 px from the outline"), faults.end())
        << "row 9 lies 0.07 px inside the fitted ellipse, so 4.07 px from the shifted line";
}

TEST(PathsOnOutlineCheck, ABackdropWithoutOutlinesFailsEveryRowButTheTwoOffIt)
{
    const std::vector<std::string> faults = CheckPathsOnOutline(Filled(pictureWidth, pictureHeight, 30));
    // Every row of both paths gives one fault except two, which the check accepts even when no
    // outline is painted at all.
    EXPECT_EQ(faults.size(), 2u * orbitLength - 2);
    EXPECT_EQ(faults.front(), "path A row 0 has no painted outline near it");
}

TEST(OutlineIndexCheck, TheOutlinesMustUseTheKeyIndex)
{
    IndexedPicture backdrop = Filled(pictureWidth, pictureHeight, 30);
    EXPECT_EQ(CheckOutlineIndices(backdrop).size(), 1u);
    // One pixel with the key index satisfies this check; it looks for the index in use, not for a
    // complete outline.
    Set(backdrop, 100, 100, keyIndex);
    EXPECT_TRUE(CheckOutlineIndices(backdrop).empty());
}

TEST(DescribeRows, JoinsRunsOfRows)
{
    EXPECT_EQ(DescribeRows({}), "none");
    EXPECT_EQ(DescribeRows({17}), "17");
    // Consecutive rows join into a range, even just two as in 29-30, while a row on its own stays
    // a plain number.
    EXPECT_EQ(DescribeRows({17, 29, 30, 34, 35, 36, 37, 38, 39}), "17, 29-30, 34-39");
}

}  // namespace
