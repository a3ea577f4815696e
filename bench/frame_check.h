// How the benchmarks recognise the first frame that shows the panorama, the same way in every
// program: just before a buffer swap, the pixel at the centre of the viewport in the back
// buffer is not the clear colour (opaque black). A frame drawn before the projection is set
// (the sphere lies outside the clip volume) shows only the clear colour and does not count.
#pragma once

#include <GL/gl.h>

namespace bench {

inline bool back_buffer_shows_picture() {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  unsigned char pixel[4] = {};
  GLint read_buffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &read_buffer);
  glReadBuffer(GL_BACK);
  glReadPixels(viewport[0] + viewport[2] / 2, viewport[1] + viewport[3] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glReadBuffer(static_cast<GLenum>(read_buffer));
  return (pixel[0] | pixel[1] | pixel[2]) != 0;
}

}  // namespace bench
