// Timings of saving pictures: the window's initial symbol at dot size 10 in
// every format (written to memory, and saved to a file with the flush to
// the disk), and the largest picture the window can ask for as BMP and JPEG.

#include "render/writers/PictureFile.h"

#include "qrcode/QuillexQRCode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using korvane::TPictureFormat;

// A scratch folder for the saved files, removed at the end.
class TBenchFolder final {
public:
  TBenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) FPath = pattern;
  }
  ~TBenchFolder() {
    std::error_code ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

void Encode(korvane::TQuillexQRCode& Symbol, const std::u16string& Text, std::int32_t QuietZone) {
  Symbol.Apply({.Data = Text, .QuietZone = QuietZone});
}

// The window's first symbol: 33 x 33 modules; at dot size 10 and corner 1,
// 332 x 332 pixels.
void WriteInitialSymbol(benchmark::State& State, TPictureFormat Format) {
  korvane::TQuillexQRCode symbol;
  Encode(symbol, u"Коронавирус\r\n", 4);
  std::uint64_t bytes = 0;
  for (auto _ : State) {
    korvane::TCountingSink sink;
    korvane::WriteSymbolPicture(sink, symbol, Format, korvane::TPictureSettings{.Scale = 10, .CornerThickness = 1});
    bytes = sink.Count();
  }
  State.counters["file_bytes"] = static_cast<double>(bytes);
}

void SaveInitialSymbol(benchmark::State& State, TPictureFormat Format) {
  korvane::TQuillexQRCode symbol;
  Encode(symbol, u"Коронавирус\r\n", 4);
  const TBenchFolder folder;
  const auto path = folder.Path() / (std::string("qr.") + korvane::PictureFormatName(Format));
  const korvane::TPictureSettings settings{.Scale = 10, .CornerThickness = 1};
  for (auto _ : State) korvane::SaveSymbolToFile(symbol, path, settings);
}

// Version 40 with quiet zone 100 at dot size 100 and corner 100:
// 377 modules, 37,900 x 37,900 pixels.
void SaveLargestPicture(benchmark::State& State, TPictureFormat Format) {
  korvane::TQuillexQRCode symbol;
  Encode(symbol, std::u16string(2900, u'a'), 100);
  if (symbol.Rows() != 377) {
    State.SkipWithError("the text did not give a version-40 symbol");
    return;
  }
  const TBenchFolder folder;
  const auto path = folder.Path() / (std::string("qr.") + korvane::PictureFormatName(Format));
  const korvane::TPictureSettings settings{.Scale = 100, .CornerThickness = 100};
  for (auto _ : State) korvane::SaveSymbolToFile(symbol, path, settings);
  State.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

BENCHMARK_CAPTURE(WriteInitialSymbol, bmp, TPictureFormat::pfBmp)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WriteInitialSymbol, emf, TPictureFormat::pfEmf)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WriteInitialSymbol, jpg, TPictureFormat::pfJpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WriteInitialSymbol, png, TPictureFormat::pfPng)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WriteInitialSymbol, svg, TPictureFormat::pfSvg)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(SaveInitialSymbol, bmp, TPictureFormat::pfBmp)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveInitialSymbol, emf, TPictureFormat::pfEmf)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveInitialSymbol, jpg, TPictureFormat::pfJpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveInitialSymbol, png, TPictureFormat::pfPng)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveInitialSymbol, svg, TPictureFormat::pfSvg)->Unit(benchmark::kMicrosecond);
// Seconds each: one run is enough.
BENCHMARK_CAPTURE(SaveLargestPicture, bmp, TPictureFormat::pfBmp)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(SaveLargestPicture, jpg, TPictureFormat::pfJpeg)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
