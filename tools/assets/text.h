// Text for the generated pictures: a font found through fontconfig, rendered with FreeType's
// anti-aliased glyphs onto a canvas. UTF-8 in; a letter the font lacks is an error, so the
// Turkish letters (ç ğ ı İ ö ş ü) are sure to show.
#pragma once

#include "canvas.h"

#include <memory>
#include <string>
#include <string_view>

namespace tavolin::make_assets {

// Holds fontconfig's configuration while fonts are looked up; frees it when the run ends.
class FontLookupSession {
public:
    FontLookupSession() = default;
    ~FontLookupSession();
    FontLookupSession(const FontLookupSession&) = delete;
    FontLookupSession& operator=(const FontLookupSession&) = delete;
};

class Font {
public:
    // `pattern` is a fontconfig pattern such as "Liberation Sans:bold"; `pixel_size` the em size.
    Font(const std::string& pattern, double pixel_size);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Width of the text in pixels, kerning included.
    double width(std::string_view utf8) const;
    // Height of capitals above the baseline, in pixels.
    double cap_height() const;

    // Draws the text with its baseline at `baseline`, starting at `left`; returns the pen's end.
    double draw(Canvas& canvas, double left, double baseline, std::string_view utf8, Colour colour) const;

private:
    struct Face;
    std::unique_ptr<Face> face_;
};

}  // namespace tavolin::make_assets
