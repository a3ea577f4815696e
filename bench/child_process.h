// A program under test started by the benchmark driver: its arguments, extra environment
// variables, optionally the frame probe's report pipe and its standard output captured;
// killed and reaped when this object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct ChildOptions {
  std::vector<std::string> arguments;           // arguments[0] is the program's path
  std::map<std::string, std::string> environment;  // added to (or replacing in) ours
  bool probe_pipe = false;                       // BENCH_PROBE_FD names the write end
  bool capture_output = false;                   // standard output into a pipe of ours
};

class ChildProcess {
 public:
  explicit ChildProcess(const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The monotonic time just before the process was made.
  std::int64_t spawned_ns() const { return spawned_ns_; }

  // The probe's report line, waited for; nothing when the time runs out or the child ends.
  std::optional<std::string> ReadProbeLine(std::chrono::milliseconds limit);
  // All of its standard output until it closes it (normally by ending), within the time.
  std::string ReadOutput(std::chrono::milliseconds limit);
  // Ends it at once (SIGKILL) and reaps it.
  void Kill();
  // Waits for it to end by itself; false when the time runs out.
  bool WaitForExit(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::int64_t spawned_ns_ = 0;
  int probe_read_fd_ = -1;
  int output_read_fd_ = -1;
};

// The "key=value" pairs of text (lines, or blank-separated on one line).
std::map<std::string, double> ParseFigures(const std::string& text);

}  // namespace bench
