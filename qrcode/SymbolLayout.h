#pragma once

// What every symbol of one version shares, worked out once per version and
// kept: the function patterns and version information, and the cells the
// data walk visits, in order.

#include "ByteMatrix.h"
#include "MatrixUtil.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace korvane {

struct TSymbolLayout {
  // Function patterns and version information in place, the format cells
  // holding the format word of level L with mask 0 (every build writes its
  // own over them), the data cells empty.
  TByteMatrix Functions;
  // The empty cells of Functions in the order the data walk fills them.
  std::vector<TMatrixUtil::TCell> DataCells;
  // For each data cell, bit m set where mask m inverts it.
  std::vector<std::uint8_t> MaskedBy;
  // Whether a consistency check failed while placing the patterns.
  bool Failed = false;
};

// Side of a symbol of Version (1..40).
constexpr std::int32_t SymbolSide(std::int32_t Version) { return 17 + 4 * Version; }

// The layout of Version, 1..40 (unchecked).
const TSymbolLayout& SymbolLayoutFor(std::int32_t Version);

// One value for each version 1..40, made by Make(Version) the first time
// that version is asked for and kept for the life of the program; safe to
// call from several threads. Each call site (each Make) keeps its own set.
template <typename T, typename F>
const T& OncePerVersion(std::int32_t Version, F&& Make) {
  static std::array<std::once_flag, 40> made;
  static std::array<std::unique_ptr<const T>, 40> values;
  const auto i = static_cast<std::size_t>(Version - 1);
  std::call_once(made[i], [&] { values[i] = std::make_unique<const T>(Make(Version)); });
  return *values[i];
}

}  // namespace korvane
