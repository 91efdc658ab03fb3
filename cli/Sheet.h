#pragma once

// --batch with --sheet: every line's symbol on one PDF of label sheets
// (render/drawing/LabelSheet.h), in the order of the lines, as many pages as they
// need, instead of a picture a line.
//
//   --sheet A4|Letter|WxHmm  the paper (Letter is 215.9 x 279.4 mm)
//   --grid COLSxROWS         cells a page, across and down
//   --margins M|T,R,B,L      margins in millimetres (default 0: the grid
//                            takes the whole paper, as label stock is cut)
//   --caption                the line's text under its symbol
//
// With --csv the batch is CSV with a header (CsvBatch.h), a label a record:
// the symbol of the --data-column's text (or the first column's), and the
// caption of --caption-column's field, or of the same text. A column the
// header lacks is refused (exit 2) before anything is written.
//
// Every symbol has the same whole number of dots a module at --dpi: -s N
// when given, else the largest at which the largest symbol of the batch
// fits its cell (and --size, when given). The batch is read whole (16 MiB
// at most) and encoded twice: once to find the largest symbol, once to draw
// them, its lines or records read from its bytes again each time, so that
// memory stays with the bytes and a symbol at a time; the PDF writer holds
// at most a megabyte of a page (SheetPdfWriter.h). Paper is at most
// kMaxPaperSide a side, the largest page PDF readers take. A line that cannot be
// encoded is reported and no sheet is written (exit 1); a symbol larger
// than its cell at the size asked for, or at one dot a module, or a grid
// that leaves no room for the smallest symbol, is refused (exit 2).

#include "render/drawing/LabelSheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::cli {

struct TCliOptions;

// What --sheet, --grid and --margins take; nothing for any other text. A
// paper is 1 to kMaxPaperSide millimetres a side.
inline constexpr double kMaxPaperSide = 5080;  // 200 inches: PDF's largest page (kMaxPdfPagePoints)
std::optional<TPaperSize> PaperSizeByName(std::string_view Name);
struct TGrid {
  std::int32_t Columns = 0;
  std::int32_t Rows = 0;
};
inline constexpr std::int32_t kMaxGridCells = 1000;  // across and down, each
std::optional<TGrid> ParseGrid(std::string_view Text);
std::optional<TSheetMargins> ParseMargins(std::string_view Text);

// The font of captions: DejaVu Sans, which has Latin, Greek and Cyrillic.
inline constexpr std::string_view kCaptionFontPath = KORVANE_CAPTION_FONT;

// Runs the sheet that Options describe; the exit status.
int RunSheet(const TCliOptions& Options);

}  // namespace korvane::cli
