#include "SvgWriter.h"

#include <cstdio>
#include <optional>
#include <string>
#include <variant>

namespace korvane {

namespace {

std::string HexColour(TColor Color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(Color), GreenOf(Color), BlueOf(Color));
  return text;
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

void WriteSvg(TByteSink& Sink, const TMetafile& Metafile) { WriteSvg(Sink, Metafile, 255); }

void WriteSvg(TByteSink& Sink, const TMetafile& Metafile, std::uint8_t FirstOpacity) {
  TSvgText out(Sink);
  const std::int64_t w = Metafile.Width();
  const std::int64_t h = Metafile.Height();
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << w << "\" height=\"" << h
      << "\" viewBox=\"0 0 " << w << " " << h << "\" shape-rendering=\"crispEdges\">\n";

  std::optional<TColor> group;
  bool firstRecord = true;  // the record drawn now is the first
  bool ownGroup = false;    // the open group holds the first record alone
  auto enterGroup = [&](TColor Color) {
    const bool translucent = firstRecord && FirstOpacity != 255;
    firstRecord = false;
    if (group == Color && !translucent && !ownGroup) return;
    if (group) out << "</g>\n";
    out << "<g fill=\"" << HexColour(Color) << "\"";
    if (translucent) {
      char opacity[16];
      std::snprintf(opacity, sizeof opacity, "%.3g", FirstOpacity / 255.0);
      out << " fill-opacity=\"" << std::string(opacity) << "\"";
    }
    out << ">\n";
    group = Color;
    ownGroup = translucent;
  };
  for (const TMetafileRecord& record : Metafile.Records()) {
    if (const auto* fill = std::get_if<TFillRectRecord>(&record)) {
      enterGroup(fill->Color);
      const TRect& r = fill->Rect;
      out << "<rect x=\"" << r.Left << "\" y=\"" << r.Top << "\" width=\"" << r.Width() << "\" height=\""
          << r.Height() << "\"/>\n";
    } else {
      const auto& region = std::get<TFillRegionRecord>(record);
      enterGroup(region.Color);
      out << "<path d=\"";
      bool first = true;
      for (const TRect& r : region.Region.Rects()) {
        out << (first ? "M" : " M") << r.Left << " " << r.Top << "h" << r.Width() << "v" << r.Height() << "h"
            << -r.Width() << "z";
        first = false;
      }
      out << "\"/>\n";
    }
  }
  if (group) out << "</g>\n";
  out << "</svg>\n";
  out.Flush();
}

void WriteSvg(std::vector<std::uint8_t>& Out, const TMetafile& Metafile) {
  TVectorSink sink(Out);
  WriteSvg(sink, Metafile);
}

}  // namespace korvane
