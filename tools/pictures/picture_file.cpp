// Writes and reads the 8-bit, uncompressed, bottom-up bitmap files that the program carries as resources.
#include "tools/pictures/picture_file.h"

#include <fstream>
#include <iterator>

namespace {

constexpr int infoHeaderLength = 40;
constexpr int paletteLength = 256 * 4;

// Shifting the value fixes the byte order as low byte first on any host: 0x0102 is stored as 02
// 01. Bits above the lower 16 are dropped.
void PutU16(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    PutU16(bytes, value & 0xFFFF);
    PutU16(bytes, value >> 16);
}

// Nothing is bounds-checked here, so the caller must know that bytes holds at + 2 entries, or at +
// 4 for GetU32. DecodeBitmapFile makes sure of this with its first length test.
std::uint32_t GetU16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8);
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return GetU16(bytes, at) | (GetU16(bytes, at + 2) << 16);
}

// Width and height are signed in the format, so a stored 0xFFFFFFFF has to come out as -1 for the
// range test in DecodeBitmapFile to refuse it.
std::int32_t GetI32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::int32_t>(GetU32(bytes, at));
}

// A field that must hold one value; says which and what was found otherwise.
bool Expect(const char* field, std::int64_t found, std::int64_t wanted, std::string& error)
{
    // A match leaves error untouched, so in a chain of these calls joined by || the message is
    // that of the first mismatch.
    if (found == wanted) {
        return true;
    }
    error = std::string(field) + " is " + std::to_string(found) + ", expected " + std::to_string(wanted);
    return false;
}

}  // namespace

int StoredRowLength(int width)
{
    // Integer division rounds down, so adding 3 first rounds up: width 30 gives 33 / 4 * 4 = 32,
    // while 640 stays 640.
    return (width + 3) / 4 * 4;
}

std::vector<std::uint8_t> EncodeBitmapFile(const IndexedPicture& picture, const Palette& palette)
{
    const int rowLength = StoredRowLength(picture.width);
    const int padLength = rowLength - picture.width;
    const std::uint32_t imageLength = static_cast<std::uint32_t>(rowLength) * picture.height;
    const std::uint32_t rowsStart = fileHeaderLength + pixelRowsOffset;
    // The size must match exactly, otherwise every row falls back to its last pixel. With a width
    // that is a multiple of 4, padLength is 0 and the padding loop never runs.
    const bool ownPadding = picture.rowPadding.size() == static_cast<std::size_t>(padLength) * picture.height;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(rowsStart + imageLength);
    bytes.push_back('B');
    bytes.push_back('M');
    // The size field counts the headers too: a 640 x 480 picture gives 1078 + 307200 = 308278.
    // DecodeBitmapFile compares it with the real length.
    PutU32(bytes, rowsStart + imageLength);
    PutU32(bytes, 0);
    PutU32(bytes, rowsStart);

    PutU32(bytes, infoHeaderLength);
    PutU32(bytes, static_cast<std::uint32_t>(picture.width));
    // A positive height tells readers that the bottom row is stored first, which the row loop
    // below must match.
    PutU32(bytes, static_cast<std::uint32_t>(picture.height));
    PutU16(bytes, 1);
    PutU16(bytes, 8);
    PutU32(bytes, 0);
    PutU32(bytes, imageLength);
    PutU32(bytes, 2835);
    PutU32(bytes, 2835);
    PutU32(bytes, 256);
    PutU32(bytes, 0);

    // The format stores blue first and ends each entry with a zero byte, the reverse of the field
    // order in Rgb.
    for (const Rgb& entry : palette) {
        bytes.push_back(entry.blue);
        bytes.push_back(entry.green);
        bytes.push_back(entry.red);
        bytes.push_back(0);
    }

    for (int y = picture.height - 1; y >= 0; --y) {
        const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
        bytes.insert(bytes.end(), row, row + picture.width);
        for (int k = 0; k < padLength; ++k) {
            // Padding is indexed by y, top row first like the pixels, so a decoded picture gets
            // each row's own padding bytes back when it is encoded again.
            bytes.push_back(ownPadding ? picture.rowPadding[static_cast<std::size_t>(y) * padLength + k]
                                       : picture.At(picture.width - 1, y));
        }
    }
    return bytes;
}

