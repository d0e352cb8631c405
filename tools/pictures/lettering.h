// Anti-aliased lettering from a TrueType font through FreeType, as coverage planes.
#pragma once

#include <memory>
#include <string>

#include "tools/pictures/canvas.h"

// Where Debian's fonts-dejavu-core puts the faces the lettering uses.
constexpr const char* defaultFontFolder = "/usr/share/fonts/truetype/dejavu";

// Rendered text: coverage from 0 to 1, with margin pixels of space around the ink box; baseline is the row
// of the baseline and the text's pen starts at column margin.
struct TextPlane {
    Plane coverage{0, 0};
    int baseline = 0;
    int advance = 0;
};

class Typeface {
public:
    Typeface();
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // Opens the font file; false with the reason in error.
    bool Open(const std::string& path, std::string& error);

    // The text at pixelSize, with extra tracking pixels between letters.
    TextPlane Render(const std::string& text, int pixelSize, float tracking, int margin) const;

private:
    struct Handles;
    std::unique_ptr<Handles> handles;
};

// The plane turned a quarter turn anticlockwise, so that text in it runs up the picture.
Plane TurnAnticlockwise(const Plane& plane);
