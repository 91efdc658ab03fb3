#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::test {
namespace {

using TGrid = std::vector<std::vector<bool>>;

// A hand-made version 1 symbol (level L, mask 2) holding the six bytes
// D0 9A D0 BE 00 FF in one byte segment without an ECI: UTF-8 "Ко", then NUL
// and 0xFF. Read as text, zbar would convert these to other bytes.
// clang-format off
const std::vector<std::string> kSymbolRows = {
    "#######..#..#.#######",
    "#.....#.#..#..#.....#",
    "#.###.#..#....#.###.#",
    "#.###.#.#..#..#.###.#",
    "#.###.#...###.#.###.#",
    "#.....#.###.#.#.....#",
    "#######.#.#.#.#######",
    "..........###........",
    "#####.####..##.#.#.#.",
    "##.#.#.###..#..#...#.",
    "..##..##.###.#..#...#",
    "##..##....#....###...",
    "..##..##.#.#.#..###..",
    "........##.#####..##.",
    "#######.#...#.##..###",
    "#.....#....####.#...#",
    "#.###.#.##..#...##.#.",
    "#.###.#.###.#...##...",
    "#.###.#.##.#.#..#....",
    "#.....#.##.....#..#..",
    "#######.####.#.#..##.",
};
// clang-format on
const std::string kSymbolPayload("\xD0\x9A\xD0\xBE\x00\xFF", 6);

TGrid GridFromRows(const std::vector<std::string>& Rows) {
  TGrid grid;
  for (const auto& row : Rows) {
    auto& line = grid.emplace_back();
    for (char c : row) line.push_back(c == '#');
  }
  return grid;
}

TEST(ZbarDecodeTest, ReturnsTheEncodedBytesUnconverted) {
  const TGrid grid = GridFromRows(kSymbolRows);
  for (int scale : {2, 3, 8}) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(DecodeWithZbar(RenderGrey(grid, scale)), std::vector<std::string>{kSymbolPayload});
  }
}

TEST(ZbarDecodeTest, ReportsEverySymbolInThePicture) {
  // Two copies side by side, a quiet zone's width apart, in one square grid.
  const TGrid symbol = GridFromRows(kSymbolRows);
  const int n = static_cast<int>(symbol.size());
  const int gap = kQuietZoneModules;
  const TGreyImage image = RenderGrey(2 * n + gap, [&](int x, int y) {
    if (y >= n) return false;
    if (x < n) return static_cast<bool>(symbol[y][x]);
    if (x >= n + gap) return static_cast<bool>(symbol[y][x - n - gap]);
    return false;
  });
  EXPECT_EQ(DecodeWithZbar(image), (std::vector<std::string>{kSymbolPayload, kSymbolPayload}));
}

TEST(ZbarDecodeTest, FindsNothingWhereThereIsNoSymbol) {
  const int n = static_cast<int>(kSymbolRows.size());
  TGrid withoutFinders = GridFromRows(kSymbolRows);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const bool nearLeft = x < 8, nearTop = y < 8, nearRight = x >= n - 8, nearBottom = y >= n - 8;
      if ((nearLeft && nearTop) || (nearRight && nearTop) || (nearLeft && nearBottom)) {
        withoutFinders[y][x] = false;
      }
    }
  }
  TGrid checkerboard(n, std::vector<bool>(n));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) checkerboard[y][x] = (x + y) % 2 == 0;
  }
  const struct {
    const char* Name;
    TGrid Grid;
  } cases[] = {
      {"all light", TGrid(n, std::vector<bool>(n, false))},
      {"all dark", TGrid(n, std::vector<bool>(n, true))},
      {"checkerboard", checkerboard},
      {"symbol without finder patterns", withoutFinders},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(DecodeWithZbar(RenderGrey(c.Grid, 4)).empty());
  }
}

TEST(RenderGreyTest, DrawsEachModuleAsABlockInsideTheQuietZone) {
  // One dark module at x = 2, y = 0 of a 3 x 3 grid: off the diagonal, so a
  // swap of x and y would show.
  constexpr int kScale = 2;
  TGrid grid(3, std::vector<bool>(3, false));
  grid[0][2] = true;
  const TGreyImage fromGrid = RenderGrey(grid, kScale);
  const TGreyImage fromCallback = RenderGrey(
      3, [](int x, int y) { return x == 2 && y == 0; }, kScale);

  const int side = (3 + 2 * kQuietZoneModules) * kScale;
  for (const TGreyImage* image : {&fromGrid, &fromCallback}) {
    ASSERT_EQ(image->Width, side);
    ASSERT_EQ(image->Height, side);
    ASSERT_EQ(image->Pixels.size(), static_cast<std::size_t>(side * side));
    for (int py = 0; py < side; ++py) {
      for (int px = 0; px < side; ++px) {
        const int mx = px / kScale - kQuietZoneModules, my = py / kScale - kQuietZoneModules;
        const std::uint8_t expected = (mx == 2 && my == 0) ? 0 : 255;
        ASSERT_EQ(image->Pixels[static_cast<std::size_t>(py * side + px)], expected) << "pixel " << px << "," << py;
      }
    }
  }
}

}  // namespace
}  // namespace korvane::test
