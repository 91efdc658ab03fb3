#pragma once

// TWin1251Encoder serves encoding index 7: the text goes into one byte-mode
// segment as Windows-1251 bytes, one byte a character. Every other index is
// handled exactly as by TEncoder.
//
//   index 7   ChooseMode  byte mode (inherited)
//             FilterText  keeps code units up to U+00FF and the 112
//                         characters above U+00FF that the code page holds
//             AppendData  the Windows-1251 byte of each character

#include "qrcode/Encoder.h"
#include "qrcode/Types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvane {

// The encoding index that TWin1251Encoder serves.
inline constexpr std::int32_t kWin1251Encoding = 7;

class TWin1251Encoder final : public TEncoder {
public:
  void FilterText(const std::u16string& Text, TDataMode Mode, std::int32_t Encoding, std::u16string& Filtered) override;
  void AppendData(const std::u16string& Text, TDataMode Mode, TBitArray& Bits, std::int32_t Encoding) override;
};

// Whether Ch is one of the 112 characters above U+00FF in Windows-1251
// (Cyrillic, typographic punctuation, the euro, numero and trade mark signs).
bool IsWin1251Char(char16_t Ch);

// Appends the Windows-1251 form of Text, one byte a character. A character
// the code page lacks becomes "?" (0x3F); a surrogate pair is one character
// and gives one "?".
void AppendWin1251(const std::u16string& Text, TByteArray& Bytes);

// Makes a TWin1251Encoder, for the symbol object's registry.
std::unique_ptr<TEncoder> CreateWin1251Encoder();

}  // namespace korvane
