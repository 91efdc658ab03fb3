// Micro QR symbols against two other encoders, module for module, and the
// choice of the smallest Micro version.

#include "qrcode/MicroQR.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/StructuredAppend.h"
#include "qrcode/Utf8.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

// One symbol of tests/qrcode/fixtures/micro_symbols.txt (made by
// make_micro_symbols.py beside it from segno and qrencode).
struct TPeerSymbol {
  std::string Peer, Version, Level, Mask, Mode, Text;
  std::vector<std::string> Rows;
};

std::vector<TPeerSymbol> PeerSymbols() {
  std::ifstream in(KORVANE_TEST_DATA_DIR "/qrcode/fixtures/micro_symbols.txt");
  std::vector<TPeerSymbol> symbols;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '0' || line[0] == '1') {
      symbols.back().Rows.push_back(line);
      continue;
    }
    TPeerSymbol s;
    std::string hex;
    std::istringstream(line) >> s.Peer >> s.Version >> s.Level >> s.Mask >> s.Mode >> hex;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      s.Text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    symbols.push_back(std::move(s));
  }
  return symbols;
}

std::vector<std::string> RowsOf(const TQuillexQRCode& Code) {
  std::vector<std::string> rows;
  for (std::int32_t r = 0; r < Code.Rows(); ++r) {
    std::string row;
    for (std::int32_t c = 0; c < Code.Columns(); ++c) row += Code.IsBlack(r, c) ? '1' : '0';
    rows.push_back(row);
  }
  return rows;
}

std::u16string Utf16(const std::string& Utf8) {
  std::u16string text;
  FromUtf8(Utf8, text);
  return text;
}

TEST(MicroQRTest, SymbolsMatchOtherEncodersModuleForModule) {
  const std::vector<TPeerSymbol> symbols = PeerSymbols();
  // Every version and level, each mode the version has, all four masks.
  ASSERT_EQ(symbols.size(), 230u);
  for (const TPeerSymbol& s : symbols) {
    SCOPED_TRACE(s.Peer + " " + s.Version + "-" + s.Level + " mask " + s.Mask + " " + s.Mode + " \"" + s.Text + "\"");
    const bool chosen = s.Mask.starts_with("auto");
    // Index 8 cuts a text of Kanji into one Kanji segment.
    const std::int32_t encoding = s.Mode == "numeric" ? 1 : s.Mode == "alphanumeric" ? 2 : s.Mode == "byte" ? 3 : 8;
    TQuillexQRCode code;
    code.Apply({.Data = Utf16(s.Text),
                .Encoding = encoding,
                .ErrorCorrectionLevel = static_cast<std::uint8_t>(std::string("LMQ").find(s.Level)),
                .QuietZone = 0,
                .Micro = true,
                .SymbolVersion = s.Version[1] - '0',
                .Mask = chosen ? -1 : std::stoi(s.Mask)});
    EXPECT_TRUE(code.SymbolInfo().Micro);
    EXPECT_EQ(code.SymbolInfo().Version, s.Version[1] - '0');
    if (s.Mask.starts_with("auto=")) {
      EXPECT_EQ(code.SymbolInfo().Mask, std::stoi(s.Mask.substr(5)));
    }
    EXPECT_EQ(RowsOf(code), s.Rows);
  }
}

TEST(MicroQRTest, TheSmallestVersionThatHoldsTheTextAtTheLevel) {
  const struct {
    std::u16string Text;
    std::uint8_t Level;
    std::int32_t Encoding;
    std::int32_t Version;  // 0: none holds it
  } cases[] = {
      {u"12345", 0, 0, 1},                  // 20 bits: all of M1
      {u"123456", 0, 0, 2},                 // one digit past M1
      {u"12345", 1, 0, 2},                  // M1 has no level M
      {u"A", 0, 0, 2},                      // M1 holds digits only
      {u"a", 0, 0, 3},                      // bytes from M3 on
      {std::u16string(35, u'7'), 0, 0, 4},  // M4-L: 35 digits
      {std::u16string(36, u'7'), 0, 0, 0},  // past M4-L
      {std::u16string(21, u'7'), 2, 0, 4},  // only M4 has level Q
      {u"1", 3, 0, 0},                      // no Micro symbol at level H
      {u"\u70b9\u8317", 0, 8, 3},           // two Kanji in M3
      {u"abc", 0, 9, 0},                    // no ECI designator in Micro QR
      {u"", 0, 0, 3},                       // an empty text is an empty byte segment
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text) + " level " + std::to_string(c.Level) + " index " + std::to_string(c.Encoding));
    TQuillexQRCode code;
    const TSymbolSettings settings{
        .Data = c.Text, .Encoding = c.Encoding, .ErrorCorrectionLevel = c.Level, .Micro = true};
    if (c.Version == 0) {
      EXPECT_THROW(code.Apply(settings), EQRMatrixTooLarge);
      continue;
    }
    code.Apply(settings);
    EXPECT_EQ(code.SymbolInfo().Version, c.Version);
    EXPECT_EQ(code.Rows(), micro::ModulesPerSide(c.Version) + 2 * 4);
  }
}

TEST(MicroQRTest, AnExactVersionTooSmallSaysHowManyCharactersFit) {
  TQuillexQRCode code;
  const std::u16string text = u"0123456789";
  EXPECT_THROW(code.Apply({.Data = text, .Micro = true, .SymbolVersion = 1}), EQRMatrixTooLarge);
  EXPECT_EQ(CharactersThatFit(code, text), 5);  // M1: five digits
  code.SetSymbolVersion(2);
  EXPECT_EQ(code.SymbolInfo().Version, 2);
  EXPECT_EQ(CharactersThatFit(code, text), 10);
}

}  // namespace
}  // namespace korvane
