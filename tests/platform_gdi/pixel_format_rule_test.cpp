// The pixel-format rule on made-up format lists: which format a request gets (the closest, as
// on Windows, also when no format has all the bits asked for), and when none.
#include "platform/x11/api_gdi32.h"
#include "platform/x11/pixel_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tavolin::x11::choose_pixel_format;

// The sizes of one made-up format; descriptor turns it into the PIXELFORMATDESCRIPTOR that
// choose_pixel_format compares against a request.
struct Format {
  DWORD flags;
  BYTE color, alpha, depth, stencil, accum;
};

// Every field starts at zero, and only the flags and bit counts given are filled in, so the pixel
// type is always RGBA and the colour-index cases can never match.
PIXELFORMATDESCRIPTOR descriptor(const Format& f) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = f.flags;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = f.color;
  pfd.cAlphaBits = f.alpha;
  pfd.cDepthBits = f.depth;
  pfd.cStencilBits = f.stencil;
  pfd.cAccumBits = f.accum;
  return pfd;
}

// single and doubled differ in exactly one flag: single adds GDI support, doubled adds the double
// buffer. The GDI-with-double-buffer case therefore finds no format in either list.
constexpr DWORD window_gl = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
constexpr DWORD single = window_gl | PFD_SUPPORT_GDI;
constexpr DWORD doubled = window_gl | PFD_DOUBLEBUFFER;

// numbered from 1 as the formats of one window
const std::vector<PIXELFORMATDESCRIPTOR> formats = {
    descriptor({single, 32, 8, 16, 0, 0}),                 // 1
    descriptor({doubled, 32, 8, 24, 8, 0}),                // 2
    descriptor({doubled, 24, 0, 24, 0, 0}),                // 3
    descriptor({doubled, 24, 0, 24, 0, 64}),               // 4
    descriptor({doubled | PFD_STEREO, 24, 0, 24, 0, 0}),   // 5
    descriptor({single, 24, 0, 0, 0, 0}),                  // 6
    descriptor({doubled, 24, 0, 24, 0, 0}),                // 7, the same as 3
};

// A request's fields together with the format number it should get, counting from 1; an expected
// value of 0 means no format.
struct Case {
  const char* name;
  DWORD flags;
  BYTE pixel_type;
  BYTE color, alpha, depth, stencil, accum;
  int expected;
};

// Here is how the don't-care case gets format 1. It asks for 32 colour and 16 depth bits without
// caring about buffering. Format 1 matches both sizes exactly, while format 2 has 24 depth bits,
// so the bits decide the choice even though format 1 is single-buffered.
const Case cases[] = {
    // the viewer's request: double buffer + OpenGL, no draw-to-window flag, 24 colour, 24 depth;
    // format 7 is as close as 3, and the lower number wins
    {"viewer_request_gets_exact_fit", 0x21, PFD_TYPE_RGBA, 24, 0, 24, 0, 0, 3},
    {"more_colour_bits_choose_the_32_bit_format", 0x21, PFD_TYPE_RGBA, 32, 0, 24, 0, 0, 2},
    {"stencil_request_met_only_by_format_with_stencil", 0x21, PFD_TYPE_RGBA, 24, 0, 24, 8, 0, 2},
    {"accumulation_request", 0x21, PFD_TYPE_RGBA, 24, 0, 24, 0, 32, 4},
    {"stereo_request", 0x21 | PFD_STEREO, PFD_TYPE_RGBA, 24, 0, 24, 0, 0, 5},
    {"single_buffer_preferred_when_not_asked", PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 24, 0, 16, 0, 0, 1},
    {"double_buffer_dont_care_goes_by_bits", PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER_DONTCARE, PFD_TYPE_RGBA, 32, 0, 16,
     0, 0, 1},
    {"gdi_with_opengl_gets_single_buffer", PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 6},
    {"depth_dont_care_ignores_depth", 0x21 | PFD_DEPTH_DONTCARE, PFD_TYPE_RGBA, 24, 0, 48, 0, 0, 3},
    // more than any format has: the closest, never a refusal
    {"depth_above_every_format_gets_the_deepest", 0x21, PFD_TYPE_RGBA, 24, 0, 48, 0, 0, 3},
    {"colour_above_every_format_gets_the_most_colour", 0x21, PFD_TYPE_RGBA, 64, 0, 24, 0, 0, 2},
    {"alpha_above_every_format_gets_the_most_alpha", 0x21, PFD_TYPE_RGBA, 24, 16, 24, 0, 0, 2},
    {"stereo_with_stencil_gets_the_stereo_format", 0x21 | PFD_STEREO, PFD_TYPE_RGBA, 24, 0, 24, 8, 0, 5},
    // a format that meets every size beats one that falls short of any
    {"stencil_met_beats_exact_colour", 0x21, PFD_TYPE_RGBA, 24, 0, 24, 1, 0, 2},
    // requests no format can serve: the pixel type or a flag
    {"colour_index_on_true_colour", 0x21, PFD_TYPE_COLORINDEX, 8, 0, 0, 0, 0, 0},
    {"gdi_with_double_buffer", 0x21 | PFD_SUPPORT_GDI, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0},
    {"draw_to_bitmap", PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0},
};

