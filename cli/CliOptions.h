#pragma once

// The command line of korvane-cli:
//
//   korvane-cli [OPTIONS] [TEXT]
//
// ParseArguments turns the arguments (without the program name) into a
// TCliOptions, or into a TUsageError whose message names the problem. It
// does no input or output of its own. A new option is a row of the option
// table (OptionTable, in CliOptions.cpp) and its field here: the row carries
// the option's names, its value's name and kind and its description, from
// which --help and the bash completion are made (CliHelp.h). The manual page
// is written by hand.
//
// Options that only make sense together are checked here too: -o, -t, -s,
// -c and --size are settled into one TPictureOutput, or into a usage error that
// says how to put the command right.

#include "CliPayloads.h"
#include "Csv.h"
#include "Sheet.h"

#include "qrcode/QuillexQRCode.h"
#include "render/writers/PictureFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::cli {

inline constexpr std::string_view kProgramName = "korvane-cli";

enum class TOutputType {
  Txt,   // one line per module row, '#' dark and '.' light
  Utf8,  // two module rows per line in Unicode half blocks, for a terminal
};

// The most bytes of standard input taken as the text: far more than any
// symbol holds (7089 digits), even when the encoding leaves characters out.
inline constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;
inline constexpr std::string_view kMaxInputSize = "16 MiB";

// The file name that -o takes for standard output.
inline constexpr std::string_view kStandardOutputName = "-";

// The tool's own defaults for a picture: 4 pixels a module, as a picture
// meant to be seen or printed needs, and no corner line. The window keeps
// its own (1 pixel a module, corner line 1); -s 1 -c 1 gives its picture.
inline constexpr std::int32_t kDefaultScale = 4;
inline constexpr std::int32_t kDefaultCorner = 0;

// Where and how the picture goes, as -o, -t, -s and -c settle it.
struct TPictureOutput {
  std::string Path;  // kStandardOutputName: standard output
  TPictureFormat Format = TPictureFormat::pfPng;
  std::int32_t Scale = kDefaultScale;    // pixels a module, kMinDotSize..kMaxDotSize
  std::int32_t Corner = kDefaultCorner;  // corner line, kMinCornerThickness..kMaxCornerThickness
  TColor Foreground = clBlack;           // --fg
  TColor Background = clWhite;           // --bg
  std::int32_t Dpi = kDefaultDpi;        // --dpi
  std::int32_t FitSide = 0;              // --size in pixels at Dpi; 0: Scale counts
  double FitInches = 0;                  // --size without --dpi on svg, pdf or eps: drawn at it exactly

  TPictureSettings Settings() const {
    return TPictureSettings{Scale, Corner, Foreground, Background, Dpi, FitSide, FitInches};
  }

  bool ToStandardOutput() const { return Path == kStandardOutputName; }
};

inline constexpr std::int32_t kMaxJobs = 256;

struct TCliOptions {
  std::int32_t Encoding = 0;            // encoding index 0..10
  bool EncodingGiven = false;           // -e was given
  std::optional<TKanjiSegments> Kanji;  // --kanji: the characters of -e 8's Kanji segments
  std::uint8_t Level = 0;               // 0..3: L, M, Q, H
  std::int32_t QuietZone = 4;           // 0..100 modules
  std::optional<TOutputType> Type;      // none: utf8 on a terminal, txt elsewhere
  // The options as given; ParseArguments settles them into Picture.
  std::optional<TPictureFormat> PictureType;     // -t bmp, emf, jpg, jpeg, png, svg, pdf or eps
  std::optional<std::string> OutputPath;         // -o
  std::optional<std::int32_t> Scale;             // -s
  std::optional<std::int32_t> Corner;            // -c
  TColor Foreground = clBlack;                   // --fg
  TColor Background = clWhite;                   // --bg
  std::optional<std::int32_t> Dpi;               // --dpi
  std::optional<std::string> Size;               // --size: 40mm, 1.5in or 300px
  std::optional<std::string> ReadPath;           // -r: the text from this file
  bool Bytes = false;                            // -8: the input as raw bytes
  std::int32_t MinVersion = 1;                   // --min-version 1..40
  bool MinVersionGiven = false;                  // --min-version was given
  bool Micro = false;                            // --micro: Micro QR, M1 to M4
  std::optional<std::string> SymbolVersionText;  // --symbol-version as given: 1..40 or M1..M4
  std::int32_t SymbolVersion = 0;                // settled: 1..40 (1..4 with --micro), 0 the smallest
  std::optional<std::int32_t> Mask;              // --mask 0..7 (0..3 with --micro)
  std::optional<std::int32_t> Split;             // --split: 2..16 symbols, 0 for auto
  std::optional<std::string> BatchPath;          // --batch: one text a line ("-": standard input)
  bool Csv = false;                              // --csv: the batch is CSV with a header line
  std::optional<std::string> DataColumn;         // --data-column: the CSV column encoded
  std::optional<char> CsvDelimiter;              // --csv-delimiter; none: the header line's
  std::optional<TCsvCharset> CsvCharset;         // --csv-charset; none: UTF-8 if it is, else Windows-1251
  std::int32_t Jobs = 0;                         // -j: 0 the number of processors
  // --sheet: the batch's symbols on label sheets of this paper (Sheet.h),
  // laid out by --grid, --margins and --caption.
  std::optional<TPaperSize> Sheet;
  std::optional<TGrid> Grid;
  std::optional<TSheetMargins> Margins;
  bool Caption = false;
  std::optional<std::string> CaptionColumn;  // --caption-column: with --csv, the captions' column
  // --wifi, --vcard, ...: the text made from the payload's options
  // (CliPayloads.h), which ParseArguments puts into Text.
  std::optional<TPayloadRequest> Payload;
  std::vector<std::pair<std::string, std::string>> PayloadFields;  // --password, --phone, ...
  // Set when -o was given: the picture to write instead of the text output.
  std::optional<TPictureOutput> Picture;
  bool Info = false;
  bool Verify = false;                   // --verify: read every picture back
  bool Decode = false;                   // --decode: read pictures instead
  std::vector<std::string> DecodePaths;  // the pictures of --decode
  bool NullSeparated = false;            // -0: --decode ends each symbol with NUL, not a line end
  bool Escaped = false;                  // --escape: --decode escapes the texts
  bool Help = false;
  bool Version = false;
  // The text as given on the command line; none (or "-") reads standard input.
  std::optional<std::string> Text;
  // The text came after "--", where every argument is text, "-" included.
  bool TextAfterOptionsEnd = false;

