#include "InputText.h"

#include "CliMessages.h"
#include "CliOptions.h"
#include "ExitStatus.h"

#include "encoders/URLEncoder.h"
#include "encoders/Win1251Encoder.h"
#include "qrcode/StructuredAppend.h"
#include "qrcode/Utf8.h"
#include "render/files/PrintableText.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace korvane::cli {

namespace {

// The most characters version 40 holds at level L, by data mode.
constexpr std::size_t kMaxDigits = 7089;
constexpr std::size_t kMaxAlphanumeric = 4296;
constexpr std::size_t kMaxBytes = 2953;

// How many bytes are looked at in one go.
constexpr std::size_t kChunk = 16 * 1024;

bool IsAlphanumeric(char16_t C) {
  return (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') ||
         std::u16string_view(u" $%*+-./:").find(C) != std::u16string_view::npos;
}

// Counts the code units of a piece of the text that the encoding keeps (as
// the encoder's filter does), and the most of them a group of symbols can
// hold.
struct TKeptCount {
  std::int32_t Encoding;
  std::size_t Kept = 0;

  std::size_t Limit() const { return OneSymbol() == kNoLimit ? kNoLimit : OneSymbol() * kMaxGroupSymbols; }

  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  // The most that one symbol can hold.
  std::size_t OneSymbol() const {
    switch (Encoding) {
      case 1: return kMaxDigits;
      case 2: return kMaxAlphanumeric;
      case 3:
      case 7: return kMaxBytes;
      // The automatic choice keeps everything and takes at least the bits
      // of a digit for each; the UTF-8 forms and the URL form at least a
      // byte a code unit.
      case 0: return kMaxDigits;
      case 4:
      case 5:
      case kURLEncoding: return kMaxBytes;
      default: return kNoLimit;  // an empty symbol
    }
  }

  void Add(std::u16string_view Units) {
    switch (Encoding) {
      case 1:
        Kept += static_cast<std::size_t>(
            std::count_if(Units.begin(), Units.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }));
        return;
      case 2: Kept += static_cast<std::size_t>(std::count_if(Units.begin(), Units.end(), IsAlphanumeric)); return;
      case 3:
        Kept +=
            static_cast<std::size_t>(std::count_if(Units.begin(), Units.end(), [](char16_t c) { return c <= 0xFF; }));
        return;
      case 7:
        Kept += static_cast<std::size_t>(
            std::count_if(Units.begin(), Units.end(), [](char16_t c) { return c <= 0xFF || IsWin1251Char(c); }));
        return;
      default: Kept += Units.size(); return;
    }
  }
};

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

// The bytes of the text: from -r FILE, standard input or the argument.
std::optional<int> ReadInput(const TCliOptions& Options, std::string& Bytes) {
  if (!Options.ReadPath && !Options.TextFromStdin()) {
    Bytes = *Options.Text;
    return std::nullopt;
  }
  bool tooLarge = false;
  if (const auto error =
          Options.ReadPath ? ReadFile(*Options.ReadPath, Bytes, tooLarge) : ReadStandardInput(Bytes, tooLarge)) {
    Say(*error);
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
std::optional<int> DecodeInput(const TCliOptions& Options, const std::string& Bytes, std::u16string& Text) {
  // A text that no symbol can hold is turned away before it is made: a
  // look at its bytes instead of the copies that encoding it would take.
  const TInputCheck check = CheckInput(Bytes, Options.Bytes, Options.SymbolSettings(u"").Encoding.value_or(0));
  std::size_t badOffset = check.BadOffset;
  if (check.Valid && check.TooLong) {
    Say(TooManyBytes(Options.Level, std::nullopt, true));
    return kExitFailure;
  }
  if (check.Valid && TextOfBytes(Bytes, Options.Bytes, Text, badOffset)) return std::nullopt;
  return UsageError("the text " +
                    std::string(Options.ReadPath          ? "in " + QuotedPath(*Options.ReadPath)
                                : Options.TextFromStdin() ? "on standard input"
                                                          : "argument") +
                    " is not valid UTF-8 (invalid byte sequence at byte offset " + std::to_string(badOffset) + ")");
}

}  // namespace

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

std::optional<int> ReadInputText(const TCliOptions& Options, std::u16string& Text) {
  std::string bytes;
  if (const auto stop = ReadInput(Options, bytes)) return stop;
  return DecodeInput(Options, bytes, Text);
}

TInputCheck CheckInput(std::string_view Bytes, bool Raw, std::int32_t Encoding) {
  TInputCheck check;
  TKeptCount count{Encoding};
  std::u16string units;
  for (std::size_t at = 0; at < Bytes.size();) {
    std::size_t end = std::min(Bytes.size(), at + kChunk);
    if (!Raw) {
      // A piece ends before a byte that starts a sequence (or at the end),
      // so that it decodes as it does within the whole.
      while (end < Bytes.size() && (static_cast<unsigned char>(Bytes[end]) & 0xC0) == 0x80) ++end;
    }
    std::size_t badOffset = 0;
    const bool valid = TextOfBytes(Bytes.substr(at, end - at), Raw, units, badOffset);
    if (!check.TooLong) {
      count.Add(units);
      check.TooLong = count.Kept > count.Limit();
    }
    if (!valid) {
      // The first thing to say about the text, however long it is.
      check.Valid = false;
      check.BadOffset = at + badOffset;
      return check;
    }
    // Bytes that are not UTF-8 further on would still be the first thing to say.
    if (check.TooLong && Raw) return check;
    at = end;
  }
  return check;
}

bool TextOfBytes(std::string_view Bytes, bool Raw, std::u16string& Text, std::size_t& BadOffset) {
  if (!Raw) return FromUtf8(Bytes, Text, &BadOffset);
  Text.clear();
  Text.reserve(Bytes.size());
  for (const char c : Bytes) Text += static_cast<char16_t>(static_cast<unsigned char>(c));
  return true;
}

}  // namespace korvane::cli
