// kernel32's process services: the immediate end of the process, the program's own file
// name, the thread's last error, the tick count and sleeping.
#include "platform/x11/api_kernel32.h"
#include "platform/x11/display.h"
#include "platform/x11/monotonic_clock.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

thread_local DWORD last_error = ERROR_SUCCESS;

}  // namespace

void ExitProcess(UINT exitCode) {
  std::cout.flush();
  std::clog.flush();
  std::fflush(nullptr);
  if (tavolin::x11::display_is_open()) tavolin::x11::flush_display();
  ::_exit(static_cast<int>(exitCode));
}

// The host path of the running program. A buffer too small gets the path cut to size - 1
// characters and a NUL, and the result is `size` with ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE /*module: the program is its only module*/, LPSTR fileName,
                         DWORD size) {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
    SetLastError(length < 0 ? ERROR_FILE_NOT_FOUND : ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const auto needed = static_cast<DWORD>(length);
  if (needed >= size) {
    std::memcpy(fileName, path, size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(fileName, path, needed);
  fileName[needed] = '\0';
  return needed;
}

DWORD GetLastError() { return last_error; }

void SetLastError(DWORD error) { last_error = error; }

// Milliseconds of the monotonic clock, wrapping every 49.7 days as Windows' count does.
DWORD GetTickCount() {
  return static_cast<DWORD>(static_cast<std::uint64_t>(tavolin::x11::monotonic_nanoseconds() / 1000000));
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == INFINITE) {
    for (;;) ::pause();
  }
  timespec remaining{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}
