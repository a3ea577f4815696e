// The process services: the last error per thread, the program's file name and Windows'
// truncation, the tick count over a sleep, and ExitProcess's flush and exit code.
#include "scratch_folder.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace tavolin::test {
namespace {

TEST(Process, LastErrorBelongsToEachThread) {
  SetLastError(ERROR_DIR_NOT_EMPTY);
  DWORD seen_by_other = 99;
  std::thread([&] {
    seen_by_other = GetLastError();
    SetLastError(ERROR_ACCESS_DENIED);
  }).join();
  EXPECT_EQ(seen_by_other, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
}

TEST(Process, ModuleFileNameIsTheRunningProgram) {
  char path[4096] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::strlen(path), length);
  EXPECT_EQ(path[0], '/');
  EXPECT_TRUE(std::string(path).ends_with("/platform_files_test"));

  char small[8];
  std::memset(small, '#', sizeof small);
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), std::string(path, sizeof small - 1));
}

TEST(Process, TickCountFollowsASleep) {
  const DWORD before = GetTickCount();
  Sleep(60);
  const DWORD elapsed = GetTickCount() - before;
  EXPECT_GE(elapsed, 59u);
  EXPECT_LT(elapsed, 10000u);
}

TEST(Process, ExitProcessFlushesBufferedOutputAndEndsWithItsCode) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    ::unsetenv("DISPLAY");  // no connection was opened, so none is opened to flush it
    std::fputs("buffered, no newline", stdout);
    ExitProcess(7);
  }
  ::close(pipe_ends[1]);
  std::string output;
  char chunk[256];
  for (ssize_t n; (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;) output.append(chunk, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(output, "buffered, no newline");
}

}  // namespace
}  // namespace tavolin::test
