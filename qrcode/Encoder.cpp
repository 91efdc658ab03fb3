// The encoding pipeline of TEncoder.

#include "Encoder.h"

#include "Exceptions.h"
#include "MatrixUtil.h"

#include <algorithm>

namespace korvane {

void TEncoder::Encode(const std::u16string& Text, std::int32_t Encoding, const TErrorCorrectionLevel& Level,
                      TQRCode& QRCode, std::u16string& FilteredText) {
  TBitArray dataBits;
  TBitArray headerBits;
  const TDataMode mode = ChooseMode(Text, Encoding);
  FSettledEncoding = Encoding;
  FilterText(Text, mode, Encoding, FilteredText);
  AppendData(FilteredText, mode, dataBits, Encoding);
  AppendModeIndicator(mode, headerBits);

  // A descendant may append its data bits without the appenders' checks:
  // whatever it made, more than any symbol holds is refused here, before any
  // sum below could grow past 32 bits.
  if (std::int64_t{headerBits.BitCount()} + dataBits.BitCount() > kMaxDataBits) throw EQRMatrixTooLarge();

  // The count field's width depends on the version and the version on the
  // bit count: measure with version 1's width, then with the provisional
  // version's.
  const std::int32_t payloadBits = headerBits.BitCount() + dataBits.BitCount();
  const std::int32_t bits1 = CharacterCountBits(mode, 1) + payloadBits;
  const std::int32_t provisional = TVersion::SmallestNumberFor(bits1, Level);
  if (provisional == 0) throw EQRMatrixTooLarge();
  const std::int32_t bits2 = CharacterCountBits(mode, provisional) + payloadBits;
  auto version = TVersion::SmallestVersionFor(bits2, Level);
  if (!version) throw EQRMatrixTooLarge();
  // A larger version holds more data bits than its wider count field takes.
  if (version->Number() < FMinVersion) version = TVersion::VersionByNumber(FMinVersion);

  TBitArray streamBits;
  TBitArray finalBits;
  // Room for the whole stream at once, instead of growing as it is filled.
  streamBits.Reserve(8 * version->TotalCodewords());
  finalBits.Reserve(8 * version->TotalCodewords());
  streamBits.AppendBitArray(headerBits);
  // A text longer than any count field is flagged by AppendCharacterCount.
  const std::int32_t count =
      mode == TDataMode::dmByte
          ? dataBits.ByteCount()
          : static_cast<std::int32_t>(std::min<std::size_t>(FilteredText.size(), TBitArray::kMaxBits));
  AppendCharacterCount(count, version->Number(), mode, streamBits);
  streamBits.AppendBitArray(dataBits);

  const TECBlocks& blocks = version->ECBlocksFor(Level);
  const std::int32_t total = version->TotalCodewords();
  const std::int32_t numData = total - blocks.ECCodewordsTotal();
  TerminateAndPad(numData, streamBits);
  InterleaveBlocks(streamBits, total, numData, blocks.BlockCount(), finalBits);

  QRCode.AssignLevel(Level);
  QRCode.FEncodingMode = mode;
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
