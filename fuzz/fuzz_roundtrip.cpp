// Encodes a short text with one of the built-in encoding indices 0..5,
// draws the symbol and reads it back with zbar: the payload must be exactly
// the bytes that the encoding writes for the text. The expected bytes are
// worked out here from the text alone, not taken from the encoder.
//
// Input layout:
//   byte 0      bits 0-1 level (L, M, Q, H)
//   byte 1      encoding index modulo 6
//   the rest    the text, two bytes per UTF-16 code unit, at most 300 units

#include "FuzzInput.h"

#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "support/ZbarDecode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace korvane::fuzz {
namespace {

constexpr std::size_t kMaxUnits = 300;
constexpr int kPixelsPerModule = 3;

bool IsDigitUnit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsAlphanumericUnit(char16_t c) {
  static constexpr std::u16string_view kSet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  return kSet.find(c) != std::u16string_view::npos;
}

// What index Encoding makes of Text: the index it settles on (0 stays 0 for
// numeric and alphanumeric; byte mode makes it 3 or 4), the text result and
// the payload bytes.
struct TExpected {
  std::int32_t Settled = 0;
  std::u16string Filtered;
  std::string Bytes;
};

TExpected Expect(const std::u16string& Text, std::int32_t Encoding) {
  TExpected e;
  e.Settled = Encoding;
  bool (*keep)(char16_t) = nullptr;  // the numeric or alphanumeric set, for 0..2
  if (Encoding == 0) {
    if (!Text.empty() && std::all_of(Text.begin(), Text.end(), IsDigitUnit)) {
      keep = IsDigitUnit;
    } else if (!Text.empty() && std::all_of(Text.begin(), Text.end(), IsAlphanumericUnit)) {
      keep = IsAlphanumericUnit;
    } else {
      const bool latin1 = !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char16_t c) { return c <= 0xFF; });
      e.Settled = latin1 ? 3 : 4;
    }
  } else if (Encoding == 1) {
    keep = IsDigitUnit;
  } else if (Encoding == 2) {
    keep = IsAlphanumericUnit;
  }

  if (keep != nullptr) {
    for (char16_t c : Text) {
      if (keep(c)) {
        e.Filtered.push_back(c);
        e.Bytes.push_back(static_cast<char>(c));
      }
    }
  } else if (e.Settled == 3) {
    for (char16_t c : Text) {
      if (c <= 0xFF) {
        e.Filtered.push_back(c);
        e.Bytes.push_back(static_cast<char>(c));
      }
    }
  } else {
    e.Filtered = Text;
    if (e.Settled == 4) e.Bytes = "\xEF\xBB\xBF";
    e.Bytes += ReferenceUtf8(Text);
  }
  return e;
}

std::string Hex(std::string_view Bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (const char ch : Bytes) {
    const auto b = static_cast<unsigned char>(ch);
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace korvane;
  using namespace korvane::fuzz;

  TInputReader in(Data, Size);
  const auto level = static_cast<std::uint8_t>(in.Byte() & 3);
  const std::int32_t encoding = in.Byte() % 6;
  const std::u16string text = in.Text(kMaxUnits);

  TQuillexQRCode symbol;
  try {
    symbol.Apply({.Data = text, .Encoding = encoding, .ErrorCorrectionLevel = level, .QuietZone = 0});
  } catch (const EQRMatrixTooLarge&) {
    return 0;  // does not fit: nothing to read back
  }

  const TExpected expected = Expect(text, encoding);
  Check(symbol.SymbolInfo().Encoding == expected.Settled, "settled encoding index");
  Check(symbol.FilteredText() == expected.Filtered, "text result");

  const std::int32_t side = symbol.Rows();
  const test::TGreyImage image = test::RenderGrey(
      side, [&symbol](int x, int y) { return symbol.IsBlack(y, x); }, kPixelsPerModule);
  const std::vector<std::string> found = test::DecodeWithZbar(image);
  if (found.size() != 1 || found[0] != expected.Bytes) {
    std::fprintf(stderr, "fuzz: level %d, index %d, version %d, mask %d: expected %s, zbar read %zu symbol(s)%s%s\n",
                 level, encoding, symbol.SymbolInfo().Version, symbol.SymbolInfo().Mask, Hex(expected.Bytes).c_str(),
                 found.size(), found.empty() ? "" : ": ", found.empty() ? "" : Hex(found[0]).c_str());
    Fail("zbar reads back the bytes the encoding writes");
  }
  return 0;
}
