// The command-line tool's input side: argument parsing with any arguments
// (the input split at NUL bytes) and the strict UTF-8 decoding of the text,
// checked against a decoder written out here. A parsed command line with a
// short valid text is then encoded and printed as korvane-cli does.

#include "FuzzInput.h"

#include "CliOptions.h"
#include "CliOutput.h"
#include "encoders/TextEncoders.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"
#include "render/PictureFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    Check(std::find(Args.begin(), Args.end(), *options.Text) != Args.end(), "the text is an argument");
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
  const std::string line = cli::EscapeForLine(ToUtf8(symbol.FilteredText()));
  Check(
      std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
      "an escaped text has no control characters");
  std::u16string escaped;
  Check(FromUtf8(line, escaped) &&
            std::none_of(escaped.begin(), escaped.end(), [](char16_t c) { return c >= 0x80 && c <= 0x9F; }),
        "an escaped text is UTF-8 without C1 controls");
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
  for (const std::string& arg : args) CheckUtf8(arg);
  return 0;
}
