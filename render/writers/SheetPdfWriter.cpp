/*
 * Writes a PDF of several pages front to back into a sink, noting the byte at which each numbered
 * object starts for the table at the end. Pictures and captions become drawing operators in one
 * shared buffer; a page is written when it ends, or in compressed pieces once the buffer has
 * filled. While such a page stream is open no other object may be written, since its bytes join
 * the writer's count only when the page ends. Glyphs gather over the whole sheet, alphas over one
 * page. Finish must come last: it writes the font, page tree and catalog, whose numbers were set
 * aside at the start.
 */
#include "SheetPdfWriter.h"

#include "PdfWriter.h"
#include "render/files/DecimalText.h"

#include <zlib.h>

#include <cstdio>
#include <new>
#include <set>
#include <stdexcept>

namespace korvane {

namespace {

constexpr char32_t kEllipsis = U'\u2026';

// Measuring, fitting and drawing all pass characters through here, so a control character takes a
// space's width in each of them.
char32_t Shown(char32_t Character) { return Character < 0x20 || Character == 0x7F ? U' ' : Character; }

std::string Hex4(std::uint32_t Value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(Value & 0xFFFF));
  return text;
}

// The character as UTF-16 in hexadecimal, as a ToUnicode map gives it.
std::string Utf16Hex(char32_t Character) {
  if (Character < 0x10000) return Hex4(Character);
  // U+1F600 leaves F600 here; its top ten bits give D83D and its low ten DE00, so the result is
  // D83DDE00.
  const std::uint32_t value = Character - 0x10000;
  return Hex4(0xD800 + (value >> 10)) + Hex4(0xDC00 + (value & 0x3FF));
}

// Six capital letters that name a subset of a font, from its glyphs.
std::string SubsetTag(const std::map<std::uint16_t, char32_t>& Glyphs) {
  std::uint32_t hash = 2166136261u;
  // The map runs in glyph order, so the tag depends on which glyphs were used and not on the order
  // of the captions.
  for (const auto& [glyph, character] : Glyphs) hash = (hash ^ glyph) * 16777619u;
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + hash % 26);
    hash /= 26;
  }
  return tag;
}

}  // namespace

// Advances are summed as whole font units and scaled once: 1500 units at size 10 in a font of 1000
// units per em make 15 points.
double CaptionWidth(const TTrueTypeFont& Font, std::u32string_view Text, double Size) {
  std::int64_t units = 0;
  for (const char32_t c : Text) units += Font.Advance(Font.GlyphOf(Shown(c)));
  return static_cast<double>(units) * Size / Font.UnitsPerEm();
}

std::u32string FittedCaption(const TTrueTypeFont& Font, std::u32string_view Text, double Size, double Width) {
  std::u32string text;
  for (const char32_t c : Text) text += Shown(c);
  if (CaptionWidth(Font, text, Size) <= Width) return text;
  // With Width 50, an ellipsis of 10 and characters of 12 each, room is 40: three characters (36)
  // stay, since a fourth would need 48. A negative room keeps none, which leaves the ellipsis
  // alone.
  const double room = Width - CaptionWidth(Font, std::u32string(1, kEllipsis), Size);
  double used = 0;
  std::size_t keep = 0;
  while (keep < text.size()) {
    const double next = used + CaptionWidth(Font, std::u32string_view(text).substr(keep, 1), Size);
    if (next > room) break;
    used = next;
    ++keep;
  }
  text.resize(keep);
  while (!text.empty() && text.back() == U' ') text.pop_back();
  return text + kEllipsis;
}

// A page's content stream as it is written: deflated into the sink as the
// content comes, its length counted.
class TSheetPdfWriter::TContentStream final {
public:
  TContentStream(TByteSink& Sink, std::uint32_t Number) : FSink(Sink), FNumber(Number), FOut(64 * 1024) {
    if (deflateInit(&FZ, Z_BEST_COMPRESSION) != Z_OK) throw std::bad_alloc();
  }
  // The stream's object.
  std::uint32_t Number() const { return FNumber; }
  ~TContentStream() { deflateEnd(&FZ); }
  TContentStream(const TContentStream&) = delete;
  TContentStream& operator=(const TContentStream&) = delete;