  bool TextFromStdin() const { return !ReadPath && (!Text || (*Text == "-" && !TextAfterOptionsEnd)); }
  // The colours ask the terminal to draw the light modules (--fg lighter than --bg).
  bool LightOnDark() const;
  // The symbol object's settings for the text Data: every one the options
  // give, -8 taking byte mode ISO-8859-1 (encoding 3) unless -e names another.
  TSymbolSettings SymbolSettings(const std::u16string& Data) const;
};

// What an option's value is, for the bash completion.
enum class TValueKind {
  None,         // the option takes no value
  Number,       // a number: nothing to offer
  Text,         // a text, a colour or a size: nothing to offer
  Words,        // one of the words in TOptionRow::Words
  OutputTypes,  // txt, utf8 or the name of a picture format
  File,         // a file name
  FileOrStdin,  // a file name, or - for standard input
  PictureFile,  // a picture's file name, or - for standard output
};

// Where --help lists an option, which is also what it is for: the options
// and payloads make a symbol, and --decode refuses them all; the options of
// reading go only with --decode.
enum class THelpSection {
  Options,   // "Options:"
  Payloads,  // "Payloads (instead of TEXT ...):"
  Reading,   // "Reading symbols (--decode FILE...):"
  Program,   // --help and --version, at the end
};

// Applies an option's value; returns an error message, or nothing when the
// value is taken. Option is the option as the user spelled it.
using TApply = std::optional<std::string> (*)(TCliOptions& Options, std::string_view Value, std::string_view Option);

// A row of the option table.
struct TOptionRow {
  char Short;                  // 0: long form only
  std::string_view Long;       // without the dashes
  std::string_view ValueName;  // as --help shows it: "N", "FILE" (or the arguments of a flag)
  TValueKind Kind;
  std::string_view Words;  // TValueKind::Words: the values, separated by spaces
  THelpSection Section;
  // The description in --help, filled to its width. A line break starts a
  // new paragraph; a paragraph that begins with spaces is an item of a list,
  // its further lines indented two more. {types}, {extensions}, {binary}
  // and {alpha} stand for the picture formats' names and extensions,
  // {decodebudget} for what --decode may spend on a picture.
  // Empty: the option goes with another and is described there.
  std::string_view Description;
  TApply Apply;

  bool TakesValue() const { return Kind != TValueKind::None; }
};

// Every option korvane-cli takes, in the order --help lists them.
std::span<const TOptionRow> OptionTable();

struct TUsageError {
  std::string Message;  // names the problem, without program name or hint
};

using TParseResult = std::variant<TCliOptions, TUsageError>;

TParseResult ParseArguments(const std::vector<std::string>& Args);

// The name of a text output type as the -t option takes it, and back.
std::string_view OutputTypeName(TOutputType Type);
std::optional<TOutputType> OutputTypeByName(std::string_view Name);

// Level letter for a level index 0..3.
char LevelLetter(std::uint8_t Level);

}  // namespace korvane::cli
