#pragma once

#include "Types.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace korvane {

// A growable sequence of bits. Values and bytes go in and come out most
// significant bit first; bit 0 of the array is the first bit of the stream.
//
// Storage: bit i lives in word i / 32 at position i % 32 counted from the
// least significant bit. Every storage bit at or above BitCount() is 0, which
// is what lets AppendBit skip writing a 0 bit.
//
// The bit count is a 32-bit signed number: an append that would take it past
// kMaxBits raises std::length_error and leaves the array as it was.
class TBitArray final {
public:
  static constexpr std::int32_t kMaxBits = std::numeric_limits<std::int32_t>::max();

  TBitArray();  // empty, one storage word

  // Grows the storage so that it holds at least NumBits bits (new words are 0).
  void Reserve(std::int32_t NumBits);
  void AppendBit(bool Bit);
  // Appends the low NumBits bits of Value, most significant first. NumBits
  // outside 0..32 appends nothing.
  void AppendBits(std::uint32_t Value, std::int32_t NumBits);
  void AppendBitArray(const TBitArray& Other);

  // The storage bit at Index; positions at or above BitCount() read false.
  // Index must lie inside the storage (unchecked).
  bool GetBit(std::int32_t Index) const { return (FWords[static_cast<std::size_t>(Index) >> 5] >> (Index & 31)) & 1u; }
  std::int32_t BitCount() const { return FBitCount; }
  std::int32_t ByteCount() const { return static_cast<std::int32_t>((std::int64_t{FBitCount} + 7) / 8); }

  // Writes NumBytes bytes into Bytes[Offset..], byte i formed from the 8 bits
  // starting at BitOffset + 8 * i, the first of them as its top bit. The
  // caller sizes Bytes.
  void CopyToBytes(std::int32_t BitOffset, TByteArray& Bytes, std::int32_t Offset, std::int32_t NumBytes) const;

  // Word-wise exclusive-or with Other; does nothing when the two storages
  // differ in length. BitCount() is unchanged.
  void XorWith(const TBitArray& Other);

private:
  std::vector<std::uint32_t> FWords;
  std::int32_t FBitCount = 0;
};

}  // namespace korvane
