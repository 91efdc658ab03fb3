/*
 * Draws module grids as grey pictures and hands grey pictures to the QR reader. Both RenderGrey
 * forms end in the callback one, which paints dark blocks onto an all-white square. The decoding
 * functions all end in DecodeQrSymbols and differ in whether they ask for raw bytes or text. A
 * picture from RenderGrey can go straight into either kind.
 */
#include "ZbarDecode.h"

#include "readback/QrDecoder.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace korvane::test {

TGreyImage RenderGrey(int Size, const std::function<bool(int x, int y)>& IsDark, int PixelsPerModule) {
  if (Size < 0 || PixelsPerModule < 1) {
    throw std::invalid_argument("RenderGrey: bad size or scale");
  }
  // The quiet zone counts on both sides: 21 modules at 4 pixels each give (21 + 8) * 4 = 116.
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
    // Checked before drawing, since the lambda below indexes Grid[y][x] without a bounds check.
    if (static_cast<int>(row.size()) != size) {
      throw std::invalid_argument("RenderGrey: grid is not square");
    }
  }
  return RenderGrey(
      size, [&Grid](int x, int y) { return static_cast<bool>(Grid[y][x]); }, PixelsPerModule);
}

std::vector<std::string> DecodeWithZbar(const std::vector<std::uint8_t>& Grey, int Width, int Height) {
  // The sides are widened before multiplying, so a large picture cannot overflow int in the
  // comparison.
  if (Width <= 0 || Height <= 0 || Grey.size() != static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height)) {
    throw std::invalid_argument("DecodeWithZbar: pixel count does not match the size");
  }
  return DecodeQrSymbols(TGreyImage{Grey, Width, Height}, TQrPayload::Bytes);
}

std::vector<std::string> DecodeWithZbar(const TGreyImage& Image) { return DecodeQrSymbols(Image, TQrPayload::Bytes); }

std::vector<std::string> DecodeTextWithZbar(const TGreyImage& Image) {
  return DecodeQrSymbols(Image, TQrPayload::Text);
}

}  // namespace korvane::test
