#include "ZbarDecode.h"

// zbar.h declares its C interface inside namespace zbar when compiled as C++.
#include <zbar.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>

namespace korvane::test {

TGreyImage RenderGrey(int Size, const std::function<bool(int x, int y)>& IsDark, int PixelsPerModule) {
  if (Size < 0 || PixelsPerModule < 1) {
    throw std::invalid_argument("RenderGrey: bad size or scale");
  }
  const int side = (Size + 2 * kQuietZoneModules) * PixelsPerModule;
  TGreyImage image;
  image.Width = side;
  image.Height = side;
  image.Pixels.assign(static_cast<std::size_t>(side) * side, 255);
  for (int y = 0; y < Size; ++y) {
    for (int x = 0; x < Size; ++x) {
      if (!IsDark(x, y)) continue;
      const int left = (x + kQuietZoneModules) * PixelsPerModule;
      const int top = (y + kQuietZoneModules) * PixelsPerModule;
      for (int py = top; py < top + PixelsPerModule; ++py) {
        auto row = image.Pixels.begin() + static_cast<std::ptrdiff_t>(py) * side;
        std::fill(row + left, row + left + PixelsPerModule, std::uint8_t{0});
      }
    }
  }
  return image;
}

TGreyImage RenderGrey(const std::vector<std::vector<bool>>& Grid, int PixelsPerModule) {
  const int size = static_cast<int>(Grid.size());
  for (const auto& row : Grid) {
    if (static_cast<int>(row.size()) != size) {
      throw std::invalid_argument("RenderGrey: grid is not square");
    }
  }
  return RenderGrey(
      size, [&Grid](int x, int y) { return static_cast<bool>(Grid[y][x]); }, PixelsPerModule);
}

namespace {

std::vector<std::string> Scan(const std::vector<std::uint8_t>& Grey, int Width, int Height, bool Binary) {
  using namespace zbar;
  if (Width <= 0 || Height <= 0 || Grey.size() != static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height)) {
    throw std::invalid_argument("DecodeWithZbar: pixel count does not match the size");
  }

  std::unique_ptr<zbar_image_scanner_t, decltype(&zbar_image_scanner_destroy)> scanner(zbar_image_scanner_create(),
                                                                                       &zbar_image_scanner_destroy);
  if (!scanner) throw std::runtime_error("zbar: cannot create a scanner");
  // QR Code only; with the binary flag zbar copies the segments' bytes as they
  // are instead of guessing a text encoding and converting to UTF-8.
  if (zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0) != 0 ||
      zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1) != 0 ||
      zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_BINARY, Binary ? 1 : 0) != 0) {
    throw std::runtime_error("zbar: cannot configure the scanner");
  }

  std::unique_ptr<zbar_image_t, decltype(&zbar_image_destroy)> image(zbar_image_create(), &zbar_image_destroy);
  if (!image) throw std::runtime_error("zbar: cannot create an image");
  zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image.get(), static_cast<unsigned>(Width), static_cast<unsigned>(Height));
  // No cleanup handler: zbar only borrows the caller's pixels.
  zbar_image_set_data(image.get(), Grey.data(), Grey.size(), nullptr);

  if (zbar_scan_image(scanner.get(), image.get()) < 0) {
    throw std::runtime_error("zbar: scan failed");
  }

  std::vector<std::string> payloads;
  for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol != nullptr;
       symbol = zbar_symbol_next(symbol)) {
    if (zbar_symbol_get_type(symbol) != ZBAR_QRCODE) continue;
    payloads.emplace_back(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
  }
  return payloads;
}

}  // namespace

std::vector<std::string> DecodeWithZbar(const std::vector<std::uint8_t>& Grey, int Width, int Height) {
  return Scan(Grey, Width, Height, true);
}

std::vector<std::string> DecodeWithZbar(const TGreyImage& Image) {
  return DecodeWithZbar(Image.Pixels, Image.Width, Image.Height);
}

std::vector<std::string> DecodeTextWithZbar(const TGreyImage& Image) {
  return Scan(Image.Pixels, Image.Width, Image.Height, false);
}

}  // namespace korvane::test
