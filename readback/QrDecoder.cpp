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
  if (!library.Error().empty()) z.Error = "the QR Code reader: " + library.Error();
  return z;
}

const TZbar& Zbar() {
  static const TZbar zbar = LoadZbar();
  if (!zbar.Error.empty()) throw EQrDecoderMissing(zbar.Error);
  return zbar;
}

// A symbol zbar found, and the box round the points it gives for it.
struct TFoundSymbol {
  std::string Payload;
  int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
};

// zbar's scanner for QR Code only, made once a thread and kept for its
// searches (a batch's --verify makes one a picture), with the binary flag
// as Payload asks: set, zbar copies the segments' bytes as they are instead
// of turning them into UTF-8. A scanner keeps no symbol from one search to
// the next (its cache is off).
zbar::zbar_image_scanner_t& Scanner(const TZbar& z, TQrPayload Payload) {
  using namespace zbar;
  struct TKept {
    zbar_image_scanner_t* Scanner = nullptr;
    decltype(z.ScannerDestroy) Destroy = nullptr;
    int Binary = -1;  // as last set
    ~TKept() {
      if (Scanner != nullptr) Destroy(Scanner);
    }
  };
  thread_local TKept kept;
  if (kept.Scanner == nullptr) {
    zbar_image_scanner_t* const made = z.ScannerCreate();
    if (made == nullptr) throw std::bad_alloc();
    if (z.ScannerSetConfig(made, ZBAR_NONE, ZBAR_CFG_ENABLE, 0) != 0 ||
        z.ScannerSetConfig(made, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1) != 0) {
      z.ScannerDestroy(made);
      throw std::runtime_error("zbar: cannot configure the scanner");
    }
    kept.Scanner = made;
    kept.Destroy = z.ScannerDestroy;
  }
  const int binary = Payload == TQrPayload::Bytes ? 1 : 0;
  if (kept.Binary != binary) {
    if (z.ScannerSetConfig(kept.Scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, binary) != 0) {
      throw std::runtime_error("zbar: cannot configure the scanner");
    }
    kept.Binary = binary;
  }
  return *kept.Scanner;
}

// One search of Image by zbar; Found gets what it finds.
void ScanImage(const TZbar& z, const TGreyImage& Image, TQrPayload Payload, std::vector<TFoundSymbol>& Found) {
  using namespace zbar;
  zbar_image_scanner_t* const scanner = &Scanner(z, Payload);
  std::unique_ptr<zbar_image_t, decltype(z.ImageDestroy)> image(z.ImageCreate(), z.ImageDestroy);
  if (!image) throw std::bad_alloc();
  z.ImageSetFormat(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  z.ImageSetSize(image.get(), static_cast<unsigned>(Image.Width), static_cast<unsigned>(Image.Height));
  // No cleanup handler: zbar only borrows the caller's pixels.
  z.ImageSetData(image.get(), Image.Pixels.data(), Image.Pixels.size(), nullptr);
  if (z.ScanImage(scanner, image.get()) < 0) throw std::runtime_error("zbar: the scan failed");

  for (const zbar_symbol_t* symbol = z.FirstSymbol(image.get()); symbol != nullptr; symbol = z.NextSymbol(symbol)) {
    if (z.SymbolType(symbol) != ZBAR_QRCODE) continue;
    TFoundSymbol found;
    found.Payload.assign(z.SymbolData(symbol), z.SymbolDataLength(symbol));
    const unsigned points = z.SymbolLocationSize(symbol);
    for (unsigned i = 0; i < points; ++i) {
      const int x = z.SymbolLocationX(symbol, i), y = z.SymbolLocationY(symbol, i);
      found.Left = std::min(found.Left, x);
      found.Right = std::max(found.Right, x);
      found.Top = std::min(found.Top, y);
      found.Bottom = std::max(found.Bottom, y);
    }
    if (points == 0) found.Left = found.Top = found.Right = found.Bottom = 0;
    Found.push_back(std::move(found));
  }
}

// Found in reading order: rows top to bottom, each left to right.
void SortInReadingOrder(std::vector<TFoundSymbol>& Found) {
  std::stable_sort(Found.begin(), Found.end(), [](const TFoundSymbol& a, const TFoundSymbol& b) {
    return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
  });
  for (auto row = Found.begin(); row != Found.end();) {
    const long middle = (static_cast<long>(row->Top) + row->Bottom) / 2;
    const auto end = std::find_if(row, Found.end(), [middle](const TFoundSymbol& s) { return s.Top > middle; });
    std::stable_sort(row, end, [](const TFoundSymbol& a, const TFoundSymbol& b) { return a.Left < b.Left; });
    row = end;
  }
}

}  // namespace

namespace {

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
    Budget.Check();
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
