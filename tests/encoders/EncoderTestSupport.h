#pragma once

// Test support for the text encoders: encoding a text with a given encoder,
// comparing two encoders' results, and reading a symbol object's grid back
// with zbar.

#include "encoders/TextEncoders.h"
#include "qrcode/Encoder.h"
#include "qrcode/QuillexQRCode.h"

#include "qrcode/SymbolReader.h"
#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::test {

struct TEncoded {
  TQRCode Record;
  std::u16string Filtered;
  bool InternalError = false;
};

inline TEncoded EncodeWith(TEncoder& encoder, const std::u16string& text, std::int32_t encoding) {
  TErrorCorrectionLevel level;
  level.AssignIndex(0);
  TEncoded e;
  encoder.Encode(text, encoding, level, e.Record, e.Filtered);
  e.InternalError = encoder.InternalError();
  return e;
}

// The data codewords of a byte-mode symbol of versions 1 to 9: mode
// indicator 0100, an 8-bit count and the bytes, then terminator and padding.
inline TByteArray ByteSegmentStream(const TByteArray& bytes, std::size_t totalBytes) {
  TBitArray bits;
  bits.AppendBits(0b0100, 4);
  bits.AppendBits(static_cast<std::uint32_t>(bytes.size()), 8);
  for (std::uint8_t b : bytes) bits.AppendBits(b, 8);
  bits.AppendBits(0, 4);
  TByteArray out(static_cast<std::size_t>(bits.ByteCount()));
  bits.CopyToBytes(0, out, 0, bits.ByteCount());
  for (std::size_t i = 0; out.size() < totalBytes; ++i) out.push_back(i % 2 == 0 ? 0xEC : 0x11);
  return out;
}

// Encodes text with the derived encoder and with the base TEncoder and
// expects the very same symbol and text result.
inline void ExpectSameAsBase(TEncoder& derived, const std::u16string& text, std::int32_t encoding) {
  TEncoder base;
  const TEncoded a = EncodeWith(derived, text, encoding);
  const TEncoded b = EncodeWith(base, text, encoding);
  EXPECT_EQ(a.Filtered, b.Filtered);
  EXPECT_EQ(a.Record.FEncodingMode, b.Record.FEncodingMode);
  EXPECT_EQ(a.Record.FSymbolVersion, b.Record.FSymbolVersion);
  EXPECT_EQ(a.Record.FMask, b.Record.FMask);
  EXPECT_EQ(a.Record.FModules->CellRows(), b.Record.FModules->CellRows());
  EXPECT_EQ(a.InternalError, b.InternalError);
}

// Encodes text at the index and returns what zbar reads from the grid.
inline std::string EncodeAndDecode(TQuillexQRCode& symbol, const std::u16string& text, std::int32_t encoding) {
  symbol.Apply({.Data = text, .Encoding = encoding});
  const auto found = DecodeWithZbar(RenderGrey(
      symbol.Rows(), [&](int x, int y) { return symbol.IsBlack(y, x); }, 3));
  return found.size() == 1 ? found[0] : "<" + std::to_string(found.size()) + " symbols>";
}

}  // namespace korvane::test
