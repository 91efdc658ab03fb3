// Timings of our encoder against two peer libraries, libqrencode and the
// qrcodegen C++ library, on the same payloads: level L, one segment of one
// mode, the smallest version, the mask of least penalty.
//
//   Url20        20 bytes, byte mode                  version 2
//   Bytes100     100 bytes of lower-case prose        version 5
//   Bytes500     500 bytes                            version 15
//   Bytes1500    1500 bytes (the window's longest)    version 28
//   Bytes2953    2953 bytes                           version 40
//   Digits7089   7089 digits, numeric mode            version 40
//   Alnum4296    4296 characters, alphanumeric mode   version 40
//
// and Micro QR against libqrencode alone (qrcodegen makes none), level L:
//
//   MicroM2      10 digits                            M2
//   MicroM3      9 bytes                              M3
//   MicroM4      15 bytes                             M4
//   MicroM4Digits  35 digits                          M4
//
// Ours goes through the symbol object exactly as the window calls it, so
// its time includes the copy into the module grid. Each library's time
// includes turning the text into its input (segment) as well.
//
// Before timing, every benchmark encodes its payload with all three and
// checks that they agree on the version; if not, it stops with an error
// that names the three versions. It also counts whether our modules are
// those of each peer ("same_as_libqrencode", "same_as_qrcodegen": 1 or 0),
// and gives our mask and qrcodegen's, for bench/ratios.py.

#include "qrcode/QuillexQRCode.h"

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include "qrcodegen.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class TPeerMode { Byte, Numeric, Alphanumeric };

struct TPayload {
  std::string Text;  // ASCII
  TPeerMode Mode;
};

std::string Repeated(const std::string& Pattern, std::size_t Length) {
  std::string text;
  while (text.size() < Length) text += Pattern;
  text.resize(Length);
  return text;
}

// Lower-case prose: no encoder finds a run of digits or upper-case letters
// worth a segment of its own, so all three stay in byte mode.
TPayload Prose(std::size_t Length) {
  return {Repeated("the quick brown fox jumps over the lazy dog; ", Length), TPeerMode::Byte};
}

TPayload Digits(std::size_t Length) {
  return {Repeated("31415926535897932384626433832795", Length), TPeerMode::Numeric};
}

// Upper-case letters and spaces only (no digits, which a splitting encoder
// might move to a numeric segment).
TPayload UpperCase(std::size_t Length) {
  return {Repeated("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG ", Length), TPeerMode::Alphanumeric};
}

const TPayload kUrl20{"https://korvane.org/", TPeerMode::Byte};
const TPayload kBytes100 = Prose(100);
const TPayload kBytes500 = Prose(500);
const TPayload kBytes1500 = Prose(1500);
const TPayload kBytes2953 = Prose(2953);
const TPayload kDigits7089 = Digits(7089);
const TPayload kAlnum4296 = UpperCase(4296);

std::u16string Widened(const std::string& Text) { return std::u16string(Text.begin(), Text.end()); }

// ---- The three encoders, one symbol each ----

// The window's bracket.
void EncodeOurs(korvane::TQuillexQRCode& Symbol, const std::u16string& Text) {
  Symbol.Apply({.Data = Text, .Encoding = 0, .ErrorCorrectionLevel = 0, .QuietZone = 4});
}

struct TQRcodeDeleter {
  void operator()(QRcode* Code) const { QRcode_free(Code); }
};
using TQRcodePtr = std::unique_ptr<QRcode, TQRcodeDeleter>;

