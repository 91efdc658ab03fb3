// Timings of the encoder: one whole Encode call, from text to finished
// symbol, with a fresh encoder and record each time as the live preview does
// on every keystroke.

#include "qrcode/Encoder.h"
#include "qrcode/QRCode.h"
#include "qrcode/Version.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace {

// Lower-case prose, so that the whole text has to go in byte mode.
std::u16string AsciiText(std::size_t length) {
  static const std::u16string kSentence = u"the quick brown fox jumps over the lazy dog; ";
  std::u16string text;
  while (text.size() < length) text += kSentence;
  text.resize(length);
  return text;
}

void EncodeWith(benchmark::State& state, const std::u16string& text, std::int32_t encoding) {
  korvane::TErrorCorrectionLevel level;
  level.AssignIndex(0);  // L
  for (auto _ : state) {
    korvane::TEncoder encoder;
    korvane::TQRCode record;
    std::u16string filtered;
    encoder.Encode(text, encoding, level, record, filtered);
    benchmark::DoNotOptimize(record);
    benchmark::DoNotOptimize(filtered);
  }
}

void Encode(benchmark::State& state, const std::u16string& text) { EncodeWith(state, text, 0); }

// Index 8, the smallest symbol: the exact search over the characters and
// the version groups, then the same blocks and masks. Against Encode on
// the same texts (index 0) for its cost.
void EncodeSmallest(benchmark::State& state, const std::u16string& text) {
  EncodeWith(state, text, korvane::kSmallestEncoding);
}

// Text with numbers in it, as invoices and tracking links are.
std::u16string MixedText(std::size_t length) {
  static const std::u16string kLine = u"Order 4521-88, item 0071234567 x 12; ";
  std::u16string text;
  while (text.size() < length) text += kLine;
  text.resize(length);
  return text;
}

// 11 Cyrillic letters: version 2.
BENCHMARK_CAPTURE(Encode, Cyrillic11, std::u16string(u"Коронавирус"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encode, Ascii500, AsciiText(500))->Unit(benchmark::kMicrosecond);
// The most bytes any symbol holds: version 40 at level L.
BENCHMARK_CAPTURE(Encode, Ascii2953, AsciiText(2953))->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(EncodeSmallest, Cyrillic11, std::u16string(u"Коронавирус"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodeSmallest, Ascii500, AsciiText(500))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodeSmallest, Ascii2953, AsciiText(2953))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encode, Mixed500, MixedText(500))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodeSmallest, Mixed500, MixedText(500))->Unit(benchmark::kMicrosecond);

}  // namespace