  void Add(const std::string& Content) { Pump(Content, Z_NO_FLUSH); }
  // Ends the stream; the bytes written to the sink.
  std::uint64_t Finish() {
    Pump({}, Z_FINISH);
    return FWritten;
  }

private:
  // Runs deflate until it has nothing more to give for this call. A full output buffer may hide
  // further output, so without Z_FINISH the loop ends only when the input is used up and space is
  // left over; with it, only at Z_STREAM_END.
  void Pump(std::string_view Content, int Flush) {
    FZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Content.data()));
    FZ.avail_in = static_cast<uInt>(Content.size());
    for (;;) {
      FZ.next_out = FOut.data();
      FZ.avail_out = static_cast<uInt>(FOut.size());
      const int result = deflate(&FZ, Flush);
      if (result == Z_STREAM_ERROR) throw std::logic_error("zlib failed");
      const std::size_t made = FOut.size() - FZ.avail_out;
      FSink.Write(FOut.data(), made);
      FWritten += made;
      if (Flush == Z_FINISH ? result == Z_STREAM_END : FZ.avail_in == 0 && FZ.avail_out > 0) return;
    }
  }

  TByteSink& FSink;
  const std::uint32_t FNumber;
  z_stream FZ{};
  std::vector<std::uint8_t> FOut;
  std::uint64_t FWritten = 0;
};

// Defined here, where TContentStream is complete, because the unique_ptr to it cannot be destroyed
// on a forward declaration.
TSheetPdfWriter::~TSheetPdfWriter() = default;

