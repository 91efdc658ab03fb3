#pragma once

// A PDF of several pages, written by hand like PdfWriter.h's single
// picture: a label sheet (LabelSheet.h) with symbol pictures and caption
// lines. It is written front to back as it is made: a page's content waits
// in memory up to kContentBytes and is then compressed into the file as it
// comes, so that what the writer holds is the same for a page of a million
// labels as for one of a hundred (zlib's state and kContentBytes), and for
// the whole sheet a few numbers a page.
//
//   PDF 1.4  pages of the same MediaBox, each with one content stream
//            (Flate-compressed; past kContentBytes its /Length is an
//            object after it, known only at its end); a symbol is its
//            metafile's drawing
//            (PdfDrawing) under a transformation from its units to points;
//            a caption is real text: a Type0 font (Identity-H) over the
//            TrueType font embedded as a CIDFontType2 of only the glyphs
//            used, with widths (W) and a ToUnicode map, so that a reader
//            can search and copy it. Font, page tree and catalog follow
//            the pages. No dates or identifiers: the same sheet gives the
//            same bytes.
//
// Captions are laid out one character a glyph, without kerning or
// shaping: enough for the Latin, Cyrillic and Greek texts of labels.

#include "TrueTypeFont.h"

#include "render/drawing/Metafile.h"
#include "render/files/ByteSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Text shortened to at most Width points at Size points in Font: whole
// when it fits, else its longest beginning (spaces at its end dropped)
// followed by "…" (an ellipsis alone when even that is too wide). Control
// characters count as spaces.
std::u32string FittedCaption(const TTrueTypeFont& Font, std::u32string_view Text, double Size, double Width);

// The width of Text in points at Size points in Font.
double CaptionWidth(const TTrueTypeFont& Font, std::u32string_view Text, double Size);

// The largest side of a page that PDF readers take: 14,400 units (200
// inches, 5080 mm), as the PDF reference sets it.
inline constexpr double kMaxPdfPagePoints = 14400;

class TSheetPdfWriter final {
public:
  // Pages of Width x Height points (at most kMaxPdfPagePoints each). Font is
  // needed only for captions; it and Sink must outlive the writer.
  TSheetPdfWriter(TByteSink& Sink, double Width, double Height, const TTrueTypeFont* Font = nullptr);
  ~TSheetPdfWriter();
  TSheetPdfWriter(const TSheetPdfWriter&) = delete;
  TSheetPdfWriter& operator=(const TSheetPdfWriter&) = delete;

  // Draws Picture (y downwards, as SymbolToMetafile records it, in its
  // records' colours and alphas), each of its units Unit points, with its
  // top-left corner at Left, Top points from the page's top-left corner.
  void AddPicture(const TMetafile& Picture, double Left, double Top, double Unit);

  // Text (already fitted) centred on Centre, its baseline Baseline points
  // from the top, Size points high, in black. Raises std::logic_error
  // without a font.
  void AddCaption(std::u32string_view Text, double Centre, double Baseline, double Size);

  // Ends the page being made and starts another (a page with nothing on it
  // is a blank page).
  void NextPage();

  // Ends the last page and writes the rest of the file. The writer takes
  // nothing more after it.
  void Finish();

  std::size_t PageCount() const { return FPages.size() + (FFinished ? 0 : 1); }

  // The most bytes of a page's content the writer holds before it
  // compresses them.
  static constexpr std::size_t kContentBytes = 1024 * 1024;

private:
  class TContentStream;

  std::uint32_t NewObject();
  void Object(std::uint32_t Number, const std::string& Body);
  void Stream(std::uint32_t Number, const std::string& Dictionary, const std::vector<std::uint8_t>& Data);
  void Put(const std::string& Text);
  void AddContent(const std::string& Content);
  void EndPage();
  void WriteFont();

  TByteSink& FSink;
  std::string FWidth;
  std::string FHeight;
  double FPageHeight;
  const TTrueTypeFont* FFont;
  std::uint64_t FWritten = 0;
  std::vector<std::uint64_t> FOffsets;        // of object n at n - 1
  std::vector<std::uint32_t> FPages;          // the page objects
  std::string FContent;                       // of the page being made, not yet compressed
  std::unique_ptr<TContentStream> FStream;    // the page's content stream, once it has begun
  std::set<std::uint8_t> FAlphas;             // the alphas the page's drawing names
  std::map<std::uint16_t, char32_t> FGlyphs;  // used in captions, with a character each
  bool FFinished = false;
  static constexpr std::uint32_t kCatalog = 1;
  static constexpr std::uint32_t kPageTree = 2;
  static constexpr std::uint32_t kInfo = 3;
  static constexpr std::uint32_t kFont = 4;  // the Type0 font; its parts are made at the end
};

}  // namespace korvane
