#pragma once

// Texts too long for one symbol: how much of a text a symbol of the
// object's settings holds, and the cutting of a text into a structured
// append group of 2 to 16 symbols, each with the group's header (its
// position, the symbol count and the parity of the whole message), which a
// reader joins back into the text.

#include "Encoder.h"
#include "QuillexQRCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// One symbol of a group: its text and encoding index (the index the whole
// text settled on: index 0 becomes 1 to 4, and 4, UTF-8 with a byte-order
// mark, becomes 9, an ECI 26 designator in every symbol: readers take the
// mark as the character set of the one symbol that holds it only; see
// TEncoder::GroupText), and its header, whose Earlier says what the symbols
// before it carry (index 8 cuts its segments by it).
struct TSymbolPart {
  std::u16string Text;
  std::int32_t Encoding = 0;
  TStructuredAppend Header;
};

inline constexpr std::int32_t kMaxGroupSymbols = 16;

// How many characters (a surrogate pair is one) from the start of Text a
// symbol of Settings's settings holds (its own text and header left out).
std::int32_t CharactersThatFit(const TQuillexQRCode& Settings, const std::u16string& Text);

// Cuts Text into Count symbols (2..16) of Settings's settings, of about the
// same number of characters each, as many as fit into the first ones when
// those do not fit. Count 0: the fewest symbols that hold it, one (no
// header, Header.Total 1) when one does. Raises EQRMatrixTooLarge when
// Count (or 16) symbols do not hold Text, and for Micro settings, which have
// no structured append.
std::vector<TSymbolPart> SplitText(const TQuillexQRCode& Settings, const std::u16string& Text, std::int32_t Count);

}  // namespace korvane
