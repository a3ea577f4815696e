// Child processes (see child_process.h): posix_spawn with the pipes put in place, poll for
// reading with a deadline, waitpid without blocking for the end.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

// Read afresh for every child, so setenv calls made before a child starts reach it.
extern char** environ;

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Inherited entries whose name extra sets are dropped and extra's entries follow in key order:
// PATH=/bin with extra PATH=/x gives a single PATH=/x, at the end. An entry without '=' counts
// wholly as its name.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (!extra.contains(text.substr(0, text.find('=')))) merged.push_back(text);
  }
  for (const auto& [name, value] : extra) merged.push_back(name + "=" + value);
  return merged;
}

// The pointers lead into the strings' own buffers, so `strings` must outlive them unchanged; the
// final null ends argv or envp.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void close_if_open(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A pipe whose ends are closed on exec; a child keeps only the copies dup2 gives it.
struct PipeEnds {
  int read = -1;
  int write = -1;
  // When not wanted, both ends stay -1 and the adddup2 calls below skip them; a failing pipe2
  // throws, and pipes made before it close in their destructors.
  explicit PipeEnds(bool wanted) {
    int ends[2] = {-1, -1};
    if (wanted && pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read = ends[0];
    write = ends[1];
  }
  PipeEnds(const PipeEnds&) = delete;
  PipeEnds& operator=(const PipeEnds&) = delete;
  ~PipeEnds() {
    close_if_open(read);
    close_if_open(write);
  }
  // Taking an end keeps the destructor from closing it; the ends left, the child's side, close
  // when the constructor returns.
  int take_read() { return std::exchange(read, -1); }
  int take_write() { return std::exchange(write, -1); }
};

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
  PipeEnds input(options.pipe_stdin);
  PipeEnds output(options.capture_output);
  PipeEnds report(options.report_pipe);
  // Ends at 0 to 3 are moved: besides the case below, an end at 0, 1 or 2 would be overwritten by
  // the earlier dup2 onto standard input or output before being copied to 3.
  if (report.write >= 0 && report.write <= kReportDescriptor) {
    // Kept above the descriptor where the child finds it: a dup2 onto itself would keep
    // close-on-exec.
    const int high = fcntl(report.write, F_DUPFD_CLOEXEC, kReportDescriptor + 1);
    close(report.write);
    report.write = high;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copy: the child keeps exactly these.
  if (input.read >= 0) posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
  if (output.write >= 0) posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
  if (report.write >= 0) posix_spawn_file_actions_adddup2(&actions, report.write, kReportDescriptor);

  std::vector<std::string> arguments = options.arguments;
  std::vector<std::string> environment = merged_environment(options.environment);
  const std::vector<char*> argv = pointers_to(arguments);
  const std::vector<char*> envp = pointers_to(environment);
  started_ = Clock::now();
  // posix_spawnp returns an error number instead of setting errno; with no arguments, at(0) throws
  // std::out_of_range.
  const int failed = posix_spawnp(&pid_, arguments.at(0).c_str(), &actions, nullptr, argv.data(), envp.data());
  // Destroyed before the throw so the actions do not leak; on the throw every pipe end closes with
  // its PipeEnds.
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + arguments.at(0) + ": " + std::strerror(failed));
  stdin_fd_ = input.take_write();
  output_.fd = output.take_read();
  report_.fd = report.take_read();
}

ChildProcess::~ChildProcess() {
  close_stdin();
  kill();
  close_if_open(output_.fd);
  close_if_open(report_.fd);
}

bool ChildProcess::running() {
  // Once reaped, the status stays in status_ and no further waitpid is made on a pid the system
  // may have given to another process.
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (running()) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
  return status_;
}

void ChildProcess::kill() {
  if (!running()) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = status;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  return output_.read_line(timeout);
}

std::string ChildProcess::read_output(std::chrono::milliseconds timeout) { return output_.read_all(timeout); }

std::optional<std::string> ChildProcess::read_report_line(std::chrono::milliseconds timeout) {
  return report_.read_line(timeout);
}

void ChildProcess::write_line(const std::string& line) {
  const std::string text = line + "\n";
  if (write(stdin_fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("write to child failed");
}

void ChildProcess::close_stdin() { close_if_open(stdin_fd_); }

bool ChildProcess::Pipe::read_some(Clock::time_point deadline) {
  // Counted in whole milliseconds: with under 1 ms left the count is 0 and reading gives up.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (fd < 0 || left <= 0) return false;
  pollfd waiting{fd, POLLIN, 0};
  const int ready = poll(&waiting, 1, static_cast<int>(left));
  // An interrupted poll counts as progress, so the caller tries again with the time then left.
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  // 0 means the child closed its end, normally by ending; that and a read error both end the
  // reading.
  if (got <= 0) return false;
  pending.append(buffer, static_cast<std::size_t>(got));
  return true;
}

std::optional<std::string> ChildProcess::Pipe::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Buffered lines come back without touching the pipe: pending holding 12, a line feed and 34
    // gives "12" and keeps "34" for the next call; on timeout a partial line stays in pending.
    if (const auto end = pending.find('\n'); end != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return line;
    }
    if (!read_some(deadline)) return std::nullopt;
  }
}

std::string ChildProcess::Pipe::read_all(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (read_some(deadline)) {
  }
  // Everything read, including lines read_line had buffered and an unfinished last line, is handed
  // over and pending is emptied.
  return std::exchange(pending, {});
}

// Exited with 3 gives 3; ended by SIGKILL (9) gives 137.
int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

std::unique_ptr<ChildProcess> start_window_client(const std::string& program,
                                                  const std::vector<std::string>& options,
                                                  unsigned long& window) {
  ChildOptions child{.arguments = {program}, .pipe_stdin = true, .capture_output = true};
  child.arguments.insert(child.arguments.end(), options.begin(), options.end());
  auto client = std::make_unique<ChildProcess>(child);
  const auto line = client->read_line(5000ms);
  // On a throw, client goes out of scope and its destructor kills and reaps the child.
  if (!line) throw std::runtime_error(program + " did not start");
  // Read in base 10: a first line of 0x1a parses as 0, and a line with no leading number throws
  // std::invalid_argument.
  window = std::stoul(*line);
  return client;
}

}  // namespace test_support
