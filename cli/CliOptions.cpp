/*
 * Turns the command line into a TCliOptions, or into a TUsageError that holds one message. Each
 * option is a row of OptionTable, and the row's Apply checks the form of a value and stores it.
 * ParseArguments finds the rows with FindShort and FindLong and applies them from left to right,
 * so rules that join several options wait until the arguments are used up. Then SettleDecode,
 * SettlePayload, SettleSymbol and SettlePicture run in that order, and the first conflict found
 * ends the parse. SettlePicture gathers what concerns a picture into Options.Picture, which stays
 * unset when there is no -o.
 */
#include "CliOptions.h"

#include "Batch.h"
#include "CsvBatch.h"

#include "render/files/PrintableText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace korvane::cli {

namespace {

// The one list behind OutputTypeByName, OutputTypeName and the message for a wrong -t. A type
// added to TOutputType needs a pair here, or its name comes out empty and -t does not know it.
constexpr std::array<std::pair<TOutputType, std::string_view>, 2> kOutputTypes = {{
    {TOutputType::Txt, "txt"},
    {TOutputType::Utf8, "utf8"},
}};

// A whole decimal number from Min to Max, with nothing before or after it.
std::optional<std::int32_t> ParseNumber(std::string_view Text, std::int32_t Min, std::int32_t Max) {
  std::int32_t value = 0;
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, value);
  // from_chars skips no blanks and takes no plus sign, reports overflow through ec, and stops at
  // the first character that is not a digit, which the ptr test catches. With 1 to 40, "40" gives
  // 40, while "41", " 4", "4x" and "99999999999" give nothing.
  if (Text.empty() || ec != std::errc() || ptr != end || value < Min || value > Max) return std::nullopt;
  return value;
}

std::string WholeNumber(std::int32_t Min, std::int32_t Max) {
  return "a whole number from " + std::to_string(Min) + " to " + std::to_string(Max);
}

// RRGGBB or RRGGBBAA in hexadecimal digits of either case.
std::optional<TColor> ParseColour(std::string_view Text) {
  // The length alone tells the two forms apart, and it also guarantees that the loop below finds
  // two characters for each part.
  if (Text.size() != 6 && Text.size() != 8) return std::nullopt;
  // The fourth part starts at 255, so a colour of six digits comes out opaque. "1A2B3C80" gives
  // 26, 43, 60 and 128; "1A2B3C" gives the same first three and 255.
  std::uint8_t parts[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < Text.size() / 2; ++i) {
    const char* first = Text.data() + 2 * i;
    // Both characters are tested before the conversion, which by itself would stop quietly at a
    // bad second digit. Two hexadecimal digits reach at most 255, so they fit a byte and the
    // result of from_chars can be dropped. The casts keep bytes above 127 from reaching isxdigit
    // as negative numbers.
    if (!std::isxdigit(static_cast<unsigned char>(first[0])) || !std::isxdigit(static_cast<unsigned char>(first[1]))) {
      return std::nullopt;
    }
    (void)std::from_chars(first, first + 2, parts[i], 16);
  }
  return TColor{parts[0], parts[1], parts[2], parts[3]};
}

constexpr std::string_view kColourForm = "a colour RRGGBB or RRGGBBAA in hexadecimal, such as 1A2B3C or 1A2B3C80";

constexpr std::string_view kSizeForm = "a printed size such as 40mm, 1.5in or 300px (pixels at --dpi), more than 0";

// The most pixels --size may come to: beyond the largest picture there is
// (37,900 pixels a side).
constexpr double kMaxSizePixels = 1e6;

// A --size value in inches (mm and in) or in pixels (px): a number above 0
// with its unit; nothing for any other text.
struct TPrintSize {
  // Inches when Pixels is false, otherwise a count of pixels that does not depend on the
  // resolution.
  double Value = 0;
  bool Pixels = false;
};
// Splits the text into a run of digits with at most one point and a unit that must match exactly.
// There is no room for a sign, an exponent or a blank: "40 mm" leaves " mm" as its unit and is
// refused. "40mm" gives 40 / 25.4, about 1.575 inches.
std::optional<TPrintSize> ParseSize(std::string_view Text) {
  std::size_t digits = 0;
  bool point = false;
  // A second point ends the run and so falls into the unit: "1.2.3mm" splits into "1.2" and
  // ".3mm", and the latter is no unit.
  while (digits < Text.size() &&
         (std::isdigit(static_cast<unsigned char>(Text[digits])) != 0 || (Text[digits] == '.' && !point))) {
    point = point || Text[digits] == '.';
    ++digits;
  }
  const std::string number(Text.substr(0, digits));
  const std::string_view unit = Text.substr(digits);
  // Refuses a unit without a number, a lone point, and more than 12 characters of number, the
  // point counted among them.
  if (number.empty() || number == "." || digits > 12) return std::nullopt;
  double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);  // a point, whatever the locale
  // Catches zero in forms such as "0mm" or "0.0in", which have passed the test for digits.
  if (!(value > 0)) return std::nullopt;
  if (unit == "mm") return TPrintSize{value / 25.4, false};
  if (unit == "in") return TPrintSize{value, false};
  if (unit == "px") return TPrintSize{value, true};
  return std::nullopt;
}

// The whole pixels a side that a --size comes to at Dpi pixels per inch,
// rounded down (a hair under a whole pixel, from the decimals, counts as
// it); nothing when that is below 1 or above kMaxSizePixels.
std::optional<std::int32_t> SizeInPixels(const TPrintSize& Size, std::int32_t Dpi) {
  // 40mm at 300 dpi is 472.44 pixels and becomes 472. The small addition is for products that land
  // just under a whole number: 0.29in at 100 dpi computes as 28.999999999999996 and still gives
  // 29. A size in pixels skips the multiplication by Dpi.
  const double pixels = std::floor((Size.Pixels ? Size.Value : Size.Value * Dpi) + 1e-6);
  // The range is tested before the cast because converting a double that std::int32_t cannot hold
  // is undefined. ParseSize lets "0.5px" through, and it ends here as 0 pixels.
  if (!(pixels >= 1) || pixels > kMaxSizePixels) return std::nullopt;
  return static_cast<std::int32_t>(pixels);
}

// The picture types -t takes, for messages: "bmp, emf, jpg, png, svg, pdf or eps"
// ("jpeg" is taken as well).
std::string PictureTypeNames() { return WordList(PictureFormatNames(), " or "); }

// The formats that keep an alpha: "png, svg or pdf".
std::string AlphaFormatNames() { return WordList(PictureFormatNames(&TPictureFormatInfo::HasAlpha), " or "); }

// Value is the user's own text, so it passes through EscapeNonPrintable before it goes into a
// message for the terminal. Option and Expected are put in as they are: callers give the option's
// name from the table and wording of their own.
std::string InvalidValue(std::string_view Value, std::string_view Option, std::string_view Expected) {
  std::string message = "invalid value '";
  message += EscapeNonPrintable(Value, '\'');
  message += "' for ";
  message += Option;
  message += ": expected ";
  message += Expected;
  return message;
}

// The TApply of an option that takes a whole number from Min to Max into
// Field (a number, or an optional one).
template <auto Field, std::int32_t Min, std::int32_t Max>
std::optional<std::string> TakeNumber(TCliOptions& Options, std::string_view Value, std::string_view Option) {
  // Field is a pointer to a member given as a template argument, so each row of the table gets its
  // own plain function. A refused value leaves the field as it was.
  const auto n = ParseNumber(Value, Min, Max);
  if (!n) return InvalidValue(Value, Option, WholeNumber(Min, Max));
  Options.*Field = *n;
  return std::nullopt;
}

