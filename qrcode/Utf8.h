#pragma once

#include "Types.h"

#include <string>

namespace korvane {

// Appends the UTF-8 form of a UTF-16 text. A valid surrogate pair becomes one
// four-byte sequence; a lone surrogate becomes U+FFFD (EF BF BD), so the
// result is always valid UTF-8. Every other code unit takes one to three
// bytes by its value.
void AppendUtf8(const std::u16string& Text, TByteArray& Bytes);
std::string ToUtf8(const std::u16string& Text);

}  // namespace korvane
