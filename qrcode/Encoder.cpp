// The encoding pipeline of TEncoder.

#include "Encoder.h"

#include "Exceptions.h"
#include "MatrixUtil.h"
#include "MicroQR.h"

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

std::int32_t TEncoder::HeaderBits(TDataMode Mode, std::int32_t VersionNumber, bool Micro) {
  if (!Micro) return 4 + CharacterCountBits(Mode, VersionNumber);
  const std::int32_t count = micro::CharacterCountBits(Mode, VersionNumber);
  return count == 0 ? -1 : micro::ModeIndicatorBits(VersionNumber) + count;
}

std::int64_t TEncoder::StreamBits(const std::vector<TSegmentBits>& Segments, std::int32_t VersionNumber, bool Micro) {
  std::int64_t bits = 0;
  for (const TSegmentBits& s : Segments) {
    const std::int32_t header = HeaderBits(s.Segment.Mode, VersionNumber, Micro);
    if (header < 0) return -1;
    bits += header + s.Data.BitCount();
  }
  return bits;
}

namespace {

// The structured append header as a segment: 4 bits of position, 4 of the
// symbol count less one, 8 of parity after its mode indicator.
TSegmentBits StructuredAppendSegment(const TStructuredAppend& Header) {
  TSegmentBits segment{{TDataMode::dmStructuredAppend, Header.Position}, {}};
  segment.Data.AppendBits(static_cast<std::uint32_t>(Header.Position & 0xF), 4);
  segment.Data.AppendBits(static_cast<std::uint32_t>((Header.Total - 1) & 0xF), 4);
  segment.Data.AppendBits(Header.Parity, 8);
  return segment;
}

bool IsDataSegment(const TSegment& Segment) {
  return Segment.Mode != TDataMode::dmECI && Segment.Mode != TDataMode::dmStructuredAppend;
}

// Whether a byte segment holds "\" or "~".
bool HoldsShiftJisVariant(const TSegmentBits& Segment) {
  if (Segment.Segment.Mode != TDataMode::dmByte) return false;
  const TByteArray bytes = TEncoder::SegmentBytes(Segment);
  return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == '\\' || b == '~'; });
}

// What Earlier and the segments carry together, for the next symbol of a group.
TEarlierSegments Carried(TEarlierSegments Earlier, const std::vector<TSegmentBits>& Segments) {
  for (const TSegmentBits& s : Segments) {
    if (s.Segment.Mode == TDataMode::dmECI) Earlier.Designator = true;
    if (Earlier.Designator) continue;
    Earlier.Kanji = Earlier.Kanji || s.Segment.Mode == TDataMode::dmKanji;
    Earlier.ShiftJisVariants = Earlier.ShiftJisVariants || HoldsShiftJisVariant(s);
  }
  return Earlier;
}

}  // namespace

void TEncoder::Encode(const std::u16string& Text, std::int32_t Encoding, const TErrorCorrectionLevel& Level,
                      TQRCode& QRCode, std::u16string& FilteredText) {
  const TDataMode mode = ChooseMode(Text, Encoding);
  FSettledEncoding = Encoding;
  FilterText(Text, mode, Encoding, FilteredText);
  FLostCharacters = LostCharacters(Text, FilteredText, Encoding);
  FSegments.clear();
  FSegmentData.clear();
  FDataBits = -1;
  if (FMicro) {
    EncodeMicro(FilteredText, mode, Encoding, Level, QRCode);
    return;
  }
  const bool exact = FExactVersion >= TVersion::MinNumber && FExactVersion <= TVersion::MaxNumber;
  // Raised with the capacity of the largest symbol (or of the exact
  // version), which did not suffice.
  const auto tooLarge = [&] {
    FCapacityBits = CapacityOf(*TVersion::VersionByNumber(exact ? FExactVersion : TVersion::MaxNumber), Level);
    return EQRMatrixTooLarge();
  };

  // The count fields' widths change at versions 10 and 27: the smallest
  // version is sought group by group, from the group of FMinVersion. Only
  // index 8 cuts its text differently for each group.
  std::vector<TSegmentBits> segments;
  std::int32_t number = 0;
  bool made = false;
  for (const std::int32_t groupStart : kGroupStarts) {
    if (GroupEnd(groupStart) < (exact ? FExactVersion : FMinVersion)) continue;
    if (exact && groupStart > FExactVersion) break;
    if (!made || Encoding == kSmallestEncoding) {
      try {
        MakeSegments(FilteredText, mode, Encoding, groupStart, segments);
      } catch (const EQRMatrixTooLarge&) {
        throw tooLarge();
      }
      if (FStructuredAppend) segments.insert(segments.begin(), StructuredAppendSegment(*FStructuredAppend));
      made = true;
      FSegments.clear();
      for (const TSegmentBits& s : segments) FSegments.push_back(s.Segment);
    }
    const std::int64_t bits = StreamBits(segments, groupStart);
    // More than any symbol holds is refused before any sum below could
    // grow past 32 bits (a descendant may append its bits unchecked).
    FDataBits = static_cast<std::int32_t>(std::min<std::int64_t>(bits, INT32_MAX));
    if (bits > kMaxDataBits) throw tooLarge();
    if (exact) {
      if (bits > CapacityOf(*TVersion::VersionByNumber(FExactVersion), Level)) throw tooLarge();
      number = FExactVersion;
      break;
    }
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
    if (IsDataSegment(s.Segment)) {
      AppendCharacterCount(s.Segment.Count, version->Number(), s.Segment.Mode, streamBits);
    }
    streamBits.AppendBitArray(s.Data);
  }

  const TECBlocks& blocks = version->ECBlocksFor(Level);
  const std::int32_t total = version->TotalCodewords();
  const std::int32_t numData = total - blocks.ECCodewordsTotal();
  TerminateAndPad(numData, streamBits);
  InterleaveBlocks(streamBits, total, numData, blocks.BlockCount(), finalBits);

  FDataParity = 0;
  for (const TSegmentBits& s : segments) FDataParity ^= SegmentParity(s);
  FSegmentData = SegmentDataOf(segments);
  FCarriedSegments = Carried(FStructuredAppend ? FStructuredAppend->Earlier : TEarlierSegments{}, segments);
  QRCode.AssignLevel(Level);
  QRCode.FEncodingMode = mode;
  for (const TSegmentBits& s : segments) {
    if (IsDataSegment(s.Segment)) {
      QRCode.FEncodingMode = s.Segment.Mode;
      break;
    }
  }
  QRCode.FSymbolVersion = version->Number();

  // The mask trials end with the chosen symbol in the matrix.
  const std::int32_t size = version->ModulesPerSide();
  auto matrix = std::make_unique<TByteMatrix>(size, size);
  if (FForcedMask >= 0 && FForcedMask <= 7) {
    TMatrixUtil util;
    util.BuildMatrix(finalBits, Level, QRCode.FSymbolVersion, FForcedMask, *matrix);
    QRCode.FMask = FForcedMask;
  } else {
    QRCode.FMask = SelectMask(finalBits, Level, QRCode.FSymbolVersion, *matrix);
  }
  QRCode.AssignMatrix(std::move(matrix));
}

