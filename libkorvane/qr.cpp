// The UTF-8 entry point: a thin layer over the symbol object.

#include "qrcode/qr.h"

#include "encoders/TextEncoders.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace korvane::qr {

Symbol Encode(std::string_view Utf8, const Options& Settings) {
  const auto level = static_cast<std::uint8_t>(Settings.Level);
  if (level > 3) throw std::invalid_argument("korvane::qr::Encode: unknown error-correction level");
  if (Settings.Encoding < 0 || Settings.Encoding > 10) {
    throw std::invalid_argument("korvane::qr::Encode: encoding index " + std::to_string(Settings.Encoding) +
                                " is not one of 0 to 10");
  }
  if (Settings.QuietZone < 0 || Settings.QuietZone > 100) {
    throw std::invalid_argument("korvane::qr::Encode: quiet zone " + std::to_string(Settings.QuietZone) +
                                " is not within 0 to 100");
  }
  std::u16string text;
  std::size_t badOffset = 0;
  if (!FromUtf8(Utf8, text, &badOffset)) {
    throw std::invalid_argument(
        "korvane::qr::Encode: the text is not valid UTF-8 (invalid byte sequence at "
        "byte offset " +
        std::to_string(badOffset) + ")");
  }

  TQuillexQRCode object;
  RegisterTextEncoders(object);
  object.Apply({.Data = std::move(text),
                .Encoding = Settings.Encoding,
                .ErrorCorrectionLevel = level,
                .QuietZone = Settings.QuietZone});

  Symbol symbol;
  symbol.FSize = object.Rows();
  symbol.FVersion = object.SymbolInfo().Version;
  symbol.FMask = object.SymbolInfo().Mask;
  symbol.FLostCharacters = object.SymbolInfo().LostCharacters;
  const auto side = static_cast<std::size_t>(symbol.FSize);
  symbol.FModules.resize(side * side);
  for (int row = 0; row < symbol.FSize; ++row) {
    for (int column = 0; column < symbol.FSize; ++column) {
      symbol.FModules[static_cast<std::size_t>(row) * side + static_cast<std::size_t>(column)] =
          object.IsBlack(row, column) ? 1 : 0;
    }
  }
  return symbol;
}

}  // namespace korvane::qr
