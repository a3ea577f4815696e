// Mutexes through kernel32: a named mutex is one across the user's processes on a display
// and not across displays, is taken again by its owner, is released only by its owner, and
// is given up by a process that ends.
#include "scratch_folder.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

extern char** environ;

namespace tavolin::test {
namespace {

constexpr const char* kName = "Local\\Tavolin test mutex";

class Mutexes : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    environment_.set("TAVOLIN_LOCK_DIR", base_ + "/locks");
    environment_.set("DISPLAY", ":7.0");
  }

  // What a wait of another process (mutex_child.cpp) on the named mutex gives within
  // `milliseconds`: 0 taken, 1 timed out; the process ends without releasing it. -1 when it
  // did not end within 20 s.
  int wait_in_another_process(DWORD milliseconds) {
    std::string program = MUTEX_CHILD;
    std::string name = kName;
    std::string wait = std::to_string(milliseconds);
    char* argv[] = {program.data(), name.data(), wait.data(), nullptr};
    pid_t child = -1;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    for (int waited = 0; waited < 2000; ++waited) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
  }
};

TEST_F(Mutexes, NamedMutexIsOneAcrossProcessesOfTheDisplay) {
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, kName);
  ASSERT_NE(mutex, nullptr);
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(wait_in_another_process(100), 1) << "another process took a held mutex";

  environment_.set("DISPLAY", ":8");
  EXPECT_EQ(wait_in_another_process(100), 0) << "another display shares the mutex";
  environment_.set("DISPLAY", ":7");  // the same display without its screen number
  EXPECT_EQ(wait_in_another_process(100), 1);

  ASSERT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(wait_in_another_process(100), 0) << "a released mutex stayed held";
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(Mutexes, OwnerTakesItAgainAndOnlyTheOwnerReleases) {
  const HANDLE mutex = CreateMutexA(nullptr, TRUE, kName);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  const HANDLE same = CreateMutexA(nullptr, FALSE, kName);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  BOOL released_by_other_thread = TRUE;
  DWORD other_thread_error = 0;
  DWORD other_thread_wait = 0;
  std::thread([&] {
    released_by_other_thread = ReleaseMutex(same);
    other_thread_error = GetLastError();
    other_thread_wait = WaitForSingleObject(same, 50);
  }).join();
  EXPECT_FALSE(released_by_other_thread);
  EXPECT_EQ(other_thread_error, ERROR_NOT_OWNER);
  EXPECT_EQ(other_thread_wait, WAIT_TIMEOUT);

  EXPECT_TRUE(ReleaseMutex(mutex));  // taken twice: by the creation and by the wait
  EXPECT_EQ(wait_in_another_process(100), 1) << "released while still taken once";
  EXPECT_TRUE(ReleaseMutex(same));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_EQ(wait_in_another_process(100), 0);
  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_TRUE(CloseHandle(same));
}

TEST_F(Mutexes, AProcessThatEndsGivesItsMutexUp) {
  ASSERT_EQ(wait_in_another_process(0), 0);  // it ends holding the mutex
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, kName);
  EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(Mutexes, HandlesThatAreNotMutexesAreRefused) {
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, kName);
  ASSERT_TRUE(CloseHandle(mutex));
  EXPECT_FALSE(CloseHandle(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace tavolin::test