// The TApply of an option that takes a colour into Field.
template <auto Field>
std::optional<std::string> TakeColour(TCliOptions& Options, std::string_view Value, std::string_view Option) {
  const auto colour = ParseColour(Value);
  if (!colour) return InvalidValue(Value, Option, kColourForm);
  Options.*Field = *colour;
  return std::nullopt;
}

// A payload's main option, such as --wifi SSID: one payload a command.
std::optional<std::string> TakePayloadKind(TCliOptions& Options, std::string_view Value, std::string_view Option) {
  // Drops the two dashes, which is right because payload rows have no short letter and
  // ParseArguments passes the full name: "--wi" arrives here as "--wifi" and gives the kind
  // "wifi".
  const std::string kind(Option.substr(2));
  // The same kind may come again, and then the later value replaces the earlier: --tel 1 --tel 2
  // keeps 2. Two different kinds are refused, whichever comes first.
  if (Options.Payload && Options.Payload->Kind != kind) {
    return "one payload at a time: --" + Options.Payload->Kind + " and " + std::string(Option);
  }
  // Fields starts empty even if options such as --password were already read. Those are gathered
  // in Options.PayloadFields, so they may stand before or after the main option.
  Options.Payload = TPayloadRequest{.Kind = kind, .Value = std::string(Value), .Fields = {}};
  return std::nullopt;
}

// One of the options that go with a payload, such as --password P.
std::optional<std::string> TakePayloadField(TCliOptions& Options, std::string_view Value, std::string_view Option) {
  // Appends instead of replacing, since --phone and --email may be repeated; the order of the
  // command line is kept. Whether the field suits the payload cannot be judged yet, as the main
  // option may still follow.
  Options.PayloadFields.emplace_back(std::string(Option.substr(2)), std::string(Value));
  return std::nullopt;
}

// --sheet, --grid and --margins (Sheet.h).
std::optional<std::string> TakeSheet(TCliOptions& Options, std::string_view Value, std::string_view Option) {
  const auto paper = PaperSizeByName(Value);
  if (!paper) {
    return InvalidValue(Value, Option,
                        "A4, Letter or a size WxHmm such as 100x150mm, 1 to " +
                            std::to_string(static_cast<int>(kMaxPaperSide)) +
                            " mm a side (200 in: the largest page PDF readers take)");
  }
  Options.Sheet = *paper;
  return std::nullopt;
}

std::optional<std::string> TakeGrid(TCliOptions& Options, std::string_view Value, std::string_view Option) {
  const auto grid = ParseGrid(Value);
  if (!grid) {
    return InvalidValue(Value, Option,
                        "COLSxROWS, each a whole number from 1 to " + std::to_string(kMaxGridCells) + ", such as 3x8");
  }
  Options.Grid = *grid;
  return std::nullopt;
}

std::optional<std::string> TakeMargins(TCliOptions& Options, std::string_view Value, std::string_view Option) {
  const auto margins = ParseMargins(Value);
  if (!margins) {
    return InvalidValue(Value, Option,
                        "millimetres, one value or four as TOP,RIGHT,BOTTOM,LEFT, such as 10 or 8,5,8,5");
  }
  Options.Margins = *margins;
  return std::nullopt;
}

// These are named arrays because TakeName takes their address as a template argument, and a string
// literal cannot be one. A string_view would not fit the const char* parameter either.
constexpr char kFileName[] = "a file name";
constexpr char kOutputName[] = "a file name, or - for standard output";
constexpr char kInputName[] = "a file name, or - for standard input";

// The TApply of an option that takes a file name into Field; Expected says
// what it is when the value is empty.
template <auto Field, const char* Expected>
std::optional<std::string> TakeName(TCliOptions& Options, std::string_view Value, std::string_view Option) {
  // "--read=" or an empty quoted argument ends here. Nothing else about the name is tested at this
  // point, neither that the file exists nor that it can be opened.
  if (Value.empty()) return InvalidValue(Value, Option, Expected);
  Options.*Field = std::string(Value);
  return std::nullopt;
}

// The TApply of an option without a value that sets Field.
template <auto Field>
std::optional<std::string> TakeFlag(TCliOptions& Options, std::string_view, std::string_view) {
  // The value is ignored, for ParseArguments refuses one for these options and passes an empty
  // view. Repeating a flag changes nothing.
  Options.*Field = true;
  return std::nullopt;
}

}  // namespace

