#include "SvgWriter.h"

#include "render/files/DecimalText.h"

#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korvane {

namespace {

// "#rgb" where each of the three bytes has two equal digits, else "#rrggbb".
std::string HexColour(TColor Color) {
  const unsigned red = Color.Red, green = Color.Green, blue = Color.Blue;
  char text[8];
  if (red % 17 == 0 && green % 17 == 0 && blue % 17 == 0) {
    std::snprintf(text, sizeof text, "#%x%x%x", red / 17, green / 17, blue / 17);
  } else {
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
  }
  return text;
}

// Half of Twice, as short as SVG numbers go: "3", "1.5", ".5", "-.5".
std::string Half(std::int64_t Twice) {
  const bool negative = Twice < 0;
  const std::int64_t magnitude = negative ? -Twice : Twice;
  std::string text = negative ? "-" : "";
  if (magnitude / 2 != 0 || magnitude % 2 == 0) text += std::to_string(magnitude / 2);
  if (magnitude % 2 != 0) text += ".5";
  return text;
}

// Appends the numbers of a path command: separated by a space, except
// before a minus sign, which separates them itself.
void AppendNumbers(std::string& Out, char Command, const std::string& First, const std::string& Second = {}) {
  Out += Command;
  Out += First;
  if (Second.empty()) return;
  if (Second.front() != '-') Out += ' ';
  Out += Second;
}

std::int64_t FloorMod(std::int64_t Value, std::int64_t Divisor) {
  const std::int64_t r = Value % Divisor;
  return r < 0 ? r + Divisor : r;
}

// The rectangles of one colour, drawn as two paths: the ones on the grid of
// the first rectangle (its height a unit, its corner the origin, every
// coordinate a whole number of units) are runs stroked one unit wide along
// their middle line, a few bytes each; the others (the corner line, say)
// are filled outlines. One path is one shape to a viewer, so runs on
// adjacent rows meet without a seam at any scale.
struct TColourShapes {
  std::vector<TRect> Runs;
  std::vector<TRect> Others;
  std::int64_t Unit = 1;
  std::int64_t OriginX = 0;
  std::int64_t OriginY = 0;
};

TColourShapes Classify(const std::vector<TRect>& Rects) {
  TColourShapes shapes;
  if (Rects.size() < 2) {
    shapes.Others = Rects;
    return shapes;
  }
  const TRect& first = Rects.front();
  shapes.Unit = first.Height();
  shapes.OriginX = FloorMod(first.Left, shapes.Unit);
  shapes.OriginY = FloorMod(first.Top, shapes.Unit);
  for (const TRect& r : Rects) {
    const bool onGrid = r.Height() == shapes.Unit && r.Width() % shapes.Unit == 0 &&
                        FloorMod(r.Left - shapes.OriginX, shapes.Unit) == 0 &&
                        FloorMod(r.Top - shapes.OriginY, shapes.Unit) == 0;
    (onGrid ? shapes.Runs : shapes.Others).push_back(r);
  }
  return shapes;
}

// The path data of the runs in units, their middle lines on whole numbers
// (the transform or the view box moves the picture by half a unit). Every
// move is relative or absolute, whichever is shorter.
std::string RunData(const TColourShapes& Shapes) {
  std::string data;
  data.reserve(Shapes.Runs.size() * 8);
  std::int64_t x = 0, y = 0;  // the current point
  bool first = true;
  std::string relative, absolute;
  for (const TRect& r : Shapes.Runs) {
    const std::int64_t left = (r.Left - Shapes.OriginX) / Shapes.Unit;
    const std::int64_t top = (r.Top - Shapes.OriginY) / Shapes.Unit;
    absolute.clear();
    AppendNumbers(absolute, 'M', std::to_string(left), std::to_string(top));
    if (first) {
      data += absolute;
    } else {
      relative.clear();
      AppendNumbers(relative, 'm', std::to_string(left - x), std::to_string(top - y));
      data += relative.size() <= absolute.size() ? relative : absolute;
    }
    const std::int64_t width = r.Width() / Shapes.Unit;
    AppendNumbers(data, 'h', std::to_string(width));
    x = left + width;
    y = top;
    first = false;
  }
  return data;
}

// The transform from units to the view box's coordinates, which are pixels
// less (ShiftX, ShiftY2 / 2): "" when there is none to make. The runs' middle
// lines are half a unit below the top of their rectangles.
std::string Transform(const TColourShapes& Shapes, std::int64_t ShiftX, std::int64_t ShiftY2) {
  const std::int64_t x = Shapes.OriginX - ShiftX;
  const std::int64_t y2 = 2 * Shapes.OriginY + Shapes.Unit - ShiftY2;
  if (x == 0 && y2 == 0) return Shapes.Unit == 1 ? std::string() : "scale(" + std::to_string(Shapes.Unit) + ")";
  if (Shapes.Unit == 1) return "translate(" + std::to_string(x) + " " + Half(y2) + ")";
  return "matrix(" + std::to_string(Shapes.Unit) + " 0 0 " + std::to_string(Shapes.Unit) + " " + std::to_string(x) +
         " " + Half(y2) + ")";
}

// Closed outlines in the view box's coordinates, each move after the first
// relative to the previous outline's start; the closing side absolute where
// that is shorter.
std::string OutlineData(const std::vector<TRect>& Rects, std::int64_t ShiftX, std::int64_t ShiftY2) {
  std::string data;
  std::int64_t x = 0, y = 0;
  bool first = true;
  std::string back, absolute;
  for (const TRect& r : Rects) {
    const std::int64_t left = r.Left - ShiftX;
    if (first) {
      AppendNumbers(data, 'M', std::to_string(left), Half(2 * std::int64_t{r.Top} - ShiftY2));
    } else {
      AppendNumbers(data, 'm', std::to_string(r.Left - x), std::to_string(r.Top - y));
    }
    AppendNumbers(data, 'h', std::to_string(r.Width()));
    AppendNumbers(data, 'v', std::to_string(r.Height()));
    back.clear();
    absolute.clear();
    AppendNumbers(back, 'h', std::to_string(-r.Width()));
    AppendNumbers(absolute, 'H', std::to_string(left));
    data += absolute.size() < back.size() ? absolute : back;
    data += 'z';
    x = r.Left;
    y = r.Top;
    first = false;
  }
  return data;
}

class TSvgText final {
public:
  explicit TSvgText(TByteSink& Sink) : FSink(Sink) {}

