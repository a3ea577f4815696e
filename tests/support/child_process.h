// Child processes for the tests and the benchmarks: a program started with arguments and
// extra environment variables, its standard input and output and a report pipe ours when
// asked for, waited for with a deadline; still running when its owner goes, it is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

using namespace std::chrono_literals;

struct ChildOptions {
  std::vector<std::string> arguments{};              // arguments[0]: the program, searched on PATH
  std::map<std::string, std::string> environment{};  // added to ours, replacing an entry of the name
  bool pipe_stdin = false;                           // write_line and close_stdin reach its standard input
  bool capture_output = false;                       // its standard output for read_line and read_output
  bool report_pipe = false;                          // a pipe it writes at descriptor 3, for read_report_line
};

// The descriptor at which a child finds the write end of its report pipe.
inline constexpr int kReportDescriptor = 3;

class ChildProcess {
 public:
  explicit ChildProcess(const ChildOptions& options);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // The monotonic time just before the process was made.
  std::chrono::steady_clock::time_point started() const { return started_; }

  bool running();
  // The raw wait status once the child has ended, else nothing after `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
  // Ends it at once (SIGKILL) and reaps it.
  void kill();

  // One line of its standard output (without the line feed); nothing when the time runs out
  // or the output ends first.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // All of its standard output until it closes it (normally by ending), within the time.
  std::string read_output(std::chrono::milliseconds timeout);
  // One line of its report pipe, as read_line.
  std::optional<std::string> read_report_line(std::chrono::milliseconds timeout);

  void write_line(const std::string& line);
  void close_stdin();

 private:
  // The reading end of one of the child's pipes, with what was read past the last line.
  struct Pipe {
    int fd = -1;
    std::string pending;
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    std::string read_all(std::chrono::milliseconds timeout);
    bool read_some(std::chrono::steady_clock::time_point deadline);
  };

  pid_t pid_ = -1;
  std::optional<int> status_;
  std::chrono::steady_clock::time_point started_;
  int stdin_fd_ = -1;
  Pipe output_;
  Pipe report_;
};

// The exit code of a raw wait status; 128 + the signal for a child a signal ended.
int exit_code(int status);

// Milliseconds since `start`.
inline long long elapsed_ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Starts `program` (another X client that prints the id of the window it made as its first
// line, then waits for its standard input to close) with `options`; the id lands in
// `window`. Throws when no id comes within 5 s.
std::unique_ptr<ChildProcess> start_window_client(const std::string& program,
                                                  const std::vector<std::string>& options,
                                                  unsigned long& window);

}  // namespace test_support
