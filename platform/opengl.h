// OpenGL 1.1 and GLU as the viewer calls them, on every platform (Mesa on Linux,
// opengl32/glu32 on Windows). Include after platform/win32.h.
#pragma once

#include "platform/win32.h"
#include <GL/gl.h>
#include <GL/glu.h>

#ifndef GL_BGR_EXT
#define GL_BGR_EXT 0x80E0
#endif
