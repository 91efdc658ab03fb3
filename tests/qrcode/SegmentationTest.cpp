// Encoding index 8 (the smallest symbol), 9 (ECI 26) and 10 (ECI 22): the
// bits against an exhaustive search, the versions against the qrencode
// program, and every symbol read back by zbar.

#include "encoders/TextEncoders.h"
#include "qrcode/Encoder.h"
#include "qrcode/KanjiTable.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"

#include "qrcode/SymbolReader.h"
#include "support/Process.h"
#include "support/ZbarDecode.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

constexpr std::int32_t kGroupStarts[] = {1, 10, 27};

// Converts Bytes from one character set to another with the C library.
std::optional<std::string> Convert(const std::string& Bytes, const char* From, const char* To) {
  iconv_t cd = iconv_open(To, From);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = Bytes;
  std::string out(4 * in.size() + 16, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

// ---- The exhaustive search: every cut of the text into runs, each run in
// every mode that holds all its characters, written out from the rules of
// the standard rather than from the encoder's costs.

struct TChar {
  std::u16string Units;
  bool Digit, Alphanumeric, Kanji, Ascii;
  std::int64_t Bytes;  // in a byte segment
};

std::vector<TChar> Split(const std::u16string& Text) {
  const bool latin1 = std::all_of(Text.begin(), Text.end(), [](char16_t c) { return c <= 0xFF; });
  static const std::u16string alphanumeric = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  std::vector<TChar> chars;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    TChar c{};
    c.Units = Text.substr(i, IsSurrogatePairAt(Text, i) ? 2 : 1);
    i += c.Units.size() - 1;
    const char16_t u = c.Units[0];
    const bool single = c.Units.size() == 1;
    c.Digit = single && u >= u'0' && u <= u'9';
    c.Alphanumeric = single && alphanumeric.find(u) != std::u16string::npos;
    c.Kanji = single && KanjiValue(u) >= 0;
    c.Ascii = single && u < 0x80;
    TByteArray utf8;
    AppendUtf8(c.Units, utf8);
    c.Bytes = latin1 ? 1 : static_cast<std::int64_t>(utf8.size());
    chars.push_back(c);
  }
  return chars;
}

struct TSearch {
  const std::vector<TChar>& Chars;
  std::int32_t Version;
  std::int64_t Best = std::numeric_limits<std::int64_t>::max();

  std::int64_t SegmentBits(TDataMode mode, std::size_t from, std::size_t to) const {
    const auto k = static_cast<std::int64_t>(to - from);
    std::int64_t data = 0;
    switch (mode) {
      case TDataMode::dmNumeric: data = 10 * (k / 3) + (k % 3 == 2 ? 7 : k % 3 == 1 ? 4 : 0); break;
      case TDataMode::dmAlphanumeric: data = 11 * (k / 2) + 6 * (k % 2); break;
      case TDataMode::dmKanji: data = 13 * k; break;
      default:
        for (std::size_t i = from; i < to; ++i) data += 8 * Chars[i].Bytes;
        break;
    }
    return 4 + CharacterCountBits(mode, Version) + data;
  }
  bool Holds(TDataMode mode, const TChar& c) const {
    switch (mode) {
      case TDataMode::dmNumeric: return c.Digit;
      case TDataMode::dmAlphanumeric: return c.Alphanumeric;
      case TDataMode::dmKanji: return c.Kanji;
      default: return true;
    }
  }
  // Runs from position From on; Bits so far (the designator's 12 included),
  // whether the designator is written (once at most, before any run: Kanji
  // runs come only before it, bytes beyond ASCII only after it), whether a
  // Kanji run is there, and whether a byte run before the designator holds
  // "\\" or "~" (never with a Kanji run: readers take those bytes as
  // Shift JIS then).
  void Run(std::size_t From, std::int64_t Bits, bool Designated, bool Kanji, bool Variants) {
    if (Bits >= Best || (Kanji && Variants)) return;
    if (From == Chars.size()) {
      Best = Bits;
      return;
    }
    if (!Designated) Run(From, Bits + 12, true, Kanji, Variants);
    for (TDataMode mode : {TDataMode::dmNumeric, TDataMode::dmAlphanumeric, TDataMode::dmByte, TDataMode::dmKanji}) {
      if (mode == TDataMode::dmKanji && Designated) continue;
      bool beyondAscii = false;
      bool variants = Variants;
      for (std::size_t to = From + 1; to <= Chars.size() && Holds(mode, Chars[to - 1]); ++to) {
        const TChar& c = Chars[to - 1];
        if (mode == TDataMode::dmByte) {
          beyondAscii = beyondAscii || !c.Ascii;
          variants = variants || (!Designated && (c.Units == u"\\" || c.Units == u"~"));
        }
        if (beyondAscii && !Designated) break;
        Run(to, Bits + SegmentBits(mode, From, to), Designated, Kanji || mode == TDataMode::dmKanji, variants);
      }
    }
  }
};

std::int64_t BruteForceBits(const std::u16string& Text, std::int32_t Version) {
  const std::vector<TChar> chars = Split(Text);
  TSearch search{chars, Version};
  search.Run(0, 0, false, false, false);
  return search.Best;
}

// With every character of the Kanji table allowed in Kanji segments, as the
// search allows them.
std::int64_t SmallestBits(const std::u16string& Text, std::int32_t Version) {
  TEncoder encoder;
  encoder.SetKanjiSegments(TKanjiSegments::All);
  std::vector<TSegmentBits> segments;
  encoder.MakeSegments(Text, TDataMode::dmByte, kSmallestEncoding, Version, segments);
  EXPECT_FALSE(encoder.InternalError());
  return TEncoder::StreamBits(segments, Version);
}

// Short texts: digits inside words, each mode switch after 1, 2 and 3
// characters, Cyrillic, Japanese, ISO-8859-1 beyond ASCII, characters
// beyond U+FFFF, a lone surrogate.
const std::u16string kShortTexts[] = {
    u"",
    u"1",
    u"12",
    u"123",
    u"A",
    u"a",
    u"a1",
    u"a12",
    u"a123",
    u"a1234",
    u"A1a",
    u"AB12ab",
    u"aB1",
    u"abc123456789",
    u"HELLO 123abc",
    u"x1234y",
    u"1A1A1A1A1A1A",
    u"ABC123abc000",
    u"Жук 123",
    u"№5 и 42",
    u"Привет, мир",
    u"日本語abc",
    u"東京 2020",
    u"漢字かな",
    u"日本語é",
    u"café 1234",
    u"ÀÉÎ",
    u"Grüße 😀 1",
    u"€1,234.56",
    u"\xD800"
    u"ab12",
    u"§1 A.B",
    u"ﾊﾝｶｸ123",
    u"ab\nCD\n12",
    u"http://a.b/1",
    u"Ω=12.5 kΩ",
    u"😀😀1",
    // Kanji before the designator; "\\" and "~" where Kanji segments are.
    u"a\\b~c日本",
    u"日本\\1",
    u"~漢字~",
    u"東京タワー Привет é",
    u"Привет 日本",
    u"日本 café",
    u"東京…大阪 → 5×3",
    u"§1 ×÷ \\",
};

TEST(SegmentationTest, ShortTextsTakeTheBitsOfTheBestSegmentation) {
  for (const std::u16string& text : kShortTexts) {
    for (const std::int32_t version : kGroupStarts) {
      SCOPED_TRACE(ToUtf8(text) + " at version " + std::to_string(version));
      EXPECT_EQ(SmallestBits(text, version), BruteForceBits(text, version));
    }
  }
}

// ---- Whole symbols.

struct TSymbolRun {
  std::int32_t Version = 0;
  std::int32_t DataBits = 0;
  bool Designated = false;
  std::string Text;  // what zbar reads as text
  std::string Raw;   // the bytes zbar reads
  std::vector<TSegment> Segments;
};

TSymbolRun EncodeAndRead(const std::u16string& Text, std::int32_t Encoding, std::uint8_t Level,
                         TKanjiSegments Kanji = TKanjiSegments::Japanese) {
  TQuillexQRCode symbol;
  RegisterTextEncoders(symbol);
  symbol.Apply(
      {.Data = Text, .Encoding = Encoding, .ErrorCorrectionLevel = Level, .QuietZone = 0, .KanjiSegments = Kanji});
  const auto& info = symbol.SymbolInfo();
  TSymbolRun run;
  run.Segments = info.Segments;
  run.Version = info.Version;
  run.DataBits = info.DataBits;
  run.Designated = std::any_of(info.Segments.begin(), info.Segments.end(),
                               [](const TSegment& s) { return s.Mode == TDataMode::dmECI; });
  const auto image = test::RenderGrey(
      symbol.Rows(), [&](int x, int y) { return symbol.IsBlack(y, x); }, 3);
  const auto text = test::DecodeTextWithZbar(image);
  const auto raw = test::DecodeWithZbar(image);
  run.Text = text.size() == 1 ? text[0] : "<" + std::to_string(text.size()) + " symbols>";
  run.Raw = raw.size() == 1 ? raw[0] : "<" + std::to_string(raw.size()) + " symbols>";
  return run;
}

// The version the qrencode program gives Text at Level (0 when it refuses).
std::int32_t QrencodeVersion(const std::string& Text, char Level) {
  const test::TRun run = test::RunProcess(
      "/usr/bin/qrencode", {"-l", std::string(1, Level), "-m", "0", "-t", "ASCII", "-o", "-", "--", Text});
  if (run.ExitCode != 0) return 0;
  const auto side = static_cast<std::int32_t>(std::count(run.Out.begin(), run.Out.end(), '\n'));
  return (side - 17) / 4;
}

std::u16string Repeat(const std::u16string& Part, std::size_t Times) {
  std::u16string text;
  for (std::size_t i = 0; i < Times; ++i) text += Part;
  return text;
}

std::vector<std::u16string> LongTexts() {
  std::vector<std::u16string> texts = {
      u"Order " + Repeat(u"0123456789", 4),
      u"BEGIN:VCARD\nVERSION:3.0\nN:Doe;John\nFN:John Doe\nTEL;TYPE=CELL:+4915112345678\nEND:VCARD",
      u"ABC123abc" + Repeat(u"0", 20),
      u"https://example.org/track?id=" + Repeat(u"9876543210", 3) + u"&lang=en",
      u"Счёт № 4521 от 12.03.2026 на сумму 15 000 руб., ИНН 7701234567",
      u"東京都千代田区1-2-3 Tokyo Station Hotel 電話 03-1234-5678",
      Repeat(u"漢字仮名交じり文", 12),
      u"Grüße aus Köln: Straße 12, 50667 Köln, Tel. 0221 1234567",
      u"😀 emoji 12345678901234567890 😀",
  };
  // Around the edges of versions 9/10 and 26/27 at level L: a digit run in
  // text, lengthened step by step across each edge.
  for (std::size_t digits = 380; digits <= 470; digits += 9) texts.push_back(u"Item: " + Repeat(u"7", digits));
  for (std::size_t digits = 2350; digits <= 2500; digits += 25) texts.push_back(u"Batch " + Repeat(u"3", digits));
  return texts;
}

TEST(SegmentationTest, SymbolsReadBackAndAreNoLargerThanQrencodes) {
  const bool haveQrencode = test::RunProgram({"qrencode", "--version"}) == 0;
  std::vector<std::u16string> texts = LongTexts();
  for (const std::u16string& t : kShortTexts) {
    if (LoneSurrogateCount(t) == 0) texts.push_back(t);
  }
  for (const std::u16string& text : texts) {
    const std::string utf8 = ToUtf8(text);
    for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{1}}) {
      SCOPED_TRACE(utf8.substr(0, 60) + " at level " + "LM"[level]);
      const TSymbolRun run = EncodeAndRead(text, kSmallestEncoding, level);
      EXPECT_EQ(run.Text, utf8);
      if (!haveQrencode || text.empty()) continue;
      // qrencode writes no designator: ours may take its 12 bits more.
      TErrorCorrectionLevel l;
      l.AssignIndex(level);
      const std::int32_t withoutDesignator = TVersion::SmallestNumberFor(run.DataBits - (run.Designated ? 12 : 0), l);
      const std::int32_t theirs = QrencodeVersion(utf8, "LM"[level]);
      if (theirs > 0) {
        EXPECT_LE(withoutDesignator, theirs);
      }
    }
  }
}

