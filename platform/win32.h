// The Windows API subset that the toolkit and the system call, with Windows' own names,
// types and values. On Windows this is the system's own API; elsewhere it is ours,
// implemented on X11 + GLX under platform/x11/, declared one concern per header.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "platform/x11/api_types.h"
#include "platform/x11/api_user32.h"
#include "platform/x11/api_gdi32.h"
#include "platform/x11/api_kernel32.h"
#include "platform/x11/api_advapi32.h"
#endif
