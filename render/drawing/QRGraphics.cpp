#include "QRGraphics.h"

#include "BandProgress.h"
#include "BitmapCanvas.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace korvane {

namespace {

// Keeping every input within 2^28 keeps every sum and difference below
// within 32 bits.
constexpr std::int32_t kCoordinateLimit = std::int32_t{1} << 28;

std::int32_t Clamped(std::int32_t Value) { return std::clamp(Value, -kCoordinateLimit, kCoordinateLimit); }

// Black modules on white: the colours that a one-bit picture holds as they are.
bool IsBlackOnWhite(TColor BackColor, TColor ForeColor) { return BackColor == clWhite && ForeColor == clBlack; }

// Puts the canvas brush back as it was, however the drawing ends.
class TBrushKeeper final {
public:
  explicit TBrushKeeper(TCanvas& Canvas) : FCanvas(Canvas), FBrush(Canvas.Brush()) {}
  ~TBrushKeeper() { FCanvas.Brush() = FBrush; }
  TBrushKeeper(const TBrushKeeper&) = delete;
  TBrushKeeper& operator=(const TBrushKeeper&) = delete;

private:
  TCanvas& FCanvas;
  TBrush FBrush;
};

// Method 0: one pixel a module, stretched onto R.
void DrawStretchedBitmap(TCanvas& Canvas, const TRect& R, const TQuillexQRCode& Symbol) {
  TBitmap bitmap;
  const TBrush& brush = Canvas.Brush();
  const TPen& pen = Canvas.Pen();
  if (IsBlackOnWhite(brush.Color, pen.Color) && brush.Style == TBrushStyle::bsSolid && pen.Mode == TPenMode::pmCopy) {
    bitmap.SetMonochrome(true);
  }
  bitmap.SetWidth(Symbol.Columns());
  bitmap.SetHeight(Symbol.Rows());
  if (bitmap.Monochrome()) {
    // The new bitmap is white, and so is the quiet zone: inside it, clear
    // the bit of every dark module, column by column (the order the symbol
    // keeps its modules in, which reads them one after another).
    const std::int32_t quiet = Symbol.QuietZone();
    for (std::int32_t c = quiet; c < Symbol.Columns() - quiet; ++c) {
      const auto byte = static_cast<std::size_t>(c >> 3);
      const int shift = 7 - (c & 7);
      for (std::int32_t r = quiet; r < Symbol.Rows() - quiet; ++r) {
        const auto dark = static_cast<std::uint8_t>(Symbol.IsBlack(r, c));
        bitmap.ScanLine(r)[byte] &= static_cast<std::uint8_t>(~(dark << shift));
      }
    }
  } else {
    for (std::int32_t r = 0; r < Symbol.Rows(); ++r) {
      for (std::int32_t c = 0; c < Symbol.Columns(); ++c) {
        bitmap.SetPixel(c, r, Symbol.IsBlack(r, c) ? pen.Color : brush.Color);
      }
    }
  }
  if (bitmap.Width() > 0 && bitmap.Height() > 0) Canvas.StretchDraw(R, bitmap);
}

// Methods 1 and 2: a whole number of units a module, one rectangle for each
// horizontal run of dark modules. R (W x H after the corner inset) shrinks to
// exactly the modules' area, which the corner line then touches.
void DrawModuleRuns(TCanvas& Canvas, TRect& R, std::int32_t W, std::int32_t H, const TQuillexQRCode& Symbol,
                    bool AsRegion) {
  // An area turned inside out by a corner line wider than half of it holds
  // no module; centring in it would move its edges, and the corner line
  // with them, outwards past the rectangle.
  if (W <= 0 || H <= 0) return;
  const std::int32_t rows = Symbol.Rows();
  const std::int32_t columns = Symbol.Columns();
  const std::int32_t remX = W % columns;
  const std::int32_t remY = H % rows;
  InflateRect(R, -(remX / 2), -(remY / 2));
  R.Right -= remX & 1;  // the odd unit comes off the right side
  R.Bottom -= remY & 1;
  const std::int32_t modW = W / columns;
  const std::int32_t modH = H / rows;

  Canvas.Brush() = TBrush{Canvas.Pen().Color, TBrushStyle::bsSolid};

  // Rows of modules the canvas cannot show (above or below a band) are
  // skipped; they would leave no trace. The quiet zone is light, so runs
  // are looked for only in the rows and columns inside it.
  const TRect visible = Canvas.VisibleBounds();
  const std::int32_t quiet = Symbol.QuietZone();
  const auto shown = [&](std::int32_t Row) {
    const std::int32_t top = R.Top + Row * modH;
    return top + modH > visible.Top && top < visible.Bottom;
  };

  std::optional<TRegion> region;
  auto AddRunToRegion = [&](const TRect& Run) {
    if (!region) {
      region.emplace();
      // A row has at most one run for every two modules; a band of a large
      // picture shows only a few rows.
      std::size_t shownRows = 0;
      for (std::int32_t r = quiet; r < rows - quiet; ++r) shownRows += shown(r) ? 1 : 0;
      region->Reserve(shownRows * static_cast<std::size_t>((columns + 1) / 2));
    }
    region->Union(Run);
  };
  auto emit = [&](const TRect& Run) {
    if (AsRegion) {
      AddRunToRegion(Run);
    } else {
      Canvas.FillRect(Run);
    }
  };

  for (std::int32_t r = quiet; r < rows - quiet; ++r) {
    if (!shown(r)) continue;
    const std::int32_t top = R.Top + r * modH;
    std::int32_t c = quiet;
    while (c < columns - quiet) {
      if (!Symbol.IsBlack(r, c)) {
        ++c;
        continue;
      }
      const std::int32_t first = c++;
      while (c < columns - quiet && Symbol.IsBlack(r, c)) ++c;
      if (modW > 0) emit(TRect{R.Left + first * modW, top, R.Left + c * modW, top + modH});
    }
  }
  if (AsRegion && region) Canvas.FillRegion(*region);
}

}  // namespace

