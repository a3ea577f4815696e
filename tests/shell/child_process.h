// Child processes for the shell's process tests: start a program with arguments, talk to
// it over its standard input and output, wait for its end with a deadline; a child still
// running when its owner goes is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell_test {

using namespace std::chrono_literals;

class ChildProcess {
 public:
  // Starts `argv[0]` (searched on PATH) with the arguments; `environment` entries ("NAME=value") are added to
  // the test's own environment. With `pipes`, the child's stdin and stdout are ours.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               bool pipes = false);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // The raw wait status once the child has ended, else nothing after `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
  bool running();
  pid_t pid() const { return pid_; }

  // One line of the child's stdout (without the line feed), or nothing after `timeout`.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  void write_line(const std::string& line);
  void close_stdin();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  std::string pending_;
};

// Milliseconds since `start`.
inline long long elapsed_ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Starts `program` (another X client that prints the id of the window it made as its first
// line) with `options`; the id lands in `window`. Throws when no id comes within 5 s.
std::unique_ptr<ChildProcess> start_window_client(const std::string& program,
                                                  const std::vector<std::string>& options,
                                                  unsigned long& window);

}  // namespace shell_test