// Version 0: the smallest that holds the data. Numeric and alphanumeric
// texts go through the splitting entry point, case-sensitive; on a text of
// one mode only it makes one segment of that mode.
TQRcodePtr EncodeLibqrencode(const TPayload& Payload) {
  if (Payload.Mode == TPeerMode::Byte) {
    return TQRcodePtr(QRcode_encodeString8bit(Payload.Text.c_str(), 0, QR_ECLEVEL_L));
  }
  return TQRcodePtr(QRcode_encodeString(Payload.Text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
}

qrcodegen::QrCode EncodeQrcodegen(const TPayload& Payload) {
  using qrcodegen::QrSegment;
  std::vector<QrSegment> segments;
  switch (Payload.Mode) {
    case TPeerMode::Byte:
      segments.push_back(QrSegment::makeBytes(std::vector<std::uint8_t>(Payload.Text.begin(), Payload.Text.end())));
      break;
    case TPeerMode::Numeric: segments.push_back(QrSegment::makeNumeric(Payload.Text.c_str())); break;
    case TPeerMode::Alphanumeric: segments.push_back(QrSegment::makeAlphanumeric(Payload.Text.c_str())); break;
  }
  return qrcodegen::QrCode::encodeSegments(segments, qrcodegen::QrCode::Ecc::LOW, 1, 40, -1, false);
}

// ---- The agreement check, outside the timed loop ----

// Encodes Payload with all three encoders; false (and the run stopped with
// an error) when they disagree on the version or one of them fails.
bool CheckAgreement(benchmark::State& State, const TPayload& Payload) {
  korvane::TQuillexQRCode ours;
  EncodeOurs(ours, Widened(Payload.Text));
  const std::int32_t oursVersion = ours.SymbolInfo().Version;

  const TQRcodePtr theirs = EncodeLibqrencode(Payload);
  if (!theirs) {
    State.SkipWithError("libqrencode failed");
    return false;
  }
  const qrcodegen::QrCode gen = EncodeQrcodegen(Payload);

  if (oursVersion != theirs->version || oursVersion != gen.getVersion()) {
    const std::string message = "versions differ: ours " + std::to_string(oursVersion) + ", libqrencode " +
                                std::to_string(theirs->version) + ", qrcodegen " + std::to_string(gen.getVersion());
    State.SkipWithError(message.c_str());
    return false;
  }

  // Identical modules mean that the same mask was chosen as well.
  const std::int32_t side = gen.getSize();
  const std::int32_t quiet = ours.QuietZone();
  bool sameAsLibqrencode = ours.Rows() == side + 2 * quiet && theirs->width == side;
  bool sameAsQrcodegen = ours.Rows() == side + 2 * quiet;
  for (std::int32_t y = 0; y < side; ++y) {
    for (std::int32_t x = 0; x < side; ++x) {
      const bool dark = ours.IsBlack(y + quiet, x + quiet);
      sameAsQrcodegen = sameAsQrcodegen && gen.getModule(x, y) == dark;
      sameAsLibqrencode =
          sameAsLibqrencode && ((theirs->data[static_cast<std::size_t>(y) * side + x] & 1) != 0) == dark;
    }
  }
  State.counters["version"] = oursVersion;
  State.counters["mask"] = ours.SymbolInfo().Mask;
  State.counters["qrcodegen_mask"] = gen.getMask();
  State.counters["same_as_libqrencode"] = sameAsLibqrencode ? 1 : 0;
  State.counters["same_as_qrcodegen"] = sameAsQrcodegen ? 1 : 0;
  return true;
}

// ---- Micro QR: ours against libqrencode ----

void EncodeOursMicro(korvane::TQuillexQRCode& Symbol, const std::u16string& Text) {
  Symbol.Apply({.Data = Text, .Encoding = 0, .ErrorCorrectionLevel = 0, .QuietZone = 2, .Micro = true});
}

// Version 0: the smallest Micro version that holds the data, the modes
// split as libqrencode splits them.
TQRcodePtr EncodeLibqrencodeMicro(const std::string& Text) {
  return TQRcodePtr(QRcode_encodeStringMQR(Text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
}

// As CheckAgreement, for the two Micro encoders.
bool CheckMicroAgreement(benchmark::State& State, const std::string& Text) {
  korvane::TQuillexQRCode ours;
  EncodeOursMicro(ours, Widened(Text));
  const TQRcodePtr theirs = EncodeLibqrencodeMicro(Text);
  if (!theirs) {
    State.SkipWithError("libqrencode failed");
    return false;
  }
  const std::int32_t version = ours.SymbolInfo().Version;
  if (version != theirs->version) {
    const std::string message =
        "Micro versions differ: ours M" + std::to_string(version) + ", libqrencode M" + std::to_string(theirs->version);
    State.SkipWithError(message.c_str());
    return false;
  }
  const std::int32_t side = theirs->width;
  const std::int32_t quiet = ours.QuietZone();
  bool same = ours.Rows() == side + 2 * quiet;
  for (std::int32_t y = 0; same && y < side; ++y) {
    for (std::int32_t x = 0; x < side; ++x) {
      same = same &&
             ((theirs->data[static_cast<std::size_t>(y) * side + x] & 1) != 0) == ours.IsBlack(y + quiet, x + quiet);
    }
  }
  State.counters["version"] = version;
  State.counters["mask"] = ours.SymbolInfo().Mask;
  State.counters["same_as_libqrencode"] = same ? 1 : 0;
  return true;
}

void OursMicro(benchmark::State& State, const std::string& Text) {
  if (!CheckMicroAgreement(State, Text)) return;
  const std::u16string text = Widened(Text);
  korvane::TQuillexQRCode symbol;
  for (auto _ : State) {
    EncodeOursMicro(symbol, text);
    benchmark::DoNotOptimize(symbol.Rows());
  }
}

void LibqrencodeMicro(benchmark::State& State, const std::string& Text) {
  if (!CheckMicroAgreement(State, Text)) return;
  for (auto _ : State) {
    const TQRcodePtr code = EncodeLibqrencodeMicro(Text);
    benchmark::DoNotOptimize(code.get());
  }
}

const std::string kMicroM2 = "0123456789";
const std::string kMicroM3 = "hello wor";
const std::string kMicroM4 = "hello world, qr";
const std::string kMicroM4Digits = "31415926535897932384626433832795028";

// ---- Benchmarks ----

void Ours(benchmark::State& State, const TPayload& Payload) {
  if (!CheckAgreement(State, Payload)) return;
  const std::u16string text = Widened(Payload.Text);
  korvane::TQuillexQRCode symbol;
  for (auto _ : State) {
    EncodeOurs(symbol, text);
    benchmark::DoNotOptimize(symbol.Rows());
  }
}

void Libqrencode(benchmark::State& State, const TPayload& Payload) {
  if (!CheckAgreement(State, Payload)) return;
  for (auto _ : State) {
    const TQRcodePtr code = EncodeLibqrencode(Payload);
    benchmark::DoNotOptimize(code.get());
  }
}

void Qrcodegen(benchmark::State& State, const TPayload& Payload) {
  if (!CheckAgreement(State, Payload)) return;
  for (auto _ : State) {
    const qrcodegen::QrCode code = EncodeQrcodegen(Payload);
    benchmark::DoNotOptimize(code.getSize());
  }
}

#define KORVANE_PEER_BENCHMARKS(Name, Payload)                                  \
  BENCHMARK_CAPTURE(Ours, Name, Payload)->Unit(benchmark::kMicrosecond);        \
  BENCHMARK_CAPTURE(Libqrencode, Name, Payload)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_CAPTURE(Qrcodegen, Name, Payload)->Unit(benchmark::kMicrosecond)

KORVANE_PEER_BENCHMARKS(Url20, kUrl20);
KORVANE_PEER_BENCHMARKS(Bytes100, kBytes100);
KORVANE_PEER_BENCHMARKS(Bytes500, kBytes500);
KORVANE_PEER_BENCHMARKS(Bytes1500, kBytes1500);
KORVANE_PEER_BENCHMARKS(Bytes2953, kBytes2953);
KORVANE_PEER_BENCHMARKS(Digits7089, kDigits7089);
KORVANE_PEER_BENCHMARKS(Alnum4296, kAlnum4296);

#define KORVANE_MICRO_BENCHMARKS(Name, Text)                               \
  BENCHMARK_CAPTURE(OursMicro, Name, Text)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_CAPTURE(LibqrencodeMicro, Name, Text)->Unit(benchmark::kMicrosecond)

KORVANE_MICRO_BENCHMARKS(MicroM2, kMicroM2);
KORVANE_MICRO_BENCHMARKS(MicroM3, kMicroM3);
KORVANE_MICRO_BENCHMARKS(MicroM4, kMicroM4);
KORVANE_MICRO_BENCHMARKS(MicroM4Digits, kMicroM4Digits);

}  // namespace