// Each row gives the short letter (0 for none), the long name, the value's placeholder, its kind
// and words, the section, the help text and the function that applies it. The section is more than
// a heading: SettleDecode uses it to decide which options go with --decode, so a new row must
// stand in the right one. Payload rows with an empty help text are described in the text of their
// main option. Names in braces such as {types} and {alpha} stand for text that is not written out
// here.
std::span<const TOptionRow> OptionTable() {
  using enum TValueKind;
  using enum THelpSection;

  // Static storage matters: the returned span and the row pointers that FindShort, FindLong and
  // TGivenOption hand on point into this array.
  static constexpr TOptionRow kOptions[] = {
      {'e', "encoding", "N", Words, "0 1 2 3 4 5 6 7 8 9 10", Options,
       "encoding index (default 0):\n"
       "  0 automatic: numeric, alphanumeric or byte\n"
       "  1 numeric   2 alphanumeric   3 byte ISO-8859-1\n"
       "  4 byte UTF-8 with byte-order mark   5 byte UTF-8\n"
       "  6 URL form   7 byte Windows-1251\n"
       "  8 the smallest symbol: numeric, alphanumeric, byte and Kanji segments as make it smallest, within what "
       "readers need: bytes beyond ASCII after one ECI designator, ECI 3 when the text is all ISO-8859-1 (its "
       "default, but readers guess without one: zbar shows \"\u00C0\" as a katakana) and ECI 26 (UTF-8) "
       "otherwise; Kanji segments only before the designator (readers take them in its character set after it) "
       "and only for Japanese text (--kanji); beside Kanji segments no \"\\\" or \"~\" in bytes before the "
       "designator (readers show them as \"\u00A5\" and \"\u203E\"). The symbols of a --split group keep "
       "these rules as one text\n"
       "  9 ECI 26, then byte UTF-8 (no byte-order mark)\n"
       "  10 ECI 22, then byte Windows-1251\n"
       "An ECI designator tells the reader the character set: most phone readers and zbar follow ECI 26; readers "
       "that ignore it, or misread ECI 22 (zbar 0.23 does), show other characters. Characters an encoding cannot "
       "carry are left out or replaced, with a warning naming how many",
       [](TCliOptions& o, std::string_view v, std::string_view opt) {
         // EncodingGiven tells an explicit -e 0 from the default 0, which SymbolSettings needs for
         // --bytes: -8 alone means encoding 3, but -8 -e 0 keeps 0.
         auto error = TakeNumber<&TCliOptions::Encoding, 0, 10>(o, v, opt);
         if (!error) o.EncodingGiven = true;
         return error;
       }},
      {0, "kanji", "WHICH", Words, "japanese all none", Options,
       "with -e 8: which characters go into Kanji segments (13 bits a character, against 16 to 24 in UTF-8). "
       "japanese (default): kana, kanji, the ideographic punctuation and the full-width forms, and the other signs "
       "of Shift JIS (\"\u2026\", \"\u2192\", \"\u00D7\", ...) where they stand between those; all: every "
       "character Shift JIS holds in two bytes, Cyrillic and Greek letters too, for the last bits (a widely used "
       "phone reader reads no Kanji mode and shows nothing for such a symbol); none: no Kanji segments, for such "
       "readers",
       [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
         static constexpr std::pair<std::string_view, TKanjiSegments> kWhich[] = {
             {"japanese", TKanjiSegments::Japanese}, {"all", TKanjiSegments::All}, {"none", TKanjiSegments::None}};
         // The names must match exactly and in lower case. The field is an optional that stays
         // empty without the option, so SettleSymbol can tell that --kanji was given even when it
         // names the default.
         for (const auto& [name, which] : kWhich) {
           if (v == name) {
             o.Kanji = which;
             return std::nullopt;
           }
         }
         return InvalidValue(v, opt, "japanese, all or none");
       }},
      {'l', "level", "L", Words, "L M Q H", Options, "error-correction level L, M, Q or H (default L)",
       [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
         // Either case: "LMQHlmqh" holds each level at its index and index + 4.
         static constexpr std::string_view letters = "LMQHlmqh";
         // The size is tested first, so v[0] is not read from an empty value and "LM" does not
         // pass as L.
         const auto i = v.size() == 1 ? letters.find(v[0]) : std::string_view::npos;
         if (i == std::string_view::npos) return InvalidValue(v, opt, "L, M, Q or H");
         // 'Q' is found at 2 and 'q' at 6, and both give 2. The order L, M, Q, H is the numbering
         // that LevelLetter reads back and that SettleSymbol relies on when it takes 3 for H.
         o.Level = static_cast<std::uint8_t>(i % 4);
         return std::nullopt;
       }},
      {'q', "quiet-zone", "N", Number, "", Options, "light margin in modules, 0 to 100 (default 4)",
       TakeNumber<&TCliOptions::QuietZone, 0, 100>},
      {'t', "type", "TYPE", OutputTypes, "", Options,
       "text output: txt ('#' dark, '.' light, one line a row) or utf8 (half blocks, two rows a line); default utf8 "
       "when standard output is a terminal, else txt.\n"
       "With -o, the picture format: {types}, whatever the file name's extension",
       [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
         // The last -t counts, whichever kind it names.
         if (const auto type = OutputTypeByName(v)) {
           // Each branch clears the other field, so at most one of Type and PictureType is set.
           // With -t txt -t png only png remains; without the reset SettlePicture would refuse the
           // pair because of a txt that no longer counts.
           o.Type = *type;
           o.PictureType.reset();
         } else if (const auto format = PictureFormatByName(v)) {
           o.PictureType = *format;
           o.Type.reset();
         } else {
           // The list is built from the same tables that the lookups use, text types first, so a
           // new type shows up in the message by itself.
           std::string names;
           for (const auto& [outputType, name] : kOutputTypes) {
             names += name;
             names += ", ";
           }
           return InvalidValue(v, opt, names + PictureTypeNames());
         }
         return std::nullopt;
       }},
      {'o', "output", "FILE", PictureFile, "", Options,
       "save the symbol as a picture (black on white unless --fg and --bg say otherwise) instead of printing it; "
       "the format follows the extension ({extensions}, any case) unless -t names it. \"-o -\" writes the picture "
       "to standard output and needs -t; {binary} are not written to a terminal. A picture type with -t but no -o "
       "is refused. An existing FILE is replaced only once the new picture is complete, keeping its owner and "
       "permissions; a link is followed to the file it leads to and stays a link, but in a shared sticky folder "
       "such as /tmp only a link or file of the user's own or of the folder's owner is used; a device or a pipe is "
       "written in place; a descriptor already open (/dev/stdout, /proc/self/fd/N) is written through as it is "
       "open, never truncated, and refused when open only for reading",
       TakeName<&TCliOptions::OutputPath, kOutputName>},
      {'s', "scale", "N", Number, "", Options,
       "pixels a module in the picture, 1 to 100 (default 4; the window saves at 1 with -c 1: -s 1 -c 1 gives its "
       "picture)",
       TakeNumber<&TCliOptions::Scale, kMinDotSize, kMaxDotSize>},
      {0, "fg", "COLOUR", Text, "", Options,
       "colour of the dark modules, RRGGBB or RRGGBBAA in hexadecimal (default 000000); AA is the alpha, FF opaque, "
       "and other alphas only go into {alpha}",
       TakeColour<&TCliOptions::Foreground>},
      {0, "bg", "COLOUR", Text, "", Options,
       "colour of the background, the same way (default FFFFFF; FFFFFF00 is transparent). On the terminal a --fg "
       "lighter than --bg draws the light modules",
       TakeColour<&TCliOptions::Background>},
      {0, "dpi", "N", Number, "", Options,
       "resolution recorded in the picture, 1 to 10000 pixels per inch (default 96): png pHYs, jpg density, bmp "
       "pixels per metre, svg width and height in inches, the pdf page and the eps bounding box (-s 8 --dpi 300 "
       "prints 8/300 inch a module)",
       TakeNumber<&TCliOptions::Dpi, kMinDpi, kMaxDpi>},
      {0, "size", "SIZE", Text, "", Options,
       "the printed size of the picture, such as 40mm, 1.5in or 300px, instead of -s. An svg, pdf or eps without "
       "--dpi is SIZE a side exactly; with --dpi, and in the other formats, every module is the largest whole "
       "number of pixels (printer dots at --dpi) for which the picture fits into SIZE a side",
       [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
         // Checked for its form here, turned into pixels once --dpi is known.
         if (!ParseSize(v)) return InvalidValue(v, opt, kSizeForm);
         // The text itself is stored, not the parsed size. SettlePicture parses it again and uses
         // the result without a test, which holds only because a value that ParseSize refuses does
         // not get past this function.
         o.Size = std::string(v);
         return std::nullopt;
       }},
      {'c', "corner", "N", Number, "", Options,
       "thickness of the corner line in pixels, 0 to 100 (default 0: none): a margin round the symbol, dark along "
       "the lower right. The picture is modules x scale + 2 x corner pixels wide and high (the quiet zone's modules "
       "included)",
       TakeNumber<&TCliOptions::Corner, kMinCornerThickness, kMaxCornerThickness>},
      {'r', "read", "FILE", File, "", Options, "take the text from FILE, read whole (16 MiB at most)",
       TakeName<&TCliOptions::ReadPath, kFileName>},
      {'8', "bytes", "", None, "", Options,
       "take the text (argument, -r FILE or standard input) as raw bytes, not UTF-8: each byte is written as it is "
       "in byte mode (encoding 3 unless -e says otherwise)",
       TakeFlag<&TCliOptions::Bytes>},
      {0, "min-version", "N", Number, "", Options,
       "use version N (1 to 40) or larger (default 1: the smallest that holds the text)",
       [](TCliOptions& o, std::string_view v, std::string_view opt) {
         // MinVersionGiven makes --min-version 1 differ from no option at all, though the number
         // is the same. SettleSymbol needs that to refuse it beside --symbol-version or --micro.
         auto error = TakeNumber<&TCliOptions::MinVersion, 1, 40>(o, v, opt);
         if (!error) o.MinVersionGiven = true;
         return error;
       }},
      {0, "micro", "", None, "", Options,
       "make a Micro QR symbol: the smallest of M1 to M4 that holds the text at the level (M1 holds up to 5 "
       "digits and detects errors only, at level L; M2 and M3 take L and M, M4 L, M and Q; none takes H). No ECI "
       "(encodings 9 and 10), no --split; readers want a quiet zone of 2 modules at least, and many phone readers "
       "and zbar read no Micro QR",
       TakeFlag<&TCliOptions::Micro>},
      {0, "symbol-version", "N", Text, "", Options,
       "exactly version N, 1 to 40 (M1 to M4 with --micro), instead of the smallest that holds the text; a text "
       "too long for it exits 1 saying how many of its characters fit",
       [](TCliOptions& o, std::string_view v, std::string_view) -> std::optional<std::string> {
         o.SymbolVersionText = std::string(v);  // settled once --micro is known
         return std::nullopt;
       }},
      {0, "mask", "N", Number, "", Options,
       "data mask N, 0 to 7 (0 to 3 with --micro), instead of the one the standard's evaluation prefers",
       [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
         // The wider range of QR Code is accepted here because --micro may come later on the
         // command line; SettleSymbol then refuses 4 to 7 for Micro QR.
         const auto n = ParseNumber(v, 0, 7);
         if (!n) return InvalidValue(v, opt, WholeNumber(0, 7));
         o.Mask = *n;
         return std::nullopt;
       }},
      {0, "split", "N", Words, "auto 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", Options,
       "structured append: the text in N symbols (2 to 16), or with auto in the fewest (at most 16) that hold a text "
       "too long for one (a text that fits one gives one symbol). Each symbol carries its position, the count and "
       "the parity of the whole text, and readers join the group back into the text (zbar when all its symbols are "
       "in one picture); saved to -o PATTERN with {n} for the symbol's number (from 1), as --batch does; --info "
       "lists each symbol",
       [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
         if (v == "auto") {
           // 0 stands for auto and cannot clash with a count, since counts start at 2. The field
           // is an optional, so code that asks whether --split was given must test that it holds
           // something, not that it differs from 0.
           o.Split = 0;
           return std::nullopt;
         }
         const auto n = ParseNumber(v, 2, 16);
         if (!n) return InvalidValue(v, opt, "auto or " + WholeNumber(2, 16));
         o.Split = *n;
         return std::nullopt;
       }},
      {0, "batch", "FILE", FileOrStdin, "", Options,
       "one symbol for every line of FILE (- for standard input; line ends LF or CR LF; an empty line is a symbol "
       "too), each saved to -o PATTERN, where {n} is the line number and {n:W} the line number padded with zeros "
       "to W digits (1 to 20). A regular FILE may be of any length; {n} is padded to the width of its line count: -o "
       "label-{n}.png "
       "gives label-0001.png ... Standard input and pipes are taken as lines arrive, each picture written at its "
       "line end, and {n} is not padded (label-1.png; {n:4} gives label-0001.png). Exit 1 when some lines could not "
       "be encoded (their numbers on standard error; the others are written), 2 at the first line whose symbol "
       "does not fit --size, 3 at the first file that cannot be written (the batch stops; files written stay)",
       TakeName<&TCliOptions::BatchPath, kInputName>},
      {0, "csv", "", None, "", Options,
       "with --batch: FILE is CSV (fields separated by commas, semicolons or tabs as the header line has them, "
       "--csv-delimiter; in double quotes they may hold delimiters, line breaks and doubled quotes; UTF-8 or "
       "Windows-1251, --csv-charset; line ends LF or CR LF) whose first line names the columns. Every line after it (a "
       "record) is a symbol of "
       "the text in the first column, or in --data-column's, saved to -o PATTERN where {COLUMN} is the record's "
       "field in that column, made safe as a file name ('/' and control characters become '_', and so does a "
       "leading '-' or '.'; an empty field gives the line number), and {n} the number of the line the record "
       "starts on (the header is line 1). The whole FILE is read first (16 MiB at most), and a column that the "
       "header lacks or two records that make one file name are refused (exit 2) before any picture is written; "
       "this check and the batch take at most about as much memory again as FILE. "
       "With --sheet the records are the labels of a sheet instead",
       TakeFlag<&TCliOptions::Csv>},
      {0, "data-column", "NAME", Text, "", Options,
       "the column of a --csv batch whose text is encoded (default: the first)",
       [](TCliOptions& o, std::string_view v, std::string_view) -> std::optional<std::string> {
         // Any text is accepted, an empty one too: whether the column exists can be told only from
         // the header line of the file, which is not read here.
         o.DataColumn = std::string(v);
         return std::nullopt;
       }},
      {0, "csv-delimiter", "D", Words, "comma semicolon tab", Options,
       "the delimiter between the fields of a --csv batch: comma, semicolon or tab (or the character itself; "
       "default: of these, the one the header line has most of outside quotes, comma on a tie)",
       [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
         // Each delimiter is listed under its word and under the character itself, so
         // "--csv-delimiter ';'" and "--csv-delimiter semicolon" mean the same. The field stays
         // empty without the option, which leaves the choice to the header line.
         static constexpr std::pair<std::string_view, char> kDelimiters[] = {
             {"comma", ','}, {",", ','}, {"semicolon", ';'}, {";", ';'}, {"tab", '\t'}, {"\t", '\t'}};
         for (const auto& [name, delimiter] : kDelimiters) {
           if (v == name) {
             o.CsvDelimiter = delimiter;
             return std::nullopt;
           }
         }
         return InvalidValue(v, opt, "comma, semicolon or tab");
       }},
      {0, "csv-charset", "CHARSET", Words, "utf-8 cp1251", Options,
       "the character set of a --csv batch: utf-8 or cp1251 (Windows-1251, as Russian spreadsheets export; "
       "default: utf-8 when the file starts with its byte-order mark or is UTF-8 throughout, else cp1251). Every "
       "field is taken as text in it: a line with a field that is not (invalid UTF-8, or the byte 0x98 that "
       "Windows-1251 lacks) is refused, exit 2, before any picture is written",
       [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
         // A few fixed spellings are compared exactly; "Utf-8", for one, is refused. Without the
         // option CsvCharset stays empty, which is different from choosing utf-8.
         if (v == "utf-8" || v == "utf8" || v == "UTF-8") {
           o.CsvCharset = TCsvCharset::Utf8;
         } else if (v == "cp1251" || v == "windows-1251" || v == "CP1251") {
           o.CsvCharset = TCsvCharset::Windows1251;
         } else {
           return InvalidValue(v, opt, "utf-8 or cp1251");
         }
         return std::nullopt;
       }},
      {'j', "jobs", "N", Number, "", Options, "workers of a batch, 1 to 256 (default: the number of processors)",
       TakeNumber<&TCliOptions::Jobs, 1, kMaxJobs>},
      {0, "sheet", "PAPER", Words, "A4 Letter", Options,
       "with --batch: every line's (with --csv every record's) symbol on label sheets instead, one PDF (-o FILE.pdf, "
       "or -o - -t pdf) of as many "
       "pages as the lines need, in their order. PAPER is A4, Letter or WxHmm (such as 100x150mm), 1 to 5080 mm a side "
       "(the largest page PDF readers take). Every module is "
       "the same whole number of dots at --dpi: -s N, else the largest at which the batch's largest symbol fits its "
       "cell (and --size, when given); each symbol is centred in its cell. Exit 2 when a symbol is larger than its "
       "cell at one dot a module (or at -s N), 1 when a line cannot be encoded: no sheet is written",
       TakeSheet},
      {0, "grid", "COLSxROWS", Text, "", Options,
       "cells a page of --sheet, across and down, 1 to 1000 each, such as 3x8; exit 2 when they leave no room for "
       "the smallest symbol",
       TakeGrid},
      {0, "margins", "MM", Text, "", Options,
       "margins of --sheet in millimetres: one value for all four sides, or TOP,RIGHT,BOTTOM,LEFT (default 0: the "
       "grid takes the whole paper, as label stock is cut)",
       TakeMargins},
      {0, "caption", "", None, "", Options,
       "with --sheet: the line's text under its symbol in 8-point DejaVu Sans, shortened with an ellipsis to the "
       "cell's width less 1 mm a side (with --csv the data column's text)",
       TakeFlag<&TCliOptions::Caption>},
      {0, "caption-column", "NAME", Text, "", Options,
       "with --sheet and --csv: the caption (as --caption draws it) is the record's field in the column NAME "
       "instead; exit 2 when the header lacks it",
       [](TCliOptions& o, std::string_view v, std::string_view) -> std::optional<std::string> {
         // Also switches Caption on, so code that asks whether there are captions needs to test
         // one flag only, and CaptionColumn then says where their text comes from.
         o.CaptionColumn = std::string(v);
         o.Caption = true;
         return std::nullopt;
       }},
      {0, "info", "", None, "", Options,
       "print what was encoded (version, mask, mode, level, modules, encoding, segments, data bits of the version's "
       "capacity, filtered text) instead of the symbol; with -o FILE the picture is saved as well (not with -o -, "
       "which needs standard output)",
       TakeFlag<&TCliOptions::Info>},
      {0, "verify", "", None, "", Options,
       "read every picture back when it is written (bmp, jpg and png from the file, emf and svg from the raster "
       "they describe at the size written) with a QR Code reader (zbar) and check that it gives the symbol's data, "
       "segment by segment; without -o the symbol as printed is checked. A picture wider than 2048 pixels is read "
       "at a smaller whole number of pixels a module, a black-on-white bmp or png of an even dot size at 2; a Micro QR "
       "symbol (zbar "
       "reads none) and a bmp, jpg or png of "
       "more than 268435456 pixels are \"not checked\", which is said and is no failure. A look that many readers "
       "fail on (light on dark, a contrast below 3:1, no quiet zone) is warned of. Exit 4 when one does not read back "
       "(the file "
       "stays; with --batch the lines are listed and the others are written)",
       TakeFlag<&TCliOptions::Verify>},
      {0, "decode", "FILE...", None, "", Reading,
       "print the text of every QR Code symbol in each picture (png, bmp or jpg; - for standard input) as it is, "
       "one line a symbol, dark on light and light on dark, in reading order (rows top to bottom, each left to "
       "right); with more than one FILE each line starts with \"FILE: \". A picture that holds none or cannot be "
       "read is named on standard error and the next one is read; exit 1 when one was. The options of making a "
       "symbol do not go with it.\n"
       "Each picture is read within a budget: {decodebudget}",
       TakeFlag<&TCliOptions::Decode>},
      {'0', "null", "", None, "", Reading,
       "end each symbol's text with a NUL byte instead of a line end, for texts that hold line breaks (xargs -0, "
       "read -d '')",
       TakeFlag<&TCliOptions::NullSeparated>},
      {0, "escape", "", None, "", Reading,
       "print each text escaped as --info escapes it (a line break as \\n, a backslash as \\\\, control "
       "characters as \\xHH), one line a symbol whatever it holds",
       TakeFlag<&TCliOptions::Escaped>},
      // The payloads (CliPayloads.h): each main option with the options that
      // go with it, settled once all are read.
      {0, "wifi", "SSID", Text, "", Payloads,
       "a Wi-Fi network: --password P, --auth WPA, WEP or nopass (default WPA with a password, else nopass), "
       "--hidden for a network that hides its name",
       TakePayloadKind},
      {0, "password", "P", Text, "", Payloads, "", TakePayloadField},
      {0, "auth", "AUTH", Words, "WPA WEP nopass", Payloads, "", TakePayloadField},
      {0, "hidden", "", None, "", Payloads, "", TakePayloadField},
      {0, "vcard", "NAME", Text, "", Payloads,
       "a contact as a vCard 3.0 (the last word of NAME is the family name): --phone N and --email A (each as often "
       "as needed), --org, --title, --url, --address, --note",
       TakePayloadKind},
      {0, "mecard", "NAME", Text, "", Payloads, "the same as a MeCard (without --title)", TakePayloadKind},
      {0, "phone", "N", Text, "", Payloads, "", TakePayloadField},
      {0, "email", "A", Text, "", Payloads, "", TakePayloadField},
      {0, "org", "ORG", Text, "", Payloads, "", TakePayloadField},
      {0, "title", "TITLE", Text, "", Payloads, "", TakePayloadField},
      {0, "url", "URL", Text, "", Payloads, "", TakePayloadField},
      {0, "address", "ADDRESS", Text, "", Payloads, "", TakePayloadField},
      {0, "note", "TEXT", Text, "", Payloads, "", TakePayloadField},
      {0, "mailto", "ADDRESS", Text, "", Payloads, "an e-mail: --subject S, --body TEXT", TakePayloadKind},
      {0, "subject", "S", Text, "", Payloads, "", TakePayloadField},
      {0, "body", "TEXT", Text, "", Payloads, "", TakePayloadField},
      {0, "tel", "NUMBER", Text, "", Payloads, "a phone call", TakePayloadKind},
      {0, "sms", "NUMBER", Text, "", Payloads, "a text message: --body TEXT", TakePayloadKind},
      {0, "geo", "LAT,LON[,ALT]", Text, "", Payloads, "a place in decimal degrees (altitude in metres)",
       TakePayloadKind},
      {0, "event", "TITLE", Text, "", Payloads,
       "a calendar event: --start and --end as YYYY-MM-DD (a whole day; --end is the last day, 9999-12-30 at the "
       "latest) "
       "or YYYY-MM-DD HH:MM "
       "(local time; a final Z for UTC), --location, --note",
       TakePayloadKind},
      {0, "start", "TIME", Text, "", Payloads, "", TakePayloadField},
      {0, "end", "TIME", Text, "", Payloads, "", TakePayloadField},
      {0, "location", "PLACE", Text, "", Payloads, "", TakePayloadField},
      {'h', "help", "", None, "", Program, "print this help and exit", TakeFlag<&TCliOptions::Help>},
      {0, "version", "", None, "", Program, "print the version, the copyright and the licence, and exit",
       TakeFlag<&TCliOptions::Version>},
  };
  return kOptions;
}

