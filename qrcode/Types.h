#pragma once

// The array types shared by the encoder's classes.

#include <cstdint>
#include <vector>

namespace korvane {

using TByteArray = std::vector<std::uint8_t>;
using TIntegerArray = std::vector<std::int32_t>;
using T2DByteArray = std::vector<TByteArray>;  // rows of bytes: [y][x]
// The symbol object's grid, [x][y]: one byte a module, 1 dark and 0 light,
// so that filling and reading it are plain byte accesses.
using T2DBooleanArray = std::vector<std::vector<std::uint8_t>>;

}  // namespace korvane