bool DecodeBitmapFile(const std::vector<std::uint8_t>& bytes, DecodedBitmap& out, std::string& error)
{
    // From 1078 bytes on, every fixed header offset and all 256 colour entries can be read without
    // a further check.
    if (bytes.size() < static_cast<std::size_t>(fileHeaderLength + pixelRowsOffset)) {
        error = "file is " + std::to_string(bytes.size()) + " bytes, too short for the headers and colour table";
        return false;
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        error = "file does not start with BM";
        return false;
    }
    const std::size_t info = fileHeaderLength;
    const std::int32_t width = GetI32(bytes, info + 4);
    const std::int32_t height = GetI32(bytes, info + 8);
    if (!Expect("file size field", GetU32(bytes, 2), static_cast<std::int64_t>(bytes.size()), error) ||
        !Expect("pixel data offset", GetU32(bytes, 10), fileHeaderLength + pixelRowsOffset, error) ||
        !Expect("info header size", GetU32(bytes, info), infoHeaderLength, error) ||
        !Expect("plane count", GetU16(bytes, info + 12), 1, error) ||
        !Expect("bits per pixel", GetU16(bytes, info + 14), 8, error) ||
        !Expect("compression", GetU32(bytes, info + 16), 0, error)) {
        return false;
    }
    // Zero is the format's way of saying the full table for the bit depth, so it means the same as
    // 256 here.
    const std::uint32_t coloursUsed = GetU32(bytes, info + 32);
    if (coloursUsed != 0 && coloursUsed != 256) {
        error = "colour table holds " + std::to_string(coloursUsed) + " entries, expected 256";
        return false;
    }
    // A negative height marks a top-down file, which the row flip below would turn upside down.
    // The upper limit keeps rowLength * height at 16777216 or less.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        error = "size " + std::to_string(width) + " x " + std::to_string(height) +
                " is not a bottom-up picture of sensible size";
        return false;
    }
    const int rowLength = StoredRowLength(width);
    const std::size_t imageLength = static_cast<std::size_t>(rowLength) * height;
    // The size field only has to agree with the real length, so this ties that length to width and
    // height. It keeps the row reads below inside bytes and also refuses trailing data.
    if (!Expect("file length", static_cast<std::int64_t>(bytes.size()),
                static_cast<std::int64_t>(fileHeaderLength + pixelRowsOffset + imageLength), error)) {
        return false;
    }

    // out is first written here, after the last check, so a failed decode leaves it as it was.
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = info + infoHeaderLength + 4 * static_cast<std::size_t>(i);
        out.palette[i] = Rgb{bytes[at + 2], bytes[at + 1], bytes[at]};
    }
    IndexedPicture& picture = out.picture;
    picture.width = width;
    picture.height = height;
    const int padLength = rowLength - width;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    picture.rowPadding.assign(static_cast<std::size_t>(padLength) * height, 0);
    for (int k = 0; k < height; ++k) {
        // Stored row k = 0 is the bottom one: with height 480 it goes to y = 479, and the last, k
        // = 479, to y = 0.
        const int y = height - 1 - k;
        const std::size_t from = fileHeaderLength + pixelRowsOffset + static_cast<std::size_t>(k) * rowLength;
        for (int x = 0; x < width; ++x) {
            picture.pixels[static_cast<std::size_t>(y) * width + x] = bytes[from + x];
        }
        for (int p = 0; p < padLength; ++p) {
            picture.rowPadding[static_cast<std::size_t>(y) * padLength + p] = bytes[from + width + p];
        }
    }
    return true;
}

bool ReadBitmapFile(const std::string& path, DecodedBitmap& out, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!DecodeBitmapFile(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a failure at that point still shows in the test below. A
    // failed open also leaves the stream in a failed state, so one test covers opening, writing
    // and closing.
    file.close();
    if (!file) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}
