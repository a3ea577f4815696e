// The other process of the mutex tests (sync_test.cpp): waits on the named mutex for the
// milliseconds given and ends at once, without releasing it, with 0 when it took it, 1 when
// the time ran out, 2 on any failure. The lock folder and the display are the test's, from
// the environment it passes on.
//   platform_files_mutex_child <mutex name> <milliseconds>
#include "platform/win32.h"

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[1]);
  const DWORD result = mutex == nullptr ? WAIT_FAILED : WaitForSingleObject(mutex, static_cast<DWORD>(std::atol(argv[2])));
  std::_Exit(result == WAIT_OBJECT_0 ? 0 : result == WAIT_TIMEOUT ? 1 : 2);
}
