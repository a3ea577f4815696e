// The pixel-format rule on made-up format lists: which format a request gets, and when none.
#include "platform/x11/api_gdi32.h"
#include "platform/x11/pixel_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tavolin::x11::choose_pixel_format;

struct Format {
  DWORD flags;
  BYTE color, alpha, depth, stencil, accum;
};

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

struct Case {
  const char* name;
  DWORD flags;
  BYTE pixel_type;
  BYTE color, alpha, depth, stencil, accum;
  int expected;
};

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
    // requests no format can meet
    {"depth_above_every_format", 0x21, PFD_TYPE_RGBA, 24, 0, 48, 0, 0, 0},
    {"colour_above_every_format", 0x21, PFD_TYPE_RGBA, 64, 0, 24, 0, 0, 0},
    {"alpha_above_every_format", 0x21, PFD_TYPE_RGBA, 24, 16, 24, 0, 0, 0},
    {"colour_index_on_true_colour", 0x21, PFD_TYPE_COLORINDEX, 8, 0, 0, 0, 0, 0},
    {"gdi_with_double_buffer", 0x21 | PFD_SUPPORT_GDI, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0},
    {"draw_to_bitmap", PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0},
    {"stereo_with_stencil", 0x21 | PFD_STEREO, PFD_TYPE_RGBA, 24, 0, 24, 8, 0, 0},
};

class PixelFormatRule : public testing::TestWithParam<Case> {};

TEST_P(PixelFormatRule, ChoosesExpectedFormat) {
  const Case& c = GetParam();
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
  EXPECT_EQ(choose_pixel_format(formats, request), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Requests, PixelFormatRule, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(PixelFormatRule, NoFormatsGiveZero) {
  PIXELFORMATDESCRIPTOR request{};
  request.dwFlags = 0x21;
  EXPECT_EQ(choose_pixel_format({}, request), 0);
}

}  // namespace
