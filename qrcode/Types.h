#pragma once

// The array types shared by the encoder's classes.

#include <cstdint>
#include <vector>

namespace korvane {

using TByteArray = std::vector<std::uint8_t>;
using TIntegerArray = std::vector<std::int32_t>;
using T2DByteArray = std::vector<TByteArray>;       // rows of bytes: [y][x]
using T2DBooleanArray = std::vector<std::vector<bool>>;  // the symbol object's grid: [x][y]

}  // namespace korvane
