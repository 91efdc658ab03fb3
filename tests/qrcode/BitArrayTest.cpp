#include "qrcode/BitArray.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace korvane {
namespace {

std::string BitsOf(const TBitArray& bits) {
  std::string s;
  for (std::int32_t i = 0; i < bits.BitCount(); ++i) s += bits.GetBit(i) ? '1' : '0';
  return s;
}

TEST(BitArrayTest, ByteCountRoundsUpToWholeBytes) {
  TBitArray bits;
  EXPECT_EQ(bits.BitCount(), 0);
  EXPECT_EQ(bits.ByteCount(), 0);
  const struct { std::int32_t Bits, Bytes; } cases[] = {{1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}};
  std::int32_t have = 0;
  for (const auto& c : cases) {
    while (have < c.Bits) bits.AppendBit(true), ++have;
    EXPECT_EQ(bits.ByteCount(), c.Bytes) << c.Bits << " bits";
  }
}

TEST(BitArrayTest, AppendBitsTakesLowBitsMostSignificantFirst) {
  const struct {
    const char* Name;
    std::uint32_t Value;
    std::int32_t NumBits;
    const char* Expected;
  } cases[] = {
      {"three bits", 5, 3, "101"},
      {"high bits ignored", 0xFD, 3, "101"},
      {"all 32", 0xFFFFFFFF, 32, "11111111111111111111111111111111"},
      {"zero width", 7, 0, ""},
      {"too wide", 7, 33, ""},
      {"negative width", 7, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitArray bits;
    bits.AppendBit(true);  // something already there that must stay as it was
    bits.AppendBits(c.Value, c.NumBits);
    EXPECT_EQ(BitsOf(bits), std::string("1") + c.Expected);
  }
}

TEST(BitArrayTest, BitsCrossStorageWords) {
  TBitArray bits;
  bits.AppendBits(0, 32);
  bits.AppendBit(true);  // index 32: first bit of the second word
  bits.AppendBits(0x2AAAAAAA, 31);
  EXPECT_EQ(bits.BitCount(), 64);
  EXPECT_FALSE(bits.GetBit(31));
  EXPECT_TRUE(bits.GetBit(32));
  TBitArray copy;
  copy.AppendBitArray(bits);
  EXPECT_EQ(BitsOf(copy), BitsOf(bits));
}

TEST(BitArrayTest, CopyToBytesReadsMostSignificantFirstAndZeroPastTheEnd) {
  TBitArray bits;
  bits.AppendBits(0b10110001, 8);
  bits.AppendBits(0b101, 3);
  TByteArray out(4, 0x55);
  bits.CopyToBytes(0, out, 1, 2);
  EXPECT_EQ(out, (TByteArray{0x55, 0xB1, 0xA0, 0x55}));
  bits.CopyToBytes(4, out, 0, 1);  // unaligned
  EXPECT_EQ(out[0], 0x1A);
}

TEST(BitArrayTest, XorWithCombinesEqualLengthArraysOnly) {
  TBitArray a;
  TBitArray b;
  a.AppendBits(0b110011001100110, 15);
  b.AppendBits(0b101010000010010, 15);
  a.XorWith(b);
  EXPECT_EQ(BitsOf(a), "011001001110100");
  EXPECT_EQ(a.BitCount(), 15);

  TBitArray longer;
  longer.AppendBits(0, 32);
  longer.AppendBits(0, 32);
  longer.AppendBit(true);
  a.XorWith(longer);  // storages differ: nothing happens
  EXPECT_EQ(BitsOf(a), "011001001110100");
}

TEST(BitArrayTest, RefusesToGrowPastItsLargestBitCount) {
  // 2^30 - 1 bits made by doubling (a bit after each), doubled once more
  // and one bit added: exactly kMaxBits, 256 MiB of storage.
  TBitArray bits;
  bits.AppendBit(true);
  for (int i = 1; i < 30; ++i) {
    bits.AppendBitArray(bits);
    bits.AppendBit(i % 2 == 0);
  }
  const std::int32_t half = bits.BitCount();
  ASSERT_EQ(half, (1 << 30) - 1);
  bits.AppendBitArray(bits);
  EXPECT_THROW(bits.AppendBitArray(bits), std::length_error);
  bits.AppendBits(0b11, 1);  // the last bit that fits: a 1
  ASSERT_EQ(bits.BitCount(), TBitArray::kMaxBits);

  TBitArray one;
  one.AppendBit(true);
  EXPECT_THROW(bits.AppendBit(true), std::length_error);
  EXPECT_THROW(bits.AppendBits(1, 1), std::length_error);
  EXPECT_THROW(bits.AppendBits(0xFFFFFFFF, 32), std::length_error);
  EXPECT_THROW(bits.AppendBitArray(one), std::length_error);
  // Nothing more is nothing to refuse.
  bits.AppendBits(7, 0);
  bits.AppendBitArray(TBitArray());
  // Every refusal left the array as it was, its last bits included.
  EXPECT_EQ(bits.BitCount(), TBitArray::kMaxBits);
  EXPECT_EQ(bits.ByteCount(), 1 << 28);
  EXPECT_TRUE(bits.GetBit(TBitArray::kMaxBits - 1));
  EXPECT_FALSE(bits.GetBit(TBitArray::kMaxBits - 2));  // the bit appended for i = 29
  EXPECT_TRUE(bits.GetBit(half));                      // the copy's first bit
}

}  // namespace
}  // namespace korvane
