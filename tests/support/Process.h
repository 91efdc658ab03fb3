#pragma once

// Test support: running programs as a user runs them, with arguments,
// standard input and a chosen kind of standard output, and collecting what
// they print and their exit status.

#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::test {

// A file descriptor that closes itself.
class TFd {
public:
  TFd() = default;
  explicit TFd(int Fd) : FFd(Fd) {}
  TFd(TFd&& Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
  TFd& operator=(TFd&& Other) noexcept {
    Reset(std::exchange(Other.FFd, -1));
    return *this;
  }
  ~TFd() { Reset(); }
  int Get() const { return FFd; }
  void Reset(int Fd = -1) {
    if (FFd >= 0) ::close(FFd);
    FFd = Fd;
  }

private:
  int FFd = -1;
};

// Where the program's standard output goes.
enum class TStdout {
  Pipe,      // captured through a pipe: not a terminal
  Terminal,  // captured through a pseudo-terminal
  Full,      // /dev/full: every write fails
  Closed,    // a pipe whose reading end is closed: every write fails with EPIPE
};

struct TRun {
  std::string Out;
  std::string Err;
  int ExitCode = -1;  // -1 when the program did not exit normally
  int Signal = 0;     // the signal that ended it, when one did
  bool Hung = false;  // printed nothing and did not end for a minute: killed
};

// Starts the program at Path with Args, with the environment of this process
// and SIGPIPE and SIGXFSZ at their default actions. Input, when given, is written to its
// standard input through a pipe; otherwise standard input is /dev/null.
// FileSizeLimit, when given, is the program's RLIMIT_FSIZE in bytes. Raises
// std::runtime_error when the program cannot be started.
TRun RunProcess(const std::string& Path, const std::vector<std::string>& Args,
                const std::optional<std::string>& Input = std::nullopt, TStdout Stdout = TStdout::Pipe,
                std::optional<rlim_t> FileSizeLimit = std::nullopt);

// Runs a program (looked up in PATH) with its arguments, without a shell and
// with its standard output thrown away; gives its exit status, or -1 when it
// could not run or was killed.
int RunProgram(const std::vector<std::string>& Arguments);

}  // namespace korvane::test
