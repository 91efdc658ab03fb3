#pragma once

// Drawing a symbol object's modules: onto any canvas (the preview), into a
// raster bitmap of exact size, or into a metafile of exact size (saving).
// The renderer keeps nothing between calls; it reads the symbol through
// Rows(), Columns() and IsBlack().
//
// Colours come from the canvas: the pen colour paints the dark modules and
// the corner line, the brush the background. The corner line is an L-shaped
// bar of the pen colour, CornerThickness units thick, outside the lower half
// of the symbol's right edge and the right half of its bottom edge, closing
// the bottom-right corner.

#include "Bitmap.h"
#include "Canvas.h"
#include "Geometry.h"
#include "Metafile.h"
#include "PictureSettings.h"
#include "RasterPicture.h"

#include "qrcode/QuillexQRCode.h"

#include <cstdint>

namespace korvane {

// Drawing methods of DrawSymbol.
inline constexpr std::uint8_t kDrawStretchedBitmap = 0;  // one pixel a module, stretched onto the area
inline constexpr std::uint8_t kDrawRectangles = 1;       // one filled rectangle a run of dark modules
inline constexpr std::uint8_t kDrawRegion = 2;           // one region of all runs, filled once

// Paints Symbol into Rect of Canvas: the background over the whole of Rect,
// then the modules, then the corner line. Rect is (Left, Top, Right, Bottom),
// right and bottom edges excluded.
//
// - KeepSquare: the symbol is drawn in the largest square centred in Rect;
//   an odd unit of difference is taken from the right (bottom) side.
// - CornerThickness > 0 reserves a margin of that width on every side and
//   draws the corner line in it; 0 or less means neither.
// - DrawingMethod kDrawStretchedBitmap draws a bitmap of Columns x Rows
//   pixels (monochrome when the pen is black in pmCopy mode and the brush
//   solid white) stretched onto the area; any other value but kDrawRegion
//   draws like kDrawRectangles. Those two give every module the same whole
//   number of units and centre the symbol, leaving light modules unpainted;
//   they give identical pixels on a raster canvas. A symbol with no rows or
//   columns gets only the background and the corner line.
//
// On return the canvas brush is as it was on entry; the pen is not touched.
// Coordinates beyond +-2^28 and thicknesses beyond 2^28 are taken as those
// limits: no real canvas comes near them.
void DrawSymbol(TCanvas& Canvas, const TRect& Rect, const TQuillexQRCode& Symbol, std::int32_t CornerThickness,
                std::uint8_t DrawingMethod, bool KeepSquare);

// The size of the pictures below: every module Scale x Scale units and a
// margin of CornerThickness (t) on every side:
//   width = Columns * Scale + 2t, height = Rows * Scale + 2t.
// Raises std::length_error when a side would be negative or beyond 2^28.
struct TPictureSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};
TPictureSize SymbolPictureSize(const TQuillexQRCode& Symbol, std::int32_t Scale, std::int32_t CornerThickness);

// Makes Bitmap (owned by the caller) the picture of Symbol at Scale units a
// module: monochrome when BackColor is white and ForeColor black exactly,
// otherwise in the bitmap's present format (a new bitmap is 24-bit colour);
// drawn by DrawSymbol with kDrawRegion and KeepSquare. The module in row r,
// column c of a square symbol covers (t + c * Scale, t + r * Scale) to
// (t + (c + 1) * Scale, t + (r + 1) * Scale).
void SymbolToBitmap(TBitmap& Bitmap, std::int32_t Scale, const TQuillexQRCode& Symbol, TColor BackColor,
                    TColor ForeColor, std::int32_t CornerThickness);

// The window's preview picture: a fresh Width x Height colour bitmap in the
// screen's format (pf32bit) with Symbol painted over the whole of it by
// DrawSymbol, kDrawStretchedBitmap and KeepSquare, the background in
// BackColor and the dark modules and the corner line in ForeColor.
TBitmap SymbolPreviewBitmap(const TQuillexQRCode& Symbol, std::int32_t Width, std::int32_t Height, TColor BackColor,
                            TColor ForeColor, std::int32_t CornerThickness);

// Makes Band rows FirstRow to FirstRow + RowCount - 1 of the picture that
// SymbolToBitmap makes, through the same drawing: a bitmap of the picture's
// width and RowCount rows. Rows outside the picture come out as background.
void SymbolToBitmapBand(TBitmap& Band, std::int32_t Scale, const TQuillexQRCode& Symbol, TColor BackColor,
                        TColor ForeColor, std::int32_t CornerThickness, std::int32_t FirstRow, std::int32_t RowCount);

// The SymbolToBitmap picture as a band-by-band raster picture, for writing
// files. Symbol must outlive the result. Every band drawn is reported to the
// drawing thread's band observer (BandProgress.h), which may stop the writing.
TRasterPicture SymbolRasterPicture(const TQuillexQRCode& Symbol, std::int32_t Scale, TColor BackColor, TColor ForeColor,
                                   std::int32_t CornerThickness);
// The same picture for Settings, always monochrome: drawn black on white, its
// Foreground, Background and Dpi those of Settings, so that every writer
// gives the two colours (and alphas, where the format has them) as they are.
TRasterPicture SymbolRasterPicture(const TQuillexQRCode& Symbol, const TPictureSettings& Settings);

// Records the picture of Symbol into Metafile (owned by the caller), of the
// same size as SymbolToBitmap's, with DrawingMethod (kDrawStretchedBitmap is
// taken as kDrawRectangles: a metafile never holds the stretched bitmap) and
// KeepSquare. If drawing raises, the metafile keeps its previous records.
void SymbolToMetafile(TMetafile& Metafile, std::int32_t Scale, const TQuillexQRCode& Symbol, TColor BackColor,
                      TColor ForeColor, std::uint8_t DrawingMethod, std::int32_t CornerThickness);

}  // namespace korvane
