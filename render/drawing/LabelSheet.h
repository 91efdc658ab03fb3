#pragma once

// The layout of a label sheet: pages of paper divided inside their margins
// into a grid of equal cells, one symbol a cell in reading order (left to
// right, top to bottom, then the next page), each symbol centred in its cell
// with, when asked, a caption line under it.
//
// The symbols sit on the grid of the printer's dots at Dpi, counted from the
// page's top-left corner: every module is the same whole number of dots, and
// a symbol lies wholly within the dots of its cell (those whose every part
// is inside the cell), so that neighbouring symbols never share a dot. The
// caption line takes kCaptionLine points from the bottom of every cell; a
// symbol and its caption are centred together.
//
// Lengths are in points (1/72 inch) from the page's top-left corner, y
// downwards, unless a name says dots.

#include <cstddef>
#include <cstdint>

namespace korvane {

// A paper's size in millimetres.
struct TPaperSize {
  double Width = 0;
  double Height = 0;
};
inline constexpr TPaperSize kPaperA4{210, 297};
inline constexpr TPaperSize kPaperLetter{215.9, 279.4};

// Margins in millimetres.
struct TSheetMargins {
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  double Left = 0;
};

// The caption's type size, the height of its line under the symbol (its
// baseline one type size below the symbol), and the room it leaves at each
// side of its cell (1 mm).
inline constexpr double kCaptionSize = 8;
inline constexpr double kCaptionLine = kCaptionSize * 1.3;
inline constexpr double kCaptionInset = 72 / 25.4;

inline constexpr double kPointsPerMillimetre = 72 / 25.4;

struct TSheetSettings {
  TPaperSize Paper = kPaperA4;
  TSheetMargins Margins;
  std::int32_t Columns = 1;  // at least 1
  std::int32_t Rows = 1;     // at least 1
  std::int32_t Dpi = 96;     // at least 1
  bool Captions = false;
};

struct TSheetRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
};

struct TDotPoint {
  std::int64_t X = 0;
  std::int64_t Y = 0;
};

class TSheetLayout final {
public:
  explicit TSheetLayout(const TSheetSettings& Settings);

  const TSheetSettings& Settings() const { return FSettings; }
  double PageWidth() const { return FSettings.Paper.Width * kPointsPerMillimetre; }
  double PageHeight() const { return FSettings.Paper.Height * kPointsPerMillimetre; }
  std::size_t CellsPerPage() const {
    return static_cast<std::size_t>(FSettings.Columns) * static_cast<std::size_t>(FSettings.Rows);
  }

  // Cell Index of a page (0 to CellsPerPage() - 1, in reading order); for a
  // larger Index the cell of the same place on a later page.
  TSheetRect Cell(std::size_t Index) const;

  // The dots a symbol may take in every cell, across and down (below the
  // caption line): the least over the columns and the rows, 0 when there
  // is no room at all.
  std::int64_t RoomWidth() const { return FRoomWidth; }
  std::int64_t RoomHeight() const { return FRoomHeight; }

  // The top-left dot of a picture of Width x Height dots centred in cell
  // Index. A picture within RoomWidth() x RoomHeight() stays in the cell.
  TDotPoint Place(std::size_t Index, std::int64_t Width, std::int64_t Height) const;

  // The baseline of the caption under a picture placed at Top (a dot) and
  // Height dots high.
  double CaptionBaseline(std::int64_t Top, std::int64_t Height) const;

  // Points of Dots at the sheet's resolution.
  double Points(std::int64_t Dots) const { return static_cast<double>(Dots) * 72.0 / FSettings.Dpi; }

private:
  // The first dot inside cell column (or row) Index, and how many follow.
  struct TDotSpan {
    std::int64_t First = 0;
    std::int64_t Count = 0;
  };
  TDotSpan ColumnDots(std::int32_t Column) const;
  TDotSpan RowDots(std::int32_t Row) const;

  TSheetSettings FSettings;
  double FCellWidth = 0;
  double FCellHeight = 0;
  std::int64_t FRoomWidth = 0;
  std::int64_t FRoomHeight = 0;
};

// The largest whole number of dots a module at which a picture of Columns x
// Rows modules with a margin of Corner dots round it (a corner line) fits
// into Width x Height dots; 0 when not even one dot a module fits.
std::int64_t LargestFittingScale(std::int32_t Columns, std::int32_t Rows, std::int32_t Corner, std::int64_t Width,
                                 std::int64_t Height);

}  // namespace korvane