// Builds the request with version 2, where the formats use version 1, and takes the pixel type
// from the case. The expected field is never copied, because only the test compares against it.
PIXELFORMATDESCRIPTOR request_of(const Case& c) {
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 2;
  request.dwFlags = c.flags;
  request.iPixelType = c.pixel_type;
  request.cColorBits = c.color;
  request.cAlphaBits = c.alpha;
  request.cDepthBits = c.depth;
  request.cStencilBits = c.stencil;
  request.cAccumBits = c.accum;
  return request;
}

class PixelFormatRule : public testing::TestWithParam<Case> {};

// Each instance compares the format number returned for the case's request with the number the
// case expects.
TEST_P(PixelFormatRule, ChoosesExpectedFormat) {
  EXPECT_EQ(choose_pixel_format(formats, request_of(GetParam())), GetParam().expected);
}

// The name lambda uses each case's name as the test name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, PixelFormatRule, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The formats of a 16-bit display (RGB 5-6-5), as GLX offers them there.
const std::vector<PIXELFORMATDESCRIPTOR> formats_16_bit = {
    descriptor({single, 16, 0, 0, 0, 0}),    // 1
    descriptor({doubled, 16, 0, 0, 0, 0}),   // 2
    descriptor({doubled, 16, 0, 16, 0, 0}),  // 3
    descriptor({doubled, 16, 0, 24, 8, 0}),  // 4
    descriptor({doubled, 16, 0, 24, 0, 0}),  // 5
    descriptor({doubled, 16, 0, 32, 0, 0}),  // 6
};

// Every format here has 16 colour bits, so requests for 24 or 32 bits get 16, and depth and
// stencil decide the choice. For the viewer's 24 depth bits, format 5 meets the request exactly.
// Format 4 adds 8 stencil bits that were not asked for, and format 6 carries 8 extra depth bits,
// so format 5 wins.
const Case cases_16_bit[] = {
    {"viewer_request_gets_16_colour_and_24_depth_bits", 0x21, PFD_TYPE_RGBA, 24, 0, 24, 0, 0, 5},
    {"stencil_request", 0x21, PFD_TYPE_RGBA, 24, 0, 24, 8, 0, 4},
    {"depth_16_request", 0x21, PFD_TYPE_RGBA, 16, 0, 16, 0, 0, 3},
    {"depth_above_every_format_gets_the_deepest", 0x21, PFD_TYPE_RGBA, 24, 0, 48, 0, 0, 6},
    {"no_depth_asked_gets_none", 0x21, PFD_TYPE_RGBA, 16, 0, 0, 0, 0, 2},
    {"single_buffer_request", PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI, PFD_TYPE_RGBA, 24, 0, 24, 0, 0, 1},
    {"alpha_asked_on_a_display_without_it", 0x21, PFD_TYPE_RGBA, 32, 8, 24, 0, 0, 5},
};

class PixelFormatRule16Bit : public testing::TestWithParam<Case> {};

TEST_P(PixelFormatRule16Bit, ChoosesTheClosestFormat) {
  EXPECT_EQ(choose_pixel_format(formats_16_bit, request_of(GetParam())), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Requests, PixelFormatRule16Bit, testing::ValuesIn(cases_16_bit),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Neither format is double-buffered, so the viewer's request gets 0 instead of the closest
// single-buffered format; the case's expected field plays no part in this.
TEST(PixelFormatRule, OnlySingleBufferedFormatsGiveZeroForADoubleBufferedRequest) {
  const std::vector<PIXELFORMATDESCRIPTOR> single_only = {descriptor({single, 24, 0, 24, 0, 0}),
                                                          descriptor({single, 16, 0, 16, 0, 0})};
  EXPECT_EQ(choose_pixel_format(single_only, request_of({"viewer", 0x21, PFD_TYPE_RGBA, 24, 0, 24, 0, 0, 0})), 0);
}

// With an empty list there is nothing to choose from, and the result is 0 whatever the request
// asks for.
TEST(PixelFormatRule, NoFormatsGiveZero) {
  PIXELFORMATDESCRIPTOR request{};
  request.dwFlags = 0x21;
  EXPECT_EQ(choose_pixel_format({}, request), 0);
}

}  // namespace
