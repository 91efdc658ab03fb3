/*
 * Reads pictures back for --verify and --decode. Verifying picks what to check, the saved file or
 * bytes written anew, and turns the reader's verdict or an exception into an outcome for the
 * caller to report. Decoding goes through the pictures one by one, writes each one's texts before
 * opening the next, and keeps an exit status that remembers earlier failures. Messages and output
 * leave through the caller's sinks, and errno carries the cause of a failed write.
 */
#include "CliReadback.h"

#include "CliMessages.h"
#include "CliOutput.h"
#include "ExitStatus.h"

#include "readback/PictureReader.h"
#include "readback/PictureSymbols.h"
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
  // No symbol and several symbols are told apart first, so front() below is the single reading.
  // One of 75 bytes shows its first 60, then "..." after the closing quote.
  if (Result.Found.empty()) return "the reader finds no QR Code symbol in it";
  if (Result.Found.size() > 1) return "the reader finds " + std::to_string(Result.Found.size()) + " symbols in it";
  std::string reading = Result.Found.front();
  const bool cut = reading.size() > kShownReading;
  if (cut) reading.resize(kShownReading);
  return "the reader reads other data: \"" + EscapeNonPrintable(reading, '"') + "\"" + (cut ? "..." : "");
}

// Readable gives a default outcome, whose kind is Passed with no message. Unreadable leaves the
// switch for the Failed return, the only case that describes what was read.
TVerifyOutcome Outcome(const std::string& Name, const TReadback& Result) {
  switch (Result.Verdict) {
    case TReadbackVerdict::Readable: return {};
    case TReadbackVerdict::NotChecked:
      return {TVerifyOutcome::TKind::NotChecked, Name + " is not checked: " + Result.Reason, Result.Reason};
    case TReadbackVerdict::Unreadable: break;
  }
  return {TVerifyOutcome::TKind::Failed, Name + " does not read back: " + WhatWasRead(Result), {}};
}

// A check that could not be carried out counts as Failed, not NotChecked, so that an I/O error
// does not pass for a limit of the reader.
TVerifyOutcome CannotCheck(const std::string& Name, const std::string& Reason) {
  return {TVerifyOutcome::TKind::Failed, "cannot read back " + Name + ": " + Reason, {}};
}

// The error_code overload does not throw for a missing or unreachable path but answers false,
// which sends VerifyPicture to the check in memory.
bool IsRegularFile(const std::string& Path) {
  std::error_code error;
  return std::filesystem::is_regular_file(Path, error);
}

// The symbols of one picture of --decode ("-" standard input), within the
// budget of one picture; Error when it cannot be read.
std::optional<TPictureSymbols> DecodeOne(const std::string& Path, const std::string& Name, std::string& Error) {
  // A fresh budget for each picture, used both for the file's size and for the decoding.
  // EQrDecoderMissing is not handled here: RunDecode catches it and stops.
  const TReadBudget budget = TReadBudget::WithTimeLimit();
  try {
    const std::vector<std::uint8_t> file = Path == kStandardOutputName
                                               ? ReadDescriptorBytes(STDIN_FILENO, budget.MaxFileBytes)
                                               : ReadFileBytes(Path, budget.MaxFileBytes);
    return ReadPictureSymbols(file, budget);
  } catch (const std::system_error& e) {
    Error = "cannot read " + Name + ": " + e.code().message();
  } catch (const EPictureReadError& e) {
    Error = "cannot read " + Name + ": " + e.what();
  } catch (const std::bad_alloc&) {
    Error = "cannot read " + Name + ": not enough memory";
  }
  return std::nullopt;
}

}  // namespace

