/*
 * Sizes a text by running the encoder's own filtering and bit making for the largest version and
 * counting the bits, and works out how many data bits that version offers to compare with. A text
 * the segmentation refuses, or one in a fixed encoding, goes through a loop that filters a
 * stretch, gathers the result and measures it in pieces. The running total and the gathered text
 * are shared by the lambdas, so the pieces must be measured in order.
 */
#include "NeededBits.h"

#include "URLEncoder.h"

#include "qrcode/BitArray.h"
#include "qrcode/DataMode.h"
#include "qrcode/Encoder.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"
#include "qrcode/Version.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace korvane {

std::int64_t MeasuredBits(const TQuillexQRCode& Object, const std::u16string& Text) {
  const std::unique_ptr<TEncoder> encoder = Object.GetEncoderClass()();
  encoder->SetKanjiSegments(Object.KanjiSegments());
  std::int32_t encoding = Object.Encoding();
  // The mode is chosen from the whole text, so that every piece is measured in the same one.
  const TDataMode mode = encoder->ChooseMode(Text, encoding);
  const bool smallest = encoding == kSmallestEncoding;
  const auto streamBits = [&](const std::u16string& Piece) {
    std::vector<TSegmentBits> segments;
    encoder->MakeSegments(Piece, mode, encoding, TVersion::MaxNumber, segments);
    return TEncoder::StreamBits(segments, TVersion::MaxNumber);
  };
  if (smallest) {
    try {
      return streamBits(Text);
    } catch (const EQRMatrixTooLarge&) {
      // Beyond what the segmentation looks at: measured in pieces below.
    }
  }
  const auto bitsOf = [&](const std::u16string& Piece) -> std::int64_t {
    if (smallest) return streamBits(Piece);
    TBitArray bits;
    encoder->AppendData(Piece, mode, bits, encoding);
    return std::int64_t{bits.BitCount()};
  };
  // Each piece's bits repeat what comes before the data, so it is subtracted from each: pieces of
  // p+a and p+b bits add up to p+a+b.
  const std::int64_t prefix = smallest ? 0 : bitsOf({});
  std::int64_t data = prefix;
  // A multiple of 6 (digit groups of 3, character pairs) within any symbol:
  // 6 escaped bytes a code unit, or 3 bytes a code unit in one segment.
  const std::size_t piece = smallest ? 960 : 480;
  const bool wholeFilter = encoding == kURLEncoding;
  std::u16string whole;
  if (wholeFilter) encoder->FilterText(Text, mode, encoding, whole);
  const std::u16string& source = wholeFilter ? whole : Text;
  std::u16string pending;
  std::u16string filtered;
  const auto measure = [&](std::size_t Count) {
    data += bitsOf(pending.substr(0, Count)) - prefix;
    pending.erase(0, Count);
  };
  for (std::size_t start = 0; start < source.size();) {
    std::size_t end = std::min(source.size(), start + piece);
    if (end < source.size() && IsHighSurrogate(source[end - 1])) ++end;
    if (wholeFilter) {
      pending.append(source, start, end - start);
    } else {
      encoder->FilterText(source.substr(start, end - start), mode, encoding, filtered);
      pending += filtered;
    }
    start = end;
    if (pending.size() < piece) continue;
    // With 485 units gathered, 480 are measured and 5 wait for the next stretch. A cut inside a
    // surrogate pair moves back one unit.
    std::size_t take = pending.size() - pending.size() % 6;
    if (IsHighSurrogate(pending[take - 1])) --take;
    measure(take);
  }
  if (!pending.empty()) measure(pending.size());
  // Streams of segments already carry their headers; a single segment gets its mode indicator and
  // count added once here.
  return smallest ? data : 4 + CharacterCountBits(mode, TVersion::MaxNumber) + data;
}

std::int64_t DataBitsOfLargest(std::uint8_t Level) {
  const auto version = TVersion::VersionByNumber(TVersion::MaxNumber);
  const auto& blocks = version->ECBlocksFor(TErrorCorrectionLevel::FromIndex(Level));
  return std::int64_t{version->TotalCodewords() - blocks.ECCodewordsTotal()} * 8;
}

}  // namespace korvane
