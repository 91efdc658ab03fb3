// The grid of byte cells a symbol is built in.

#include "qrcode/ByteMatrix.h"
#include "qrcode/Exceptions.h"

#include <gtest/gtest.h>

#include <utility>

namespace korvane {
namespace {

TEST(ByteMatrixTest, ExtentsAboveTheLargestSymbolRaise) {
  EXPECT_NO_THROW(TByteMatrix(177, 177));
  // One extent at a time goes over the limit, so a check that looked at only columns or only rows
  // would fail here.
  for (const auto& [columns, rows] : {std::pair{178, 21}, std::pair{21, 178}}) {
    try {
      TByteMatrix m(columns, rows);
      ADD_FAILURE() << "no exception";
    } catch (const EQRMatrixTooLarge& e) {
      EXPECT_STREQ(e.what(), "Trying to store too many bytes");
    }
  }
  TByteMatrix m(21, 21);
  EXPECT_EQ(m.GetCell(20, 0), 0);
  m.SetCell(20, 0, true);
  // Cells are addressed column first, but CellRows is indexed row first.
  EXPECT_EQ(m.CellRows()[0][20], 1);
  m.Fill(255);
  // GetCell returns the byte as a signed value, so a stored 255 reads back as -1.
  EXPECT_EQ(m.GetCell(3, 4), -1);
  m.SetCell(3, 4, 0);
  m.SetCell(5, 4, 255);
  EXPECT_EQ(m.GetCell(3, 4), 0);
  EXPECT_EQ(m.GetCell(5, 4), -1);
}

}  // namespace
}  // namespace korvane