TVerifyOutcome VerifyPicture(const TPictureOutput& Picture, const std::string& Path, const TQuillexQRCode& Symbol) {
  const TPictureSettings settings = Picture.Settings();
  // The path "-" is standard output even if a file of that name exists, so the name is tested
  // before the disk.
  const bool toFile = !Picture.ToStandardOutput() && IsRegularFile(Path);
  const std::string name = Picture.ToStandardOutput() ? "the picture on standard output" : QuotedPath(Path);
  try {
    // Formats that are not read back from a file take this way wherever the picture went; the
    // others need a regular file.
    if (toFile || !ReadsBackFromFile(Picture.Format)) {
      return Outcome(name, CheckPictureFile(Path, Picture.Format, Symbol, settings));
    }
    // Gone where it cannot be read again: the same bytes, made once more
    // (unless they would not be read at all).
    if (auto reason = NotCheckedReason(Symbol, Picture.Format, settings)) {
      return Outcome(name, TReadback{TReadbackVerdict::NotChecked, {}, std::move(*reason)});
    }
    // The sink writes into this vector, so it is declared first and outlives the sink. The
    // settings are those of the saved picture, which makes the bytes comparable.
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
    // std::to_chars adds no terminating NUL, so the string is built from the range up to the
    // returned end. One decimal is kept: 1.26 is shown as 1.3:1.
    char ratio[16];
    const auto end = std::to_chars(ratio, ratio + sizeof ratio, found.Ratio, std::chars_format::fixed, 1).ptr;
    problems.push_back("the contrast is low (" + std::string(ratio, end) + ":1)");
  }
  if (found.NoQuietZone) problems.emplace_back("there is no quiet zone");
  std::string joined;
  // The separator goes only before later problems, giving "a; b" for two.
  for (const std::string& problem : problems) joined += (joined.empty() ? "" : "; ") + problem;
  return "warning: " + joined + ": many readers cannot read such a symbol";
}

// A failure on one picture sets status to 1, and later successes do not reset it. Only a missing
// decoder or a failed write ends the loop early.
int RunDecode(const TCliOptions& Options, const TErrorSink& Error, const TOutputSink& Out) {
  // Counts the paths, not the symbols: a single picture with three symbols gets no name prefix,
  // and the same picture given twice does.
  const bool named = Options.DecodePaths.size() > 1;
  const char end = Options.NullSeparated ? '\0' : '\n';
  int status = 0;
  for (const std::string& path : Options.DecodePaths) {
    const std::string name = path == kStandardOutputName ? "standard input" : QuotedPath(path);
    std::string failure;
    std::optional<TPictureSymbols> found;
    try {
      found = DecodeOne(path, name, failure);
    } catch (const EQrDecoderMissing& e) {
      // The same for every picture: said once.
      Error(e.what());
      return 1;
    }
    if (!found) {
      Error(failure);
      status = 1;
      continue;
    }
    if (found->Texts.empty()) {
      Error("no QR Code symbol found in " + name);
      status = 1;
      continue;
    }
    // A picture's texts are gathered and written in one call, so its output is complete before any
    // message about symbols left out.
    std::string lines;
    for (const std::string& text : found->Texts) {
      // Only the name is escaped by default: the texts go out as they are.
      if (named) lines += EscapeNonPrintable(path) + ": ";
      lines += Options.Escaped ? EscapeNonPrintable(text) : text;
      // --escape wins over -0: escaped texts end with a line end even when NUL was asked for.
      lines += Options.Escaped ? '\n' : end;
    }
    if (!Out(lines)) {
      // errno still belongs to the failed write, so nothing that could change it may come between
      // Out and these uses. Both returns replace an earlier status of 1.
      if (ReaderWentAway(errno)) return kExitClosedPipe;
      Error(std::string("cannot write standard output: ") + std::strerror(errno));
      return 3;
    }
    // The reader can find more symbols than it returns texts for. With 12 found and 10 texts, the
    // 10 are already printed, and the status still becomes 1 so that a script notices the rest.
    if (found->Found > found->Texts.size()) {
      Error(name + " holds " + std::to_string(found->Found) + " QR Code symbols: the first " +
            std::to_string(found->Texts.size()) + " are printed");
      status = 1;
    }
  }
  return status;
}

}  // namespace korvane::cli
