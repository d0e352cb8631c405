// Writes the icon file: a directory of the sizes, then each as a bottom-up 32-bit device-independent bitmap of twice
// its height (its colours, then an AND mask of one bit a pixel that leaves every pixel opaque).
#include "tools/pictures/icon_file.h"

#include "tools/pictures/picture_checks.h"

namespace {

// Builds the icon file in memory. Put16 and Put32 append little-endian numbers, IconImage shrinks
// the middle square of the still to one size, and EncodeIconFile makes all the images before the
// directory, because each directory entry states its image's length and offset. The still is
// indexed directly, so it must hold three bytes for each of pictureWidth x pictureHeight pixels.
void Put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One size's bitmap: each pixel the mean of the still's square of pixels it covers.
std::vector<std::uint8_t> IconImage(const std::vector<std::uint8_t>& still, int size)
{
    // For a 640 x 480 still the square is 480 wide and starts at column 80.
    const int side = pictureHeight;
    const int left = (pictureWidth - side) / 2;
    std::vector<std::uint8_t> image;
    // The header's first field is its own length: 4 + 4 + 4 + 2 + 2 bytes and six zero fields of 4
    // make 40.
    Put32(image, 40);
    Put32(image, static_cast<std::uint32_t>(size));
    Put32(image, static_cast<std::uint32_t>(2 * size));
    Put16(image, 1);
    Put16(image, 32);
    for (int i = 0; i < 6; ++i) {
        Put32(image, 0);
    }
    for (int row = size - 1; row >= 0; --row) {
        // Neighbouring cells share their bounds, so no source pixel is skipped or counted twice;
        // at size 32 each cell is 15 x 15 pixels of a 480 square.
        const int top = row * side / size;
        const int bottom = (row + 1) * side / size;
        for (int column = 0; column < size; ++column) {
            const int from = left + column * side / size;
            const int to = left + (column + 1) * side / size;
            unsigned sums[3] = {0, 0, 0};
            for (int y = top; y < bottom; ++y) {
                for (int x = from; x < to; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        sums[c] += still[(static_cast<std::size_t>(y) * pictureWidth + x) * 3 + c];
                    }
                }
            }
            const unsigned count = static_cast<unsigned>((bottom - top) * (to - from));
            // Adding half the count rounds to nearest. The still is red, green, blue but the
            // bitmap stores blue first, hence the sums in reverse.
            image.push_back(static_cast<std::uint8_t>((sums[2] + count / 2) / count));
            image.push_back(static_cast<std::uint8_t>((sums[1] + count / 2) / count));
            image.push_back(static_cast<std::uint8_t>((sums[0] + count / 2) / count));
            image.push_back(0xFF);
        }
    }
    // Mask rows are padded to whole 32-bit words: 48 pixels take 8 bytes, 32 and 16 pixels take 4.
    const std::size_t maskRow = static_cast<std::size_t>((size + 31) / 32) * 4;
    image.insert(image.end(), maskRow * static_cast<std::size_t>(size), 0);
    return image;
}

}  // namespace

std::vector<std::uint8_t> EncodeIconFile(const std::vector<std::uint8_t>& still)
{
    // Entry i of sizes belongs to images[i], and the directory keeps each size in a single byte,
    // so sizes must stay below 256.
    const int sizes[] = {48, 32, 16};
    std::vector<std::vector<std::uint8_t>> images;
    for (int size : sizes) {
        images.push_back(IconImage(still, size));
    }

    std::vector<std::uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and 16 bytes per entry, at 54 for three images.
    // The 48-pixel image is 40 + 9216 + 384 = 9640 bytes long, so the next one starts at 9694.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        file.push_back(static_cast<std::uint8_t>(sizes[i]));
        file.push_back(static_cast<std::uint8_t>(sizes[i]));
        file.push_back(0);
        file.push_back(0);
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::vector<std::uint8_t>& image : images) {
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}
