#include "CliMessages.h"

#include "CliOptions.h"
#include "ExitStatus.h"

#include "render/files/PrintableText.h"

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
  // A path that a batch made of a field may be of any length: a line of it.
  const std::string target =
      Error.Path().empty() ? Error.Target() : QuotedPath(ShortText(Error.Path().native(), kShownPathCharacters));
  return "cannot write " + target + ": " + Error.Code().message();
}

std::string SizeRefusal(const std::out_of_range& Error) {
  std::string message = Error.what();
  if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z')
    message[0] = static_cast<char>(message[0] - 'A' + 'a');
  return message;
}

std::string UsageHint() { return "Try '" + std::string(kProgramName) + " --help' for more information.\n"; }

int UsageError(std::string_view Message) {
  Say(Message);
  WriteAll(STDERR_FILENO, UsageHint());
  return kExitUsage;
}

}  // namespace korvane::cli
