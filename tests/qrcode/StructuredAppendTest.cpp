// Structured append groups read back by zbar, which joins a group only when
// all its symbols are in one picture; exact versions and masks.

#include "qrcode/QuillexQRCode.h"
#include "qrcode/StructuredAppend.h"
#include "qrcode/Utf8.h"

#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// The symbols side by side in one picture, 3 pixels a module, each with its
// quiet zone.
TGreyImage SideBySide(const std::vector<std::vector<std::vector<bool>>>& Grids) {
  constexpr int kPixels = 3;
  constexpr int kQuiet = 4;
  int width = 0;
  int height = 0;
  for (const auto& g : Grids) {
    width += (static_cast<int>(g.size()) + 2 * kQuiet) * kPixels;
    height = std::max(height, (static_cast<int>(g.size()) + 2 * kQuiet) * kPixels);
  }
  TGreyImage image{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255),
                   width, height};
  int left = 0;
  for (const auto& g : Grids) {
    const int side = static_cast<int>(g.size());
    for (int y = 0; y < side * kPixels; ++y) {
      for (int x = 0; x < side * kPixels; ++x) {
        if (g[static_cast<std::size_t>(y / kPixels)][static_cast<std::size_t>(x / kPixels)]) {
          image.Pixels[static_cast<std::size_t>(y + kQuiet * kPixels) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(left + x + kQuiet * kPixels)] = 0;
        }
      }
    }
    left += (side + 2 * kQuiet) * kPixels;
  }
  return image;
}

std::vector<std::vector<bool>> GridOf(const TQuillexQRCode& Code) {
  std::vector<std::vector<bool>> grid(static_cast<std::size_t>(Code.Rows()),
                                      std::vector<bool>(static_cast<std::size_t>(Code.Columns())));
  for (int r = 0; r < Code.Rows(); ++r) {
    for (int c = 0; c < Code.Columns(); ++c)
      grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = Code.IsBlack(r, c);
  }
  return grid;
}

std::vector<std::vector<bool>> Encode(const TSymbolPart& Part, std::uint8_t Level) {
  TQuillexQRCode code;
  code.Apply({.Data = Part.Text,
              .Encoding = Part.Encoding,
              .ErrorCorrectionLevel = Level,
              .QuietZone = 0,
              .StructuredAppend = Part.Header.Total > 1 ? std::optional(Part.Header) : std::nullopt});
  return GridOf(code);
}

// A text of Length characters: words of letters and digits.
std::u16string Text(std::size_t Length) {
  std::u16string text;
  for (std::size_t i = 0; text.size() < Length; ++i) {
    const std::string n = std::to_string(i);
    text += u"Korvane " + std::u16string(n.begin(), n.end()) + u"; ";
  }
  return text.substr(0, Length);
}

TEST(StructuredAppendTest, GroupsReadBackAsTheWholeText) {
  const struct {
    std::size_t Length;
    std::int32_t Count;  // 0: the fewest
    std::size_t Parts;
  } cases[] = {{20, 0, 1}, {60, 2, 2}, {300, 15, 15}, {320, 16, 16}, {40, 16, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Length) + " characters in " + std::to_string(c.Count));
    TQuillexQRCode settings;
    const std::u16string text = Text(c.Length);
    const std::vector<TSymbolPart> parts = SplitText(settings, text, c.Count);
    ASSERT_EQ(parts.size(), c.Parts);
    std::vector<std::vector<std::vector<bool>>> grids;
    std::u16string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].Header.Position, static_cast<std::int32_t>(i));
      EXPECT_EQ(parts[i].Header.Total, static_cast<std::int32_t>(c.Parts));
      joined += parts[i].Text;
      grids.push_back(Encode(parts[i], 0));
    }
    EXPECT_EQ(joined, text);
    // The parity is the exclusive or of every byte of the message.
    std::uint8_t parity = 0;
    for (char16_t ch : text) parity ^= static_cast<std::uint8_t>(ch);
    if (c.Parts > 1) {
      EXPECT_EQ(parts[0].Header.Parity, parity);
    }
    EXPECT_EQ(test::DecodeWithZbar(SideBySide(grids)), std::vector<std::string>{ToUtf8(text)});
  }
}

TEST(StructuredAppendTest, ALongTextTakesTheFewestSymbols) {
  const std::u16string text = Text(6000);
  for (const std::uint8_t level : {0, 1, 3}) {
    TQuillexQRCode settings;
    settings.SetErrorCorrectionLevel(level);
    const std::vector<TSymbolPart> parts = SplitText(settings, text, 0);
    // One symbol fewer is not enough: version 40 with its header holds less
    // than the text shared out among them.
    const std::size_t most = [&] {
      TQuillexQRCode probe;
      probe.Apply({.ErrorCorrectionLevel = level, .StructuredAppend = TStructuredAppend{0, 16, 0, {}}});
      return static_cast<std::size_t>(CharactersThatFit(probe, text));
    }();
    SCOPED_TRACE("level " + std::to_string(level) + ", at most " + std::to_string(most) + " a symbol");
    EXPECT_GT(text.size(), (parts.size() - 1) * most);
    std::u16string joined;
    for (const TSymbolPart& p : parts) joined += p.Text;
    EXPECT_EQ(joined, text);
  }
  TQuillexQRCode settings;
  settings.SetErrorCorrectionLevel(3);
  EXPECT_THROW(SplitText(settings, Text(40000), 0), EQRMatrixTooLarge);
  EXPECT_THROW(SplitText(settings, Text(6000), 2), EQRMatrixTooLarge);
}

