#include "BitArray.h"

#include <algorithm>

namespace korvane {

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
  Reserve(FBitCount + 1);
  if (Bit) FWords[static_cast<std::size_t>(FBitCount) >> 5] |= 1u << (FBitCount & 31);
  ++FBitCount;
}

void TBitArray::AppendBits(std::uint32_t Value, std::int32_t NumBits) {
  if (NumBits < 0 || NumBits > 32) return;
  Reserve(FBitCount + NumBits);
  // Room is reserved: set the 1 bits in place (storage bits start as 0).
  for (std::int32_t i = NumBits - 1; i >= 0; --i, ++FBitCount) {
    if ((Value >> i) & 1u) FWords[static_cast<std::size_t>(FBitCount) >> 5] |= 1u << (FBitCount & 31);
  }
}

void TBitArray::AppendBitArray(const TBitArray& Other) {
  const std::int32_t n = Other.BitCount();
  Reserve(FBitCount + n);
  for (std::int32_t i = 0; i < n; ++i) AppendBit(Other.GetBit(i));
}

void TBitArray::CopyToBytes(std::int32_t BitOffset, TByteArray& Bytes, std::int32_t Offset,
                            std::int32_t NumBytes) const {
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