void TEncoder::EncodeMicro(const std::u16string& FilteredText, TDataMode Mode, std::int32_t Encoding,
                           const TErrorCorrectionLevel& Level, TQRCode& QRCode) {
  const std::uint8_t level = Level.LevelIndex();
  const bool exact = FExactVersion >= micro::kMinVersion && FExactVersion <= micro::kMaxVersion;
  std::vector<TSegmentBits> segments;
  bool made = false;
  std::int32_t number = 0;
  FCapacityBits = 0;
  for (std::int32_t v = exact ? FExactVersion : micro::kMinVersion; v <= (exact ? FExactVersion : micro::kMaxVersion);
       ++v) {
    const std::int32_t capacity = micro::DataBits(v, level);
    if (capacity == 0) continue;
    FCapacityBits = capacity;
    // Index 8 cuts its text for each version; the others make one segment
    // (after a designator, which no Micro version takes).
    if (!made || Encoding == kSmallestEncoding) {
      try {
        MakeSegments(FilteredText, Mode, Encoding, v, segments, true);
      } catch (const EQRMatrixTooLarge&) {
        continue;  // too long for any symbol, or (index 8) no cut in this version's modes
      }
      made = true;
      FSegments.clear();
      for (const TSegmentBits& s : segments) FSegments.push_back(s.Segment);
    }
    const std::int64_t bits = StreamBits(segments, v, true);
    // Counts too large for a field fit no symbol of that version anyway.
    const bool counts = std::all_of(segments.begin(), segments.end(), [v](const TSegmentBits& s) {
      const std::int32_t width = micro::CharacterCountBits(s.Segment.Mode, v);
      return width > 0 && s.Segment.Count < (1 << width);
    });
    FDataBits = static_cast<std::int32_t>(std::min<std::int64_t>(bits, INT32_MAX));
    if (bits >= 0 && counts && bits <= capacity) {
      number = v;
      break;
    }
  }
  if (number == 0) throw EQRMatrixTooLarge();

  TBitArray stream;
  for (const TSegmentBits& s : segments) {
    stream.AppendBits(micro::ModeIndicator(s.Segment.Mode), micro::ModeIndicatorBits(number));
    stream.AppendBits(static_cast<std::uint32_t>(s.Segment.Count), micro::CharacterCountBits(s.Segment.Mode, number));
    stream.AppendBitArray(s.Data);
  }
  const TByteArray data = micro::DataCodewordsOf(stream, number, level);
  FSegmentData = SegmentDataOf(segments);

  QRCode.AssignLevel(Level);
  QRCode.FMicro = true;
  QRCode.FEncodingMode = segments.empty() ? Mode : segments.front().Segment.Mode;
  QRCode.FSymbolVersion = number;
  const std::int32_t side = micro::ModulesPerSide(number);
  auto matrix = std::make_unique<TByteMatrix>(side, side);
  QRCode.FMask = micro::BuildSymbol(data, number, level, FForcedMask, *matrix);
  if (QRCode.FMask < 0) FInternalError = true;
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
