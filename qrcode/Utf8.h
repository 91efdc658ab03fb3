#pragma once

#include "Types.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// UTF-16 surrogates. A high surrogate followed by a low one is one character
// above U+FFFF; any other surrogate stands alone and is no character.
constexpr bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }
// Whether Text[Index] and Text[Index + 1] are a surrogate pair.
inline bool IsSurrogatePairAt(const std::u16string& Text, std::size_t Index) {
  return Index + 1 < Text.size() && IsHighSurrogate(Text[Index]) && IsLowSurrogate(Text[Index + 1]);
}

// Characters of Text: a surrogate pair counts once, any other code unit
// (a lone surrogate too) once.
std::size_t CharacterCount(const std::u16string& Text);
// Lone surrogates in Text: what AppendUtf8 writes as U+FFFD.
std::size_t LoneSurrogateCount(const std::u16string& Text);

// Appends the UTF-8 form of a UTF-16 text. A valid surrogate pair becomes one
// four-byte sequence; a lone surrogate becomes U+FFFD (EF BF BD), so the
// result is always valid UTF-8. Every other code unit takes one to three
// bytes by its value.
void AppendUtf8(const std::u16string& Text, TByteArray& Bytes);
std::string ToUtf8(const std::u16string& Text);

// Decodes UTF-8 into UTF-16, strictly: overlong forms, surrogates written in
// UTF-8, values above U+10FFFF, stray continuation bytes and sequences cut
// short are all refused. Characters above U+FFFF become surrogate pairs.
// Returns false on the first invalid sequence; Result then holds the text
// decoded before it and, when ErrorOffset is given, it receives the byte
// offset at which that sequence starts.
bool FromUtf8(std::string_view Text, std::u16string& Result, std::size_t* ErrorOffset = nullptr);
// Whether Text is valid UTF-8 as FromUtf8 takes it, without decoding it;
// ErrorOffset as there.
bool IsValidUtf8(std::string_view Text, std::size_t* ErrorOffset = nullptr);

}  // namespace korvane