namespace {

const TOptionRow* FindShort(char Name) {
  for (const auto& entry : OptionTable()) {
    // Rows without a letter hold 0, so without the first test a NUL character as Name would match
    // the first such row.
    if (entry.Short != 0 && entry.Short == Name) return &entry;
  }
  return nullptr;
}

// Prefix, then Text in single quotes with what is not printable escaped,
// then Suffix.
std::string Quoted(std::string_view Prefix, std::string_view Text, std::string_view Suffix = {}) {
  // Builds messages such as: option '--fg' needs a value. The text is usually something the user
  // typed, hence the escaping.
  std::string s(Prefix);
  s += '\'';
  s += EscapeNonPrintable(Text, '\'');
  s += '\'';
  s += Suffix;
  return s;
}

// The row of a long option given by its name or, as GNU tools take them, by
// a prefix that begins no other option's name: "--lev" is --level. A prefix
// of several is refused with a message naming each.
std::variant<const TOptionRow*, std::string> FindLong(std::string_view Spelled) {
  // Spelled must start with "--" and must not contain the "=" or the value; ParseArguments cuts
  // both off before it calls.
  const std::string_view name = Spelled.substr(2);
  std::vector<const TOptionRow*> candidates;
  for (const auto& entry : OptionTable()) {
    // An exact name wins at once, whatever candidates were gathered before. Without this "--csv"
    // could not be used, as it also begins --csv-delimiter and --csv-charset; the same goes for
    // "--caption" and --caption-column.
    if (entry.Long == name) return &entry;
    // An argument such as "--=x" leaves an empty name, which every option's name would begin with.
    // Skipping it makes the answer "unknown option" instead of a list of the whole table.
    if (!name.empty() && entry.Long.starts_with(name)) candidates.push_back(&entry);
  }
  // Payload and reading options take part in the search too, so a new row can make an abbreviation
  // ambiguous that worked before. "--ca" fits --caption and --caption-column and is refused, while
  // "--caption-" fits one and is taken.
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty()) return Quoted("unknown option ", Spelled);
  std::vector<std::string> names;
  for (const TOptionRow* candidate : candidates) names.push_back("--" + std::string(candidate->Long));
  return Quoted("option ", Spelled, " is ambiguous: " + WordList(names, " or "));
}

