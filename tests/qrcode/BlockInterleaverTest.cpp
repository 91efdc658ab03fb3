// The block stage: block sizes, EC codewords of a block, and the final
// codeword sequence (ISO/IEC 18004, 7.5 and 7.6).

#include "qrcode/Encoder.h"
#include "qrcode/Version.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace korvane {
namespace {

struct TSizes {
  std::int32_t Data, Ec;
  bool operator==(const TSizes&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const TSizes& s) {
    return out << "(" << s.Data << " data, " << s.Ec << " EC)";
  }
};

std::vector<TSizes> BlockSizes(std::int32_t total, std::int32_t data, std::int32_t blocks) {
  std::vector<TSizes> sizes;
  TEncoder encoder;
  for (std::int32_t i = 0; i < blocks; ++i) {
    TSizes s{-1, -1};
    encoder.BlockSizesFor(total, data, blocks, i, s.Data, s.Ec);
    sizes.push_back(s);
  }
  EXPECT_FALSE(encoder.InternalError());
  return sizes;
}

// A data stream of Bytes codewords numbered 0, 1, 2 ..., so that where each
// one lands shows the interleaving.
TBitArray NumberedCodewords(std::int32_t Bytes) {
  TBitArray stream;
  for (std::int32_t i = 0; i < Bytes; ++i) stream.AppendBits(static_cast<std::uint32_t>(i), 8);
  return stream;
}

// Count blocks of each size, in order.
std::vector<TSizes> Blocks(std::initializer_list<std::pair<std::int32_t, TSizes>> runs) {
  std::vector<TSizes> out;
  for (const auto& [count, size] : runs) out.insert(out.end(), static_cast<std::size_t>(count), size);
  return out;
}

TEST(BlockInterleaverTest, BlockSizesShortBlocksFirst) {
  const struct {
    const char* Name;
    std::int32_t Total, Data, BlockCount;
    std::vector<TSizes> Sizes;
  } cases[] = {
      {"1-M", 26, 16, 1, Blocks({{1, {16, 10}}})},
      {"5-Q", 134, 62, 4, Blocks({{2, {15, 18}}, {2, {16, 18}}})},
      {"6-M, one group", 172, 108, 4, Blocks({{4, {27, 16}}})},
      {"7-H, one long block", 196, 66, 5, Blocks({{4, {13, 26}}, {1, {14, 26}}})},
      {"40-H", 3706, 1276, 81, Blocks({{20, {15, 30}}, {61, {16, 30}}})},
  };
  for (const auto& c : cases) EXPECT_EQ(BlockSizes(c.Total, c.Data, c.BlockCount), c.Sizes) << c.Name;

  // The formula gives the groups of ISO/IEC 18004, Table 9, for all 160 layouts.
  for (std::int32_t n = TVersion::MinNumber; n <= TVersion::MaxNumber; ++n) {
    const auto version = TVersion::VersionByNumber(n);
    for (std::uint8_t l = 0; l < 4; ++l) {
      const TECBlocks& layout = version->ECBlocksFor(TErrorCorrectionLevel::FromIndex(l));
      std::vector<TSizes> groups;
      for (const TECBGroup& g : layout.Groups()) {
        groups.insert(groups.end(), static_cast<std::size_t>(g.Count), {g.DataPerBlock, layout.ECCodewordsPerBlock()});
      }
      const std::int32_t total = version->TotalCodewords();
      ASSERT_EQ(BlockSizes(total, total - layout.ECCodewordsTotal(), layout.BlockCount()), groups)
          << "version " << n << " level " << int(l);
    }
  }

  TEncoder encoder;
  std::int32_t d = -1, e = -1;
  encoder.BlockSizesFor(134, 62, 4, 4, d, e);
  EXPECT_TRUE(encoder.InternalError());
  EXPECT_EQ(d, -1);  // outputs not written
  EXPECT_EQ(e, -1);
}

TEST(BlockInterleaverTest, DataCodewordsAcrossTheBlocksThenECCodewords) {
  // Data codeword i holds the value i; the sequence names where each data
  // codeword of the stream ends up.
  const struct {
    const char* Name;
    std::int32_t Total, Data, BlockCount;
    std::vector<std::uint8_t> Head;  // the first data codewords of the sequence
    std::vector<std::uint8_t> Tail;  // the last data codewords of the sequence
  } cases[] = {
      {"1-M, one block", 26, 16, 1, {0, 1, 2, 3}, {13, 14, 15}},
      {"5-Q", 134, 62, 4, {0, 15, 30, 46, 1, 16, 31, 47}, {14, 29, 44, 60, 45, 61}},
      {"6-M, one group", 172, 108, 4, {0, 27, 54, 81, 1, 28}, {25, 52, 79, 106, 26, 53, 80, 107}},
      {"7-H, one long block", 196, 66, 5, {0, 13, 26, 39, 52, 1}, {12, 25, 38, 51, 64, 65}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBitArray stream = NumberedCodewords(c.Data);
    TBitArray result;
    TEncoder encoder;
    encoder.InterleaveBlocks(stream, c.Total, c.Data, c.BlockCount, result);
    EXPECT_FALSE(encoder.InternalError());
    ASSERT_EQ(result.ByteCount(), c.Total);
    TByteArray out(static_cast<std::size_t>(c.Total));
    result.CopyToBytes(0, out, 0, c.Total);
    const auto data = static_cast<std::size_t>(c.Data);
    EXPECT_EQ(TByteArray(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.Head.size())), c.Head);
    EXPECT_EQ(TByteArray(out.begin() + static_cast<std::ptrdiff_t>(data - c.Tail.size()),
                         out.begin() + static_cast<std::ptrdiff_t>(data)),
              c.Tail);

    // EC codeword p of block b at data + p * blocks + b, each block's EC
    // codewords computed from that block's data codewords.
    std::int32_t offset = 0;
    const auto sizes = BlockSizes(c.Total, c.Data, c.BlockCount);
    for (std::size_t b = 0; b < sizes.size(); ++b) {
      TByteArray blockData(static_cast<std::size_t>(sizes[b].Data));
      for (std::size_t k = 0; k < blockData.size(); ++k) blockData[k] = static_cast<std::uint8_t>(offset + k);
      offset += sizes[b].Data;
      TByteArray ec;
      TEncoder::ComputeECBytes(blockData, sizes[b].Ec, ec);
      ASSERT_EQ(ec.size(), static_cast<std::size_t>(sizes[b].Ec));
      for (std::size_t p = 0; p < ec.size(); ++p) {
        ASSERT_EQ(out[data + p * sizes.size() + b], ec[p]) << "block " << b << ", EC codeword " << p;
      }
    }
  }
}

TEST(BlockInterleaverTest, ECCodewordsOfOneBlock) {
  // ISO/IEC 18004's worked example, 01234567 at 1-M.
  const TByteArray data = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                           0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
  TByteArray ec = {1, 2, 3};
  TEncoder::ComputeECBytes(data, 10, ec);
  EXPECT_EQ(ec, (TByteArray{0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}));
  // No EC codewords, and more than any block of any symbol has: none.
  for (const std::int32_t count : {0, TECBlocks::MaxECCodewordsPerBlock + 1}) {
    ec = {1, 2, 3};
    TEncoder::ComputeECBytes(data, count, ec);
    EXPECT_TRUE(ec.empty()) << count;
  }
  TEncoder::ComputeECBytes(data, TECBlocks::MaxECCodewordsPerBlock, ec);
  EXPECT_EQ(ec.size(), static_cast<std::size_t>(TECBlocks::MaxECCodewordsPerBlock));
}

TEST(BlockInterleaverTest, InconsistentSizesFlagAnInternalError) {
  const struct {
    const char* Name;
    std::int32_t DataBytes, Total, Data, BlockCount;
    std::int32_t ResultBytes;  // what ends up in result
  } cases[] = {
      {"one byte short", 15, 26, 16, 1, 0},
      {"one byte over", 17, 26, 16, 1, 0},
      {"more EC codewords than any block has", 16, 60, 16, 1, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBitArray stream = NumberedCodewords(c.DataBytes);
    TBitArray result;
    TEncoder encoder;
    encoder.InterleaveBlocks(stream, c.Total, c.Data, c.BlockCount, result);
    EXPECT_TRUE(encoder.InternalError());
    EXPECT_EQ(result.ByteCount(), c.ResultBytes);
  }
}

}  // namespace
}  // namespace korvane
