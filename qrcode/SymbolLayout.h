#pragma once

// The layout of one QR Code version: what every symbol of that version
// shares. TMatrixUtil::Layout works it out once per version from its
// building steps and keeps it; BuildMatrix and the mask trials of
// TEncoder::SelectMask both start from it.

#include "ByteMatrix.h"
#include "Version.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace korvane {

// A cell of a symbol: column X from the left, row Y from the top.
struct TCell {
  std::uint8_t X, Y;
};

struct TSymbolLayout {
  // Function patterns and version information in place, the format cells
  // holding the format word of level L with mask 0 (every build writes its
  // own over them), the data cells empty.
  TByteMatrix Functions;
  // The empty cells of Functions in the order the data walk fills them.
  std::vector<TCell> DataCells;
  // For each data cell, bit m set where mask m inverts it.
  std::vector<std::uint8_t> MaskedBy;
  // Whether a consistency check failed while placing the patterns.
  bool Failed = false;
};

// One value for each version, made by Make(Version) the first time that
// version is asked for and kept for the life of the program; safe to call
// from several threads. Version must lie in TVersion::MinNumber..MaxNumber
// (unchecked). Each call site (each Make) keeps its own set.
template <typename T, typename F>
const T& OncePerVersion(std::int32_t Version, F&& Make) {
  static_assert(TVersion::MinNumber == 1);
  static std::array<std::once_flag, TVersion::MaxNumber> made;
  static std::array<std::unique_ptr<const T>, TVersion::MaxNumber> values;
  const auto i = static_cast<std::size_t>(Version - TVersion::MinNumber);
  std::call_once(made[i], [&] { values[i] = std::make_unique<const T>(Make(Version)); });
  return *values[i];
}

}  // namespace korvane
