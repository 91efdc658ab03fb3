/*
 * Words the tool's diagnostics, writes them to standard error and turns failed writes into exit
 * statuses. Builders such as CannotWrite and TooManyBytes return bare text; Say puts the program's
 * name before it and a line end after it, and hands the line to WriteAll. A write that fails with
 * EPIPE is kept apart: WriteFailed returns kExitClosedPipe without a message, and EndByClosedPipe
 * ends the process by the signal itself.
 */
#include "CliMessages.h"

#include "CliOptions.h"
#include "ExitStatus.h"

#include "encoders/NeededBits.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/StructuredAppend.h"
#include "render/files/PrintableText.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace korvane::cli {

bool WriteAll(int Fd, std::string_view Text) {
  while (!Text.empty()) {
    const ssize_t n = ::write(Fd, Text.data(), Text.size());
    if (n < 0) {
      // EINTR means a signal came before a byte was written, so the same rest is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than it was given, as pipes do; the loop goes on with what is
    // left.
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
  // The text follows "korvane-cli: ", so a leading ASCII capital is lowered.
  if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z')
    message[0] = static_cast<char>(message[0] - 'A' + 'a');
  return message;
}

bool ReaderWentAway(int Errno) { return Errno == EPIPE; }

bool ReaderWentAway(const ESaveError& Error) { return Error.Code() == SystemError(EPIPE); }

int WriteFailed(int Errno, std::string_view Message) {
  if (ReaderWentAway(Errno)) return kExitClosedPipe;
  Say(Message);
  return kExitWrite;
}

int WriteFailed(const ESaveError& Error) {
  if (ReaderWentAway(Error)) return kExitClosedPipe;
  Say(CannotWrite(Error));
  return kExitWrite;
}

void EndByClosedPipe() {
  // The default action must be restored and the signal unblocked before raise, or raise would
  // return with the process still running.
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
  std::raise(SIGPIPE);
  ::_exit(kExitClosedPipe);
}

std::string TooManyBytes(std::uint8_t Level, std::optional<std::int64_t> NeededBits, bool OfferSplit) {
  const std::int64_t largest = DataBitsOfLargest(Level);
  std::string message = Sentence(EQRMatrixTooLarge().what()) + " At level " + LevelLetter(Level) + " the data need " +
                        (NeededBits ? std::to_string(*NeededBits) + " bits"
                                    : "more bits than " + std::to_string(kMaxGroupSymbols) + " symbols hold") +
                        ", and the largest symbol (version 40) holds " + std::to_string(largest);
  std::vector<std::string> helps;
  // Each symbol of a group gives 20 bits to its structured append header.
  if (OfferSplit && NeededBits && *NeededBits <= kMaxGroupSymbols * (largest - 20)) {
    helps.push_back("--split auto for several symbols");
  }
  // The test reads lower before decrementing it, so the body sees Level - 1 down to 0 and the
  // unsigned counter ends the loop in time. The break keeps the highest level that fits.
  for (std::uint8_t lower = Level; lower-- > 0;) {
    if (NeededBits && *NeededBits <= DataBitsOfLargest(lower)) {
      helps.push_back(std::string("a lower level (-l ") + LevelLetter(lower) + ")");
      break;
    }
  }
  if (!helps.empty()) message += ": try " + WordList(helps, ", or ");
  return message + ".";
}

std::string TooManyBytes(const TQuillexQRCode& Symbol, bool OfferSplit) {
  return TooManyBytes(Symbol.ErrorCorrectionLevel(), MeasuredBits(Symbol, Symbol.Data()), OfferSplit);
}

std::string UsageHint() { return "Try '" + std::string(kProgramName) + " --help' for more information.\n"; }

int UsageError(std::string_view Message) {
  Say(Message);
  WriteAll(STDERR_FILENO, UsageHint());
  return kExitUsage;
}

}  // namespace korvane::cli