  TSvgText& operator<<(const std::string& Text) {
    FBuffer += Text;
    if (FBuffer.size() >= 1 << 16) Flush();
    return *this;
  }
  TSvgText& operator<<(std::int64_t Value) { return *this << std::to_string(Value); }

  void Flush() {
    FSink.Write(reinterpret_cast<const std::uint8_t*>(FBuffer.data()), FBuffer.size());
    FBuffer.clear();
  }

private:
  TByteSink& FSink;
  std::string FBuffer;
};

}  // namespace

void WriteSvg(TByteSink& Sink, const TMetafile& Metafile, const TPictureSettings& Settings) {
  // Records are taken in drawing order, consecutive ones of one colour
  // together.
  std::vector<std::pair<TColor, TColourShapes>> colours;
  {
    std::vector<TRect> rects;
    TColor colour;
    const auto add = [&](TColor Color, const TRect& Rect) {
      if (Rect.IsEmpty()) return;
      if (!rects.empty() && Color != colour) {
        colours.emplace_back(colour, Classify(rects));
        rects.clear();
      }
      colour = Color;
      rects.push_back(Rect);
    };
    for (const TMetafileRecord& record : Metafile.Records()) {
      if (const auto* fill = std::get_if<TFillRectRecord>(&record)) {
        add(fill->Color, fill->Rect);
      } else {
        const auto& region = std::get<TFillRegionRecord>(record);
        for (const TRect& r : region.Region.Rects()) add(region.Color, r);
      }
    }
    if (!rects.empty()) colours.emplace_back(colour, Classify(rects));
  }
  // The view box starts where the first runs' grid has its origin, half a
  // unit down, so that their path needs no more than a scale.
  std::int64_t shiftX = 0, shiftY2 = 0;
  for (const auto& [colour, shapes] : colours) {
    if (shapes.Runs.empty()) continue;
    shiftX = shapes.OriginX;
    shiftY2 = 2 * shapes.OriginY + shapes.Unit;
    break;
  }

  TSvgText out(Sink);
  const std::int64_t w = Metafile.Width();
  const std::int64_t h = Metafile.Height();
  // At 96 pixels per inch a pixel is the CSS pixel that a bare number means.
  const double dpi = DrawnDpi(Settings, w, h);
  const auto physical = [&](std::int64_t Pixels) {
    return dpi == kDefaultDpi ? std::to_string(Pixels) : DecimalText(static_cast<double>(Pixels) / dpi, 4) + "in";
  };
  out << "<?xml version=\"1.0\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << physical(w) << "\" height=\"" << physical(h)
      << "\" viewBox=\"" << std::to_string(-shiftX) << " " << Half(-shiftY2) << " " << w << " " << h
      << "\" shape-rendering=\"crispEdges\">";
  // The opacity of a colour, from its alpha.
  const auto opacity = [](TColor Color, const char* Attribute) -> std::string {
    return Color.Opaque() ? std::string()
                          : " " + std::string(Attribute) + "=\"" + DecimalText(Color.Alpha / 255.0, 4) + "\"";
  };
  for (const auto& [colour, shapes] : colours) {
    if (!shapes.Runs.empty()) {
      out << "<path stroke=\"" << HexColour(colour) << "\"" << opacity(colour, "stroke-opacity");
      if (const std::string transform = Transform(shapes, shiftX, shiftY2); !transform.empty()) {
        out << " transform=\"" << transform << "\"";
      }
      out << " d=\"" << RunData(shapes) << "\"/>";
    }
    if (!shapes.Others.empty()) {
      out << "<path fill=\"" << HexColour(colour) << "\"" << opacity(colour, "fill-opacity") << " d=\""
          << OutlineData(shapes.Others, shiftX, shiftY2) << "\"/>";
    }
  }
  out << "</svg>\n";
  out.Flush();
}

void WriteSvg(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings) {
  TVectorSink sink(Out);
  WriteSvg(sink, Metafile, Settings);
}

}  // namespace korvane
