#pragma once

// What a text that fits no symbol would need, and what the largest symbol
// has: the figures behind "Trying to store too many bytes", for the library's
// DataTooLong and the command-line tool's message.

#include <cstdint>
#include <string>

namespace korvane {

class TQuillexQRCode;

// The bits Text needs in version 40 with the encoder Object uses: for index
// 8 the whole stream of its segments, for the others the data segment (mode
// indicator, character count and data). The encoder refuses data longer
// than any symbol before making its bits, so a long text is measured piece
// by piece, and each piece is filtered on its own, never the whole text at
// once: the filters take a character at a time (but the URL form's, which
// keeps what comes before the first "://" as typed: that one is made of the
// whole text). The pieces split no digit group, character pair or
// surrogate pair, and what the encoder puts before any data (a byte-order
// mark) is counted once.
//
// Index 8 is measured as the segmentation cuts the text for version 40,
// exactly, where the segmentation looks at the whole of it (up to 7,094
// code units, no byte segment over 2,956 bytes); a text beyond that, which
// no symbol holds, is the sum of its pieces' streams, each cut on its own
// (a few bits a piece of 960 code units more than one stream would take).
std::int64_t MeasuredBits(const TQuillexQRCode& Object, const std::u16string& Text);

// The data bits of version 40 at the level of index Level (0..3: L, M, Q, H).
std::int64_t DataBitsOfLargest(std::uint8_t Level);

}  // namespace korvane
