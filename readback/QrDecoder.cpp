/*
 * Searches a grey picture for QR symbols through libzbar, whose functions are looked up at run
 * time and kept in one table for the process. A call checks that the pixels match the size,
 * fetches the table, and scans the picture once, or a second time with its greys inverted. Each
 * scan copies payloads and boxes out of zbar's objects into one shared list. That list is put in
 * reading order only after the last scan, and the boxes are then dropped.
 */
#include "QrDecoder.h"

#include "render/files/SharedLibrary.h"

// zbar.h declares its C interface inside namespace zbar when compiled as C++.
#include <zbar.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace korvane {

namespace {

// The functions of libzbar this reader calls, loaded once a process.
struct TZbar {
  decltype(&zbar::zbar_image_scanner_create) ScannerCreate = nullptr;
  decltype(&zbar::zbar_image_scanner_destroy) ScannerDestroy = nullptr;
  decltype(&zbar::zbar_image_scanner_set_config) ScannerSetConfig = nullptr;
  decltype(&zbar::zbar_image_create) ImageCreate = nullptr;
  decltype(&zbar::zbar_image_destroy) ImageDestroy = nullptr;
  decltype(&zbar::zbar_image_set_format) ImageSetFormat = nullptr;
  decltype(&zbar::zbar_image_set_size) ImageSetSize = nullptr;
  decltype(&zbar::zbar_image_set_data) ImageSetData = nullptr;
  decltype(&zbar::zbar_scan_image) ScanImage = nullptr;
  decltype(&zbar::zbar_image_first_symbol) FirstSymbol = nullptr;
  decltype(&zbar::zbar_symbol_next) NextSymbol = nullptr;
  decltype(&zbar::zbar_symbol_get_type) SymbolType = nullptr;
  decltype(&zbar::zbar_symbol_get_data) SymbolData = nullptr;
  decltype(&zbar::zbar_symbol_get_data_length) SymbolDataLength = nullptr;
  decltype(&zbar::zbar_symbol_get_loc_size) SymbolLocationSize = nullptr;
  decltype(&zbar::zbar_symbol_get_loc_x) SymbolLocationX = nullptr;
  decltype(&zbar::zbar_symbol_get_loc_y) SymbolLocationY = nullptr;
  std::string Error;  // why it could not be loaded; empty when it was
};

TZbar LoadZbar() {
  // Static, so the library object outlives the function pointers handed out here.
  static TSharedLibrary library("libzbar.so.0", "libzbar0");
  TZbar z;
  library.Resolve("zbar_image_scanner_create", z.ScannerCreate);
  library.Resolve("zbar_image_scanner_destroy", z.ScannerDestroy);
  library.Resolve("zbar_image_scanner_set_config", z.ScannerSetConfig);
  library.Resolve("zbar_image_create", z.ImageCreate);
  library.Resolve("zbar_image_destroy", z.ImageDestroy);
  library.Resolve("zbar_image_set_format", z.ImageSetFormat);
  library.Resolve("zbar_image_set_size", z.ImageSetSize);
  library.Resolve("zbar_image_set_data", z.ImageSetData);
  library.Resolve("zbar_scan_image", z.ScanImage);
  library.Resolve("zbar_image_first_symbol", z.FirstSymbol);
  library.Resolve("zbar_symbol_next", z.NextSymbol);
  library.Resolve("zbar_symbol_get_type", z.SymbolType);
  library.Resolve("zbar_symbol_get_data", z.SymbolData);
  library.Resolve("zbar_symbol_get_data_length", z.SymbolDataLength);
  library.Resolve("zbar_symbol_get_loc_size", z.SymbolLocationSize);
  library.Resolve("zbar_symbol_get_loc_x", z.SymbolLocationX);
  library.Resolve("zbar_symbol_get_loc_y", z.SymbolLocationY);
  // The lookups are not checked one by one; an error text left at the end makes the whole table
  // unusable.
  if (!library.Error().empty()) z.Error = "the QR Code reader: " + library.Error();
  return z;
}

const TZbar& Zbar() {
  // Filled once, even when several threads arrive together. A failed load is kept as well, so
  // later calls raise the same message without a new attempt.
  static const TZbar zbar = LoadZbar();
  if (!zbar.Error.empty()) throw EQrDecoderMissing(zbar.Error);
  return zbar;
}

// A symbol zbar found, and the box round the points it gives for it.
struct TFoundSymbol {
  std::string Payload;
  // Reversed extremes, so the first point sets all four sides through min and max.
  int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
};

// One search of Image by zbar; Found gets what it finds.
void ScanImage(const TZbar& z, const TGreyImage& Image, TQrPayload Payload, std::vector<TFoundSymbol>& Found) {
  using namespace zbar;
  std::unique_ptr<zbar_image_scanner_t, decltype(z.ScannerDestroy)> scanner(z.ScannerCreate(), z.ScannerDestroy);
  if (!scanner) throw std::bad_alloc();
  // QR Code only; with the binary flag zbar copies the segments' bytes as they
  // are instead of turning them into UTF-8.
  if (z.ScannerSetConfig(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0) != 0 ||
      z.ScannerSetConfig(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1) != 0 ||
      z.ScannerSetConfig(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_BINARY, Payload == TQrPayload::Bytes ? 1 : 0) != 0) {
    throw std::runtime_error("zbar: cannot configure the scanner");
  }
  std::unique_ptr<zbar_image_t, decltype(z.ImageDestroy)> image(z.ImageCreate(), z.ImageDestroy);
  if (!image) throw std::bad_alloc();
  // Y800 is one grey byte a pixel, so zbar expects the Width x Height bytes that CheckSize has
  // counted.
  z.ImageSetFormat(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  z.ImageSetSize(image.get(), static_cast<unsigned>(Image.Width), static_cast<unsigned>(Image.Height));
  // No cleanup handler: zbar only borrows the caller's pixels.
  z.ImageSetData(image.get(), Image.Pixels.data(), Image.Pixels.size(), nullptr);
  // Zero means nothing was found and leaves the loop below empty; only a negative result is a
  // failure.
  if (z.ScanImage(scanner.get(), image.get()) < 0) throw std::runtime_error("zbar: the scan failed");

  for (const zbar_symbol_t* symbol = z.FirstSymbol(image.get()); symbol != nullptr; symbol = z.NextSymbol(symbol)) {
    if (z.SymbolType(symbol) != ZBAR_QRCODE) continue;
    TFoundSymbol found;
    // Copied by length, since a binary payload may hold zero bytes, and before the image that owns
    // the symbols is destroyed.
    found.Payload.assign(z.SymbolData(symbol), z.SymbolDataLength(symbol));
    const unsigned points = z.SymbolLocationSize(symbol);
    for (unsigned i = 0; i < points; ++i) {
      const int x = z.SymbolLocationX(symbol, i), y = z.SymbolLocationY(symbol, i);
      found.Left = std::min(found.Left, x);
      found.Right = std::max(found.Right, x);
      found.Top = std::min(found.Top, y);
      found.Bottom = std::max(found.Bottom, y);
    }
    // Without points the starting extremes would remain and sort the symbol last; zeros put it at
    // the top left.
    if (points == 0) found.Left = found.Top = found.Right = found.Bottom = 0;
    Found.push_back(std::move(found));
  }
}

// Found in reading order: rows top to bottom, each left to right.
void SortInReadingOrder(std::vector<TFoundSymbol>& Found) {
  // By top first, so that each row below starts with its topmost symbol.
  std::stable_sort(Found.begin(), Found.end(), [](const TFoundSymbol& a, const TFoundSymbol& b) {
    return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
  });
  // Example: boxes with tops 10, 20 and 70, the first ending at 110. Its middle is 60, so the
  // first two form a row, ordered by Left, and the third opens the next. A row's first symbol
  // never starts below its own middle, so each pass takes at least one and the loop ends.
  for (auto row = Found.begin(); row != Found.end();) {
    const long middle = (static_cast<long>(row->Top) + row->Bottom) / 2;
    const auto end = std::find_if(row, Found.end(), [middle](const TFoundSymbol& s) { return s.Top > middle; });
    std::stable_sort(row, end, [](const TFoundSymbol& a, const TFoundSymbol& b) { return a.Left < b.Left; });
    row = end;
  }
}

}  // namespace

namespace {

// Has to run before a scan: zbar gets the sides as unsigned numbers, so a negative side or a short
// buffer must be caught here.
void CheckSize(const TGreyImage& Image) {
  if (Image.Width <= 0 || Image.Height <= 0 ||
      Image.Pixels.size() != static_cast<std::size_t>(Image.Width) * static_cast<std::size_t>(Image.Height)) {
    throw std::invalid_argument("DecodeQrSymbols: the pixels do not match the size");
  }
}

// Searches Image, and for Either then inverts Inverted (Image itself, or a
// copy of it) and searches that too.
std::vector<std::string> Decode(const TGreyImage& Image, TGreyImage* Inverted, TQrPayload Payload,
                                const TReadBudget& Budget) {
  const TZbar& z = Zbar();
  std::vector<TFoundSymbol> found;
  Budget.Check();
  ScanImage(z, Image, Payload, found);
  if (Inverted != nullptr) {
    // Asked again, as the first search may have used up the time.
    Budget.Check();
    // Inverted may be Image itself, so the first scan must be over before the greys flip: 0
    // becomes 255, 200 becomes 55.
    for (std::uint8_t& pixel : Inverted->Pixels) pixel = static_cast<std::uint8_t>(255 - pixel);
    ScanImage(z, *Inverted, Payload, found);
  }
  SortInReadingOrder(found);
  std::vector<std::string> payloads;
  payloads.reserve(found.size());
  for (TFoundSymbol& symbol : found) payloads.push_back(std::move(symbol.Payload));
  return payloads;
}

}  // namespace

bool ReaderReadsMicroQr() { return false; }

std::vector<std::string> DecodeQrSymbols(const TGreyImage& Image, TQrPayload Payload, TQrPolarity Polarity,
                                         const TReadBudget& Budget) {
  CheckSize(Image);
  // A null second picture means a single search, so no copy is made.
  if (Polarity == TQrPolarity::DarkOnLight) return Decode(Image, nullptr, Payload, Budget);
  TGreyImage inverted = Image;
  return Decode(Image, &inverted, Payload, Budget);
}

std::vector<std::string> DecodeQrSymbols(TGreyImage&& Image, TQrPayload Payload, TQrPolarity Polarity,
                                         const TReadBudget& Budget) {
  CheckSize(Image);
  return Decode(Image, Polarity == TQrPolarity::Either ? &Image : nullptr, Payload, Budget);
}

}  // namespace korvane
