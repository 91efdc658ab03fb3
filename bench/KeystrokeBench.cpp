// The cost of one keystroke in the window, without the window: the
// re-encoding that the text box's change starts (the window's update
// bracket) and the repaint of the 300 x 300 preview that follows it: the
// window's own preview picture, SymbolPreviewBitmap, black on white, corner
// 1. Only handing the bitmap to the screen is left out.
//
// Each iteration sets the other of two texts that differ in their last
// character, so that every keystroke really re-encodes. The texts are the
// longest the window takes: 1500 ASCII letters (byte mode, version 28) and
// 1475 Cyrillic letters, whose UTF-8 form with its byte-order mark is
// 2953 bytes, the most a version-40 symbol holds.
//
// PreviewPaint times the repaint alone, on the first of the two texts.

#include "render/drawing/QRGraphics.h"

#include "qrcode/QuillexQRCode.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::int32_t kPreviewSide = 300;
constexpr std::int32_t kCornerThickness = 1;
constexpr std::int32_t kQuietZone = 4;

std::u16string Repeated(const std::u16string& Pattern, std::size_t Length) {
  std::u16string text;
  while (text.size() < Length) text += Pattern;
  text.resize(Length);
  return text;
}

// Two texts of Length characters that differ in the last one only.
std::array<std::u16string, 2> TextPair(const std::u16string& Pattern, std::size_t Length, char16_t Last,
                                       char16_t OtherLast) {
  std::array<std::u16string, 2> texts{Repeated(Pattern, Length), Repeated(Pattern, Length)};
  texts[0].back() = Last;
  texts[1].back() = OtherLast;
  return texts;
}

const std::array<std::u16string, 2> kAscii1500 =
    TextPair(u"The quick brown fox jumps over the lazy dog ", 1500, u'a', u'b');
const std::array<std::u16string, 2> kCyrillic1475 =
    TextPair(u"СъешьЖеЕщёЭтихМягкихФранцузскихБулокДаВыпейЧаю", 1475, u'а', u'б');

// The window's RegenerateSymbol, less the repaint: its default settings.
void RegenerateSymbol(korvane::TQuillexQRCode& Symbol, const std::u16string& Text) {
  Symbol.Apply({.Data = Text, .Encoding = 0, .ErrorCorrectionLevel = 0, .QuietZone = kQuietZone});
}

// The window's pbPreviewPaint, less the hand-over to the screen.
void PaintPreview(const korvane::TQuillexQRCode& Symbol) {
  korvane::TBitmap bitmap = korvane::SymbolPreviewBitmap(Symbol, kPreviewSide, kPreviewSide, korvane::clWhite,
                                                         korvane::clBlack, kCornerThickness);
  benchmark::DoNotOptimize(bitmap.ScanLine(0));
  benchmark::ClobberMemory();
}

void Keystroke(benchmark::State& State, const std::array<std::u16string, 2>& Texts) {
  korvane::TQuillexQRCode symbol;
  RegenerateSymbol(symbol, Texts[1]);
  std::size_t next = 0;
  for (auto _ : State) {
    RegenerateSymbol(symbol, Texts[next]);
    PaintPreview(symbol);
    next ^= 1;
  }
  State.counters["version"] = symbol.SymbolInfo().Version;
}

void PreviewPaint(benchmark::State& State, const std::array<std::u16string, 2>& Texts) {
  korvane::TQuillexQRCode symbol;
  RegenerateSymbol(symbol, Texts[0]);
  for (auto _ : State) PaintPreview(symbol);
  State.counters["version"] = symbol.SymbolInfo().Version;
}

BENCHMARK_CAPTURE(Keystroke, Ascii1500, kAscii1500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, Cyrillic1475, kCyrillic1475)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PreviewPaint, Ascii1500, kAscii1500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PreviewPaint, Cyrillic1475, kCyrillic1475)->Unit(benchmark::kMicrosecond);

}  // namespace