// "(.bmp, .emf, .jpg, .jpeg, .png, .svg)": the supported extensions as a list.
std::string ExtensionList() { return "(" + WordList(PictureExtensions(), ", ") + ")"; }

// An option as the user gave it, and its row.
struct TGivenOption {
  // Points into the static table of OptionTable, so it stays valid after the parse and is not to
  // be freed.
  const TOptionRow* Row;
  std::string Spelled;  // "-s", "--fg"
};

// --decode reads pictures and makes none: every option of making one (the
// rows of the Options and Payloads sections) is refused alike, and the
// options of reading go only with --decode.
std::optional<std::string> SettleDecode(const TCliOptions& Options, const std::vector<TGivenOption>& Given) {
  // Goes through the options in the order they were given, so the message names the first one that
  // does not fit. Options of the Program section, --help and --version, pass in both cases.
  for (const TGivenOption& option : Given) {
    const THelpSection section = option.Row->Section;
    if (Options.Decode && section != THelpSection::Reading && section != THelpSection::Program) {
      return "--decode reads pictures and makes none: leave out " + option.Spelled;
    }
    if (!Options.Decode && section == THelpSection::Reading) {
      return option.Spelled + " goes with --decode: add --decode FILE...";
    }
  }
  // --decode may stand without pictures when help or the version is asked for, as nothing is read
  // then.
  if (Options.Decode && Options.DecodePaths.empty() && !Options.Help && !Options.Version) {
    return "--decode needs the pictures to read: --decode FILE...";
  }
  return std::nullopt;
}

