#pragma once

// TWin1251Encoder serves encoding indices 7 and 10: the text goes into one
// byte-mode segment as Windows-1251 bytes, one byte a character; index 10
// puts an ECI 22 designator (Windows-1251) before it, so that readers know
// the code page. Every other index is handled exactly as by TEncoder.
//
//   index 7, 10  ChooseMode      byte mode (inherited)
//                FilterText      keeps code units up to U+00FF and the 112
//                                characters above U+00FF that the code page
//                                holds; one up to U+00FF that it lacks
//                                becomes the "?" written for it
//                AppendData      the Windows-1251 byte of each character
//                ECIAssignment   none for 7, 22 for 10
//                LostCharacters  the characters left out, and those up to
//                                U+00FF that the code page lacks ("?")

#include "qrcode/Encoder.h"
#include "qrcode/Types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvane {

// The encoding indices that TWin1251Encoder serves.
inline constexpr std::int32_t kWin1251Encoding = 7;
inline constexpr std::int32_t kWin1251ECIEncoding = 10;

class TWin1251Encoder final : public TEncoder {
public:
  void FilterText(const std::u16string& Text, TDataMode Mode, std::int32_t Encoding, std::u16string& Filtered) override;
  void AppendData(const std::u16string& Text, TDataMode Mode, TBitArray& Bits, std::int32_t Encoding) override;
  std::int32_t ECIAssignment(std::int32_t Encoding) const override;
  std::int32_t LostCharacters(const std::u16string& Text, const std::u16string& Filtered,
                              std::int32_t Encoding) const override;
};

// Whether Ch is one of the 112 characters above U+00FF in Windows-1251
// (Cyrillic, typographic punctuation, the euro, numero and trade mark signs).
bool IsWin1251Char(char16_t Ch);

// The character a Windows-1251 byte stands for; 0 for 0x98, which the code
// page leaves unassigned.
char16_t Win1251Character(std::uint8_t Byte);

// Appends the Windows-1251 form of Text, one byte a character. A character
// the code page lacks becomes "?" (0x3F); a surrogate pair is one character
// and gives one "?".
void AppendWin1251(const std::u16string& Text, TByteArray& Bytes);

// Makes a TWin1251Encoder, for the symbol object's registry.
std::unique_ptr<TEncoder> CreateWin1251Encoder();

}  // namespace korvane
