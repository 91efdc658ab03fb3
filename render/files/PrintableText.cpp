/*
 * Turns arbitrary bytes into text fit for messages: DecodeOne splits them into UTF-8 sequences,
 * and escaping and shortening both step by its lengths, taking a byte that starts no valid
 * sequence as one unit.
 */
#include "PrintableText.h"

#include <algorithm>
#include <cstdint>

namespace korvane {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The code point of the valid UTF-8 sequence at the start of Text and its
// length in bytes, or length 0 when the first byte starts none.
struct TDecoded {
  char32_t CodePoint = 0;
  std::size_t Length = 0;
};

// Text must not be empty, as its first byte is read unchecked. The bytes E2 82 AC build 0x02,
// 0x82, then 0x20AC.
TDecoded DecodeOne(std::string_view Text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(Text[i]); };
  const std::uint8_t first = byte(0);
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t lowest = 0;
  if (first < 0x80) return {first, 1};
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2, cp = first & 0x1F, lowest = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, cp = first & 0x0F, lowest = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, cp = first & 0x07, lowest = 0x10000;
  } else {
    return {};
  }
  if (Text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 gives 0, below 0x800), surrogates and values past the last
  // code point.
  if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, length};
}

bool ShownEscaped(char32_t Cp) {
  return (Cp >= 0x80 && Cp <= 0x9F) || Cp == 0x2028 || Cp == 0x2029 || Cp == 0x061C || Cp == 0x200E || Cp == 0x200F ||
         (Cp >= 0x202A && Cp <= 0x202E) || (Cp >= 0x2066 && Cp <= 0x2069);
}

}  // namespace

std::string EscapeNonPrintable(std::string_view Text, char Quote) {
  std::string out;
  out.reserve(Text.size());
  while (!Text.empty()) {
    const TDecoded d = DecodeOne(Text);
    // Only the one bad byte is dropped, so a valid sequence right after it is still decoded.
    if (d.Length == 0) {
      const auto b = static_cast<std::uint8_t>(Text.front());
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
      Text.remove_prefix(1);
      continue;
    }
    const char32_t cp = d.CodePoint;
    // The backslash is doubled so that literal text cannot be mistaken for an escape. A Quote of
    // '\0' means no quote character is escaped.
    if (cp == '\\' || (Quote != '\0' && cp == static_cast<unsigned char>(Quote))) {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp < 0x20 || cp == 0x7F) {
      out += "\\x";
      out += kHex[cp >> 4];
      out += kHex[cp & 0x0F];
    } else if (ShownEscaped(cp)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0x0F];
    } else {
      out.append(Text.substr(0, d.Length));
    }
    Text.remove_prefix(d.Length);
  }
  return out;
}

std::string QuotedPath(const std::filesystem::path& Path) {
  return "\"" + EscapeNonPrintable(Path.native(), '"') + "\"";
}

// Counts code points, not bytes, so no sequence is cut in half: "abcd" at 2 becomes "ab" and an
// ellipsis, which comes on top of the count.
std::string ShortText(std::string_view Text, std::size_t Characters) {
  std::size_t at = 0;
  for (std::size_t kept = 0; at < Text.size() && kept < Characters; ++kept) {
    at += std::max<std::size_t>(DecodeOne(Text.substr(at)).Length, 1);
  }
  if (at == Text.size()) return std::string(Text);
  return std::string(Text.substr(0, at)) + "\u2026";
}

std::string WordList(const std::vector<std::string>& Words, std::string_view Last) {
  std::string list;
  for (std::size_t i = 0; i < Words.size(); ++i) {
    // Last goes in as given, so it must bring its own spaces: a, b, c with " and " gives "a, b and
    // c".
    if (i > 0) list += i + 1 == Words.size() ? Last : std::string_view(", ");
    list += Words[i];
  }
  return list;
}

std::string Sentence(std::string Message) {
  if (!Message.ends_with('.')) Message += '.';
  return Message;
}

}  // namespace korvane
