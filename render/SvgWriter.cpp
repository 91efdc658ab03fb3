/*
 * Turns a metafile's records into SVG text in a single pass, in record order. The text collects in
 * a buffer that goes to the sink in pieces, so a long drawing is never held whole. A fill group
 * stays open across records and is closed only when the colour changes or the records end.
 */
#include "SvgWriter.h"

#include <cstdio>
#include <optional>
#include <string>
#include <variant>

namespace korvane {

namespace {

std::string HexColour(TColor Color) {
  // Room for the hash sign, six hex digits and the closing null.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(Color), GreenOf(Color), BlueOf(Color));
  return text;
}

// Value with at most four decimals, trailing zeros dropped: "0.9667", "2", "0.5".
std::string Decimal(double Value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", Value);
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  // The point stops the loop above, so zeros of the whole part survive: "10.0000" becomes "10."
  // and then "10".
  if (result.back() == '.') result.pop_back();
  return result;
}

class TSvgText final {
public:
  explicit TSvgText(TByteSink& Sink) : FSink(Sink) {}

  TSvgText& operator<<(const std::string& Text) {
    FBuffer += Text;
    // The buffer is passed on once it reaches 64 KiB; the last piece added may take it past that.
    if (FBuffer.size() >= 1 << 16) Flush();
    return *this;
  }
  TSvgText& operator<<(std::int64_t Value) { return *this << std::to_string(Value); }

  // Nothing flushes on destruction, so whoever writes the text must call this at the end or lose
  // what is still buffered.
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
  TSvgText out(Sink);
  const std::int64_t w = Metafile.Width();
  const std::int64_t h = Metafile.Height();
  // At 96 pixels per inch a pixel is the CSS pixel that a bare number means.
  const auto physical = [&](std::int64_t Pixels) {
    // For example, 96 pixels at 300 dots per inch give "0.32in".
    return Settings.Dpi == kDefaultDpi ? std::to_string(Pixels)
                                       : Decimal(static_cast<double>(Pixels) / Settings.Dpi) + "in";
  };
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << physical(w) << "\" height=\""
      << physical(h) << "\" viewBox=\"0 0 " << w << " " << h << "\" shape-rendering=\"crispEdges\">\n";
  // The opacity of a colour: the background's alpha for the background's
  // colour, the foreground's for the foreground's (the background's wins
  // when both have the same colour).
  const auto opacity = [&](TColor Color) -> std::string {
    std::uint8_t alpha = 255;
    if (Color == Settings.Background.Rgb()) {
      alpha = Settings.Background.Alpha;
    } else if (Color == Settings.Foreground.Rgb()) {
      alpha = Settings.Foreground.Alpha;
    }
    // An alpha of 128 gives 128 / 255, written as 0.502.
    return alpha == 255 ? std::string() : " fill-opacity=\"" + Decimal(alpha / 255.0) + "\"";
  };

  std::optional<TColor> group;
  auto enterGroup = [&](TColor Color) {
    // An empty group equals no colour, so the first record always opens one.
    if (group == Color) return;
    if (group) out << "</g>\n";
    out << "<g fill=\"" << HexColour(Color) << "\"" << opacity(Color) << ">\n";
    group = Color;
  };
  for (const TMetafileRecord& record : Metafile.Records()) {
    if (const auto* fill = std::get_if<TFillRectRecord>(&record)) {
      enterGroup(fill->Color);
      const TRect& r = fill->Rect;
      out << "<rect x=\"" << r.Left << "\" y=\"" << r.Top << "\" width=\"" << r.Width() << "\" height=\"" << r.Height()
          << "\"/>\n";
    } else {
      const auto& region = std::get<TFillRegionRecord>(record);
      enterGroup(region.Color);
      out << "<path d=\"";
      bool first = true;
      for (const TRect& r : region.Region.Rects()) {
        // A rectangle at 2, 3 of width 4 and height 5 becomes "M2 3h4v5h-4z"; the z draws the left
        // side.
        out << (first ? "M" : " M") << r.Left << " " << r.Top << "h" << r.Width() << "v" << r.Height() << "h"
            << -r.Width() << "z";
        first = false;
      }
      out << "\"/>\n";
    }
  }
  // Without records no group was opened, and none is closed.
  if (group) out << "</g>\n";
  out << "</svg>\n";
  out.Flush();
}

void WriteSvg(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings) {
  TVectorSink sink(Out);
  WriteSvg(sink, Metafile, Settings);
}

}  // namespace korvane
