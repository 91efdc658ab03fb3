// korvane-cli: encodes a text as a QR Code symbol and prints it, saves it as
// a picture, or prints what was encoded; or reads symbols back
// (CliReadback.h). Exit status 0 on success, 1 when the text does not fit
// (or input fails), 2 on wrong usage, a text that is not UTF-8 or standard
// input over kMaxInputBytes, 3 when the output cannot be written, 4 when
// --verify finds a picture unreadable.

#include "Batch.h"
#include "CliHelp.h"
#include "CliMessages.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliReadback.h"
#include "ExitStatus.h"
#include "InputText.h"
#include "Sheet.h"

#include "encoders/TextEncoders.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/StructuredAppend.h"
#include "qrcode/Utf8.h"
#include "render/files/PrintableText.h"
#include "render/writers/PictureFile.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::cli {
namespace {

constexpr std::string_view kStandardOutput = "standard output";

// Reports that standard output failed with Errno.
int WriteError(int Errno) {
  return WriteFailed(Errno, "cannot write " + std::string(kStandardOutput) + ": " + std::strerror(Errno));
}

// Characters, not code units: a surrogate pair counts once.
std::size_t CharacterCount(const std::u16string& Text) {
  const auto characters = std::count_if(Text.begin(), Text.end(), [](char16_t C) { return !IsLowSurrogate(C); });
  return static_cast<std::size_t>(characters);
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

// What a symbol of the options holds: "version 5", "M2", "Micro QR (M4 at
// most)", with the level.
std::string SymbolLimit(const TCliOptions& Options) {
  const std::string level = std::string(" at level ") + LevelLetter(Options.Level);
  if (Options.Micro) {
    return (Options.SymbolVersion != 0 ? "M" + std::to_string(Options.SymbolVersion) : "Micro QR (M4 at most)") + level;
  }
  return "version " + std::to_string(Options.SymbolVersion) + level;
}

TStop EncodeSymbol(const TCliOptions& Options, const std::u16string& Text, TQuillexQRCode& Symbol) {
  RegisterTextEncoders(Symbol);
  try {
    Symbol.Apply(Options.SymbolSettings(Text));
  } catch (const EQRMatrixTooLarge&) {
    if (!Options.Micro && Options.SymbolVersion == 0) {
      Say(TooManyBytes(Symbol, true));
    } else {
      // The symbol object keeps the settings and the text that did not fit.
      Say("the text does not fit " + SymbolLimit(Options) + ": " + std::to_string(CharactersThatFit(Symbol, Text)) +
          " of its " + std::to_string(CharacterCount(Text)) + " characters fit");
    }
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
      Say("warning: encoding " + encoding + " changed the text (see --info)");
    }
    return;
  }
  const std::size_t before = CharacterCount(Text);
  const std::size_t after = CharacterCount(Symbol.FilteredText());
  const std::size_t leftOut = info.Encoding == kURLEncoding || after > before ? 0 : before - after;
  const char* what = leftOut == lost ? "left out of the symbol" : leftOut == 0 ? "replaced" : "left out or replaced";
  Say("warning: " + std::to_string(lost) +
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
  } catch (const ESaveError& e) {
    if (e.Kind() != TSaveErrorKind::CannotWrite) throw;
    return WriteFailed(e);
  } catch (const std::out_of_range& e) {
    // The symbol does not fit the --size asked for.
    return UsageError(SizeRefusal(e));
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

// --split: the text as a structured append group, each symbol saved to the
// -o pattern with its number and listed by --info.
int RunSplit(const TCliOptions& Options, const std::u16string& Text) {
  TQuillexQRCode settings;
  RegisterTextEncoders(settings);
  settings.Apply(Options.SymbolSettings(u""));
  std::vector<TSymbolPart> parts;
  try {
    parts = SplitText(settings, Text, *Options.Split);
  } catch (const EQRMatrixTooLarge&) {
    const std::int32_t count = *Options.Split == 0 ? kMaxGroupSymbols : *Options.Split;
    Say("the text does not fit " + std::to_string(count) + " symbols" +
        (Options.SymbolVersion != 0 ? " of version " + std::to_string(Options.SymbolVersion) : std::string()) +
        " at level " + LevelLetter(Options.Level));
    return kExitFailure;
  }
  const std::size_t width = std::to_string(parts.size()).size();
  std::string info;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    TQuillexQRCode symbol;
    RegisterTextEncoders(symbol);
    TSymbolSettings part = Options.SymbolSettings(parts[i].Text);
    part.Encoding = parts[i].Encoding;
    if (parts[i].Header.Total > 1) part.StructuredAppend = std::optional(parts[i].Header);
    symbol.Apply(part);
    if (Options.Picture) {
      TPictureOutput picture = *Options.Picture;
      picture.Path = BatchFileName(picture.Path, i + 1, width);
      if (const TStop stop = SavePicture(picture, symbol)) return *stop;
    }
    if (Options.Info) {
      info += "symbol: " + std::to_string(i + 1) + " of " + std::to_string(parts.size()) + "\n" + FormatInfo(symbol);
      if (i + 1 < parts.size()) info += '\n';
    }
  }
  if (Options.Info && !WriteAll(STDOUT_FILENO, info)) return WriteError(errno);
  return kExitSuccess;
}

int Run(const std::vector<std::string>& Args) {
  const TParseResult parsed = ParseArguments(Args);
  if (const auto* error = std::get_if<TUsageError>(&parsed)) return UsageError(error->Message);
  const TCliOptions& options = std::get<TCliOptions>(parsed);

  if (options.Help || options.Version) return PrintHelpOrVersion(options);
  if (options.Decode) {
    return RunDecode(options, Say, [](std::string_view Text) { return WriteAll(STDOUT_FILENO, Text); });
  }
  if (const TStop stop = RefuseBinaryPictureOnTerminal(options)) return *stop;
  if (options.Verify && options.Picture) {
    if (const auto warning = LookWarning(*options.Picture, options.QuietZone)) Say(Sentence(*warning));
  }
  if (options.BatchPath) return options.Sheet ? RunSheet(options) : RunBatch(options);

  std::u16string text;
  if (const TStop stop = ReadInputText(options, text)) return *stop;
  if (options.Split) return RunSplit(options, text);
  TQuillexQRCode symbol;
  if (const TStop stop = EncodeSymbol(options, text, symbol)) return *stop;
  WarnOfChangedText(symbol, text);

  if (options.Picture) {
    if (const TStop stop = SavePicture(*options.Picture, symbol)) return *stop;
    if (options.Verify) {
      const TVerifyOutcome outcome = VerifyPicture(*options.Picture, options.Picture->Path, symbol);
      if (outcome.Kind != TVerifyOutcome::TKind::Passed) Say(Sentence(outcome.Message));
      if (outcome.Kind == TVerifyOutcome::TKind::Failed) return kExitUnreadable;
    }
    if (!options.Info) return kExitSuccess;
  }
  const int status = PrintSymbol(options, symbol);
  if (status == kExitSuccess && options.Verify && !options.Picture) {
    const TVerifyOutcome outcome = VerifyPrintedSymbol(symbol);
    if (outcome.Kind != TVerifyOutcome::TKind::Passed) Say(Sentence(outcome.Message));
    if (outcome.Kind == TVerifyOutcome::TKind::Failed) return kExitUnreadable;
  }
  return status;
}

}  // namespace
}  // namespace korvane::cli

int main(int argc, char** argv) {
  // A reader that goes away and a file-size limit make writes fail with
  // EPIPE and EFBIG instead of ending the program on the spot: a file-size
  // limit is reported like any other failed write (and a picture file left
  // as it was); a reader that went away ends the program quietly once it
  // has cleaned up (kExitClosedPipe).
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
    const int status = korvane::cli::Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (status == korvane::cli::kExitClosedPipe) korvane::cli::EndByClosedPipe();
    return status;
  } catch (const std::bad_alloc&) {
    korvane::cli::Say("not enough memory");
    return 1;
  } catch (const std::exception& e) {
    korvane::cli::Say(e.what());
    return 1;
  }
}
