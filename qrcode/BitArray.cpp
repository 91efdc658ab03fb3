#include "BitArray.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace korvane {

namespace {

// Raises when Count more bits would take an array of Have bits past
// kMaxBits; the sum itself is never formed when it would overflow.
void CheckRoomFor(std::int32_t Have, std::int32_t Count) {
  if (Count > TBitArray::kMaxBits - Have) {
    throw std::length_error("A bit array holds at most " + std::to_string(TBitArray::kMaxBits) + " bits");
  }
}

}  // namespace

TBitArray::TBitArray() : FWords(1, 0u) {}

void TBitArray::Reserve(std::int32_t NumBits) {
  if (NumBits <= 0) return;
  const auto needed = (static_cast<std::size_t>(NumBits) + 31) / 32;
  if (FWords.size() < needed) {
    // Grow geometrically so that a stream built bit by bit stays linear.
    FWords.resize(std::max(needed, FWords.size() * 2), 0u);
  }
}

void TBitArray::AppendBit(bool Bit) {
  CheckRoomFor(FBitCount, 1);
  Reserve(FBitCount + 1);
  if (Bit) FWords[static_cast<std::size_t>(FBitCount) >> 5] |= 1u << (FBitCount & 31);
  ++FBitCount;
}

namespace {

// Each byte value with its bits in the opposite order.
constexpr auto kReversedBytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    for (std::uint32_t i = 0; i < 8; ++i) table[b] = static_cast<std::uint8_t>(table[b] | ((b >> i) & 1u) << (7 - i));
  }
  return table;
}();

// The bits of v in the opposite order: bit i goes to bit 31 - i.
std::uint32_t Reversed(std::uint32_t v) {
  return std::uint32_t{kReversedBytes[v & 0xFFu]} << 24 | std::uint32_t{kReversedBytes[v >> 8 & 0xFFu]} << 16 |
         std::uint32_t{kReversedBytes[v >> 16 & 0xFFu]} << 8 | kReversedBytes[v >> 24];
}

}  // namespace

void TBitArray::AppendBits(std::uint32_t Value, std::int32_t NumBits) {
  if (NumBits < 0 || NumBits > 32) return;
  if (NumBits == 0) return;
  CheckRoomFor(FBitCount, NumBits);
  Reserve(FBitCount + NumBits);
  // The stream runs from the low bit of each storage word up, and the value
  // goes in top bit first: reversed, its low NumBits bits are in stream
  // order. They land in at most two words (storage bits there are still 0).
  const std::uint32_t bits = Reversed(Value) >> (32 - NumBits);
  const auto word = static_cast<std::size_t>(FBitCount) >> 5;
  const int offset = FBitCount & 31;
  FWords[word] |= bits << offset;
  if (offset + NumBits > 32) FWords[word + 1] |= bits >> (32 - offset);
  FBitCount += NumBits;
}

void TBitArray::AppendBitArray(const TBitArray& Other) {
  if (&Other == this) {
    CheckRoomFor(FBitCount, FBitCount);  // before copying what may not fit
    const TBitArray copy = Other;
    AppendBitArray(copy);
    return;
  }
  const std::int32_t n = Other.BitCount();
  CheckRoomFor(FBitCount, n);
  Reserve(FBitCount + n);
  // Whole storage words of Other, already in stream order; its bits past
  // its end are 0, so the last word needs no trimming.
  const auto words = (static_cast<std::size_t>(n) + 31) / 32;
  const int offset = FBitCount & 31;
  auto at = static_cast<std::size_t>(FBitCount) >> 5;
  for (std::size_t i = 0; i < words; ++i, ++at) {
    const std::uint32_t w = Other.FWords[i];
    FWords[at] |= w << offset;
    if (offset != 0 && at + 1 < FWords.size()) FWords[at + 1] |= w >> (32 - offset);
  }
  FBitCount += n;
}

void TBitArray::CopyToBytes(std::int32_t BitOffset, TByteArray& Bytes, std::int32_t Offset,
                            std::int32_t NumBytes) const {
  if (BitOffset % 8 == 0) {
    // Whole storage bytes: byte i is the 8 bits at a multiple of 8 in one
    // storage word, stream order running from its low bit up.
    for (std::int32_t i = 0; i < NumBytes; ++i) {
      const auto bit = static_cast<std::uint32_t>(BitOffset + 8 * i);
      const std::uint32_t stored = FWords[bit >> 5] >> (bit & 31) & 0xFFu;
      Bytes[static_cast<std::size_t>(Offset + i)] = kReversedBytes[stored];
    }
    return;
  }
  for (std::int32_t i = 0; i < NumBytes; ++i) {
    std::uint8_t b = 0;
    for (std::int32_t j = 0; j < 8; ++j) {
      if (GetBit(BitOffset + 8 * i + j)) b = static_cast<std::uint8_t>(b | (0x80u >> j));
    }
    Bytes[static_cast<std::size_t>(Offset + i)] = b;
  }
}

void TBitArray::XorWith(const TBitArray& Other) {
  if (FWords.size() != Other.FWords.size()) return;
  for (std::size_t i = 0; i < FWords.size(); ++i) FWords[i] ^= Other.FWords[i];
}

}  // namespace korvane
