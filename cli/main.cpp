// korvane-cli: encodes a text as a QR Code symbol and prints it, saves it as
// a picture, or prints what was encoded. Exit status 0 on success, 1 when the
// text does not fit (or input fails), 2 on wrong usage, a text that is not
// UTF-8 or standard input over kMaxInputBytes, 3 when the output cannot be
// written.

#include "CliOptions.h"
#include "CliOutput.h"

#include "encoders/TextEncoders.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"
#include "render/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::cli {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitWrite = 3;

constexpr std::string_view kStandardOutput = "standard output";

// Writes all of Text to the file descriptor; false (errno set) on failure.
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

void Error(std::string_view Message) {
  std::string line(kProgramName);
  line += ": ";
  line += Message;
  line += '\n';
  WriteAll(STDERR_FILENO, line);
}

int UsageError(std::string_view Message) {
  Error(Message);
  WriteAll(STDERR_FILENO, "Try '" + std::string(kProgramName) + " --help' for more information.\n");
  return kExitUsage;
}

// Reports that standard output failed with Errno.
int WriteError(int Errno) {
  Error("cannot write " + std::string(kStandardOutput) + ": " + std::strerror(Errno));
  return kExitWrite;
}

enum class TReadResult { Complete, TooLarge, Failed };

// Reads standard input to its end, or until it has given more than Limit
// bytes: reading stops there and the rest is never read. Failed leaves errno
// set.
TReadResult ReadAll(int Fd, std::size_t Limit, std::string& Text) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(Fd, buffer, sizeof buffer);
    if (n == 0) return TReadResult::Complete;
    if (n < 0) {
      if (errno == EINTR) continue;
      return TReadResult::Failed;
    }
    if (static_cast<std::size_t>(n) > Limit - Text.size()) return TReadResult::TooLarge;
    Text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Whether Path leads to a terminal (through any links).
bool IsTerminal(const std::string& Path) {
  struct stat status {};
  if (::stat(Path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  const int fd = ::open(Path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

// Characters, not code units: a surrogate pair counts once.
std::size_t CharacterCount(const std::u16string& Text) {
  std::size_t count = 0;
  for (const char16_t c : Text) {
    if (c < 0xDC00 || c > 0xDFFF) ++count;
  }
  return count;
}

int Run(const std::vector<std::string>& Args) {
  const TParseResult parsed = ParseArguments(Args);
  if (const auto* error = std::get_if<TUsageError>(&parsed)) return UsageError(error->Message);
  const TCliOptions& options = std::get<TCliOptions>(parsed);

  if (options.Help || options.Version) {
    if (!WriteAll(STDOUT_FILENO, options.Help ? HelpText() : VersionText())) return WriteError(errno);
    return kExitSuccess;
  }
  // Refused before the text is read: a terminal shows binary pictures as
  // garbage and may take some of their bytes for control sequences.
  if (options.Picture && options.Picture->Format != TPictureFormat::pfSvg) {
    const TPictureOutput& picture = *options.Picture;
    if (picture.ToStandardOutput() && ::isatty(STDOUT_FILENO)) {
      return UsageError(std::string("will not write a ") + PictureFormatName(picture.Format) +
                        " picture to a terminal: redirect standard output to a file or a pipe, or use -o FILE");
    }
    if (!picture.ToStandardOutput() && IsTerminal(picture.Path)) {
      return UsageError(std::string("will not write a ") + PictureFormatName(picture.Format) +
                        " picture to the terminal " + QuotedPath(picture.Path) + ": use -o FILE with a file");
    }
  }

  std::string bytes;
  if (options.TextFromStdin()) {
    switch (ReadAll(STDIN_FILENO, kMaxInputBytes, bytes)) {
      case TReadResult::Complete: break;
      case TReadResult::TooLarge:
        return UsageError("standard input holds more than " + std::string(kMaxInputSize) + " (" +
                          std::to_string(kMaxInputBytes) +
                          " bytes), the most taken as a text; no symbol holds more than 7089 characters");
      case TReadResult::Failed:
        Error(std::string("cannot read standard input: ") + std::strerror(errno));
        return kExitFailure;
    }
  } else {
    bytes = *options.Text;
  }
  std::u16string text;
  std::size_t badOffset = 0;
  if (!FromUtf8(bytes, text, &badOffset)) {
    return UsageError("the text " +
                      std::string(options.TextFromStdin() ? "on standard input" : "argument") +
                      " is not valid UTF-8 (invalid byte sequence at byte offset " +
                      std::to_string(badOffset) + ")");
  }

  TQuillexQRCode symbol;
  RegisterTextEncoders(symbol);
  try {
    symbol.BeginUpdate();
    symbol.SetData(text);
    symbol.SetEncoding(options.Encoding);
    symbol.SetErrorCorrectionLevel(options.Level);
    symbol.SetQuietZone(options.QuietZone);
    symbol.EndUpdate(true);
  } catch (const EQRMatrixTooLarge& e) {
    std::string message = e.what();
    if (!message.ends_with('.')) message += '.';
    Error(message);
    return kExitFailure;
  }

  // Only the URL form changes the text on purpose; any other difference is
  // characters the chosen encoding cannot carry.
  if (symbol.SymbolInfo().Encoding != kURLEncoding && symbol.FilteredText() != text) {
    const std::size_t before = CharacterCount(text);
    const std::size_t after = CharacterCount(symbol.FilteredText());
    const std::string encoding = std::to_string(options.Encoding);
    if (after < before) {
      const std::size_t lost = before - after;
      Error("warning: " + std::to_string(lost) +
            (lost == 1 ? " character cannot be written with encoding " + encoding + " and was"
                       : " characters cannot be written with encoding " + encoding + " and were") +
            " left out of the symbol");
    } else {
      Error("warning: encoding " + encoding + " changed the text (see --info)");
    }
  }

  if (options.Picture) {
    const TPictureOutput& picture = *options.Picture;
    try {
      if (picture.ToStandardOutput()) {
        SaveSymbolToDescriptor(symbol, STDOUT_FILENO, std::string(kStandardOutput), picture.Format, picture.Scale,
                               picture.Corner);
      } else {
        SaveSymbolToFile(symbol, picture.Path, picture.Format, picture.Scale, picture.Corner);
      }
    } catch (const EPictureFileError& e) {
      Error("cannot write " + e.Target() + ": " + e.code().message());
      return kExitWrite;
    }
    if (!options.Info) return kExitSuccess;
  }

  std::string out;
  if (options.Info) {
    out = FormatInfo(symbol);
  } else {
    const TOutputType type =
        options.Type.value_or(::isatty(STDOUT_FILENO) ? TOutputType::Utf8 : TOutputType::Txt);
    out = type == TOutputType::Utf8 ? RenderUtf8(symbol) : RenderTxt(symbol);
  }
  if (!WriteAll(STDOUT_FILENO, out)) return WriteError(errno);
  return kExitSuccess;
}

}  // namespace
}  // namespace korvane::cli

int main(int argc, char** argv) {
  // A reader that goes away and a file-size limit make writes fail with
  // EPIPE and EFBIG, reported like any other failed write (and a picture file
  // left as it was), instead of ending the program on the spot.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return korvane::cli::Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  } catch (const std::exception& e) {
    // Out of memory, for one, on a huge standard input.
    korvane::cli::Error(e.what());
    return 1;
  }
}
