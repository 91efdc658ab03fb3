#include "CliMessages.h"

#include "CliOptions.h"
#include "ExitStatus.h"

#include <unistd.h>

#include <cerrno>

namespace korvane::cli {

bool WriteAll(int Fd, std::string_view Text) {
  while (!Text.empty()) {
    const ssize_t n = ::write(Fd, Text.data(), Text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Say(std::string_view Message) {
  std::string line(kProgramName);
  line += ": ";
  line += Message;
  line += '\n';
  WriteAll(STDERR_FILENO, line);
}

std::string CannotWrite(const ESaveError& Error) {
  return "cannot write " + Error.Target() + ": " + Error.Code().message();
}

std::string UsageHint() { return "Try '" + std::string(kProgramName) + " --help' for more information.\n"; }

int UsageError(std::string_view Message) {
  Say(Message);
  WriteAll(STDERR_FILENO, UsageHint());
  return kExitUsage;
}

}  // namespace korvane::cli
