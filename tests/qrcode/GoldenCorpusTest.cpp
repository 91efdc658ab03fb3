// A frozen corpus of symbols: for a few hundred (text, encoding index, level)
// cases spanning every mode, version and level, the digest of the grid,
// version and mask as this encoder first produced them. Any change to the
// encoder that changes a single module of any of them fails here.
//
// The texts are made by a small deterministic generator from the case line
// (kind, length, seed), so the corpus file stays small. To write the file
// anew after a deliberate change of output, run the test with
// KORVANE_WRITE_GOLDEN=1 and review the diff.

#include "qrcode/Encoder.h"
#include "qrcode/Exceptions.h"
#include "qrcode/Version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

const char* const kCorpusPath = KORVANE_TEST_DATA_DIR "/golden/symbols.txt";

std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Kinds: n digits, a alphanumeric set, l ISO-8859-1, c Cyrillic and
// punctuation, u any BMP character, s surrogates (paired and lone).
std::u16string MakeText(char kind, std::size_t length, std::uint64_t seed) {
  static const std::u16string alnum = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  static const std::u16string cyrillic =
      u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ ,.!?-\r\n";
  std::u16string text;
  std::uint64_t state = seed;
  while (text.size() < length) {
    const std::uint64_t r = SplitMix(state);
    switch (kind) {
      case 'n': text += static_cast<char16_t>(u'0' + r % 10); break;
      case 'a': text += alnum[r % alnum.size()]; break;
      case 'l': text += static_cast<char16_t>(0x20 + r % 0xE0); break;
      case 'c': text += cyrillic[r % cyrillic.size()]; break;
      case 'u': text += static_cast<char16_t>(1 + r % 0xFFFE); break;
      case 's':
        if (r % 3 == 0) {
          text += static_cast<char16_t>(0xD800 + (r >> 8) % 0x400);
          if (r % 2 == 0) text += static_cast<char16_t>(0xDC00 + (r >> 20) % 0x400);
        } else {
          text += static_cast<char16_t>(0x20 + (r >> 8) % 0x500);
        }
        break;
      default: break;
    }
  }
  text.resize(length);
  return text;
}

struct Case {
  char Kind;
  std::size_t Length;
  std::uint64_t Seed;
  std::int32_t Encoding;
  int Level;
};

// FNV-1a over version, mask and every cell, row by row.
std::string Digest(const Case& c) {
  TErrorCorrectionLevel level;
  level.AssignIndex(static_cast<std::uint8_t>(c.Level));
  TEncoder encoder;
  TQRCode code;
  std::u16string filtered;
  try {
    encoder.Encode(MakeText(c.Kind, c.Length, c.Seed), c.Encoding, level, code, filtered);
  } catch (const EQRMatrixTooLarge&) {
    return "too-large";
  }
  std::uint64_t h = 0xCBF29CE484222325ull;
  auto mix = [&](std::uint8_t b) { h = (h ^ b) * 0x100000001B3ull; };
  mix(static_cast<std::uint8_t>(code.FSymbolVersion));
  mix(static_cast<std::uint8_t>(code.FMask));
  for (const TByteArray& row : code.FModules->CellRows()) {
    for (std::uint8_t cell : row) mix(cell);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "v%d m%d %016llx", code.FSymbolVersion, code.FMask,
                static_cast<unsigned long long>(h));
  return buf;
}

// The cases: every version at every level filled close to its capacity in
// a mode that turns with the version, then random texts of every kind.
std::vector<Case> MakeCases() {
  std::vector<Case> cases;
  std::uint64_t state = 2026;
  const char kinds[] = {'n', 'a', 'l', 'c', 'u', 's'};
  for (int level = 0; level < 4; ++level) {
    TErrorCorrectionLevel l;
    l.AssignIndex(static_cast<std::uint8_t>(level));
    for (std::int32_t version = 1; version <= 40; ++version) {
      const auto v = TVersion::VersionByNumber(version);
      const std::int32_t bytes = v->TotalCodewords() - v->ECBlocksFor(l).ECCodewordsTotal() - 3;
      const char kind = kinds[static_cast<std::size_t>(version + level) % 4];  // n, a, l, c
      const std::uint64_t seed = SplitMix(state);
      std::size_t length = kind == 'n'   ? static_cast<std::size_t>(bytes) * 12 / 5
                           : kind == 'a' ? static_cast<std::size_t>(bytes) * 16 / 11
                                         : static_cast<std::size_t>(bytes);
      if (kind == 'c') {
        // As many characters as fit in the bytes after the byte-order mark.
        const std::u16string text = MakeText(kind, length, seed);
        std::size_t utf8 = 3;
        for (length = 0; length < text.size(); ++length) {
          utf8 += text[length] < 0x80 ? 1 : 2;
          if (utf8 > static_cast<std::size_t>(bytes)) break;
        }
      }
      cases.push_back({kind, length, seed, 0, level});
    }
  }
  const std::int32_t encodings[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, -1};
  for (int i = 0; i < 240; ++i) {
    const char kind = kinds[SplitMix(state) % 6];
    const std::size_t length = static_cast<std::size_t>(SplitMix(state) % (i < 200 ? 400 : 3200));
    const std::int32_t encoding = encodings[SplitMix(state) % 11];
    cases.push_back({kind, length, SplitMix(state), encoding, static_cast<int>(SplitMix(state) % 4)});
  }
  return cases;
}

std::string Line(const Case& c) {
  std::ostringstream s;
  s << c.Kind << ' ' << c.Length << ' ' << c.Seed << ' ' << c.Encoding << ' ' << c.Level << ' ' << Digest(c);
  return s.str();
}

TEST(GoldenCorpusTest, EverySymbolIsAsFrozen) {
  const std::vector<Case> cases = MakeCases();
  if (const char* write = std::getenv("KORVANE_WRITE_GOLDEN"); write && std::string(write) == "1") {
    std::ofstream out(kCorpusPath);
    for (const Case& c : cases) out << Line(c) << '\n';
    GTEST_SKIP() << "corpus written to " << kCorpusPath;
  }
  std::ifstream in(kCorpusPath);
  ASSERT_TRUE(in) << "cannot read " << kCorpusPath;
  std::vector<std::string> frozen;
  for (std::string line; std::getline(in, line);) frozen.push_back(line);
  ASSERT_EQ(frozen.size(), cases.size());
  int differ = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string now = Line(cases[i]);
    if (now != frozen[i] && ++differ <= 10)
      ADD_FAILURE() << "case " << i + 1 << "\n  frozen: " << frozen[i] << "\n  now:    " << now;
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace korvane