// Settles --kanji, --micro, --symbol-version, --mask and --split; gives a message
// when they do not go together.
std::optional<std::string> SettleSymbol(TCliOptions& Options) {
  // Even "--kanji japanese", which only names the default, is refused without -e 8.
  if (Options.Kanji && Options.Encoding != kSmallestEncoding) {
    return "--kanji chooses the segments of encoding 8: add -e 8";
  }
  if (Options.SymbolVersionText) {
    const std::string_view v = *Options.SymbolVersionText;
    // True for an M in either case followed by one more character; the digit itself is checked
    // below. With --micro "M2" gives 2, while a plain "2" is refused because the M is required
    // there.
    const bool micro = v.size() == 2 && (v[0] == 'M' || v[0] == 'm');
    if (Options.Micro) {
      const auto n = micro ? ParseNumber(v.substr(1), 1, 4) : std::nullopt;
      if (!n) return InvalidValue(v, "--symbol-version", "M1, M2, M3 or M4 with --micro");
      Options.SymbolVersion = *n;
    } else {
      if (micro) return "--symbol-version " + std::string(v) + " is a Micro QR version: add --micro";
      const auto n = ParseNumber(v, 1, 40);
      if (!n) return InvalidValue(v, "--symbol-version", WholeNumber(1, 40) + ", or M1 to M4 with --micro");
      // The same field holds 1 to 4 for Micro QR and 1 to 40 for QR Code, so SymbolVersion means
      // nothing without Options.Micro beside it.
      Options.SymbolVersion = *n;
    }
    // Stands after the checks of the value, so a malformed version is reported before the conflict
    // between the two options.
    if (Options.MinVersionGiven) return "--symbol-version and --min-version both choose the version: give one of them";
  }
  if (Options.Micro) {
    if (Options.Mask && *Options.Mask > 3) {
      return "invalid value '" + std::to_string(*Options.Mask) + "' for --mask: Micro QR has masks 0 to 3";
    }
    // Level 3 is H. It is refused whichever M version is asked for, since none of them has it.
    if (Options.Level == 3) return "Micro QR has no level H: use -l L, M or Q (Q only in M4)";
    if (Options.Encoding == 9 || Options.Encoding == 10) {
      return "Micro QR has no ECI designator: encodings 9 and 10 do not go with --micro";
    }
    if (Options.MinVersionGiven) return "--min-version applies to QR Code: with --micro use --symbol-version M1 to M4";
    if (Options.Split) return "Micro QR has no structured append: leave out --split or --micro";
  }
  // Tests whether the option was given, so it holds for auto too, which is stored as 0.
  if (Options.Split) {
    if (Options.BatchPath) return "--split and --batch both make several symbols: give one of them";
    if (Options.Verify)
      return "--verify reads one symbol at a time, and readers join a group only all at once: leave it out with "
             "--split";
    // With -o the name must hold {n}, or the symbols of the group would share one file name, and
    // --info does not make up for that. Without -o there is no file to write, and --info is then
    // required to list the symbols.
    if (Options.OutputPath ? !HasLineNumber(*Options.OutputPath) : !Options.Info) {
      return "--split writes one picture a symbol: add -o PATTERN with {n} for the symbol's number, such as -o "
             "part-{n}.png (or --info to list the symbols)";
    }
  }
  return std::nullopt;
}

