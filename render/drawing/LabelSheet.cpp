/*
 * Divides a sheet into equal cells in points, then works out which whole printer dots fall inside
 * each one. The constructor fixes the cell size and takes the smallest dot count over the columns
 * and over the rows as the room for every symbol. Place centres a picture in those same spans, so
 * one that fits the room stays inside whichever cell it gets. LargestFittingScale stands apart and
 * turns a room in dots into a module size.
 */
#include "LabelSheet.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// A hair under a whole dot, from the decimals of millimetres and points,
// counts as the whole dot.
constexpr double kHair = 1e-6;

}  // namespace

TSheetLayout::TSheetLayout(const TSheetSettings& Settings) : FSettings(Settings) {
  // Columns, Rows and Dpi all serve as divisors later, so each is raised to at least 1 first.
  FSettings.Columns = std::max(FSettings.Columns, 1);
  FSettings.Rows = std::max(FSettings.Rows, 1);
  FSettings.Dpi = std::max(FSettings.Dpi, 1);
  const TSheetMargins& m = FSettings.Margins;
  FCellWidth = (FSettings.Paper.Width - m.Left - m.Right) * kPointsPerMillimetre / FSettings.Columns;
  FCellHeight = (FSettings.Paper.Height - m.Top - m.Bottom) * kPointsPerMillimetre / FSettings.Rows;
  if (FCellWidth <= 0 || FCellHeight <= 0) return;
  // Equal cells can hold unequal counts, since they start at different fractions of a dot: at 10.4
  // dots a column, column 0 holds dots 0 to 9 (10 dots) and column 1 dots 11 to 19 (9 dots).
  FRoomWidth = ColumnDots(0).Count;
  for (std::int32_t column = 1; column < FSettings.Columns; ++column) {
    FRoomWidth = std::min(FRoomWidth, ColumnDots(column).Count);
  }
  FRoomHeight = RowDots(0).Count;
  for (std::int32_t row = 1; row < FSettings.Rows; ++row) FRoomHeight = std::min(FRoomHeight, RowDots(row).Count);
  // A cell narrower than a dot, or shorter than its caption line, can give a negative count.
  FRoomWidth = std::max<std::int64_t>(FRoomWidth, 0);
  FRoomHeight = std::max<std::int64_t>(FRoomHeight, 0);
}

TSheetRect TSheetLayout::Cell(std::size_t Index) const {
  const std::size_t onPage = Index % CellsPerPage();
  const auto column = static_cast<double>(onPage % static_cast<std::size_t>(FSettings.Columns));
  const auto row = static_cast<double>(onPage / static_cast<std::size_t>(FSettings.Columns));
  return {FSettings.Margins.Left * kPointsPerMillimetre + column * FCellWidth,
          FSettings.Margins.Top * kPointsPerMillimetre + row * FCellHeight, FCellWidth, FCellHeight};
}

TSheetLayout::TDotSpan TSheetLayout::ColumnDots(std::int32_t Column) const {
  const double scale = FSettings.Dpi / 72.0;
  const double left = (FSettings.Margins.Left * kPointsPerMillimetre + Column * FCellWidth) * scale;
  const double right = left + FCellWidth * scale;
  const auto first = static_cast<std::int64_t>(std::ceil(left - kHair));
  return {first, static_cast<std::int64_t>(std::floor(right + kHair)) - first};
}

TSheetLayout::TDotSpan TSheetLayout::RowDots(std::int32_t Row) const {
  const double scale = FSettings.Dpi / 72.0;
  const double top = (FSettings.Margins.Top * kPointsPerMillimetre + Row * FCellHeight) * scale;
  const double bottom = top + (FCellHeight - (FSettings.Captions ? kCaptionLine : 0)) * scale;
  const auto first = static_cast<std::int64_t>(std::ceil(top - kHair));
  return {first, static_cast<std::int64_t>(std::floor(bottom + kHair)) - first};
}

TDotPoint TSheetLayout::Place(std::size_t Index, std::int64_t Width, std::int64_t Height) const {
  const std::size_t onPage = Index % CellsPerPage();
  const TDotSpan across = ColumnDots(static_cast<std::int32_t>(onPage % static_cast<std::size_t>(FSettings.Columns)));
  const TDotSpan down = RowDots(static_cast<std::int32_t>(onPage / static_cast<std::size_t>(FSettings.Columns)));
  // An odd spare dot goes to the right or bottom: a width of 7 in 10 dots leaves 1 before and 2
  // after.
  return {across.First + (across.Count - Width) / 2, down.First + (down.Count - Height) / 2};
}

double TSheetLayout::CaptionBaseline(std::int64_t Top, std::int64_t Height) const {
  return Points(Top + Height) + kCaptionSize;
}

std::int64_t LargestFittingScale(std::int32_t Columns, std::int32_t Rows, std::int32_t Corner, std::int64_t Width,
                                 std::int64_t Height) {
  if (Columns <= 0 || Rows <= 0) return 0;
  // The corner takes its dots from both sides: 100 dots, a corner of 2 and 10 columns give 96 / 10
  // = 9.
  const std::int64_t across = (Width - 2 * std::int64_t{Corner}) / Columns;
  const std::int64_t down = (Height - 2 * std::int64_t{Corner}) / Rows;
  return std::max<std::int64_t>(std::min(across, down), 0);
}

}  // namespace korvane
