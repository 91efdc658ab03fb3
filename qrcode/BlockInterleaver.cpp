// The block stage of TEncoder: cutting the data codewords into Reed-Solomon
// blocks and interleaving them (ISO/IEC 18004, 7.5 and 7.6).

#include "BlockPair.h"
#include "Encoder.h"
#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "Version.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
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

// The products of a generator polynomial g of degree d (d <= 30) by every
// field element f: row f holds f * g[1] .. f * g[d] (g[0] = 1 is left out,
// its product cancels the codeword being divided), then zeros up to
// RowBytes.
struct TProductTable {
  static constexpr std::size_t RowBytes = 32;
  static_assert(TECBlocks::MaxECCodewordsPerBlock <= static_cast<std::int32_t>(RowBytes));
  std::vector<std::uint8_t> Cells;
  const std::uint8_t* Row(std::uint8_t Factor) const { return Cells.data() + RowBytes * Factor; }
};

// Made the first time a block with d EC codewords is encoded, then shared
// (read only) by every thread.
const TProductTable& ProductTableOfDegree(std::int32_t d) {
  static std::array<std::once_flag, TECBlocks::MaxECCodewordsPerBlock + 1> made;
  static std::array<TProductTable, TECBlocks::MaxECCodewordsPerBlock + 1> tables;
  const auto i = static_cast<std::size_t>(d);
  std::call_once(made[i], [d, i] {
    TReedSolomonEncoder& encoder = SharedQREncoder();
    const TIntegerArray& g = encoder.GeneratorOfDegree(d)->Terms();
    TGenericGF& field = encoder.Field();
    TProductTable& table = tables[i];
    table.Cells.assign(256 * TProductTable::RowBytes, 0);
    for (std::int32_t f = 1; f < 256; ++f) {
      std::uint8_t* row = table.Cells.data() + TProductTable::RowBytes * static_cast<std::size_t>(f);
      for (std::size_t j = 0; j < i; ++j) row[j] = static_cast<std::uint8_t>(field.Multiply(f, g[j + 1]));
    }
  });
  return tables[i];
}

}  // namespace

void TEncoder::BlockSizesFor(std::int32_t totalCodewords, std::int32_t dataCodewords, std::int32_t blockCount,
                             std::int32_t blockIndex, std::int32_t& dataInBlock, std::int32_t& ecInBlock) {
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
  const std::size_t ecSize = static_cast<std::size_t>(std::max(ecCount, 0));
  ec.assign(ecSize, 0);
  if (ecSize == 0 || data.empty()) return;
  // The remainder of data(x) * x^ecCount divided by the generator g(x), by
  // long division in place: each codeword from the highest degree down
  // takes away its multiple of g from the codewords after it. The multiples
  // of g by every codeword value are a table row each, padded to a whole
  // number of 64-bit words, so a step is a few word-wise exclusive ors (the
  // padding is zeros and changes nothing it reaches).
  const TProductTable& products = ProductTableOfDegree(ecCount);
  const std::size_t n = data.size();
  TByteArray dividend = data;
  dividend.resize(n + TProductTable::RowBytes, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t factor = dividend[i];
    if (factor == 0) continue;
    const std::uint8_t* row = products.Row(factor);
    std::uint8_t* rest = dividend.data() + i + 1;
    for (std::size_t w = 0; w < TProductTable::RowBytes; w += 8) {
      std::uint64_t a;
      std::uint64_t b;
      std::memcpy(&a, rest + w, 8);
      std::memcpy(&b, row + w, 8);
      a ^= b;
      std::memcpy(rest + w, &a, 8);
    }
  }
  std::memcpy(ec.data(), dividend.data() + n, ecSize);
}

void TEncoder::InterleaveBlocks(const TBitArray& bits, std::int32_t totalCodewords, std::int32_t dataCodewords,
                                std::int32_t blockCount, TBitArray& result) {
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
