// Drives the symbol object with any text and any settings and checks after
// every step that the published grid is either a consistent new symbol or,
// when the text fits no version, exactly the grid shown before.
//
// Input layout:
//   byte 0      bits 0-1 level (L, M, Q, H)
//               bit 2    encode a short text first, so that a grid exists
//               bit 3    set everything inside one update bracket
//               bit 4    take the encoding index as the raw 32-bit value
//                        (else the value modulo 9: 0..8)
//               bit 5    afterwards set the first half of the text
//   bytes 1-4   encoding index, least significant byte first
//   byte 5      quiet zone + 20 (so -20..235: out-of-range values too)
//   the rest    the text, two bytes per UTF-16 code unit

#include "FuzzInput.h"

#include "encoders/TextEncoders.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane::fuzz {
namespace {

// The grid as the symbol object showed it after its last successful update.
struct TShown {
  std::int32_t Rows = 0;
  std::int32_t Columns = 0;
  std::int32_t Side = 0;   // matrix side without quiet zone; 0 before any symbol
  std::vector<bool> Dark;  // Side x Side, [y * Side + x]
  TQuillexQRCode::TSymbolInfo Info;
};

bool SameInfo(const TQuillexQRCode::TSymbolInfo& A, const TQuillexQRCode::TSymbolInfo& B) {
  return A.Version == B.Version && A.Mask == B.Mask && A.Mode == B.Mode && A.Encoding == B.Encoding;
}

// Counts the update events, to tell a step that encoded from one that did not.
struct TUpdateCounter {
  int Started = 0;
  int Finished = 0;
};

// Positions far outside any grid must be light.
void CheckFarOutside(const TQuillexQRCode& Symbol) {
  const std::int32_t far[] = {INT_MIN, -1, Symbol.Rows(), Symbol.Rows() + 1, INT_MAX};
  for (const std::int32_t a : far) {
    for (const std::int32_t b : {0, Symbol.QuietZone(), INT_MIN, INT_MAX}) {
      Check(!Symbol.IsBlack(a, b) && !Symbol.IsBlack(b, a), "IsBlack is false outside the grid");
    }
  }
}

// A successful update: the grid is a symbol of the version reported, with a
// light quiet zone of the current width and the fixed patterns in place.
TShown CheckNewSymbol(const TQuillexQRCode& Symbol, std::int32_t Encoding) {
  const TQuillexQRCode::TSymbolInfo& info = Symbol.SymbolInfo();
  Check(info.Version >= 1 && info.Version <= 40, "version 1..40");
  Check(info.Mask >= 0 && info.Mask <= 7, "mask 0..7");
  const std::int32_t side = 17 + 4 * info.Version;
  const std::int32_t qz = Symbol.QuietZone();
  Check(qz >= 0 && qz <= 100, "quiet zone 0..100");
  Check(Symbol.Rows() == side + 2 * qz, "Rows == side + 2 x quiet zone");
  Check(Symbol.Columns() == Symbol.Rows(), "Columns == Rows");

  // The index the encoder went on with, and the mode it chose.
  if (Encoding == 0) {
    Check(info.Mode == TDataMode::dmNumeric || info.Mode == TDataMode::dmAlphanumeric || info.Mode == TDataMode::dmByte,
          "automatic mode is numeric, alphanumeric or byte");
    Check(info.Mode == TDataMode::dmByte ? info.Encoding == 3 || info.Encoding == 4 : info.Encoding == 0,
          "automatic byte mode settles on 3 or 4");
  } else {
    Check(info.Encoding == Encoding, "a non-automatic index is kept");
    const TDataMode mode = Encoding == 1   ? TDataMode::dmNumeric
                           : Encoding == 2 ? TDataMode::dmAlphanumeric
                                           : TDataMode::dmByte;
    // Index 8 starts with whatever segment makes the symbol smallest.
    if (Encoding != kSmallestEncoding) Check(info.Mode == mode, "mode follows the index");
  }

  TShown shown;
  shown.Rows = Symbol.Rows();
  shown.Columns = Symbol.Columns();
  shown.Side = side;
  shown.Info = info;
  shown.Dark.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (std::int32_t row = 0; row < shown.Rows; ++row) {
    for (std::int32_t column = 0; column < shown.Columns; ++column) {
      const bool dark = Symbol.IsBlack(row, column);
      const std::int32_t x = column - qz;
      const std::int32_t y = row - qz;
      if (x < 0 || y < 0 || x >= side || y >= side) {
        Check(!dark, "quiet zone is light");
      } else {
        shown.Dark[static_cast<std::size_t>(y * side + x)] = dark;
      }
    }
  }
  const auto at = [&](std::int32_t x, std::int32_t y) {
    return static_cast<bool>(shown.Dark[static_cast<std::size_t>(y * side + x)]);
  };
  // Finder patterns in three corners, each with its light separator.
  const std::int32_t corners[3][2] = {{0, 0}, {side - 7, 0}, {0, side - 7}};
  for (const auto& corner : corners) {
    for (std::int32_t dy = -1; dy <= 7; ++dy) {
      for (std::int32_t dx = -1; dx <= 7; ++dx) {
        const std::int32_t x = corner[0] + dx;
        const std::int32_t y = corner[1] + dy;
        if (x < 0 || y < 0 || x >= side || y >= side) continue;
        const std::int32_t ring = std::min(std::min(dx, dy), std::min(6 - dx, 6 - dy));
        const bool expected = ring == 0 || ring >= 2;  // ring -1 is the separator
        Check(at(x, y) == expected, "finder pattern and separator");
      }
    }
  }
  // Timing patterns along row 6 and column 6, and the dark module.
  for (std::int32_t i = 8; i < side - 8; ++i) {
    Check(at(i, 6) == (i % 2 == 0) && at(6, i) == (i % 2 == 0), "timing patterns");
  }
  Check(at(8, side - 8), "dark module");
  CheckFarOutside(Symbol);
  return shown;
}

// No new symbol: the grid is the one shown before, seen through the current
// quiet zone (which a failed update stores without rebuilding the grid).
void CheckKept(const TQuillexQRCode& Symbol, const TShown& Shown) {
  Check(Symbol.Rows() == Shown.Rows && Symbol.Columns() == Shown.Columns, "Rows and Columns kept");
  Check(SameInfo(Symbol.SymbolInfo(), Shown.Info), "symbol info kept");
  const std::int32_t qz = Symbol.QuietZone();
  const std::int32_t limit = std::min(Shown.Rows - 2 * qz, Shown.Side);
  const std::int32_t extent = std::max(Shown.Rows, Shown.Side + 2 * qz) + 2;
  for (std::int32_t row = -2; row < extent; ++row) {
    for (std::int32_t column = -2; column < extent; ++column) {
      const std::int32_t x = column - qz;
      const std::int32_t y = row - qz;
      const bool expected =
          x >= 0 && y >= 0 && x < limit && y < limit && Shown.Dark[static_cast<std::size_t>(y * Shown.Side + x)];
      Check(Symbol.IsBlack(row, column) == expected, "grid kept");
    }
  }
  CheckFarOutside(Symbol);
}

class TEncoderFuzz {
public:
  TEncoderFuzz() {
    RegisterTextEncoders(FSymbol);
    FSymbol.SetOnBeforeUpdate([this](TQuillexQRCode&) { ++FCounter.Started; });
    FSymbol.SetOnAfterUpdate([this](TQuillexQRCode&) { ++FCounter.Finished; });
  }

