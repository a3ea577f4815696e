// Starting, reading and ending a program under test (see child_process.h).
#include "bench/child_process.h"

#include "bench/measure.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

// The process's own environment, which merged_environment reads to build the child's.
extern char** environ;

namespace bench {
namespace {

// Keeps each of our entries whose name is not in extra, then appends extra's pairs, so a name in
// both appears once with extra's value. For example, our PATH=/bin and extra {PATH: /x} give only
// PATH=/x.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    if (!extra.contains(name)) merged.push_back(text);
  }
  for (const auto& [name, value] : extra) merged.push_back(name + "=" + value);
  return merged;
}

// The pointers point into strings, so strings must outlive the returned vector and stay unresized
// while it is used; the trailing null ends the list as posix_spawn expects.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads what is there within the time left; false at the end of the data or of the time.
bool read_some(int fd, std::string& into, std::int64_t deadline_ns) {
  // Integer division truncates, so less than one millisecond left counts as none.
  const std::int64_t left_ms = (deadline_ns - now_ns()) / 1'000'000;
  if (left_ms <= 0) return false;
  pollfd waiting{fd, POLLIN, 0};
  const int ready = poll(&waiting, 1, static_cast<int>(left_ms));
  // A poll interrupted by a signal returns true, so the caller's loop polls again with the time
  // left recomputed.
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  // Zero means end of file: every write end is closed.
  if (got <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(got));
  return true;
}

void close_if_open(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
  std::map<std::string, std::string> extra = options.environment;
  int probe_pipe[2] = {-1, -1};
  int output_pipe[2] = {-1, -1};
  if (options.probe_pipe) {
    if (pipe2(probe_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Kept away from 3, where the child finds it: a dup2 onto itself would keep close-on-exec.
    const int high = fcntl(probe_pipe[1], F_DUPFD_CLOEXEC, 10);
    close(probe_pipe[1]);
    probe_pipe[1] = high;
    // The child always finds the write end at 3, whatever options.environment gave for this name.
    extra.insert_or_assign("BENCH_PROBE_FD", std::to_string(3));
  }
  if (options.capture_output && pipe2(output_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copy: the child keeps exactly these two.
  if (options.probe_pipe) posix_spawn_file_actions_adddup2(&actions, probe_pipe[1], 3);
  if (options.capture_output) posix_spawn_file_actions_adddup2(&actions, output_pipe[1], STDOUT_FILENO);

  std::vector<std::string> arguments = options.arguments;
  std::vector<std::string> environment = merged_environment(extra);
  const std::vector<char*> argv = pointers_to(arguments);
  const std::vector<char*> envp = pointers_to(environment);
  spawned_ns_ = now_ns();
  // posix_spawn returns the error number rather than setting errno, hence strerror(failed) below.
  const int failed = posix_spawn(&pid_, arguments.at(0).c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Our copies of the write ends must go, or the read ends would never see end of file when the
  // child ends.
  close_if_open(probe_pipe[1]);
  close_if_open(output_pipe[1]);
  probe_read_fd_ = probe_pipe[0];
  output_read_fd_ = output_pipe[0];
  if (failed != 0) {
    close_if_open(probe_read_fd_);
    close_if_open(output_read_fd_);
    throw std::runtime_error("cannot start " + arguments.at(0) + ": " + std::strerror(failed));
  }
}

ChildProcess::~ChildProcess() {
  Kill();
  close_if_open(probe_read_fd_);
  close_if_open(output_read_fd_);
}

std::optional<std::string> ChildProcess::ReadProbeLine(std::chrono::milliseconds limit) {
  if (probe_read_fd_ < 0) return std::nullopt;
  const std::int64_t deadline = now_ns() + std::chrono::nanoseconds(limit).count();
  std::string text;
  // Reads until a newline has arrived; anything after the first newline is dropped.
  while (text.find('\n') == std::string::npos && read_some(probe_read_fd_, text, deadline)) {
  }
  const std::size_t end = text.find('\n');
  if (end == std::string::npos) return std::nullopt;
  return text.substr(0, end);
}

std::string ChildProcess::ReadOutput(std::chrono::milliseconds limit) {
  std::string text;
  if (output_read_fd_ < 0) return text;
  const std::int64_t deadline = now_ns() + std::chrono::nanoseconds(limit).count();
  // Reads until end of file or the deadline; what arrived before the deadline is returned even
  // when cut off.
  while (read_some(output_read_fd_, text, deadline)) {
  }
  return text;
}

void ChildProcess::Kill() {
  // A no-op once reaped, so the destructor after a successful WaitForExit signals nothing.
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // waitpid is retried only when a signal interrupts it.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

bool ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
  if (pid_ <= 0 || reaped_) return true;
  const std::int64_t deadline = now_ns() + std::chrono::nanoseconds(limit).count();
  // A do-while, so a zero limit still checks once; WNOHANG makes waitpid return 0 while the child
  // still runs.
  do {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (now_ns() < deadline);
  return false;
}

// Splits on whitespace and skips words without '=' or whose value does not start with a number;
// stod takes a leading number, so "t=12ms" gives 12, and a repeated key keeps its last value: "a=1
// b=x a=2" gives {a: 2}.
std::map<std::string, double> ParseFigures(const std::string& text) {
  std::map<std::string, double> figures;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) continue;
    try {
      figures[word.substr(0, equals)] = std::stod(word.substr(equals + 1));
    } catch (const std::exception&) {
      // not a number: not a figure
    }
  }
  return figures;
}

}  // namespace bench
