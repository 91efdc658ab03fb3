// The command-line tool's input side: argument parsing with any arguments
// (the input split at NUL bytes) and the strict UTF-8 decoding of the text,
// checked against a decoder written out here. A parsed command line with a
// short valid text is then encoded and printed as korvane-cli does. The
// whole input is also a batch: its lines, read in pieces of any size, must
// be what a plain split gives; the look at a text before it is encoded must
// agree with the decoder and only turn away what the encoder refuses; and a
// pattern without the line number names every line's file as itself. As
// CSV, the records written back with every field quoted read as the same
// records, and the names a batch makes of them are safe.

#include "FuzzInput.h"

#include "Batch.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "Csv.h"
#include "CsvBatch.h"
#include "InputText.h"
#include "encoders/TextEncoders.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"
#include "render/files/PrintableText.h"
#include "render/writers/PictureFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::fuzz {
namespace {

constexpr std::size_t kMaxEncodedBytes = 256;

// A UTF-8 decoder built differently from the library's: it reads any lead
// byte's length from its high bits and then refuses overlong forms,
// surrogates and values above U+10FFFF by the decoded value.
struct TReferenceDecode {
  bool Valid = true;
  std::size_t ErrorOffset = 0;
  std::u16string Text;  // decoded up to the first invalid sequence
};

TReferenceDecode ReferenceFromUtf8(std::string_view Bytes) {
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  TReferenceDecode r;
  std::size_t i = 0;
  while (i < Bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(Bytes[i]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if ((lead & 0x80) == 0) {
      length = 1;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
    }
    bool ok = length != 0 && i + length <= Bytes.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto b = static_cast<std::uint8_t>(Bytes[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (ok && length > 1) {
      ok = cp >= kSmallest[length] && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
    }
    if (!ok) {
      r.Valid = false;
      r.ErrorOffset = i;
      return r;
    }
    if (cp < 0x10000) {
      r.Text.push_back(static_cast<char16_t>(cp));
    } else {
      r.Text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      r.Text.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
    i += length;
  }
  return r;
}

// FromUtf8 accepts exactly the valid UTF-8 byte strings, gives back text
// that encodes to the same bytes, and on refusal names the offset of the
// first invalid sequence and keeps the text decoded before it.
void CheckUtf8(std::string_view Bytes) {
  const TReferenceDecode reference = ReferenceFromUtf8(Bytes);
  std::u16string text;
  std::size_t offset = SIZE_MAX;
  const bool accepted = FromUtf8(Bytes, text, &offset);
  Check(accepted == reference.Valid, "FromUtf8 accepts exactly valid UTF-8");
  Check(text == reference.Text, "FromUtf8 text");
  if (accepted) {
    Check(ToUtf8(text) == Bytes, "accepted UTF-8 encodes back to the same bytes");
    Check(ReferenceUtf8(text) == Bytes, "accepted UTF-8 re-encodes independently too");
  } else {
    Check(offset == reference.ErrorOffset, "FromUtf8 error offset");
  }
  std::u16string again = u"left over";
  Check(FromUtf8(Bytes, again) == accepted && again == text, "FromUtf8 without an offset");
}

// The parsed options are in range, and a parsed text is one of the arguments.
void CheckParse(const std::vector<std::string>& Args) {
  const cli::TParseResult result = cli::ParseArguments(Args);
  if (const auto* error = std::get_if<cli::TUsageError>(&result)) {
    Check(!error->Message.empty(), "a usage error has a message");
    return;
  }
  const cli::TCliOptions& options = std::get<cli::TCliOptions>(result);
  Check(options.Encoding >= 0 && options.Encoding <= 10, "encoding 0..10");
  Check(options.Level <= 3, "level 0..3");
  Check(options.QuietZone >= 0 && options.QuietZone <= 100, "quiet zone 0..100");
  Check(!options.Type || cli::OutputTypeByName(cli::OutputTypeName(*options.Type)) == options.Type,
        "output type by its name");
  if (options.Picture) {
    const cli::TPictureOutput& picture = *options.Picture;
    Check(!picture.Path.empty(), "a picture has a path");
    Check(picture.Scale >= kMinDotSize && picture.Scale <= kMaxDotSize, "picture scale in range");
    Check(picture.Corner >= kMinCornerThickness && picture.Corner <= kMaxCornerThickness,
          "picture corner line in range");
    Check(PictureFormatByName(PictureFormatName(picture.Format)) == picture.Format, "picture format by its name");
  }
  if (options.Text) {
    // A payload's text is made from its options; any other text is an argument.
    Check(options.Payload || std::find(Args.begin(), Args.end(), *options.Text) != Args.end(),
          "the text is an argument");
  }
  // Only a text given on the command line goes on (not one read from standard
  // input or a file, nor a batch).
  if (options.Help || options.Version || !options.Text || options.TextFromStdin()) return;

  // The rest of what korvane-cli does for a text given on the command line.
  std::u16string text;
  if (options.Text->size() > kMaxEncodedBytes || !FromUtf8(*options.Text, text)) return;
  TQuillexQRCode symbol;
  RegisterTextEncoders(symbol);
  try {
    symbol.Apply(options.SymbolSettings(text));
  } catch (const EQRMatrixTooLarge&) {
    return;
  }
  const std::string txt = cli::RenderTxt(symbol);
  Check(txt.size() == static_cast<std::size_t>(symbol.Rows()) * static_cast<std::size_t>(symbol.Columns() + 1),
        "txt output has Rows lines of Columns modules");
  const std::string info = cli::FormatInfo(symbol);
  Check(!info.empty() && info.back() == '\n', "info ends its last line");
  std::u16string decoded;
  Check(FromUtf8(cli::RenderUtf8(symbol), decoded), "utf8 output is UTF-8");
  const std::string line = EscapeNonPrintable(ToUtf8(symbol.FilteredText()));
  Check(
      std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
      "an escaped text has no control characters");
  std::u16string escaped;
  Check(FromUtf8(line, escaped) &&
            std::none_of(escaped.begin(), escaped.end(), [](char16_t c) { return c >= 0x80 && c <= 0x9F; }),
        "an escaped text is UTF-8 without C1 controls");
}

// The lines a plain split gives: every LF ends one, a CR before it goes,
// a last line without LF counts; a line of more than MaxLine bytes (its CR
// included) comes empty and too long.
std::vector<std::pair<std::string, bool>> ReferenceLines(std::string_view Input, std::size_t MaxLine) {
  std::vector<std::pair<std::string, bool>> lines;
  while (!Input.empty()) {
    const std::size_t end = Input.find('\n');
    std::string line(Input.substr(0, end));
    const bool tooLong = line.size() > MaxLine;
    if (tooLong) {
      line.clear();
    } else if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.emplace_back(std::move(line), tooLong);
    Input = end == std::string_view::npos ? std::string_view() : Input.substr(end + 1);
  }
  return lines;
}

void CheckLines(std::string_view Input, std::size_t MaxLine, std::size_t Piece) {
  std::size_t at = 0;
  cli::TLineReader reader(
      [&](char* Buffer, std::size_t Size) -> std::ptrdiff_t {
        const std::size_t n = std::min({Size, Piece, Input.size() - at});
        std::memcpy(Buffer, Input.data() + at, n);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
      },
      MaxLine);
  std::vector<std::pair<std::string, bool>> lines;
  std::string line;
  bool tooLong = false;
  while (reader.Next(line, tooLong) == cli::TLineReader::TResult::Line) lines.emplace_back(line, tooLong);
  Check(lines == ReferenceLines(Input, MaxLine), "the line reader splits as a plain split does");
}

// CheckInput tells valid from invalid UTF-8 as the decoder does, and turns
// away only texts the encoder refuses.
void CheckInputLook(std::string_view Bytes, bool Raw, std::int32_t Encoding) {
  const cli::TInputCheck check = cli::CheckInput(Bytes, Raw, Encoding);
  std::u16string text;
  std::size_t offset = 0;
  const bool valid = cli::TextOfBytes(Bytes, Raw, text, offset);
  Check(check.Valid == valid, "CheckInput validity");
  if (!valid) {
    Check(check.BadOffset == offset, "CheckInput offset");
    return;
  }
  if (!check.TooLong) return;
  TQuillexQRCode symbol;
  RegisterTextEncoders(symbol);
  bool refused = false;
  try {
    symbol.Apply({.Data = text, .Encoding = Encoding});
  } catch (const EQRMatrixTooLarge&) {
    refused = true;
  }
  Check(refused, "a text turned away before encoding does not fit");
}

// A pattern without {n} or {n:W} names every line's file as itself; one
// with them names different lines differently.
void CheckPattern(const std::string& Pattern) {
  const std::string first = cli::BatchFileName(Pattern, 7, 3);
  if (!cli::HasLineNumber(Pattern)) {
    Check(first == Pattern, "a pattern without the line number is the name");
  } else {
    Check(first != cli::BatchFileName(Pattern, 8, 3), "the line number is in the name");
  }
}

// Budget: of the check for names made twice, small enough to take turns.
// The input in the dialect detected in it: every field handed on is UTF-8.
void CheckCsv(std::string_view Input, std::size_t Budget) {
  const cli::TCsvDialect dialect = cli::DetectCsvDialect(Input);
  const auto parsed = cli::ParseCsv(Input, dialect);
  const auto* records = std::get_if<std::vector<cli::TCsvRecord>>(&parsed);
  if (records == nullptr) return;
  for (const cli::TCsvRecord& record : *records) {
    for (const std::string& field : record.Fields) Check(IsValidUtf8(field), "every field is UTF-8 text");
  }
  std::string written;
  for (const cli::TCsvRecord& record : *records) {
    for (std::size_t i = 0; i < record.Fields.size(); ++i) {
      written += i == 0 ? "\"" : ",\"";
      for (const char c : record.Fields[i]) written += c == '"' ? std::string("\"\"") : std::string(1, c);
      written += '"';
    }
    written += "\r\n";
  }
  const auto again = cli::ParseCsv(written);
  const auto* reread = std::get_if<std::vector<cli::TCsvRecord>>(&again);
  Check(reread != nullptr && reread->size() == records->size(), "written CSV reads back");
  for (std::size_t i = 0; i < records->size(); ++i) {
    Check((*reread)[i].Fields == (*records)[i].Fields, "written CSV gives the same fields");
    Check(i == 0 || (*records)[i].Line > (*records)[i - 1].Line, "records start on later lines");
  }
  if (records->empty() || records->front().Fields.empty()) return;
  const std::string column = records->front().Fields.front();
  // (A column "n" or "n:3" would be the line number's field.)
  if (column.empty() || column.find_first_of("{}") != std::string::npos || cli::HasLineNumber("{" + column + "}")) {
    return;
  }
  // The names as a plain set of them has it, and the first one made twice.
  std::vector<std::string> names;
  std::map<std::string, std::size_t> lineOfName;
  std::string twice;
  for (std::size_t i = 1; i < records->size(); ++i) {
    const cli::TCsvRecord& record = (*records)[i];
    names.push_back(cli::SafeFileName(record.Fields[0], record.Line));
    const auto [first, added] = lineOfName.emplace(names.back(), record.Line);
    if (!added && twice.empty()) {
      twice = "lines " + std::to_string(first->second) + " and " + std::to_string(record.Line) + " of f both";
    }
  }
  auto plan = cli::TNamedBatch::Plan(Input, "{" + column + "}", std::nullopt, "f", Budget, nullptr, dialect);
  auto* named = std::get_if<cli::TNamedBatch>(&plan);
  Check((named == nullptr) == !twice.empty(), "the check finds a name made twice when there is one");
  if (named == nullptr) {
    Check(std::get<std::string>(plan).starts_with(twice), "the check names the first name made twice");
    return;
  }
  cli::TNamedRecord record;
  for (std::size_t i = 0; named->Next(record); ++i) {
    Check(i < names.size() && record.Name == names[i] && record.Line == (*records)[i + 1].Line &&
              record.Text == (*records)[i + 1].Fields[0],
          "the batch's records are the file's");
    Check(!record.Name.empty() && record.Name.find('/') == std::string::npos && record.Name[0] != '-' &&
              record.Name[0] != '.',
          "a name made of a field is safe");
  }
  Check(named->Count() == names.size(), "the batch counts its records");
}

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace korvane::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(Data), Size);

  std::vector<std::string> args;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nul = input.find('\0', start);
    args.emplace_back(input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  if (Size == 0) args.clear();  // no arguments at all

  CheckParse(args);
  CheckUtf8(input);
  for (const std::string& arg : args) {
    CheckUtf8(arg);
    CheckPattern(arg);
  }
  // The settings of the batch checks from the input's first bytes.
  const auto at = [&](std::size_t I) { return I < Size ? Data[I] : std::uint8_t{0}; };
  CheckLines(input, at(0) % 64 == 0 ? SIZE_MAX : at(0) % 64, at(1) % 17 + 1);
  CheckInputLook(input, (at(2) & 1) != 0, at(2) >> 1 & 7);
  CheckCsv(input, at(3) % 4 * 64);
  return 0;
}