  TQuillexQRCode& Symbol() { return FSymbol; }

  // Runs one step and checks what it left: a new symbol, the kept grid after
  // EQRMatrixTooLarge, or nothing changed when the step did not encode.
  template <typename TStep>
  void Step(TStep&& Action) {
    const TUpdateCounter before = FCounter;
    bool tooLarge = false;
    try {
      Action();
    } catch (const EQRMatrixTooLarge& e) {
      tooLarge = true;
      Check(std::string(e.what()) == "Trying to store too many bytes", "message of EQRMatrixTooLarge");
    } catch (...) {
      Fail("no exception but EQRMatrixTooLarge leaves the symbol object");
    }
    const int started = FCounter.Started - before.Started;
    const int finished = FCounter.Finished - before.Finished;
    Check(started <= 1 && finished <= started, "at most one update a step");
    if (tooLarge) {
      Check(started == 1 && finished == 0, "a failed update does not finish");
      Check(FSymbol.FilteredText().empty(), "no text result after a failed update");
      CheckKept(FSymbol, FShown);
    } else if (finished == 1) {
      FShown = CheckNewSymbol(FSymbol, FSymbol.Encoding());
    } else {
      Check(started == 0, "an update that raised nothing finished");
      CheckKept(FSymbol, FShown);
    }
  }

private:
  TQuillexQRCode FSymbol;
  TUpdateCounter FCounter;
  TShown FShown;
};

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace korvane;
  using namespace korvane::fuzz;

  TInputReader in(Data, Size);
  const std::uint8_t flags = in.Byte();
  const auto level = static_cast<std::uint8_t>(flags & 3);
  const bool withSeed = (flags & 4) != 0;
  const bool bracket = (flags & 8) != 0;
  const bool rawEncoding = (flags & 16) != 0;
  const bool shrinkAfter = (flags & 32) != 0;
  const std::int32_t rawIndex = in.Int32();
  const std::int32_t encoding =
      rawEncoding ? rawIndex : static_cast<std::int32_t>(static_cast<std::uint32_t>(rawIndex) % 9);
  const std::int32_t quietZone = std::int32_t{in.Byte()} - 20;
  const std::u16string text = in.Text();

  TEncoderFuzz fuzz;
  TQuillexQRCode& symbol = fuzz.Symbol();
  if (withSeed) fuzz.Step([&] { symbol.SetData(u"Korvane 0.1"); });

  const std::int32_t oldQuietZone = symbol.QuietZone();
  if (bracket) {
    fuzz.Step([&] {
      symbol.Apply({.Data = text, .Encoding = encoding, .ErrorCorrectionLevel = level, .QuietZone = quietZone});
    });
  } else {
    fuzz.Step([&] { symbol.SetQuietZone(quietZone); });
    fuzz.Step([&] { symbol.SetEncoding(encoding); });
    fuzz.Step([&] { symbol.SetErrorCorrectionLevel(level); });
    fuzz.Step([&] { symbol.SetData(text); });
  }
  Check(symbol.QuietZone() == (quietZone >= 0 && quietZone <= 100 ? quietZone : oldQuietZone),
        "quiet zone outside 0..100 is ignored");
  Check(symbol.Encoding() == encoding && symbol.ErrorCorrectionLevel() == level && symbol.Data() == text,
        "settings stored, also when the update failed");

  if (shrinkAfter) fuzz.Step([&] { symbol.SetData(text.substr(0, text.size() / 2)); });
  return 0;
}
