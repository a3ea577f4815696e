// What the synchronisation objects (sync.cpp) share with the handle services of files.cpp.
// Internal to platform/x11.
#pragma once

#include "platform/x11/api_types.h"

namespace tavolin::x11 {

// Closes `handle` when it is a mutex handle (true); false, and nothing done, for any other.
bool close_sync_handle(HANDLE handle);

}  // namespace tavolin::x11
