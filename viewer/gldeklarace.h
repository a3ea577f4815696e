// Module GLdeklarace: the OpenGL declarations (platform/opengl.h) and the one public variable
// that the idle script's active-window watch keeps.
#pragma once

#include "platform/opengl.h"

namespace GLdeklarace {

// The first active window the idle script saw; 0 until GetActiveWindow first answers one.
// Written only while it is 0, by the tick of Timer1.
inline HWND FirstActiveWindow = nullptr;

}  // namespace GLdeklarace