void DrawSymbol(TCanvas& Canvas, const TRect& Rect, const TQuillexQRCode& Symbol, std::int32_t CornerThickness,
                std::uint8_t DrawingMethod, bool KeepSquare) {
  TRect R{Clamped(Rect.Left), Clamped(Rect.Top), Clamped(Rect.Right), Clamped(Rect.Bottom)};
  const std::int32_t t = std::min(CornerThickness, kCoordinateLimit);
  const TBrushKeeper brushKeeper(Canvas);

  Canvas.FillRect(R);

  std::int32_t W = R.Right - R.Left;
  std::int32_t H = R.Bottom - R.Top;
  if (KeepSquare) {
    if (H < W) {
      InflateRect(R, (H - W) / 2, 0);
      R.Right -= (W - H) & 1;
    } else if (W < H) {
      InflateRect(R, 0, (W - H) / 2);
      R.Bottom -= (H - W) & 1;
    }
  }
  if (t > 0) InflateRect(R, -t, -t);
  W = R.Right - R.Left;
  H = R.Bottom - R.Top;

  if (DrawingMethod == kDrawStretchedBitmap) {
    DrawStretchedBitmap(Canvas, R, Symbol);
  } else if (Symbol.Rows() > 0 && Symbol.Columns() > 0) {
    DrawModuleRuns(Canvas, R, W, H, Symbol, DrawingMethod == kDrawRegion);
  }

  if (t > 0) {
    const std::int32_t W2 = R.Right - R.Left;
    const std::int32_t H2 = R.Bottom - R.Top;
    Canvas.Brush() = TBrush{Canvas.Pen().Color, TBrushStyle::bsSolid};
    Canvas.FillRect(TRect{R.Right, R.Top + H2 / 2, R.Right + t, R.Bottom});
    Canvas.FillRect(TRect{R.Left + W2 / 2, R.Bottom, R.Right + t, R.Bottom + t});
  }
}

