// Font lookup (fontconfig), glyph loading and rendering (FreeType), UTF-8 decoding.
#include "text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>
#include <vector>

namespace tavolin::make_assets {
namespace {

// The lead byte sets the sequence length, and each following byte adds its low six bits. For
// example, C3 A9 has lead C3, length 2 and mask 0x3F >> 1 = 0x1F, giving 3; then (3 << 6) | 0x29 =
// U+00E9.
std::vector<char32_t> decode_utf8(std::string_view text)
{
    std::vector<char32_t> code_points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + std::size_t(length) > text.size())
            throw std::runtime_error("truncated UTF-8 text");
        char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        code_points.push_back(cp);
        i += std::size_t(length);
    }
    return code_points;
}

// Config and default substitutions must run on the pattern before FcFontMatch.
std::string font_file(const std::string& pattern)
{
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!wanted)
        throw std::runtime_error("bad font pattern " + pattern);
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    std::string file;
    FcChar8* path = nullptr;
    // The path string belongs to match, so it is copied before match is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    if (file.empty())
        throw std::runtime_error("no font for " + pattern);
    return file;
}

}  // namespace

// Releases fontconfig's global state when the session object goes out of scope.
FontLookupSession::~FontLookupSession() { FcFini(); }

// Owns the FreeType library and one face. The face is freed before its library, since the face
// belongs to it.
struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    FT_UInt glyph_of(char32_t cp) const
    {
        // Index 0 means the font lacks the character, so this throws instead of drawing the
        // missing-glyph box.
        const FT_UInt glyph = FT_Get_Char_Index(face, cp);
        if (glyph == 0)
            throw std::runtime_error("the font has no glyph for U+" + std::to_string(unsigned(cp)));
        return glyph;
    }

    // Pen advance from `previous` to `glyph` (kerning) in pixels.
    double kerning(FT_UInt previous, FT_UInt glyph) const
    {
        // previous is 0 before the first glyph, so the first glyph gets no kerning.
        if (!previous || !FT_HAS_KERNING(face))
            return 0;
        FT_Vector delta{};
        FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &delta);
        // Kerning comes in 26.6 fixed point, so dividing by 64 gives pixels.
        return delta.x / 64.0;
    }
};

// face_ exists before anything can throw, so a failing constructor still frees whatever the
// library and face have acquired. At 72 dpi points equal pixels; for example, pixel_size 12 is
// passed as 768 in 26.6.
Font::Font(const std::string& pattern, double pixel_size) : face_(std::make_unique<Face>())
{
    if (FT_Init_FreeType(&face_->library))
        throw std::runtime_error("FreeType does not start");
    const std::string file = font_file(pattern);
    if (FT_New_Face(face_->library, file.c_str(), 0, &face_->face))
        throw std::runtime_error("cannot open font " + file);
    FT_Set_Char_Size(face_->face, 0, FT_F26Dot6(std::lround(pixel_size * 64)), 72, 72);
}

Font::~Font() = default;

// Uses the same kerning and unrounded 16.16 advances as draw, so the result equals draw's return
// value minus left.
double Font::width(std::string_view utf8) const
{
    double pen = 0;
    FT_UInt previous = 0;
    for (const char32_t cp : decode_utf8(utf8)) {
        const FT_UInt glyph = face_->glyph_of(cp);
        pen += face_->kerning(previous, glyph);
        FT_Load_Glyph(face_->face, glyph, FT_LOAD_DEFAULT);
        pen += face_->face->glyph->linearHoriAdvance / 65536.0;
        previous = glyph;
    }
    return pen;
}

double Font::cap_height() const
{
    FT_Load_Glyph(face_->face, face_->glyph_of(U'H'), FT_LOAD_DEFAULT);
    // Takes the H glyph's top bearing above the baseline, converted from 26.6 to pixels.
    return face_->face->glyph->metrics.horiBearingY / 64.0;
}

// Returns the unrounded pen position after the last glyph, so further text can continue from
// there.
double Font::draw(Canvas& canvas, double left, double baseline, std::string_view utf8,
                  Colour colour) const
{
    double pen = left;
    FT_UInt previous = 0;
    for (const char32_t cp : decode_utf8(utf8)) {
        const FT_UInt glyph = face_->glyph_of(cp);
        pen += face_->kerning(previous, glyph);
        FT_Load_Glyph(face_->face, glyph, FT_LOAD_DEFAULT);
        FT_GlyphSlot slot = face_->face->glyph;
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bitmap = slot->bitmap;
        const int origin_x = int(std::lround(pen)) + slot->bitmap_left;
        // Bitmap rows grow downwards, so bitmap_top, the distance above the baseline, is
        // subtracted.
        const int origin_y = int(std::lround(baseline)) - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // Rows are pitch bytes apart, which can exceed the bitmap width.
                const unsigned char level = bitmap.buffer[int(row) * bitmap.pitch + int(column)];
                if (level)
                    canvas.blend(origin_x + int(column), origin_y + int(row), colour, level / 255.0);
            }
        // The pen stays unrounded; only each glyph's origin is rounded, so rounding errors do not
        // accumulate along the line.
        pen += slot->linearHoriAdvance / 65536.0;
        previous = glyph;
    }
    return pen;
}

}  // namespace tavolin::make_assets
