#include "CliReadback.h"

#include "CliOutput.h"

#include "readback/PictureReader.h"
#include "readback/QrDecoder.h"
#include "readback/Readback.h"
#include "render/drawing/ReadableLook.h"
#include "render/files/PrintableText.h"
#include "render/writers/PictureFile.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

namespace korvane::cli {

namespace {

// The most characters of a wrong reading a message shows.
constexpr std::size_t kShownReading = 60;

// What the reader made of a picture that does not read back.
std::string WhatWasRead(const TReadback& Result) {
  if (Result.Found.empty()) return "the reader finds no QR Code symbol in it";
  if (Result.Found.size() > 1) return "the reader finds " + std::to_string(Result.Found.size()) + " symbols in it";
  std::string reading = Result.Found.front();
  const bool cut = reading.size() > kShownReading;
  if (cut) reading.resize(kShownReading);
  return "the reader reads other data: \"" + EscapeNonPrintable(reading, '"') + "\"" + (cut ? "..." : "");
}

TVerifyOutcome Outcome(const std::string& Name, const TReadback& Result) {
  switch (Result.Verdict) {
    case TReadbackVerdict::Readable: return {};
    case TReadbackVerdict::NotChecked:
      return {TVerifyOutcome::TKind::NotChecked, Name + " is not checked: " + Result.Reason, Result.Reason};
    case TReadbackVerdict::Unreadable: break;
  }
  return {TVerifyOutcome::TKind::Failed, Name + " does not read back: " + WhatWasRead(Result), {}};
}

TVerifyOutcome CannotCheck(const std::string& Name, const std::string& Reason) {
  return {TVerifyOutcome::TKind::Failed, "cannot read back " + Name + ": " + Reason, {}};
}

bool IsRegularFile(const std::string& Path) {
  std::error_code error;
  return std::filesystem::is_regular_file(Path, error);
}

// The bytes of standard input, whole.
std::vector<std::uint8_t> ReadStandardInputBytes() {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

}  // namespace

TVerifyOutcome VerifyPicture(const TPictureOutput& Picture, const std::string& Path, const TQuillexQRCode& Symbol) {
  const TPictureSettings settings = Picture.Settings();
  const bool toFile = !Picture.ToStandardOutput() && IsRegularFile(Path);
  const std::string name = Picture.ToStandardOutput() ? "the picture on standard output" : QuotedPath(Path);
  try {
    if (toFile || !ReadsBackFromFile(Picture.Format)) {
      return Outcome(name, CheckPictureFile(Path, Picture.Format, Symbol, settings));
    }
    // Gone where it cannot be read again: the same bytes, made once more
    // (unless they would not be read at all).
    if (auto reason = NotCheckedReason(Symbol, Picture.Format, settings)) {
      return Outcome(name, TReadback{TReadbackVerdict::NotChecked, {}, std::move(*reason)});
    }
    std::vector<std::uint8_t> bytes;
    TVectorSink sink(bytes);
    WriteSymbolPicture(sink, Symbol, Picture.Format, settings);
    return Outcome(name, CheckPictureBytes(bytes, Picture.Format, Symbol, settings));
  } catch (const std::system_error& e) {
    return CannotCheck(name, e.code().message());
  } catch (const std::exception& e) {
    return CannotCheck(name, e.what());
  }
}

TVerifyOutcome VerifyPrintedSymbol(const TQuillexQRCode& Symbol) {
  TPictureSettings settings;
  settings.Scale = 4;
  try {
    return Outcome("the symbol", CheckSymbolPicture(Symbol, settings));
  } catch (const std::exception& e) {
    return CannotCheck("the symbol", e.what());
  }
}

std::optional<std::string> LookWarning(const TPictureOutput& Picture, std::int32_t QuietZone) {
  const TLookProblems found = LookProblems(Picture.Foreground, Picture.Background, QuietZone);
  if (!found.Any()) return std::nullopt;
  std::vector<std::string> problems;
  if (found.LightOnDark) problems.emplace_back("the symbol is light on a dark background");
  if (found.LowContrast) {
    char ratio[16];
    const auto end = std::to_chars(ratio, ratio + sizeof ratio, found.Ratio, std::chars_format::fixed, 1).ptr;
    problems.push_back("the contrast is low (" + std::string(ratio, end) + ":1)");
  }
  if (found.NoQuietZone) problems.emplace_back("there is no quiet zone");
  std::string joined;
  for (const std::string& problem : problems) joined += (joined.empty() ? "" : "; ") + problem;
  return "warning: " + joined + ": many readers cannot read such a symbol";
}

int RunDecode(const TCliOptions& Options, const TErrorSink& Error, const TOutputSink& Out) {
  const bool named = Options.DecodePaths.size() > 1;
  int status = 0;
  for (const std::string& path : Options.DecodePaths) {
    const bool standardInput = path == std::string(kStandardOutputName);
    const std::string name = standardInput ? "standard input" : QuotedPath(path);
    std::vector<std::string> texts;
    try {
      const TGreyImage image = ReadPicture(standardInput ? ReadStandardInputBytes() : ReadFileBytes(path));
      texts = DecodeQrSymbols(image, TQrPayload::Text);
    } catch (const std::system_error& e) {
      Error("cannot read " + name + ": " + e.code().message());
      status = 1;
      continue;
    } catch (const EPictureReadError& e) {
      Error("cannot read " + name + ": " + e.what());
      status = 1;
      continue;
    }
    if (texts.empty()) {
      Error("no QR Code symbol found in " + name);
      status = 1;
      continue;
    }
    std::string lines;
    for (const std::string& text : texts) {
      if (named) lines += EscapeNonPrintable(path) + ": ";
      lines += EscapeNonPrintable(text);
      lines += '\n';
    }
    if (!Out(lines)) {
      Error(std::string("cannot write standard output: ") + std::strerror(errno));
      return 3;
    }
  }
  return status;
}

}  // namespace korvane::cli