TPictureSize SymbolPictureSize(const TQuillexQRCode& Symbol, std::int32_t Scale, std::int32_t CornerThickness) {
  const std::int64_t margin = 2 * std::int64_t{CornerThickness};
  const std::int64_t width = std::int64_t{Symbol.Columns()} * Scale + margin;
  const std::int64_t height = std::int64_t{Symbol.Rows()} * Scale + margin;
  if (width < 0 || height < 0 || width > kCoordinateLimit || height > kCoordinateLimit) {
    throw std::length_error("The picture would be " + std::to_string(width) + " x " + std::to_string(height) +
                            " units, which no picture can be");
  }
  return TPictureSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

void SymbolToBitmapBand(TBitmap& Band, std::int32_t Scale, const TQuillexQRCode& Symbol, TColor BackColor,
                        TColor ForeColor, std::int32_t CornerThickness, std::int32_t FirstRow, std::int32_t RowCount) {
  const TPictureSize size = SymbolPictureSize(Symbol, Scale, CornerThickness);
  if (IsBlackOnWhite(BackColor, ForeColor)) Band.SetMonochrome(true);
  Band.SetWidth(size.Width);
  Band.SetHeight(RowCount);
  TBitmapCanvas canvas(Band, 0, FirstRow);
  canvas.Brush().Color = BackColor;
  canvas.Pen().Color = ForeColor;
  DrawSymbol(canvas, TRect{0, 0, size.Width, size.Height}, Symbol, CornerThickness, kDrawRegion, true);
}

void SymbolToBitmap(TBitmap& Bitmap, std::int32_t Scale, const TQuillexQRCode& Symbol, TColor BackColor,
                    TColor ForeColor, std::int32_t CornerThickness) {
  const TPictureSize size = SymbolPictureSize(Symbol, Scale, CornerThickness);
  SymbolToBitmapBand(Bitmap, Scale, Symbol, BackColor, ForeColor, CornerThickness, 0, size.Height);
}

TBitmap SymbolPreviewBitmap(const TQuillexQRCode& Symbol, std::int32_t Width, std::int32_t Height, TColor BackColor,
                            TColor ForeColor, std::int32_t CornerThickness) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(Width, Height);
  {
    TBitmapCanvas canvas(bitmap);
    canvas.Pen().Color = ForeColor;
    canvas.Brush().Color = BackColor;
    DrawSymbol(canvas, TRect{0, 0, Width, Height}, Symbol, CornerThickness, kDrawStretchedBitmap, true);
  }
  return bitmap;
}

TRasterPicture SymbolRasterPicture(const TQuillexQRCode& Symbol, std::int32_t Scale, TColor BackColor, TColor ForeColor,
                                   std::int32_t CornerThickness) {
  const TPictureSize size = SymbolPictureSize(Symbol, Scale, CornerThickness);
  TRasterPicture picture;
  picture.Width = size.Width;
  picture.Height = size.Height;
  picture.PixelFormat = IsBlackOnWhite(BackColor, ForeColor) ? TPixelFormat::pf1bit : TPixelFormat::pf24bit;
  picture.RowRun = Scale;
  picture.DrawBand = [&Symbol, Scale, BackColor, ForeColor, CornerThickness, format = picture.PixelFormat,
                      height = picture.Height](TBitmap& Band, std::int32_t FirstRow, std::int32_t RowCount) {
    Band.SetMonochrome(format == TPixelFormat::pf1bit);
    SymbolToBitmapBand(Band, Scale, Symbol, BackColor, ForeColor, CornerThickness, FirstRow, RowCount);
    NotifyBandDrawn(RowCount, height);
  };
  return picture;
}

TRasterPicture SymbolRasterPicture(const TQuillexQRCode& Symbol, const TPictureSettings& Settings) {
  TRasterPicture picture = SymbolRasterPicture(Symbol, Settings.Scale, clWhite, clBlack, Settings.CornerThickness);
  picture.Foreground = Settings.Foreground;
  picture.Background = Settings.Background;
  picture.Dpi = Settings.Dpi;
  return picture;
}

void SymbolToMetafile(TMetafile& Metafile, std::int32_t Scale, const TQuillexQRCode& Symbol, TColor BackColor,
                      TColor ForeColor, std::uint8_t DrawingMethod, std::int32_t CornerThickness) {
  const TPictureSize size = SymbolPictureSize(Symbol, Scale, CornerThickness);
  Metafile.SetWidth(size.Width);
  Metafile.SetHeight(size.Height);
  TMetafileCanvas canvas(Metafile);
  canvas.Brush().Color = BackColor;
  canvas.Pen().Color = ForeColor;
  if (DrawingMethod == kDrawStretchedBitmap) DrawingMethod = kDrawRectangles;
  DrawSymbol(canvas, TRect{0, 0, size.Width, size.Height}, Symbol, CornerThickness, DrawingMethod, true);
}

}  // namespace korvane