// At the edges of the count fields' widths the version is the smallest that
// holds the best segmentation for its own widths.
TEST(SegmentationTest, TheVersionIsTheSmallestAcrossTheWidthEdges) {
  TErrorCorrectionLevel level;
  level.AssignIndex(0);
  for (const std::u16string& text : LongTexts()) {
    TEncoder encoder;
    TQRCode record;
    std::u16string filtered;
    encoder.Encode(text, kSmallestEncoding, level, record, filtered);
    const std::int32_t version = record.FSymbolVersion;
    SCOPED_TRACE(ToUtf8(text).substr(0, 40) + " version " + std::to_string(version));
    EXPECT_LE(SmallestBits(text, version), encoder.CapacityBits());
    if (version > 1) {
      const auto smaller = TVersion::VersionByNumber(version - 1);
      const std::int32_t capacity = 8 * (smaller->TotalCodewords() - smaller->ECBlocksFor(level).ECCodewordsTotal());
      EXPECT_GT(SmallestBits(text, version - 1), capacity);
    }
  }
}

TEST(SegmentationTest, TheThreeTextsOfTheComplaintGetSmaller) {
  struct TCase {
    std::u16string Text;
    std::int32_t Before, After;  // versions at level M with index 0 and 8
  };
  const TCase cases[] = {
      {u"Order " + Repeat(u"0123456789", 4), 4, 2},
      {u"BEGIN:VCARD\nVERSION:3.0\nN:Doe;John\nFN:John Doe\nTEL;TYPE=CELL:+4915112345678\nEND:VCARD", 6, 5},
      {u"ABC123abc" + Repeat(u"0", 20), 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    EXPECT_EQ(EncodeAndRead(c.Text, 0, 1).Version, c.Before);
    EXPECT_EQ(EncodeAndRead(c.Text, kSmallestEncoding, 1).Version, c.After);
  }
}

// Kanji segments before the designator: Japanese text followed by text
// that needs one (Cyrillic, and "é" outside Shift JIS). Without Kanji
// segments (as when they went only into a stream without a designator)
// these fit no symbol; now versions 33 to 35.
TEST(SegmentationTest, KanjiBeforeTheDesignatorFitsWhatAllUtf8DoesNot) {
  const std::u16string japanese =
      Repeat(u"東京日本注文番号合計発送漢字電話住所品質確認株式会社大阪駅前ひらがなカタカナのをにはでがとも", 30);
  const struct {
    std::size_t Kanji;
    std::size_t Tail;  // times "Привет, café 12 "
    std::uint8_t Level;
    std::int32_t Version;
  } cases[] = {{900, 25, 0, 33}, {1000, 25, 0, 35}, {400, 10, 3, 33}, {450, 10, 3, 35}};
  for (const auto& c : cases) {
    const std::u16string text = japanese.substr(0, c.Kanji) + u" " + Repeat(u"Привет, café 12 ", c.Tail);
    SCOPED_TRACE(std::to_string(c.Kanji) + " Japanese characters at level " + "LMQH"[c.Level]);
    const TSymbolRun run = EncodeAndRead(text, kSmallestEncoding, c.Level);
    EXPECT_EQ(run.Version, c.Version);
    ASSERT_GE(run.Segments.size(), 3u);
    EXPECT_EQ(run.Segments[0], (TSegment{TDataMode::dmKanji, static_cast<std::int32_t>(c.Kanji)}));
    EXPECT_EQ(std::count_if(run.Segments.begin(), run.Segments.end(),
                            [](const TSegment& s) { return s.Mode == TDataMode::dmECI; }),
              1);
    EXPECT_EQ(run.Text, ToUtf8(text));
    TQuillexQRCode none;
    EXPECT_THROW(none.Apply({.Data = text,
                             .Encoding = kSmallestEncoding,
                             .ErrorCorrectionLevel = c.Level,
                             .KanjiSegments = TKanjiSegments::None}),
                 EQRMatrixTooLarge);
  }
}

// Kanji segments hold Japanese text unless all are asked for; "\\" and "~"
// never stand in bytes that readers take as Shift JIS. Every symbol reads
// back as its text.
TEST(SegmentationTest, KanjiSegmentsHoldJapaneseText) {
  using enum TDataMode;
  const TSegment eci26{dmECI, 26};
  const struct {
    std::u16string Text;
    TKanjiSegments Kanji;
    std::vector<TSegment> Segments;
  } cases[] = {
      // Russian: 16 bits a letter in UTF-8, not 13 in Kanji mode.
      {u"Привет, hello 123", TKanjiSegments::Japanese, {eci26, {dmByte, 20}, {dmNumeric, 3}}},
      {u"Привет, hello 123", TKanjiSegments::All, {{dmKanji, 6}, {dmByte, 8}, {dmNumeric, 3}}},
      {u"Съешь же ещё этих булок", TKanjiSegments::Japanese, {eci26, {dmByte, 42}}},
      {u"Ωμέγα", TKanjiSegments::Japanese, {eci26, {dmByte, 10}}},
      // The signs of the table between Japanese characters, and not beside others.
      {u"東京…大阪", TKanjiSegments::Japanese, {{dmKanji, 5}}},
      {u"東京 … 大阪", TKanjiSegments::Japanese, {{dmKanji, 2}, eci26, {dmByte, 11}}},
      {u"日本→Россия", TKanjiSegments::Japanese, {{dmKanji, 2}, eci26, {dmByte, 15}}},
      {u"日本→Россия", TKanjiSegments::All, {{dmKanji, 9}}},
      {u"「東京」ＡＢＣ１２３", TKanjiSegments::Japanese, {{dmKanji, 10}}},
      {u"5×3", TKanjiSegments::All, {{dmECI, 3}, {dmByte, 3}}},
      {u"日本", TKanjiSegments::None, {eci26, {dmByte, 6}}},
      // "\\" and "~" beside Kanji: after the designator, or no Kanji.
      {u"a\\b~c日本", TKanjiSegments::Japanese, {eci26, {dmByte, 11}}},
      {u"日本\\", TKanjiSegments::Japanese, {{dmKanji, 2}, eci26, {dmByte, 1}}},
      {u"a\\b~c 123", TKanjiSegments::Japanese, {{dmByte, 6}, {dmNumeric, 3}}},
      {u"日本 ok", TKanjiSegments::Japanese, {{dmKanji, 2}, {dmByte, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text) + " with Kanji " + std::to_string(static_cast<int>(c.Kanji)));
    const TSymbolRun run = EncodeAndRead(c.Text, kSmallestEncoding, 0, c.Kanji);
    EXPECT_EQ(run.Segments, c.Segments);
    EXPECT_EQ(run.Text, ToUtf8(c.Text));
  }
}

// Index 9: ECI 26 and the UTF-8 bytes, no byte-order mark.
TEST(SegmentationTest, Utf8WithECIReadsBack) {
  for (const std::u16string& text : {std::u16string(u"Привет, мир"), std::u16string(u"日本 😀 ok"), std::u16string()}) {
    const TSymbolRun run = EncodeAndRead(text, kUtf8ECIEncoding, 0);
    EXPECT_EQ(run.Text, ToUtf8(text));
    EXPECT_EQ(run.Raw, ToUtf8(text));
    EXPECT_TRUE(run.Designated);
  }
}

// Index 10: zbar 0.23 maps ECI 22 to the wrong code page, so the stream is
// read out of the symbol and parsed here.
TEST(SegmentationTest, Windows1251WithECIWritesDesignator22AndTheCodePage) {
  const std::u16string text = u"Привет, мир № 5 — «ёж»";
  auto encoder = CreateWin1251Encoder();
  TErrorCorrectionLevel level;
  level.AssignIndex(1);
  TQRCode record;
  std::u16string filtered;
  encoder->Encode(text, kWin1251ECIEncoding, level, record, filtered);
  const TByteArray data = test::ReadDataCodewords(record);
  std::size_t bit = 0;
  const auto take = [&](int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) v = v << 1 | ((data[bit / 8] >> (7 - bit % 8)) & 1);
    return v;
  };
  EXPECT_EQ(take(4), 0b0111u);  // ECI
  EXPECT_EQ(take(8), 22u);
  EXPECT_EQ(take(4), 0b0100u);  // byte
  const std::uint32_t count = take(8);
  std::string bytes;
  for (std::uint32_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(take(8)));
  EXPECT_EQ(take(4), 0u);  // terminator
  EXPECT_EQ(Convert(bytes, "CP1251", "UTF-8"), ToUtf8(text));
  EXPECT_EQ(encoder->LostCharacterCount(), 0);
}

// What an encoding cannot carry is counted: left out, or replaced.
TEST(SegmentationTest, LostCharactersAreCounted) {
  struct TCase {
    std::u16string Text;
    std::int32_t Encoding;
    std::int32_t Lost;
  };
  const TCase cases[] = {
      {u"tel: 12 34", 0, 0}, {u"tel: 12 34", 1, 6}, {u"Hello", 2, 4},      {u"Жук é", 3, 3},    {u"a\xD800", 4, 1},
      {u"😀\xDC00", 5, 1},    {u"a b\xD800", 6, 1},  {u"中文 é ok", 7, 3},  {u"Привет 😀", 7, 1}, {u"a\xD800 1", 8, 1},
      {u"日本語 ok", 8, 0},  {u"😀", 9, 0},          {u"中文 é ok", 10, 3}, {u"Привет", 10, 0},  {u"x", 11, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text) + " encoding " + std::to_string(c.Encoding));
    TQuillexQRCode symbol;
    RegisterTextEncoders(symbol);
    symbol.Apply({.Data = c.Text, .Encoding = c.Encoding});
    EXPECT_EQ(symbol.SymbolInfo().LostCharacters, c.Lost);
  }
}

