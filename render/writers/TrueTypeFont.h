#pragma once

// A TrueType font file, read by hand for the captions of label sheets: the
// glyph of a character (cmap formats 4 and 12), the glyphs' advance widths
// (hmtx), the font's vertical metrics, and a smaller copy of the file that
// holds only the glyphs a document uses, for embedding in a PDF.
//
// The copy keeps every glyph at its own number (the glyphs left out become
// empty), so that a PDF can name glyphs by their numbers in the full font
// (CIDToGIDMap /Identity). It has the tables a PDF reader needs of an
// embedded TrueType font (head, hhea, maxp, OS/2, hmtx, cvt, fpgm, prep,
// loca, glyf) and no cmap: the PDF says which glyph to draw.
//
// A file that is not a TrueType font, or whose tables lie outside it, raises
// ETrueTypeFontError; a glyph number beyond the font is taken as glyph 0
// (the missing-character box).

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

class ETrueTypeFontError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TTrueTypeFont final {
public:
  // Reads the font at Path; raises ETrueTypeFontError naming the file when
  // it cannot be read or is no TrueType font.
  static TTrueTypeFont FromFile(const std::filesystem::path& Path);
  explicit TTrueTypeFont(std::vector<std::uint8_t> Bytes);

  // The glyph of Character, 0 when the font has none.
  std::uint16_t GlyphOf(char32_t Character) const;
  // Advance width of Glyph in font units.
  std::int32_t Advance(std::uint16_t Glyph) const;

  std::int32_t UnitsPerEm() const { return FUnitsPerEm; }
  std::int32_t Ascent() const { return FAscent; }    // font units above the baseline
  std::int32_t Descent() const { return FDescent; }  // font units below it, negative
  std::int32_t CapHeight() const { return FCapHeight; }
  // xMin, yMin, xMax, yMax of all glyphs, in font units.
  const std::array<std::int32_t, 4>& BoundingBox() const { return FBoundingBox; }
  // The PostScript name of the font (name 6), letters and digits only.
  const std::string& PostScriptName() const { return FPostScriptName; }
  std::uint16_t GlyphCount() const { return FGlyphCount; }

  // The font file with only Glyphs (and glyph 0, and the parts of composite
  // glyphs) left in it, each at its own number.
  std::vector<std::uint8_t> Subset(const std::set<std::uint16_t>& Glyphs) const;

private:
  struct TTable {
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
  };

  const TTable* Find(const char (&Tag)[5]) const;
  const TTable& Require(const char (&Tag)[5]) const;
  std::uint32_t GlyphOffset(std::uint16_t Glyph) const;
  void ReadCharacterMap();
  void ReadName();

  std::vector<std::uint8_t> FBytes;
  std::vector<std::pair<std::uint32_t, TTable>> FTables;  // by tag
  std::int32_t FUnitsPerEm = 1000;
  std::int32_t FAscent = 0;
  std::int32_t FDescent = 0;
  std::int32_t FCapHeight = 0;
  std::array<std::int32_t, 4> FBoundingBox{};
  std::string FPostScriptName;
  std::uint16_t FGlyphCount = 0;
  std::uint16_t FMetricCount = 0;   // glyphs with an advance of their own in hmtx
  bool FLongOffsets = false;        // loca holds 32-bit offsets
  std::uint32_t FCharacterMap = 0;  // offset of the cmap subtable used, 0 for none
  std::uint16_t FCharacterMapFormat = 0;
};

}  // namespace korvane
