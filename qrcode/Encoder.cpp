// The encoding pipeline of TEncoder.

#include "Encoder.h"

#include "Exceptions.h"
#include "MatrixUtil.h"

#include <algorithm>

namespace korvane {

namespace {

// The first version of each group of count-field widths.
constexpr std::int32_t kGroupStarts[] = {1, 10, 27};

std::int32_t GroupEnd(std::int32_t Version) { return Version <= 9 ? 9 : Version <= 26 ? 26 : TVersion::MaxNumber; }

std::int32_t CapacityOf(const TVersion& Version, const TErrorCorrectionLevel& Level) {
  return 8 * (Version.TotalCodewords() - Version.ECBlocksFor(Level).ECCodewordsTotal());
}

}  // namespace

std::int64_t TEncoder::StreamBits(const std::vector<TSegmentBits>& Segments, std::int32_t VersionNumber) {
  std::int64_t bits = 0;
  for (const TSegmentBits& s : Segments) {
    bits += 4 + s.Data.BitCount();
    if (s.Segment.Mode != TDataMode::dmECI) bits += CharacterCountBits(s.Segment.Mode, VersionNumber);
  }
  return bits;
}

void TEncoder::Encode(const std::u16string& Text, std::int32_t Encoding, const TErrorCorrectionLevel& Level,
                      TQRCode& QRCode, std::u16string& FilteredText) {
  const TDataMode mode = ChooseMode(Text, Encoding);
  FSettledEncoding = Encoding;
  FilterText(Text, mode, Encoding, FilteredText);
  FLostCharacters = LostCharacters(Text, FilteredText, Encoding);
  FSegments.clear();
  FDataBits = -1;
  // Raised with the capacity of the largest symbol, which did not suffice.
  const auto tooLarge = [&] {
    FCapacityBits = CapacityOf(*TVersion::VersionByNumber(TVersion::MaxNumber), Level);
    return EQRMatrixTooLarge();
  };

  // The count fields' widths change at versions 10 and 27: the smallest
  // version is sought group by group, from the group of FMinVersion. Only
  // index 8 cuts its text differently for each group.
  std::vector<TSegmentBits> segments;
  std::int32_t number = 0;
  bool made = false;
  for (const std::int32_t groupStart : kGroupStarts) {
    if (GroupEnd(groupStart) < FMinVersion) continue;
    if (!made || Encoding == kSmallestEncoding) {
      try {
        MakeSegments(FilteredText, mode, Encoding, groupStart, segments);
      } catch (const EQRMatrixTooLarge&) {
        throw tooLarge();
      }
      made = true;
      FSegments.clear();
      for (const TSegmentBits& s : segments) FSegments.push_back(s.Segment);
    }
    const std::int64_t bits = StreamBits(segments, groupStart);
    // More than any symbol holds is refused before any sum below could
    // grow past 32 bits (a descendant may append its bits unchecked).
    FDataBits = static_cast<std::int32_t>(std::min<std::int64_t>(bits, INT32_MAX));
    if (bits > kMaxDataBits) throw tooLarge();
    const std::int32_t smallest = TVersion::SmallestNumberFor(FDataBits, Level);
    if (smallest != 0 && smallest <= GroupEnd(groupStart)) {
      number = std::max({smallest, groupStart, FMinVersion});
      break;
    }
  }
  if (number == 0) throw tooLarge();
  const auto version = TVersion::VersionByNumber(number);
  FCapacityBits = CapacityOf(*version, Level);

  TBitArray streamBits;
  TBitArray finalBits;
  // Room for the whole stream at once, instead of growing as it is filled.
  streamBits.Reserve(8 * version->TotalCodewords());
  finalBits.Reserve(8 * version->TotalCodewords());
  for (const TSegmentBits& s : segments) {
    AppendModeIndicator(s.Segment.Mode, streamBits);
    // A text longer than any count field is flagged by AppendCharacterCount.
    if (s.Segment.Mode != TDataMode::dmECI) {
      AppendCharacterCount(s.Segment.Count, version->Number(), s.Segment.Mode, streamBits);
    }
    streamBits.AppendBitArray(s.Data);
  }

  const TECBlocks& blocks = version->ECBlocksFor(Level);
  const std::int32_t total = version->TotalCodewords();
  const std::int32_t numData = total - blocks.ECCodewordsTotal();
  TerminateAndPad(numData, streamBits);
  InterleaveBlocks(streamBits, total, numData, blocks.BlockCount(), finalBits);

  QRCode.AssignLevel(Level);
  QRCode.FEncodingMode = mode;
  for (const TSegmentBits& s : segments) {
    if (s.Segment.Mode != TDataMode::dmECI) {
      QRCode.FEncodingMode = s.Segment.Mode;
      break;
    }
  }
  QRCode.FSymbolVersion = version->Number();

  // The mask trials end with the chosen symbol in the matrix.
  const std::int32_t size = version->ModulesPerSide();
  auto matrix = std::make_unique<TByteMatrix>(size, size);
  QRCode.FMask = SelectMask(finalBits, Level, QRCode.FSymbolVersion, *matrix);
  QRCode.AssignMatrix(std::move(matrix));
}

void TEncoder::TerminateAndPad(std::int32_t NumDataBytes, TBitArray& Bits) {
  const std::int32_t capacity = NumDataBytes * 8;
  if (Bits.BitCount() > capacity) {
    FInternalError = true;
    return;
  }
  for (int i = 0; i < 4 && Bits.BitCount() < capacity; ++i) Bits.AppendBit(false);
  const std::int32_t r = Bits.BitCount() % 8;
  if (r > 0) Bits.AppendBits(0, 8 - r);
  const std::int32_t padCount = NumDataBytes - Bits.ByteCount();
  for (std::int32_t i = 0; i < padCount; ++i) Bits.AppendBits(i % 2 == 0 ? 0xEC : 0x11, 8);
  if (Bits.BitCount() != capacity) FInternalError = true;
}

}  // namespace korvane