// The symbol object publishes what its update measured, also for a text
// that fits no version.
TEST(SegmentationTest, TheSymbolObjectPublishesTheSegments) {
  TQuillexQRCode symbol;
  symbol.Apply(
      {.Data = u"Order " + Repeat(u"0123456789", 4), .Encoding = kSmallestEncoding, .ErrorCorrectionLevel = 1});
  const auto& info = symbol.SymbolInfo();
  EXPECT_EQ(info.Segments, (std::vector<TSegment>{{TDataMode::dmByte, 6}, {TDataMode::dmNumeric, 40}}));
  EXPECT_EQ(info.DataBits, 4 + 8 + 48 + 4 + 10 + 134);
  EXPECT_EQ(info.CapacityBits, 224);
  EXPECT_FALSE(symbol.Unfitted());

  // "ў" is in no Kanji table: two UTF-8 bytes each.
  EXPECT_THROW(symbol.Apply({.Data = Repeat(u"ў", 1200) + u"1"}), EQRMatrixTooLarge);
  ASSERT_TRUE(symbol.Unfitted());
  EXPECT_EQ(symbol.Unfitted()->Segments, (std::vector<TSegment>{{TDataMode::dmECI, 26}, {TDataMode::dmByte, 2401}}));
  EXPECT_EQ(symbol.Unfitted()->DataBits, 12 + 4 + 16 + 8 * 2401);
  EXPECT_EQ(symbol.Unfitted()->CapacityBits, 8 * 2334);
  EXPECT_EQ(symbol.SymbolInfo().Version, 2);  // the last symbol stays
}

// The Kanji table is what the C library's Shift JIS converters say.
TEST(SegmentationTest, TheKanjiTableMatchesShiftJis) {
  EXPECT_GT(kKanjiTable.size(), 6800u);
  for (const TKanjiEntry& entry : kKanjiTable) {
    const std::uint16_t value = entry.Value;
    const unsigned offset = (value / 0xC0) << 8 | (value % 0xC0);
    const unsigned code = offset + (offset + 0x8140 <= 0x9FFC ? 0x8140 : 0xC140);
    const std::string sjis{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const std::string utf8 = ToUtf8(std::u16string(1, entry.Character));
    ASSERT_EQ(Convert(sjis, "SHIFT_JIS", "UTF-8"), utf8) << std::hex << code;
    ASSERT_EQ(Convert(sjis, "CP932", "UTF-8"), utf8) << std::hex << code;
  }
  EXPECT_EQ(KanjiValue(u'A'), -1);
  EXPECT_EQ(KanjiValue(u'漢'), KanjiValue(u'漢'));
  EXPECT_GE(KanjiValue(u'日'), 0);
}

}  // namespace
}  // namespace korvane
