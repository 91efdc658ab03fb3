#include "Readback.h"

#include "PictureReader.h"
#include "QrDecoder.h"

#include "qrcode/BitArray.h"
#include "qrcode/Encoder.h"
#include "render/drawing/Bitmap.h"
#include "render/drawing/QRGraphics.h"
#include "render/drawing/RasterPicture.h"

#include <memory>

namespace korvane {

std::string SymbolPayload(const TQuillexQRCode& Symbol) {
  const TQuillexQRCode::TSymbolInfo& info = Symbol.SymbolInfo();
  const std::u16string& text = Symbol.FilteredText();
  if (info.Mode == TDataMode::dmNumeric || info.Mode == TDataMode::dmAlphanumeric) {
    return std::string(text.begin(), text.end());
  }
  // Byte mode: the bytes the symbol's own encoder makes of its text.
  const std::unique_ptr<TEncoder> encoder = Symbol.GetEncoderClass()();
  TBitArray bits;
  encoder->AppendData(text, info.Mode, bits, info.Encoding);
  TByteArray bytes(static_cast<std::size_t>(bits.BitCount() / 8));
  bits.CopyToBytes(0, bytes, 0, static_cast<std::int32_t>(bytes.size()));
  return std::string(bytes.begin(), bytes.end());
}

TGreyImage SymbolGreyImage(const TQuillexQRCode& Symbol, const TPictureSettings& Settings) {
  CheckPictureSettings(Settings);
  const TRasterPicture picture = SymbolRasterPicture(Symbol, Settings);
  TGreyImage image;
  image.Width = picture.Width;
  image.Height = picture.Height;
  image.Pixels.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
  const auto grey = [](const TColor& c) { return GreyOverWhite(c.Red, c.Green, c.Blue, c.Alpha); };
  // The picture is monochrome: bit 0 the foreground, bit 1 the background.
  const std::uint8_t shade[2] = {grey(picture.Foreground), grey(picture.Background)};
  const std::int32_t bandRows = BandRowCount(picture);
  TBitmap band;
  for (std::int32_t first = 0; first < picture.Height; first += bandRows) {
    const std::int32_t rows = std::min(bandRows, picture.Height - first);
    picture.DrawBand(band, first, rows);
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::uint8_t* line = band.ScanLine(y);
      std::uint8_t* out = image.Pixels.data() + static_cast<std::size_t>(first + y) * picture.Width;
      for (std::int32_t x = 0; x < picture.Width; ++x) out[x] = shade[line[x / 8] >> (7 - x % 8) & 1];
    }
  }
  return image;
}

TReadback CheckReadback(const TGreyImage& Image, const TQuillexQRCode& Symbol) {
  TReadback result;
  result.Found = DecodeQrSymbols(Image, TQrPayload::Bytes);
  result.Readable = result.Found.size() == 1 && result.Found.front() == SymbolPayload(Symbol);
  return result;
}

TReadback CheckSymbolPicture(const TQuillexQRCode& Symbol, const TPictureSettings& Settings) {
  return CheckReadback(SymbolGreyImage(Symbol, Settings), Symbol);
}

bool ReadsBackFromFile(TPictureFormat Format) {
  return Format == TPictureFormat::pfBmp || Format == TPictureFormat::pfJpeg || Format == TPictureFormat::pfPng;
}

TReadback CheckPictureFile(const std::filesystem::path& Path, TPictureFormat Format, const TQuillexQRCode& Symbol,
                           const TPictureSettings& Settings) {
  if (!ReadsBackFromFile(Format)) return CheckSymbolPicture(Symbol, Settings);
  return CheckReadback(ReadPicture(ReadFileBytes(Path)), Symbol);
}

TReadback CheckPictureBytes(const std::vector<std::uint8_t>& File, TPictureFormat Format, const TQuillexQRCode& Symbol,
                            const TPictureSettings& Settings) {
  if (!ReadsBackFromFile(Format)) return CheckSymbolPicture(Symbol, Settings);
  return CheckReadback(ReadPicture(File), Symbol);
}

}  // namespace korvane