TEST(StructuredAppendTest, UnicodeGroupsNameTheirCharacterSetInEverySymbol) {
  TQuillexQRCode settings;
  const std::u16string text = std::u16string(400, u'ж') + u" конец";
  const std::vector<TSymbolPart> parts = SplitText(settings, text, 3);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].Encoding, 9);
  EXPECT_EQ(parts[2].Encoding, 9);
  std::vector<std::vector<std::vector<bool>>> grids;
  for (const TSymbolPart& p : parts) grids.push_back(Encode(p, 0));
  EXPECT_EQ(test::DecodeTextWithZbar(SideBySide(grids)), std::vector<std::string>{ToUtf8(text)});
}

std::u16string Repeat(const std::u16string& Part, std::size_t Times) {
  std::u16string text;
  for (std::size_t i = 0; i < Times; ++i) text += Part;
  return text;
}

// The smallest symbol in a group: readers join the symbols into one stream,
// so a symbol after one with an ECI designator has no Kanji segment (zbar
// read none of such a group), and after Kanji segments no "\\" or "~" in
// bytes before a designator (zbar read them as Shift JIS: "¥", "‾"), nor
// Kanji after those. Every group reads back whole as its text.
TEST(StructuredAppendTest, SmallestSymbolGroupsReadBackWhateverTheirText) {
  const std::u16string japanese = u"東京都千代田区丸の内一丁目、日本の注文番号を確認しました。";
  const std::u16string cyrillic = u"Привет, мир: счёт № 5. ";
  const std::u16string path = u"C:\\Korvane\\data~1 ";
  const struct {
    const char* Name;
    std::u16string Text;
    std::int32_t Count;
    std::uint8_t Level;
  } cases[] = {
      {"Kanji after ECI 26", Repeat(cyrillic, 12) + Repeat(japanese, 40), 6, 2},
      {"mixed, URLs", Repeat(u"https://example.org/путь?id=12345 " + japanese + cyrillic, 12), 4, 2},
      // Halves: one symbol of each.
      {"\\ after Kanji", Repeat(japanese, 20) + Repeat(path, 33).substr(0, 580), 2, 0},
      {"Kanji after \\", Repeat(path, 33).substr(0, 580) + Repeat(japanese, 20), 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQuillexQRCode settings;
    settings.Apply({.Encoding = kSmallestEncoding, .ErrorCorrectionLevel = c.Level});
    const std::vector<TSymbolPart> parts = SplitText(settings, c.Text, c.Count);
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(c.Count));
    std::vector<std::vector<std::vector<bool>>> grids;
    bool designated = false;
    for (const TSymbolPart& part : parts) {
      TQuillexQRCode code;
      code.Apply({.Data = part.Text,
                  .Encoding = part.Encoding,
                  .ErrorCorrectionLevel = c.Level,
                  .QuietZone = 0,
                  .StructuredAppend = part.Header});
      for (const TSegment& segment : code.SymbolInfo().Segments) {
        EXPECT_FALSE(designated && segment.Mode == TDataMode::dmKanji) << "Kanji after a designator";
        designated = designated || segment.Mode == TDataMode::dmECI;
      }
      grids.push_back(GridOf(code));
    }
    EXPECT_EQ(test::DecodeTextWithZbar(SideBySide(grids)), std::vector<std::string>{ToUtf8(c.Text)});
  }
}

TEST(ExactVersionAndMaskTest, EveryMaskReadsBack) {
  for (std::int32_t mask = 0; mask < 8; ++mask) {
    TQuillexQRCode code;
    code.Apply({.Data = u"Korvane mask", .QuietZone = 0, .SymbolVersion = 5, .Mask = mask});
    EXPECT_EQ(code.SymbolInfo().Mask, mask);
    EXPECT_EQ(code.SymbolInfo().Version, 5);
    EXPECT_EQ(test::DecodeWithZbar(SideBySide({GridOf(code)})), std::vector<std::string>{"Korvane mask"});
  }
}

TEST(ExactVersionAndMaskTest, AVersionTooSmallIsRefusedWithWhatFits) {
  TQuillexQRCode code;
  const std::u16string text(30, u'x');
  EXPECT_THROW(code.Apply({.Data = text, .SymbolVersion = 1}), EQRMatrixTooLarge);
  EXPECT_EQ(CharactersThatFit(code, text), 17);  // version 1-L: 17 bytes
  // Larger than needed is taken as it is, and so are versions past 9 and 26.
  for (const std::int32_t version : {2, 10, 27, 40}) {
    code.SetSymbolVersion(version);
    EXPECT_EQ(code.SymbolInfo().Version, version);
  }
}

}  // namespace
}  // namespace korvane
