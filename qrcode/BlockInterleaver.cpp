// The block stage of TEncoder: cutting the data codewords into Reed-Solomon
// blocks and interleaving them (ISO/IEC 18004, 7.5 and 7.6).

#include "BlockPair.h"
#include "Encoder.h"
#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "Version.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace korvane {

namespace {

// The QR field's tables and the generator polynomials of every degree the
// symbol tables use are built once and shared by all blocks; filling a
// block then reads them only.
TReedSolomonEncoder& SharedQREncoder() {
  struct Shared {
    std::unique_ptr<TGenericGF> Field = TGenericGF::CreateQRField();
    TReedSolomonEncoder Encoder{*Field};
    Shared() { Encoder.GeneratorOfDegree(TECBlocks::MaxECCodewordsPerBlock); }
  };
  static Shared shared;
  return shared.Encoder;
}

}  // namespace

void TEncoder::BlockSizesFor(std::int32_t totalCodewords, std::int32_t dataCodewords,
                             std::int32_t blockCount, std::int32_t blockIndex,
                             std::int32_t& dataInBlock, std::int32_t& ecInBlock) {
  if (blockIndex >= blockCount || blockCount <= 0) {
    FInternalError = true;
    return;
  }
  // The last totalCodewords mod blockCount blocks are one codeword longer,
  // and the extra codeword is a data codeword.
  const std::int32_t longBlocks = totalCodewords % blockCount;
  const std::int32_t shortBlocks = blockCount - longBlocks;
  const std::int32_t shortData = dataCodewords / blockCount;
  ecInBlock = totalCodewords / blockCount - shortData;
  dataInBlock = blockIndex < shortBlocks ? shortData : shortData + 1;
}

void TEncoder::ComputeECBytes(const TByteArray& data, std::int32_t ecCount, TByteArray& ec) {
  if (ecCount > TECBlocks::MaxECCodewordsPerBlock) {
    ec.clear();  // no block of any symbol has that many
    return;
  }
  const std::size_t n = data.size();
  const std::size_t ecSize = static_cast<std::size_t>(std::max(ecCount, 0));
  TIntegerArray values(n + ecSize, 0);
  std::copy(data.begin(), data.end(), values.begin());
  SharedQREncoder().FillECCodewords(values, ecCount);
  ec.resize(ecSize);
  for (std::size_t i = 0; i < ecSize; ++i) ec[i] = static_cast<std::uint8_t>(values[n + i] & 0xFF);
}

void TEncoder::InterleaveBlocks(const TBitArray& bits, std::int32_t totalCodewords,
                                std::int32_t dataCodewords, std::int32_t blockCount,
                                TBitArray& result) {
  if (bits.ByteCount() != dataCodewords) {
    FInternalError = true;
    return;
  }
  std::int32_t offset = 0;
  std::size_t maxData = 0;
  std::size_t maxEC = 0;
  std::vector<TBlockPair> blocks;
  blocks.reserve(static_cast<std::size_t>(std::max(blockCount, 0)));
  for (std::int32_t i = 0; i < blockCount; ++i) {
    std::int32_t d = 0;
    std::int32_t e = 0;
    BlockSizesFor(totalCodewords, dataCodewords, blockCount, i, d, e);
    if (offset + d > dataCodewords) {
      // The blocks would read past the data codewords.
      FInternalError = true;
      return;
    }
    TByteArray data(static_cast<std::size_t>(d));
    bits.CopyToBytes(8 * offset, data, 0, d);
    TByteArray ec;
    ComputeECBytes(data, e, ec);
    maxData = std::max(maxData, data.size());
    maxEC = std::max(maxEC, ec.size());
    blocks.emplace_back(std::move(data), std::move(ec));
    offset += d;
  }
  if (offset != dataCodewords) {
    FInternalError = true;
    return;
  }
  for (std::size_t p = 0; p < maxData; ++p) {
    for (const auto& block : blocks) {
      if (p < block.DataCodewords().size()) result.AppendBits(block.DataCodewords()[p], 8);
    }
  }
  for (std::size_t p = 0; p < maxEC; ++p) {
    for (const auto& block : blocks) {
      if (p < block.ECCodewords().size()) result.AppendBits(block.ECCodewords()[p], 8);
    }
  }
  if (result.ByteCount() != totalCodewords) FInternalError = true;
}

}  // namespace korvane