// Settles -o, -t, -s and -c into Options.Picture; gives a message when they
// do not go together.
std::optional<std::string> SettlePicture(TCliOptions& Options) {
  // The checks on CSV, sheet and batch stand before the early return for a missing -o, since
  // several of them are about that very lack.
  if (Options.Csv && !Options.BatchPath) return "--csv reads a batch as CSV: add --batch FILE";
  if (Options.DataColumn && !Options.Csv) return "--data-column names a column of a CSV batch: add --csv";
  // One test serves both options; when both were given, the message names --csv-delimiter.
  if ((Options.CsvDelimiter || Options.CsvCharset) && !Options.Csv) {
    return std::string(Options.CsvDelimiter ? "--csv-delimiter" : "--csv-charset") +
           " says how a CSV batch is written: add --csv";
  }
  if (Options.CaptionColumn && !Options.Csv) {
    return "--caption-column names a column of a CSV batch: add --csv (a batch of lines has its line as the "
           "caption: --caption)";
  }
  // --sheet needs --batch, --grid and -o, asked for one at a time, so a bare --sheet is told about
  // --batch first. --margins stays optional.
  if (Options.Sheet) {
    if (!Options.BatchPath) return "--sheet lays out the symbols of a batch: add --batch FILE";
    if (!Options.Grid) return "--sheet needs the cells of a page: add --grid COLSxROWS, such as --grid 3x8";
    if (!Options.OutputPath) return "--sheet writes one PDF: add -o FILE.pdf";
    if (Options.Verify) return "--verify does not read a sheet back: leave it out with --sheet";
    // 0 means that -j was not given, for the option itself takes no number below 1.
    if (Options.Jobs != 0) return "-j (--jobs) does not apply to --sheet: a sheet is written by one worker";
  } else if (Options.Grid || Options.Margins || Options.Caption) {
    // --caption-column also sets Caption, so it is looked at before the plain flag; otherwise the
    // message would name an option the user did not give.
    return std::string(Options.Grid            ? "--grid"
                       : Options.Margins       ? "--margins"
                       : Options.CaptionColumn ? "--caption-column"
                                               : "--caption") +
           " lays out a label sheet: add --sheet A4, Letter or WxHmm";
  }
  // A CSV batch may tell its files apart by {n} or by a column's field, a batch of lines by {n}
  // alone, hence the two different tests of the pattern. A sheet is one file and needs neither.
  if (Options.Csv && !Options.Sheet) {
    if (!Options.OutputPath || !HasNameField(*Options.OutputPath)) {
      return "--batch --csv writes one picture a record: add -o PATTERN with {n} or a {COLUMN}, such as -o "
             "{name}.png";
    }
  } else if (Options.BatchPath && !Options.Sheet) {
    if (!Options.OutputPath || !HasLineNumber(*Options.OutputPath)) {
      return "--batch writes one picture a line: add -o PATTERN with {n} for the line number, such as -o "
             "label-{n}.png";
    }
  }
  if (Options.BatchPath) {
    if (Options.Text || Options.ReadPath) return "--batch takes its texts from its file: leave out TEXT and -r";
    if (Options.Info) return "--info prints one symbol: leave it out with --batch";
  } else if (Options.Jobs != 0) {
    return "-j (--jobs) only applies to --batch";
  }
  if (Options.ReadPath && Options.Text) {
    return "the text comes either from -r FILE or from the command line, not both";
  }
  // From here on the symbol is printed as text, so options that shape a picture are refused rather
  // than ignored. They are optionals, so "-s 4" is refused even though it equals the default.
  // Opaque colours pass, because --fg and --bg matter on the terminal as well. The return leaves
  // Options.Picture unset.
  if (!Options.OutputPath) {
    if (Options.Dpi) return "--dpi only applies to a picture: add -o FILE";
    if (Options.Size) return "--size only applies to a picture: add -o FILE";
    if (!Options.Foreground.Opaque() || !Options.Background.Opaque()) {
      return "an alpha other than FF applies only to a " + AlphaFormatNames() + " picture: add -o FILE";
    }
    if (Options.PictureType) {
      return std::string("-t ") + PictureFormatName(*Options.PictureType) +
             " writes a picture: add -o FILE, or -o - for standard output";
    }
    if (Options.Scale) return "-s (--scale) only applies to a picture: add -o FILE";
    if (Options.Corner) return "-c (--corner) only applies to a picture: add -o FILE";
    return std::nullopt;
  }
  // Filled as a local and stored at the very end, so a refusal on the way leaves Options.Picture
  // untouched.
  TPictureOutput picture;
  picture.Path = *Options.OutputPath;
  picture.Scale = Options.Scale.value_or(kDefaultScale);
  picture.Corner = Options.Corner.value_or(kDefaultCorner);
  picture.Foreground = Options.Foreground;
  picture.Background = Options.Background;
  picture.Dpi = Options.Dpi.value_or(kDefaultDpi);
  if (Options.Size) {
    if (Options.Scale) return "-s and --size both set the size of a module: give one of them";
    // ParseSize cannot come back empty here, as --size was refused earlier if it did. Without
    // --dpi the default of 96 applies: 40mm is 151.18 pixels and gives 151.
    const auto pixels = SizeInPixels(*ParseSize(*Options.Size), picture.Dpi);
    if (!pixels) {
      return "--size " + EscapeNonPrintable(*Options.Size, '\'') + " at " + std::to_string(picture.Dpi) +
             " pixels per inch is not from 1 to 1000000 pixels: change the size or --dpi";
    }
    // FitSide is the bound in pixels a side. Scale keeps its default next to it, so whoever reads
    // the picture settings has to look at FitSide first.
    picture.FitSide = *pixels;
  }
  // Type is set only by -t txt or -t utf8, which make no sense for a file.
  if (Options.Type) {
    return std::string("-t ") + std::string(OutputTypeName(*Options.Type)) +
           " is text for the terminal; with -o use a picture type: " + PictureTypeNames();
  }
  // The format comes from -t if it names one, otherwise from the extension: -o a.png -t pdf writes
  // a PDF into a.png. Standard output has no extension to go by, so there -t is required.
  if (Options.PictureType) {
    picture.Format = *Options.PictureType;
  } else if (picture.ToStandardOutput()) {
    return "-o - writes the picture to standard output and needs its format: add -t " + PictureTypeNames();
  } else {
    const std::string extension = PictureExtension(picture.Path);
    // An extension that is nothing but a dot counts as none and gets the message that asks for
    // one, not the one about an unsupported extension.
    if (extension.empty() || extension == ".") {
      return "cannot tell the picture format of " + QuotedPath(picture.Path) + ": add an extension " + ExtensionList() +
             " or use -t";
    }
    const auto format = PictureFormatForExtension(extension);
    if (!format) {
      return "unsupported picture extension \"" + EscapeNonPrintable(extension, '"') + "\" in " +
             QuotedPath(picture.Path) + ": use " + PictureExtensionList() + ", or choose the format with -t";
    }
    picture.Format = *format;
  }
  // Has to wait until the format is settled, by -t or by extension. One colour with an alpha is
  // enough for the refusal: --bg FFFFFF00 goes with png but not with jpg.
  if (!PictureFormatHasAlpha(picture.Format) && (!picture.Foreground.Opaque() || !picture.Background.Opaque())) {
    return std::string(PictureFormatName(picture.Format)) +
           " pictures have no transparency: an alpha other than FF in --fg or --bg needs " + AlphaFormatNames();
  }
  // Without --dpi a picture whose size is a length is drawn at the size
  // asked; whole pixels (printer dots) only at a resolution given.
  if (Options.Size && !Options.Dpi && !Options.Sheet && PictureFormatDrawnToSize(picture.Format)) {
    // A size in pixels has no resolution of its own here, so the default one turns it into a
    // length: 300px is 300 / 96 = 3.125 inches. FitSide is already set and stays so beside
    // FitInches.
    const TPrintSize size = *ParseSize(*Options.Size);
    picture.FitInches = size.Pixels ? size.Value / kDefaultDpi : size.Value;
  }
  // Tests the settled format, so -o labels.png --sheet A4 is refused, while adding -t pdf to it is
  // accepted.
  if (Options.Sheet && picture.Format != TPictureFormat::pfPdf) {
    return std::string("--sheet writes a PDF, not a ") + PictureFormatName(picture.Format) +
           " picture: use -o FILE.pdf, or -t pdf";
  }
  if (Options.BatchPath && !Options.Sheet && picture.ToStandardOutput()) {
    return "--batch writes files: -o - cannot take them";
  }
  // Info text and picture bytes would be mixed in one stream, and neither could be read from it.
  if (Options.Info && picture.ToStandardOutput()) {
    return "--info and -o - would both write to standard output: write the picture to a file, or leave out "
           "--info";
  }
  Options.Picture = std::move(picture);
  return std::nullopt;
}

}  // namespace

