/*
 * Parses a TrueType font held in memory and writes cut-down copies of it. The constructor checks
 * the table directory, sorts it by tag and reads the metrics, then the character map and the name;
 * every later call looks its tables up in that directory and reads the same bytes again through a
 * reader that checks bounds. Text goes from GlyphOf to a glyph number, which Advance and Subset
 * take. Subset follows composite glyphs to their parts, rebuilds glyf and loca, copies the other
 * tables it needs and computes the checksums anew.
 */
#include "TrueTypeFont.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace korvane {

namespace {

// Packs four characters into the number a big-endian read of the tag gives, so "head" is
// 0x68656164. The casts to unsigned bytes keep a negative char from spreading its sign over the
// higher bits.
constexpr std::uint32_t TagOf(const char (&Tag)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(Tag[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(Tag[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(Tag[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(Tag[3]));
}

// The text begins so that FromFile can put the path and "is" before it and still have a sentence.
[[noreturn]] void Broken(const std::string& What) { throw ETrueTypeFontError("not a TrueType font: " + What); }

// Big-endian fields, checked against the end of the file.
class TReader {
public:
  // Holds a reference only, so the bytes must outlive the reader.
  explicit TReader(const std::vector<std::uint8_t>& Bytes) : FBytes(Bytes) {}
  std::uint8_t U8(std::size_t At) const {
    if (At >= FBytes.size()) Broken("a table reaches beyond the end of the file");
    return FBytes[At];
  }
  std::uint16_t U16(std::size_t At) const { return static_cast<std::uint16_t>(U8(At) << 8 | U8(At + 1)); }
  // Reinterprets the 16 bits as two's complement: 0xFF38 becomes -200, as a descent may be.
  std::int16_t S16(std::size_t At) const { return static_cast<std::int16_t>(U16(At)); }
  std::uint32_t U32(std::size_t At) const {
    return static_cast<std::uint32_t>(U16(At)) << 16 | static_cast<std::uint32_t>(U16(At + 2));
  }

private:
  const std::vector<std::uint8_t>& FBytes;
};

void PutU16(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
  Out.push_back(static_cast<std::uint8_t>(Value >> 8));
  Out.push_back(static_cast<std::uint8_t>(Value));
}
void PutU32(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
  PutU16(Out, Value >> 16);
  PutU16(Out, Value & 0xFFFF);
}
// Overwrites four bytes that must already be there; nothing is appended.
void SetU32(std::vector<std::uint8_t>& Out, std::size_t At, std::uint32_t Value) {
  for (int i = 0; i < 4; ++i) Out[At + i] = static_cast<std::uint8_t>(Value >> (24 - 8 * i));
}

// The sum of a table's big-endian 32-bit words, the last one padded with zeros.
std::uint32_t Checksum(const std::vector<std::uint8_t>& Data, std::size_t From, std::size_t Length) {
  std::uint32_t sum = 0;
  // The sum wraps modulo 2^32, as the format wants. A table of 5 bytes gives two words, the second
  // being its last byte followed by three zeros.
  for (std::size_t i = 0; i < Length; i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) word = word << 8 | (i + j < Length ? Data[From + i + j] : 0u);
    sum += word;
  }
  return sum;
}

}  // namespace

TTrueTypeFont TTrueTypeFont::FromFile(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that could not be opened has failed without reaching an end, so it is caught here; one
  // that opened but held nothing is caught by the next test.
  if (!in && !in.eof()) throw ETrueTypeFontError("cannot read the font \"" + Path.string() + "\"");
  if (bytes.empty()) throw ETrueTypeFontError("cannot read the font \"" + Path.string() + "\"");
  try {
    return TTrueTypeFont(std::move(bytes));
  } catch (const ETrueTypeFontError& e) {
    throw ETrueTypeFontError("\"" + Path.string() + "\" is " + e.what());
  }
}

TTrueTypeFont::TTrueTypeFont(std::vector<std::uint8_t> Bytes) : FBytes(std::move(Bytes)) {
  const TReader read(FBytes);
  const std::uint32_t version = read.U32(0);
  // Fonts with another outline format start with another tag ("OTTO" for CFF outlines) and have no
  // glyf table to cut down.
  if (version != 0x00010000 && version != TagOf("true")) Broken("no TrueType outlines");
  const std::uint16_t count = read.U16(4);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
    // A directory record is 16 bytes: tag, checksum, offset, length. The stored checksum is not
    // compared.
    const TTable table{read.U32(record + 8), read.U32(record + 12)};
    // The first test keeps the subtraction in the second from going below zero; comparing lengths
    // this way also avoids an offset and length whose 32-bit sum wraps round.
    if (table.Offset > FBytes.size() || table.Length > FBytes.size() - table.Offset) {
      Broken("a table reaches beyond the end of the file");
    }
    FTables.emplace_back(read.U32(record), table);
  }
  // Find searches by halves, so the order must hold before the first Require. Nothing is added to
  // FTables afterwards, which keeps the references taken below valid.
  std::sort(FTables.begin(), FTables.end(), [](const auto& A, const auto& B) { return A.first < B.first; });

  const TTable& head = Require("head");
  FUnitsPerEm = read.U16(head.Offset + 18);
  if (FUnitsPerEm == 0) Broken("no units per em");
  for (std::size_t i = 0; i < 4; ++i) FBoundingBox[i] = read.S16(head.Offset + 36 + 2 * i);
  FLongOffsets = read.S16(head.Offset + 50) != 0;
  const TTable& hhea = Require("hhea");
  FAscent = read.S16(hhea.Offset + 4);
  FDescent = read.S16(hhea.Offset + 6);
  FMetricCount = read.U16(hhea.Offset + 34);
  FGlyphCount = read.U16(Require("maxp").Offset + 4);
  // Also refuses a font of no glyphs, so glyph 0 exists for Advance to fall back on and
  // FMetricCount - 1 cannot go below zero.
  if (FMetricCount == 0 || FMetricCount > FGlyphCount) Broken("no advance widths");
  if (Require("hmtx").Length < 4u * FMetricCount) Broken("too few advance widths");
  // loca has one entry more than there are glyphs, since a glyph ends where the next begins. This
  // is what lets GlyphOffset be asked for the glyph after the last.
  if (Require("loca").Length < (FLongOffsets ? 4u : 2u) * (FGlyphCount + 1u)) Broken("too few glyph offsets");
  Require("glyf");
  // The capital height is in OS/2 only from its version 2 on, at bytes 88 and 89; an older or
  // shorter table leaves the ascent in its place.
  FCapHeight = FAscent;
  if (const TTable* os2 = Find("OS/2"); os2 != nullptr && os2->Length >= 90 && read.U16(os2->Offset) >= 2) {
    FCapHeight = read.S16(os2->Offset + 88);
  }
  ReadCharacterMap();
  ReadName();
}

const TTrueTypeFont::TTable* TTrueTypeFont::Find(const char (&Tag)[5]) const {
  const std::uint32_t tag = TagOf(Tag);
  // Gives the first entry whose tag is not below the one sought, which may be a different tag or
  // the end, hence the test after it.
  const auto it = std::lower_bound(FTables.begin(), FTables.end(), tag,
                                   [](const auto& Entry, std::uint32_t Value) { return Entry.first < Value; });
  return it != FTables.end() && it->first == tag ? &it->second : nullptr;
}

const TTrueTypeFont::TTable& TTrueTypeFont::Require(const char (&Tag)[5]) const {
  const TTable* table = Find(Tag);
  if (table == nullptr) Broken(std::string("no ") + Tag + " table");
  return *table;
}

void TTrueTypeFont::ReadCharacterMap() {
  const TReader read(FBytes);
  const TTable* cmap = Find("cmap");
  if (cmap == nullptr) return;
  // The Unicode subtables: one of format 12 (all planes) before one of
  // format 4 (the first plane).
  const std::uint16_t count = read.U16(cmap->Offset + 2);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t record = cmap->Offset + 4 + 8 * static_cast<std::size_t>(i);
    const std::uint16_t platform = read.U16(record);
    const std::uint16_t encoding = read.U16(record + 2);
    const std::uint32_t offset = cmap->Offset + read.U32(record + 4);
    const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    const std::uint16_t format = read.U16(offset);
    // Format 12 replaces a format 4 found earlier and is never replaced by one found later; of two
    // subtables in the same format the first stays. Other formats are passed over.
    if ((format == 12 && FCharacterMapFormat != 12) || (format == 4 && FCharacterMapFormat == 0)) {
      FCharacterMap = offset;
      FCharacterMapFormat = format;
    }
  }
}

void TTrueTypeFont::ReadName() {
  const TReader read(FBytes);
  const TTable* name = Find("name");
  if (name != nullptr) {
    const std::uint16_t count = read.U16(name->Offset + 2);
    const std::size_t strings = name->Offset + read.U16(name->Offset + 4);
    for (std::uint16_t i = 0; i < count && FPostScriptName.empty(); ++i) {
      const std::size_t record = name->Offset + 6 + 12 * static_cast<std::size_t>(i);
      // Name 6 is the PostScript name. The loop ends at the first such record that yields a usable
      // character.
      if (read.U16(record + 6) != 6) continue;
      const std::uint16_t platform = read.U16(record);
      const std::size_t length = read.U16(record + 8);
      const std::size_t at = strings + read.U16(record + 10);
      // Windows names are UTF-16BE, Macintosh names one byte a character.
      const std::size_t step = platform == 3 || platform == 0 ? 2 : 1;
      // For two-byte text j stands on the low byte of each character, and a character whose high
      // byte is not zero is dropped. Hyphens are kept along with letters and digits.
      for (std::size_t j = step - 1; j < length; j += step) {
        const std::uint8_t c = read.U8(at + j);
        if (step == 2 && read.U8(at + j - 1) != 0) continue;
        if (std::isalnum(c) != 0 || c == '-') FPostScriptName += static_cast<char>(c);
      }
    }
  }
  // The name is never left empty, even without a name table.
  if (FPostScriptName.empty()) FPostScriptName = "Font";
}

std::uint16_t TTrueTypeFont::GlyphOf(char32_t Character) const {
  if (FCharacterMapFormat == 0) return 0;
  const TReader read(FBytes);
  std::uint32_t glyph = 0;
  if (FCharacterMapFormat == 12) {
    std::uint32_t low = 0;
    std::uint32_t high = read.U32(FCharacterMap + 12);
    // Groups are sorted, 12 bytes each: first character, last character, glyph of the first. With
    // a group 0x41 to 0x5A starting at glyph 36, 'C' (0x43) gives 36 + 2 = 38. If no group holds
    // the character, glyph stays 0.
    while (low < high) {
      const std::uint32_t middle = low + (high - low) / 2;
      const std::size_t group = FCharacterMap + 16 + 12 * static_cast<std::size_t>(middle);
      if (Character < read.U32(group)) {
        high = middle;
      } else if (Character > read.U32(group + 4)) {
        low = middle + 1;
      } else {
        glyph = read.U32(group + 8) + (Character - read.U32(group));
        break;
      }
    }
  } else {
    if (Character > 0xFFFF) return 0;
    // The field holds twice the number of segments. Four parallel arrays of 16-bit values follow,
    // with two bytes of padding between the ends and the starts.
    const std::size_t segments = read.U16(FCharacterMap + 6) / 2u;
    const std::size_t ends = FCharacterMap + 14;
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t ranges = deltas + 2 * segments;
    // The first segment whose end is at or after the character.
    std::size_t low = 0;
    std::size_t high = segments;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (read.U16(ends + 2 * middle) < Character) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low == segments) return 0;
    const std::uint16_t start = read.U16(starts + 2 * low);
    // The character falls in the gap before this segment.
    if (Character < start) return 0;
    const std::uint16_t delta = read.U16(deltas + 2 * low);
    const std::uint16_t range = read.U16(ranges + 2 * low);
    if (range == 0) {
      // The delta is added modulo 65536, so it can act as a negative number: 'A' (65) with delta
      // 0xFFE3 gives 65572, which wraps to 36.
      glyph = (Character + delta) & 0xFFFF;
    } else {
      // A range offset counts in bytes from its own place in the array, so that address is part of
      // the sum. A 0 found there means no glyph and must not be shifted by the delta.
      glyph = read.U16(ranges + 2 * low + range + 2 * (Character - start));
      if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
    }
  }
  return glyph < FGlyphCount ? static_cast<std::uint16_t>(glyph) : 0;
}

std::int32_t TTrueTypeFont::Advance(std::uint16_t Glyph) const {
  if (Glyph >= FGlyphCount) Glyph = 0;
  // Glyphs past the last entry share its advance, as in a fixed-width font that stores a single
  // one. An entry is 4 bytes, the advance and then the side bearing.
  const std::uint16_t metric = std::min<std::uint16_t>(Glyph, FMetricCount - 1);
  return TReader(FBytes).U16(Require("hmtx").Offset + 4 * static_cast<std::size_t>(metric));
}

std::uint32_t TTrueTypeFont::GlyphOffset(std::uint16_t Glyph) const {
  const TReader read(FBytes);
  const std::uint32_t loca = Require("loca").Offset;
  // Short entries hold half the offset: 150 stands for byte 300.
  const std::uint32_t offset = FLongOffsets ? read.U32(loca + 4 * static_cast<std::size_t>(Glyph))
                                            : 2u * read.U16(loca + 2 * static_cast<std::size_t>(Glyph));
  const TTable& glyf = Require("glyf");
  // An offset equal to the length is allowed, since the last glyph ends there.
  if (offset > glyf.Length) Broken("a glyph lies beyond its table");
  return offset;
}

std::vector<std::uint8_t> TTrueTypeFont::Subset(const std::set<std::uint16_t>& Glyphs) const {
  const TReader read(FBytes);
  const TTable& glyf = Require("glyf");

  // The glyphs kept: those asked for, glyph 0, and the parts of every
  // composite glyph among them.
  std::vector<bool> kept(FGlyphCount, false);
  std::vector<std::uint16_t> pending(Glyphs.begin(), Glyphs.end());
  pending.push_back(0);
  while (!pending.empty()) {
    const std::uint16_t glyph = pending.back();
    pending.pop_back();
    // Skipping glyphs already kept ends the loop even where composites share parts or refer to
    // each other.
    if (glyph >= FGlyphCount || kept[glyph]) continue;
    kept[glyph] = true;
    const std::uint32_t start = GlyphOffset(glyph);
    const std::uint32_t end = GlyphOffset(static_cast<std::uint16_t>(glyph + 1));
    // An empty glyph has no header to read. In the others a negative contour count marks a
    // composite, whose part list follows the 10-byte header.
    if (end <= start || read.S16(glyf.Offset + start) >= 0) continue;
    std::size_t at = glyf.Offset + start + 10;
    for (;;) {
      const std::uint16_t flags = read.U16(at);
      pending.push_back(read.U16(at + 2));
      // Flags and glyph number take 4 bytes, the two arguments 4 more as words or 2 as bytes. Then
      // comes one scale (2 bytes), two (4) or a 2 by 2 matrix (8), if any.
      at += 4 + ((flags & 0x0001) != 0 ? 4 : 2);
      if ((flags & 0x0008) != 0) {
        at += 2;
      } else if ((flags & 0x0040) != 0) {
        at += 4;
      } else if ((flags & 0x0080) != 0) {
        at += 8;
      }
      // This flag says that another part follows.
      if ((flags & 0x0020) == 0) break;
    }
  }

  std::vector<std::uint8_t> glyphs;
  std::vector<std::uint8_t> offsets;
  for (std::uint32_t glyph = 0; glyph < FGlyphCount; ++glyph) {
    // Written for dropped glyphs too: their offset equals the next one's, which makes them empty
    // without renumbering the rest.
    PutU32(offsets, static_cast<std::uint32_t>(glyphs.size()));
    if (!kept[glyph]) continue;
    const std::uint32_t start = GlyphOffset(static_cast<std::uint16_t>(glyph));
    const std::uint32_t end = GlyphOffset(static_cast<std::uint16_t>(glyph + 1));
    if (end > start) {
      const auto from = FBytes.begin() + glyf.Offset + start;
      glyphs.insert(glyphs.end(), from, from + (end - start));
      glyphs.resize((glyphs.size() + 3) & ~std::size_t{3}, 0);
    }
  }
  // The closing entry, which gives the last glyph its end.
  PutU32(offsets, static_cast<std::uint32_t>(glyphs.size()));

  // The tables of the new file, in the order of their tags.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> tables;
  const auto copy = [&](const char(&Tag)[5]) {
    if (const TTable* table = Find(Tag)) {
      const auto from = FBytes.begin() + table->Offset;
      tables.emplace_back(TagOf(Tag), std::vector<std::uint8_t>(from, from + table->Length));
    }
  };
  copy("OS/2");
  copy("cvt ");
  copy("fpgm");
  tables.emplace_back(TagOf("glyf"), std::move(glyphs));
  copy("head");
  copy("hhea");
  copy("hmtx");
  tables.emplace_back(TagOf("loca"), std::move(offsets));
  copy("maxp");
  copy("prep");
  std::sort(tables.begin(), tables.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  std::size_t headAt = 0;

  std::vector<std::uint8_t> out;
  const auto count = static_cast<std::uint16_t>(tables.size());
  std::uint16_t power = 1;
  std::uint16_t log = 0;
  // Finds the largest power of two not above the count, for the header's search fields. Ten tables
  // give power 8 and log 3, so the fields are 128, 3 and 32.
  while (power * 2 <= count) {
    power = static_cast<std::uint16_t>(power * 2);
    ++log;
  }
  PutU32(out, 0x00010000);
  PutU16(out, count);
  PutU16(out, power * 16u);
  PutU16(out, log);
  PutU16(out, count * 16u - power * 16u);
  std::size_t offset = 12 + 16 * static_cast<std::size_t>(count);
  for (auto& [tag, data] : tables) {
    if (tag == TagOf("head")) {
      if (data.size() < 54) Broken("a short head table");
      // The adjustment must be zero before the checksums of this table and of the whole file are
      // taken. The offsets rebuilt above are 32-bit, so the format flag has to change whatever the
      // source used.
      SetU32(data, 8, 0);  // checkSumAdjustment, set once the file is whole
      data[50] = 0;        // indexToLocFormat: long offsets
      data[51] = 1;
      headAt = offset;
    }
    PutU32(out, tag);
    PutU32(out, Checksum(data, 0, data.size()));
    PutU32(out, static_cast<std::uint32_t>(offset));
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // Must round up just as the padding in the next loop does, or the directory would point beside
    // the tables.
    offset += (data.size() + 3) & ~std::size_t{3};
  }
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), data.begin(), data.end());
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
  }
  // Makes the 32-bit words of the finished file add up to 0xB1B0AFBA, so it has to come after
  // every other byte is in place.
  SetU32(out, headAt + 8, 0xB1B0AFBAu - Checksum(out, 0, out.size()));
  return out;
}

}  // namespace korvane