TSheetPdfWriter::TSheetPdfWriter(TByteSink& Sink, double Width, double Height, const TTrueTypeFont* Font)
    : FSink(Sink), FWidth(DecimalText(Width, 4)), FHeight(DecimalText(Height, 4)), FPageHeight(Height), FFont(Font) {
  // (A page of 5080 mm comes to 14,400 points give or take a rounding.)
  if (Width > kMaxPdfPagePoints + 1e-3 || Height > kMaxPdfPagePoints + 1e-3) {
    throw std::invalid_argument("A PDF page is at most 14400 points a side");
  }
  // The catalog, page tree, information and the font's objects keep their
  // numbers; they are written at the end.
  FOffsets.assign(FFont != nullptr ? kFont + 4 : kInfo, 0);
  // The bytes above 127 in the second line mark the file as binary for programs that would
  // otherwise treat it as text.
  Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

// Object offsets are read from FWritten, so bytes that reach the sink by another way must be added
// to it separately, as Stream and EndPage do.
void TSheetPdfWriter::Put(const std::string& Text) {
  FSink.Write(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size());
  FWritten += Text.size();
}

// Only reserves the number, which counts from 1; the offset stays 0 until the object is written.
// This lets an object be referred to before it exists in the file.
std::uint32_t TSheetPdfWriter::NewObject() {
  FOffsets.push_back(0);
  return static_cast<std::uint32_t>(FOffsets.size());
}

void TSheetPdfWriter::Object(std::uint32_t Number, const std::string& Body) {
  FOffsets[Number - 1] = FWritten;
  Put(std::to_string(Number) + " 0 obj\n" + Body + "\nendobj\n");
}

// Data is already encoded as Dictionary says, and /Length counts just those bytes: the line break
// before endstream is not part of it.
void TSheetPdfWriter::Stream(std::uint32_t Number, const std::string& Dictionary,
                             const std::vector<std::uint8_t>& Data) {
  FOffsets[Number - 1] = FWritten;
  Put(std::to_string(Number) + " 0 obj\n<< " + Dictionary + " /Length " + std::to_string(Data.size()) +
      " >>\nstream\n");
  FSink.Write(Data);
  FWritten += Data.size();
  Put("\nendstream\nendobj\n");
}

void TSheetPdfWriter::AddPicture(const TMetafile& Picture, double Left, double Top, double Unit) {
  if (FFinished) throw std::logic_error("The sheet is finished");
  // The scale gets more decimals than the positions because its rounding error is multiplied by
  // the picture's coordinates: 0.00005 over 10,000 units would shift a point by half a point.
  const std::string unit = DecimalText(Unit, 8);
  // PDF's y runs upwards, hence the negative scale. On a page 842 high, with Left 50, Top 100 and
  // Unit 0.5, the picture's point (10, 20) lands at (55, 732). The q and Q pair keeps this
  // transformation from whatever is drawn next.
  AddContent("q\n" + unit + " 0 0 -" + unit + " " + DecimalText(Left, 4) + " " + DecimalText(FPageHeight - Top, 4) +
             " cm\n" + PdfDrawing(Picture) + "Q\n");
  for (const std::uint8_t alpha : PdfAlphas(Picture)) FAlphas.insert(alpha);
}

void TSheetPdfWriter::AddCaption(std::u32string_view Text, double Centre, double Baseline, double Size) {
  if (FFinished) throw std::logic_error("The sheet is finished");
  if (FFont == nullptr) throw std::logic_error("A caption needs a font");
  if (Text.empty()) return;
  std::string glyphs;
  for (const char32_t c : Text) {
    const std::uint16_t glyph = FFont->GlyphOf(Shown(c));
    // emplace keeps the first character seen for a glyph, so characters that share a glyph are all
    // copied from the PDF as that first one.
    FGlyphs.emplace(glyph, Shown(c));
    glyphs += Hex4(glyph);
  }
  const double left = Centre - CaptionWidth(*FFont, Text, Size) / 2;
  AddContent("BT\n/F1 " + DecimalText(Size, 4) + " Tf\n" + DecimalText(left, 4) + " " +
             DecimalText(FPageHeight - Baseline, 4) + " Td\n<" + glyphs + "> Tj\nET\n");
}

void TSheetPdfWriter::AddContent(const std::string& Content) {
  FContent += Content;
  if (FContent.size() < kContentBytes) return;
  if (!FStream) {
    // The page's content stream begins; its length is the object after it.
    const std::uint32_t content = NewObject();
    // Takes the number right after the content's for its length; the reference below and EndPage
    // both count on content + 1.
    NewObject();
    FOffsets[content - 1] = FWritten;
    Put(std::to_string(content) + " 0 obj\n<< /Filter /FlateDecode /Length " + std::to_string(content + 1) +
        " 0 R >>\nstream\n");
    FStream = std::make_unique<TContentStream>(FSink, content);
  }
  FStream->Add(FContent);
  FContent.clear();
}

void TSheetPdfWriter::EndPage() {
  // A page whose content never filled kContentBytes has it whole: its page
  // object, then its stream with the length in place. A longer page ends
  // its stream and gives its length before the page object.
  std::uint32_t page = 0;
  std::uint32_t content = 0;
  const bool streamed = FStream != nullptr;
  if (!streamed) {
    page = NewObject();
    content = NewObject();
  } else {
    FStream->Add(FContent);
    const std::uint64_t written = FStream->Finish();
    content = FStream->Number();
    FStream.reset();
    // Must precede the next Put or Object, or every later offset would be short by the stream's
    // length.
    FWritten += written;
    Put("\nendstream\nendobj\n");
    Object(content + 1, std::to_string(written));
    page = NewObject();
  }
  std::string resources = "<< ";
  if (!FAlphas.empty()) {
    resources += "/ExtGState << ";
    for (const std::uint8_t alpha : FAlphas) resources += PdfAlphaState(alpha);
    resources += ">> ";
  }
  if (FFont != nullptr) resources += "/Font << /F1 " + std::to_string(kFont) + " 0 R >> ";
  resources += ">>";
  Object(page, "<< /Type /Page /Parent " + std::to_string(kPageTree) + " 0 R /Resources " + resources + " /Contents " +
                   std::to_string(content) + " 0 R >>");
  // The page object above already names this number, which works because it was reserved
  // beforehand.
  if (!streamed) Stream(content, "/Filter /FlateDecode", PdfDeflated(FContent));
  FContent.clear();
  FContent.shrink_to_fit();
  FPages.push_back(page);
  // Alphas belong to one page's resources; FGlyphs is kept, since all pages share one font.
  FAlphas.clear();
}

void TSheetPdfWriter::NextPage() {
  if (FFinished) throw std::logic_error("The sheet is finished");
  EndPage();
}

void TSheetPdfWriter::WriteFont() {
  const TTrueTypeFont& font = *FFont;
  const std::uint32_t descendant = kFont + 1;
  const std::uint32_t descriptor = kFont + 2;
  const std::uint32_t file = kFont + 3;
  const std::uint32_t unicode = kFont + 4;
  // PDF gives font measures in thousandths of an em: 1229 units of 2048 become 600.
  const auto thousandths = [&](std::int32_t Units) {
    return DecimalText(static_cast<double>(Units) * 1000 / font.UnitsPerEm(), 0);
  };
  const std::string name = SubsetTag(FGlyphs) + "+" + font.PostScriptName();

  std::string widths;
  std::string characters;
  std::size_t inBlock = 0;
  std::string block;
  const auto endBlock = [&] {
    if (inBlock == 0) return;
    characters += std::to_string(inBlock) + " beginbfchar\n" + block + "endbfchar\n";
    block.clear();
    inBlock = 0;
  };
  std::set<std::uint16_t> used;
  for (const auto& [glyph, character] : FGlyphs) {
    used.insert(glyph);
    widths += std::to_string(glyph) + " [" + thousandths(font.Advance(glyph)) + "] ";
    block += "<" + Hex4(glyph) + "> <" + Utf16Hex(character) + ">\n";
    // A bfchar block may hold at most 100 entries, so 250 glyphs are split into 100, 100 and 50.
    if (++inBlock == 100) endBlock();
  }
  endBlock();

  Object(kFont, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
                    std::to_string(descendant) + " 0 R] /ToUnicode " + std::to_string(unicode) + " 0 R >>");
  Object(descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                         std::to_string(descriptor) + " 0 R /CIDToGIDMap /Identity /DW " +
                         thousandths(font.Advance(0)) + " /W [" + widths + "] >>");
  const auto& box = font.BoundingBox();
  Object(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [" + thousandths(box[0]) +
                         " " + thousandths(box[1]) + " " + thousandths(box[2]) + " " + thousandths(box[3]) +
                         "] /ItalicAngle 0 /Ascent " + thousandths(font.Ascent()) + " /Descent " +
                         thousandths(font.Descent()) + " /CapHeight " + thousandths(font.CapHeight()) +
                         " /StemV 80 /FontFile2 " + std::to_string(file) + " 0 R >>");
  // The pages already hold the font's own glyph numbers as codes, and /CIDToGIDMap /Identity uses
  // them unchanged, so the subset has to answer to the same numbers.
  const std::vector<std::uint8_t> subset = font.Subset(used);
  Stream(file, "/Length1 " + std::to_string(subset.size()) + " /Filter /FlateDecode",
         PdfDeflated({reinterpret_cast<const char*>(subset.data()), subset.size()}));
  const std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
      characters + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  Stream(unicode, "/Filter /FlateDecode", PdfDeflated(map));
}

void TSheetPdfWriter::Finish() {
  if (FFinished) throw std::logic_error("The sheet is finished");
  EndPage();
  // Set after EndPage has listed the last page, so PageCount stops adding the page in progress
  // just as FPages takes it in.
  FFinished = true;
  // Waits for the last page, because only then is FGlyphs complete.
  if (FFont != nullptr) WriteFont();
  std::string kids;
  for (const std::uint32_t page : FPages) kids += (kids.empty() ? "" : " ") + std::to_string(page) + " 0 R";
  // The page objects carry no /MediaBox of their own and inherit this one.
  Object(kPageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(FPages.size()) +
                        " /MediaBox [0 0 " + FWidth + " " + FHeight + "] >>");
  Object(kCatalog, "<< /Type /Catalog /Pages " + std::to_string(kPageTree) + " 0 R >>");
  Object(kInfo, "<< /Producer (Korvane) >>");
  Put(PdfEnd(FOffsets, FWritten, kCatalog, kInfo));
}

}  // namespace korvane
