#include "PdfWriter.h"

#include "render/files/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <zlib.h>

namespace korvane {

namespace {

// "r g b" as fractions of 255.
std::string ColourComponents(TColor Color) {
  return DecimalText(Color.Red / 255.0, 4) + " " + DecimalText(Color.Green / 255.0, 4) + " " +
         DecimalText(Color.Blue / 255.0, 4);
}

// Pixels in points at Dpi pixels per inch.
double Points(std::int32_t Pixels, double Dpi) { return static_cast<double>(Pixels) * 72.0 / Dpi; }

TColor ColourOf(const TMetafileRecord& Record) {
  if (const auto* fill = std::get_if<TFillRectRecord>(&Record)) return fill->Color;
  return std::get<TFillRegionRecord>(Record).Color;
}

// The alphas the records are drawn with, in the order they first come, and
// 255 (opaque) after them if no record has it.
std::vector<std::uint8_t> Alphas(const TMetafile& Metafile) {
  std::vector<std::uint8_t> alphas;
  const auto add = [&alphas](std::uint8_t Alpha) {
    if (std::find(alphas.begin(), alphas.end(), Alpha) == alphas.end()) alphas.push_back(Alpha);
  };
  for (const TMetafileRecord& record : Metafile.Records()) add(ColourOf(record).Alpha);
  add(255);
  return alphas;
}

// Calls Rect(r) for every rectangle of Record.
template <typename F>
void ForEachRect(const TMetafileRecord& Record, F&& Rect) {
  if (const auto* fill = std::get_if<TFillRectRecord>(&Record)) {
    Rect(fill->Rect);
  } else {
    for (const TRect& r : std::get<TFillRegionRecord>(Record).Region.Rects()) Rect(r);
  }
}

void Put(TByteSink& Sink, const std::string& Text) {
  Sink.Write(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size());
}

// The largest whole number of pixels that divides every corner and extent
// of the records' rectangles: the drawing is written in those units (a
// module, mostly), whose numbers are shorter.
std::int64_t CommonUnit(const TMetafile& Metafile) {
  std::int64_t unit = 0;
  for (const TMetafileRecord& record : Metafile.Records()) {
    ForEachRect(record, [&](const TRect& r) {
      for (const std::int64_t v : {std::int64_t{r.Left}, std::int64_t{r.Top}, r.Width(), r.Height()}) {
        unit = std::gcd(unit, v);
      }
    });
  }
  return unit > 0 ? unit : 1;
}

// The drawing of the records, y downwards, in the operators of PDF (Pdf
// true) or of the EPS's prolog, in units of CommonUnit pixels (scaled to
// pixels first): a colour before every run of records of one colour, one
// rectangle path a rectangle, one fill a run. A PDF rectangle is "x y w h
// re"; an EPS one is "x y w h R", or "d w r" when it lies in the band of
// the one before, d units right of its end.
std::string Drawing(const TMetafile& Metafile, bool Pdf) {
  const std::int64_t unit = CommonUnit(Metafile);
  std::string out;
  if (unit > 1) {
    const std::string u = std::to_string(unit);
    out += Pdf ? u + " 0 0 " + u + " 0 0 cm\n" : u + " " + u + " scale\n";
  }
  std::optional<TColor> current;
  std::optional<std::uint8_t> currentAlpha;
  std::optional<TRect> last;  // the EPS's last rectangle in this run of colour
  const auto endRun = [&] {
    if (current) out += Pdf ? "f\n" : "fill\n";
    last.reset();
  };
  for (const TMetafileRecord& record : Metafile.Records()) {
    const TColor colour = ColourOf(record);
    if (current != colour) {
      endRun();
      current = colour;
      if (Pdf) {
        const std::uint8_t alpha = colour.Alpha;
        if (currentAlpha != alpha && (currentAlpha || alpha != 255)) {
          out += "/A" + std::to_string(alpha) + " gs\n";
          currentAlpha = alpha;
        }
        out += ColourComponents(colour) + " rg\n";
      } else {
        out += ColourComponents(colour) + " setrgbcolor\n";
      }
    }
    ForEachRect(record, [&](const TRect& r) {
      const auto units = [unit](std::int64_t Pixels) { return std::to_string(Pixels / unit); };
      if (!Pdf && last && r.Top == last->Top && r.Bottom == last->Bottom && r.Left >= last->Right) {
        out += units(r.Left - last->Right) + " " + units(r.Width()) + " r\n";
      } else {
        out += units(r.Left) + " " + units(r.Top) + " " + units(r.Width()) + " " + units(r.Height()) +
               (Pdf ? " re\n" : " R\n");
      }
      last = r;
    });
  }
  endRun();
  return out;
}

}  // namespace

std::string PdfDrawing(const TMetafile& Metafile) { return Drawing(Metafile, true); }

std::vector<std::uint8_t> PdfAlphas(const TMetafile& Metafile) { return Alphas(Metafile); }

std::vector<std::uint8_t> PdfDeflated(std::string_view Data) {
  uLongf length = compressBound(static_cast<uLong>(Data.size()));
  std::vector<std::uint8_t> out(length);
  if (compress2(out.data(), &length, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uLong>(Data.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::bad_alloc();
  }
  out.resize(length);
  return out;
}

std::string PdfAlphaState(std::uint8_t Alpha) {
  return "/A" + std::to_string(Alpha) + " << /Type /ExtGState /ca " + DecimalText(Alpha / 255.0, 4) + " >> ";
}

std::string PdfEnd(const std::vector<std::uint64_t>& Offsets, std::uint64_t XrefAt, std::uint32_t Root,
                   std::uint32_t Info) {
  std::string table = "xref\n0 " + std::to_string(Offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::uint64_t offset : Offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    table += entry;
  }
  return table + "trailer\n<< /Size " + std::to_string(Offsets.size() + 1) + " /Root " + std::to_string(Root) +
         " 0 R /Info " + std::to_string(Info) + " 0 R >>\nstartxref\n" + std::to_string(XrefAt) + "\n%%EOF\n";
}

void WritePdf(TByteSink& Sink, const TMetafile& Metafile, const TPictureSettings& Settings) {
  const double dpi = DrawnDpi(Settings, Metafile.Width(), Metafile.Height());
  const std::string width = DecimalText(Points(Metafile.Width(), dpi), 4);
  const std::string height = DecimalText(Points(Metafile.Height(), dpi), 4);
  const std::string unit = DecimalText(72.0 / dpi, 8);
  const std::string content =
      "q\n" + unit + " 0 0 -" + unit + " 0 " + height + " cm\n" + Drawing(Metafile, true) + "Q\n";

  // The alphas the drawing names, each one graphics state.
  std::string states;
  for (const std::uint8_t alpha : Alphas(Metafile)) states += PdfAlphaState(alpha);

  std::uint64_t written = 0;
  std::vector<std::uint64_t> offsets;
  const auto put = [&](const std::string& Text) {
    Put(Sink, Text);
    written += Text.size();
  };
  const auto object = [&](const std::string& Body) {
    offsets.push_back(written);
    put(std::to_string(offsets.size()) + " 0 obj\n" + Body + "\nendobj\n");
  };
  put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height + "] /Resources << /ExtGState << " +
         states + ">> >> /Contents 4 0 R >>");
  const std::vector<std::uint8_t> packed = PdfDeflated(content);
  object("<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode >>\nstream\n" +
         std::string(packed.begin(), packed.end()) + "\nendstream");
  object("<< /Producer (Korvane) >>");
  put(PdfEnd(offsets, written, 1, 5));
}

void WritePdf(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings) {
  TVectorSink sink(Out);
  WritePdf(sink, Metafile, Settings);
}

void WriteEps(TByteSink& Sink, const TMetafile& Metafile, const TPictureSettings& Settings) {
  const double dpi = DrawnDpi(Settings, Metafile.Width(), Metafile.Height());
  const double width = Points(Metafile.Width(), dpi);
  const double height = Points(Metafile.Height(), dpi);
  const std::string unit = DecimalText(72.0 / dpi, 8);
  // Whole points that hold the picture: a hair over a whole point (from the
  // decimals) does not make a point more.
  const auto whole = [](double Points) { return std::to_string(static_cast<std::int64_t>(std::ceil(Points - 1e-6))); };
  std::string out =
      "%!PS-Adobe-3.0 EPSF-3.0\n"
      "%%BoundingBox: 0 0 " +
      whole(width) + " " + whole(height) +
      "\n"
      "%%HiResBoundingBox: 0 0 " +
      DecimalText(width, 4) + " " + DecimalText(height, 4) +
      "\n"
      "%%Creator: Korvane\n"
      "%%LanguageLevel: 2\n"
      "%%Pages: 1\n"
      "%%EndComments\n"
      "%%BeginProlog\n"
      "/b { dup X Y moveto 0 rlineto 0 H rlineto dup neg 0 rlineto closepath /X exch X add def } bind def\n"
      "/r { exch X add /X exch def b } bind def\n"
      "/R { /H exch def exch /Y exch def exch /X exch def b } bind def\n"
      "%%EndProlog\n"
      "%%Page: 1 1\n"
      "gsave\n"
      "0 " +
      DecimalText(height, 4) + " translate " + unit + " -" + unit + " scale\n";
  Put(Sink, out);
  Put(Sink, Drawing(Metafile, false));
  Put(Sink, "grestore\nshowpage\n%%EOF\n");
}

void WriteEps(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings) {
  TVectorSink sink(Out);
  WriteEps(sink, Metafile, Settings);
}

}  // namespace korvane