// Args must not include the program's own name, since the loop starts at index 0. Options are
// applied as they are met, so for most of them the last one given counts. The first error ends the
// parse and is the only one reported. --help and --version are flags like the others here: they do
// not skip the checks of the remaining options.
TParseResult ParseArguments(const std::vector<std::string>& Args) {
  TCliOptions options;
  std::vector<std::string> positional;
  std::vector<TGivenOption> given;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string_view arg = Args[i];
    // The first "--" is dropped and makes the rest positional, even what starts with a dash. A
    // second "--" is therefore an ordinary argument.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.starts_with("--")) {
      const auto eq = arg.find('=');
      // Without "=" eq is npos and substr returns the whole argument. Only the first "=" divides,
      // so "--wifi=a=b" has the value "a=b".
      const std::string_view spelled = arg.substr(0, eq);
      auto found = FindLong(spelled);
      if (auto* error = std::get_if<std::string>(&found)) return TUsageError{std::move(*error)};
      const TOptionRow* entry = std::get<const TOptionRow*>(found);
      // Messages name the option in full, however it was abbreviated.
      const std::string option = "--" + std::string(entry->Long);
      std::string_view value;
      if (eq != std::string_view::npos) {
        // Even "--csv=" with nothing after the sign is refused, because the sign itself says that
        // a value was meant.
        if (!entry->TakesValue()) return TUsageError{Quoted("option ", option, " takes no value")};
        value = arg.substr(eq + 1);
      } else if (entry->TakesValue()) {
        if (i + 1 == Args.size()) return TUsageError{Quoted("option ", option, " needs a value")};
        // Takes the next argument whatever it looks like, so "--output -" works and "--output --"
        // would use "--" as the name. Moving i on keeps the value from being read again as an
        // argument. The view points into Args, which outlives the call to Apply.
        value = Args[++i];
      }
      // Apply gets the full name with its dashes; TakePayloadKind and TakePayloadField cut those
      // off to get the kind or the field's name.
      if (auto error = entry->Apply(options, value, option)) return TUsageError{std::move(*error)};
      // Kept for SettleDecode, which needs to know what was given and not only what the fields
      // hold now.
      given.push_back({entry, option});
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // Short options may be grouped (-h), and a value may follow at once
      // (-e5) or as the next argument (-e 5).
      for (std::size_t j = 1; j < arg.size(); ++j) {
        // The braces make a string of two characters. With parentheses the dash would be taken as
        // a count and the letter repeated that many times.
        const std::string option{'-', arg[j]};
        const TOptionRow* entry = FindShort(arg[j]);
        if (entry == nullptr) return TUsageError{Quoted("unknown option ", option)};
        std::string_view value;
        if (entry->TakesValue()) {
          // An option that takes a value ends its group. "-8r f.txt" sets --bytes and reads f.txt,
          // and "-e5" gives "5". An "=" is not special here: "-e=5" passes "=5", which is refused
          // as a number.
          if (j + 1 < arg.size()) {
            value = arg.substr(j + 1);
          } else if (i + 1 < Args.size()) {
            value = Args[++i];
          } else {
            return TUsageError{Quoted("option ", option, " needs a value")};
          }
          // The rest of the argument was the value or there was no rest, so the loop over the
          // letters must stop here.
          j = arg.size();
        }
        if (auto error = entry->Apply(options, value, option)) return TUsageError{std::move(*error)};
        given.push_back({entry, option});
      }
    } else {
      // The text, or with --decode (anywhere) the pictures.
      if (positional.empty()) options.TextAfterOptionsEnd = optionsEnded;
      // Also reached by a lone "-", which is too short to be an option. TextAfterOptionsEnd is
      // settled by the first positional argument, so later ones do not change it.
      positional.emplace_back(arg);
    }
  }
  // Must come before SettleDecode, which refuses --decode without paths. Waiting until the loop is
  // over lets the pictures stand before --decode as well as after it.
  if (options.Decode) options.DecodePaths = std::move(positional);
  if (auto error = SettleDecode(options, given)) return TUsageError{std::move(*error)};
  // Decoding makes no symbol, so the single-text rule and the remaining checks do not apply to it.
  if (options.Decode) return options;
  // Names the second argument, the first one too many, which is usually the second word of a text
  // without quotes.
  if (positional.size() > 1) {
    return TUsageError{
        Quoted("too many arguments: ", positional[1], " (the text is one argument; quote a text with spaces)")};
  }
  if (!positional.empty()) options.Text = std::move(positional.front());
  // When several rules are broken, the message comes from the earliest of these calls.
  // SettlePicture is last because it builds the result that the others do not need.
  if (auto error = SettlePayload(options)) return TUsageError{std::move(*error)};
  if (auto error = SettleSymbol(options)) return TUsageError{std::move(*error)};
  if (auto error = SettlePicture(options)) return TUsageError{std::move(*error)};
  return options;
}

std::string_view OutputTypeName(TOutputType Type) {
  for (const auto& [type, name] : kOutputTypes) {
    if (type == Type) return name;
  }
  return {};
}

std::optional<TOutputType> OutputTypeByName(std::string_view Name) {
  for (const auto& [type, name] : kOutputTypes) {
    if (name == Name) return type;
  }
  return std::nullopt;
}

bool TCliOptions::LightOnDark() const {
  // Relative brightness, ITU-R BT.601 weights.
  const auto brightness = [](const TColor& c) { return 299 * c.Red + 587 * c.Green + 114 * c.Blue; };
  // The weights add up to 1000 on both sides, so they need not be divided out. Yellow on blue
  // gives 886 x 255 = 225930 against 114 x 255 = 29070 and is true. Equal brightness is false, and
  // the alpha plays no part.
  return brightness(Foreground) > brightness(Background);
}

TSymbolSettings TCliOptions::SymbolSettings(const std::u16string& Data) const {
  // This is where defaults that depend on what was given are filled in. An encoding from -e stands
  // even with --bytes, a mask of -1 means that none was asked for, and without --kanji the
  // segments are those for Japanese text.
  return {.Data = Data,
          .Encoding = Bytes && !EncodingGiven ? 3 : Encoding,
          .ErrorCorrectionLevel = Level,
          .QuietZone = QuietZone,
          .MinVersion = MinVersion,
          .Micro = Micro,
          .SymbolVersion = SymbolVersion,
          .Mask = Mask.value_or(-1),
          .KanjiSegments = Kanji.value_or(TKanjiSegments::Japanese)};
}

// The inverse of the -l lookup. The bound keeps the index inside the literal, and a level above 3
// shows as '?'.
char LevelLetter(std::uint8_t Level) { return Level < 4 ? "LMQH"[Level] : '?'; }

}  // namespace korvane::cli
