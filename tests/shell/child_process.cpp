// Child processes of the shell's process tests (posix_spawn, pipes, waitpid with a deadline).
#include "tests/shell/child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

// The process's own environment, copied in full into each child before the extra entries are
// appended.
extern char** environ;

namespace shell_test {
namespace {

// Builds the null-terminated pointer array that posix_spawnp expects; the pointers aim into
// `texts`, so they stay valid only while `texts` lives and its strings are not resized.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, bool pipes) {
  // Copied because `c_strings` needs non-const strings.
  std::vector<std::string> args = argv;
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  env.insert(env.end(), environment.begin(), environment.end());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (pipes) {
    // O_CLOEXEC keeps the parent's ends of both pipes out of the child; the dup2 onto 0 and 1
    // below gives the child its own ends without that flag.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  }
  auto arg_pointers = c_strings(args);
  auto env_pointers = c_strings(env);
  const int error = posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, arg_pointers.data(),
                                env_pointers.data());
  // The file actions are needed only during posix_spawnp, so they are freed before the error
  // check.
  posix_spawn_file_actions_destroy(&actions);
  if (pipes) {
    // The parent closes the child's ends so that reading stdout sees end of file once the child
    // exits, and the child sees end of file on stdin after close_stdin.
    close(in_pipe[0]);
    close(out_pipe[1]);
    stdin_fd_ = in_pipe[1];
    stdout_fd_ = out_pipe[0];
  }
  if (error != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
}

ChildProcess::~ChildProcess() {
  // Closing stdin first lets a child that ends on end of input do so; only a child still running
  // afterwards is killed with SIGKILL and reaped.
  close_stdin();
  if (stdout_fd_ >= 0) close(stdout_fd_);
  if (running()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool ChildProcess::running() {
  // The status is cached because a child can be reaped only once; a second waitpid would fail and
  // the child would look alive forever.
  if (status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // Polls every 5 ms; with a zero timeout it returns the status only if the child has already
    // ended.
    std::this_thread::sleep_for(5ms);
  }
  return status_;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Complete lines already buffered are returned before any read, e.g. pending "12\n34" gives
    // "12" and keeps "34" for the next call.
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd poll_fd{stdout_fd_, POLLIN, 0};
    // A poll timeout or interruption loops back, and the deadline check above then decides whether
    // to give up.
    if (poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(stdout_fd_, buffer, sizeof buffer);
    // End of file or a read error ends the wait at once, leaving any unterminated text in
    // `pending_`.
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

void ChildProcess::write_line(const std::string& line) {
  const std::string text = line + "\n";
  // A short write is not retried; it throws.
  if (write(stdin_fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("write to child failed");
}

void ChildProcess::close_stdin() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  stdin_fd_ = -1;
}

std::unique_ptr<ChildProcess> start_window_client(const std::string& program,
                                                  const std::vector<std::string>& options,
                                                  unsigned long& window) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), options.begin(), options.end());
  auto client = std::make_unique<ChildProcess>(argv, std::vector<std::string>{}, true);
  const auto line = client->read_line(5000ms);
  if (!line) throw std::runtime_error(program + " did not start");
  // std::stoul throws if the first line is not a number.
  window = std::stoul(*line);
  return client;
}

}  // namespace shell_test
