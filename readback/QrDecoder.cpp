#include "QrDecoder.h"

#include "render/files/SharedLibrary.h"

// zbar.h declares its C interface inside namespace zbar when compiled as C++.
#include <zbar.h>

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
  if (!library.Error().empty()) z.Error = "the QR Code reader: " + library.Error();
  return z;
}

const TZbar& Zbar() {
  static const TZbar zbar = LoadZbar();
  if (!zbar.Error.empty()) throw EQrDecoderMissing(zbar.Error);
  return zbar;
}

}  // namespace

bool ReaderReadsMicroQr() { return false; }

std::vector<std::string> DecodeQrSymbols(const TGreyImage& Image, TQrPayload Payload) {
  using namespace zbar;
  if (Image.Width <= 0 || Image.Height <= 0 ||
      Image.Pixels.size() != static_cast<std::size_t>(Image.Width) * static_cast<std::size_t>(Image.Height)) {
    throw std::invalid_argument("DecodeQrSymbols: the pixels do not match the size");
  }
  const TZbar& z = Zbar();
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
  z.ImageSetFormat(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  z.ImageSetSize(image.get(), static_cast<unsigned>(Image.Width), static_cast<unsigned>(Image.Height));
  // No cleanup handler: zbar only borrows the caller's pixels.
  z.ImageSetData(image.get(), Image.Pixels.data(), Image.Pixels.size(), nullptr);
  if (z.ScanImage(scanner.get(), image.get()) < 0) throw std::runtime_error("zbar: the scan failed");

  std::vector<std::string> payloads;
  for (const zbar_symbol_t* symbol = z.FirstSymbol(image.get()); symbol != nullptr; symbol = z.NextSymbol(symbol)) {
    if (z.SymbolType(symbol) != ZBAR_QRCODE) continue;
    payloads.emplace_back(z.SymbolData(symbol), z.SymbolDataLength(symbol));
  }
  return payloads;
}

}  // namespace korvane
