// The virtual X server the benchmarks run on, seen from the driver: its process (for the CPU
// time it spends presenting frames) and its top-level windows (so that a killed program's
// window is gone before the next run looks for a running instance).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace bench {

// The Xvfb process serving this environment's display: the one started with "-auth" and our
// XAUTHORITY file (tools/with-xvfb); -1 when there is none to be found.
pid_t FindOwnXServer();

// Polls the screen until the pixel at (100, 100) shows the panorama's sky (clearly blue,
// which neither the empty screen's weave nor a black frame is) and answers the monotonic
// time it was first seen; 0 when the time runs out.
std::int64_t WaitForSkyOnScreen(std::chrono::milliseconds limit);

// Waits until no top-level window carries this name; false when the time runs out.
bool WaitForNoWindowNamed(const std::string& name, std::chrono::milliseconds limit);

}  // namespace bench
