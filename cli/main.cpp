// korvane-cli: encodes a text as a QR Code symbol and prints it, saves it as
// a picture, or prints what was encoded; or reads symbols back
// (CliReadback.h). Exit status 0 on success, 1 when the text does not fit
// (or input fails), 2 on wrong usage, a text that is not UTF-8 or standard
// input over kMaxInputBytes, 3 when the output cannot be written, 4 when
// --verify finds a picture unreadable.

#include "Batch.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliReadback.h"
#include "ExitStatus.h"
#include "InputText.h"
#include "Sheet.h"

#include "encoders/TextEncoders.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"
#include "render/PictureFile.h"
#include "render/PrintableText.h"

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace korvane::cli {
namespace {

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

// Characters, not code units: a surrogate pair counts once.
std::size_t CharacterCount(const std::u16string& Text) {
  const auto characters = std::count_if(Text.begin(), Text.end(), [](char16_t C) { return !IsLowSurrogate(C); });
  return static_cast<std::size_t>(characters);
}

// Reads the file at Path whole, at most kMaxInputBytes; an error message, or
// nothing when Text holds it all.
std::optional<std::string> ReadFile(const std::string& Path, std::string& Text, bool& TooLarge) {
  TooLarge = false;
  const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot read " + QuotedPath(Path) + ": " + std::strerror(errno);
  const TReadResult result = ReadAll(fd, kMaxInputBytes, Text);
  const int error = errno;
  ::close(fd);
  if (result == TReadResult::TooLarge) TooLarge = true;
  if (result == TReadResult::Failed) return "cannot read " + QuotedPath(Path) + ": " + std::strerror(error);
  return std::nullopt;
}

// Reads standard input as ReadFile reads a file.
std::optional<std::string> ReadStandardInput(std::string& Text, bool& TooLarge) {
  const TReadResult result = ReadAll(STDIN_FILENO, kMaxInputBytes, Text);
  TooLarge = result == TReadResult::TooLarge;
  if (result == TReadResult::Failed) return std::string("cannot read standard input: ") + std::strerror(errno);
  return std::nullopt;
}

// The message of a picture that could not be written.
std::string CannotWrite(const EPictureFileError& Error) {
  return "cannot write " + Error.Target() + ": " + Error.code().message();
}

// The exit status when the run ends at a step; nothing when it goes on.
using TStop = std::optional<int>;

int PrintHelpOrVersion(const TCliOptions& Options) {
  if (!WriteAll(STDOUT_FILENO, Options.Help ? HelpText() : VersionText())) return WriteError(errno);
  return kExitSuccess;
}

// Refused before the text is read: a terminal shows binary pictures as
// garbage and may take some of their bytes for control sequences.
TStop RefuseBinaryPictureOnTerminal(const TCliOptions& Options) {
  if (!Options.Picture || !PictureFormatInfo(Options.Picture->Format).Binary) return std::nullopt;
  const TPictureOutput& picture = *Options.Picture;
  if (picture.ToStandardOutput() && ::isatty(STDOUT_FILENO)) {
    return UsageError(std::string("will not write a ") + PictureFormatName(picture.Format) +
                      " picture to a terminal: redirect standard output to a file or a pipe, or use -o FILE");
  }
  if (!picture.ToStandardOutput() && IsTerminal(picture.Path)) {
    return UsageError(std::string("will not write a ") + PictureFormatName(picture.Format) +
                      " picture to the terminal " + QuotedPath(picture.Path) + ": use -o FILE with a file");
  }
  return std::nullopt;
}

// The bytes of the text: from -r FILE, standard input or the argument.
TStop ReadInput(const TCliOptions& Options, std::string& Bytes) {
  if (!Options.ReadPath && !Options.TextFromStdin()) {
    Bytes = *Options.Text;
    return std::nullopt;
  }
  bool tooLarge = false;
  if (const auto error =
          Options.ReadPath ? ReadFile(*Options.ReadPath, Bytes, tooLarge) : ReadStandardInput(Bytes, tooLarge)) {
    Error(*error);
    return kExitFailure;
  }
  if (tooLarge) {
    return UsageError((Options.ReadPath ? QuotedPath(*Options.ReadPath) : std::string("standard input")) +
                      " holds more than " + std::string(kMaxInputSize) + " (" + std::to_string(kMaxInputBytes) +
                      " bytes), the most taken as a text; no symbol holds more than 7089 characters");
  }
  return std::nullopt;
}

// The text of the input's bytes; refused when they are not UTF-8 (without -8).
TStop DecodeInput(const TCliOptions& Options, const std::string& Bytes, std::u16string& Text) {
  // A text that no symbol can hold is turned away before it is made: a
  // look at its bytes instead of the copies that encoding it would take.
  const TInputCheck check = CheckInput(Bytes, Options.Bytes, Options.SymbolSettings(u"").Encoding.value_or(0));
  std::size_t badOffset = check.BadOffset;
  if (check.Valid && check.TooLong) {
    Error(Sentence(EQRMatrixTooLarge().what()));
    return kExitFailure;
  }
  if (check.Valid && TextOfBytes(Bytes, Options.Bytes, Text, badOffset)) return std::nullopt;
  return UsageError("the text " +
                    std::string(Options.ReadPath          ? "in " + QuotedPath(*Options.ReadPath)
                                : Options.TextFromStdin() ? "on standard input"
                                                          : "argument") +
                    " is not valid UTF-8 (invalid byte sequence at byte offset " + std::to_string(badOffset) + ")");
}

TStop EncodeSymbol(const TCliOptions& Options, const std::u16string& Text, TQuillexQRCode& Symbol) {
  RegisterTextEncoders(Symbol);
  try {
    Symbol.Apply(Options.SymbolSettings(Text));
  } catch (const EQRMatrixTooLarge& e) {
    Error(Sentence(e.what()));
    return kExitFailure;
  }
  return std::nullopt;
}

// What the encoding left out of the text or replaced in it: the URL form
// changes the text on purpose, and only its replacements count.
void WarnOfChangedText(const TQuillexQRCode& Symbol, const std::u16string& Text) {
  const TQuillexQRCode::TSymbolInfo& info = Symbol.SymbolInfo();
  const std::string encoding = std::to_string(Symbol.Encoding());
  const auto lost = static_cast<std::size_t>(info.LostCharacters);
  if (lost == 0) {
    if (info.Encoding != kURLEncoding && Symbol.FilteredText() != Text) {
      Error("warning: encoding " + encoding + " changed the text (see --info)");
    }
    return;
  }
  const std::size_t before = CharacterCount(Text);
  const std::size_t after = CharacterCount(Symbol.FilteredText());
  const std::size_t leftOut = info.Encoding == kURLEncoding || after > before ? 0 : before - after;
  const char* what = leftOut == lost ? "left out of the symbol" : leftOut == 0 ? "replaced" : "left out or replaced";
  Error("warning: " + std::to_string(lost) +
        (lost == 1 ? " character cannot be written with encoding " + encoding + " and was "
                   : " characters cannot be written with encoding " + encoding + " and were ") +
        what);
}

TStop SavePicture(const TPictureOutput& Picture, const TQuillexQRCode& Symbol) {
  try {
    if (Picture.ToStandardOutput()) {
      SaveSymbolToDescriptor(Symbol, STDOUT_FILENO, std::string(kStandardOutput), Picture.Format, Picture.Settings());
    } else {
      SaveSymbolToFile(Symbol, Picture.Path, Picture.Format, Picture.Settings());
    }
  } catch (const EPictureFileError& e) {
    Error(CannotWrite(e));
    return kExitWrite;
  } catch (const std::out_of_range& e) {
    // The symbol does not fit the --size asked for.
    std::string message = e.what();
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z')
      message[0] = static_cast<char>(message[0] - 'A' + 'a');
    return UsageError(message);
  }
  return std::nullopt;
}

// The symbol on standard output: as text for the terminal, or --info.
int PrintSymbol(const TCliOptions& Options, const TQuillexQRCode& Symbol) {
  std::string out;
  if (Options.Info) {
    out = FormatInfo(Symbol);
  } else {
    const TOutputType type = Options.Type.value_or(::isatty(STDOUT_FILENO) ? TOutputType::Utf8 : TOutputType::Txt);
    out = type == TOutputType::Utf8 ? RenderUtf8(Symbol, Options.LightOnDark()) : RenderTxt(Symbol);
  }
  if (!WriteAll(STDOUT_FILENO, out)) return WriteError(errno);
  return kExitSuccess;
}

int Run(const std::vector<std::string>& Args) {
  const TParseResult parsed = ParseArguments(Args);
  if (const auto* error = std::get_if<TUsageError>(&parsed)) return UsageError(error->Message);
  const TCliOptions& options = std::get<TCliOptions>(parsed);

  if (options.Help || options.Version) return PrintHelpOrVersion(options);
  if (options.Decode) {
    return RunDecode(options, Error, [](std::string_view Text) { return WriteAll(STDOUT_FILENO, Text); });
  }
  if (const TStop stop = RefuseBinaryPictureOnTerminal(options)) return *stop;
  if (options.BatchPath) return options.Sheet ? RunSheet(options) : RunBatch(options);

  std::string bytes;
  if (const TStop stop = ReadInput(options, bytes)) return *stop;
  std::u16string text;
  if (const TStop stop = DecodeInput(options, bytes, text)) return *stop;
  TQuillexQRCode symbol;
  if (const TStop stop = EncodeSymbol(options, text, symbol)) return *stop;
  WarnOfChangedText(symbol, text);

  if (options.Picture) {
    if (const TStop stop = SavePicture(*options.Picture, symbol)) return *stop;
    if (options.Verify) {
      if (const auto failure = PictureReadBackFailure(*options.Picture, options.Picture->Path, symbol)) {
        Error(Sentence(*failure));
        return kExitUnreadable;
      }
    }
    if (!options.Info) return kExitSuccess;
  }
  const int status = PrintSymbol(options, symbol);
  if (status == kExitSuccess && options.Verify && !options.Picture) {
    if (const auto failure = PrintedSymbolReadBackFailure(symbol)) {
      Error(Sentence(*failure));
      return kExitUnreadable;
    }
  }
  return status;
}

}  // namespace
}  // namespace korvane::cli

int main(int argc, char** argv) {
  // A reader that goes away and a file-size limit make writes fail with
  // EPIPE and EFBIG, reported like any other failed write (and a picture file
  // left as it was), instead of ending the program on the spot.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#ifdef __GLIBC__
  // Each PNG's compressor takes about 260 KiB and gives it back when the
  // picture is written. The allocator keeps that memory for the next picture
  // of a batch instead of handing it back to the system and faulting it in
  // again, page by page (which made a batch with one worker four times
  // slower); the peak stays what one picture needs.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
  try {
    return korvane::cli::Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  } catch (const std::bad_alloc&) {
    korvane::cli::Error("not enough memory");
    return 1;
  } catch (const std::exception& e) {
    korvane::cli::Error(e.what());
    return 1;
  }
}
