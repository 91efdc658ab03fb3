// A frozen digest of every picture format for a few symbols and settings, as
// the writers first produced them: faster drawing or writing must give the
// same bytes. To write the file anew after a deliberate change of output,
// run the test with KORVANE_WRITE_GOLDEN=1 and review the diff.

#include "render/files/ByteSink.h"
#include "render/writers/PictureFile.h"

#include "qrcode/QuillexQRCode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

const char* const kDigestsPath = KORVANE_TEST_DATA_DIR "/golden/pictures.txt";

struct Setting {
  const char* Name;
  std::u16string Text;
  std::int32_t QuietZone, Scale, Corner;
};

std::vector<Setting> Settings() {
  return {
      {"initial", u"Коронавирус\r\n", 4, 1, 1},
      {"initial-large", u"Коронавирус\r\n", 0, 10, 0},
      {"version7", u"HTTPS://KORVANE.ORG/ALPHANUMERIC/SYMBOL/OF/VERSION/SEVEN/0123456789", 2, 3, 5},
      {"version40", std::u16string(2953, u'k'), 4, 2, 100},
  };
}

std::string Line(const Setting& s, TPictureFormat format) {
  TQuillexQRCode symbol;
  symbol.Apply({.Data = s.Text, .QuietZone = s.QuietZone});
  std::vector<std::uint8_t> bytes;
  TVectorSink sink(bytes);
  WriteSymbolPicture(sink, symbol, format, {.Scale = s.Scale, .CornerThickness = s.Corner});
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %s %zu %016llx", s.Name, PictureFormatName(format), bytes.size(),
                static_cast<unsigned long long>(h));
  return buf;
}

TEST(GoldenPictureTest, EveryFormatIsAsFrozen) {
  const TPictureFormat formats[] = {TPictureFormat::pfBmp, TPictureFormat::pfEmf, TPictureFormat::pfJpeg,
                                    TPictureFormat::pfPng, TPictureFormat::pfSvg};
  std::vector<std::string> now;
  for (const Setting& s : Settings()) {
    for (TPictureFormat f : formats) now.push_back(Line(s, f));
  }
  if (const char* write = std::getenv("KORVANE_WRITE_GOLDEN"); write && std::string(write) == "1") {
    std::ofstream out(kDigestsPath);
    for (const std::string& line : now) out << line << '\n';
    GTEST_SKIP() << "digests written to " << kDigestsPath;
  }
  std::ifstream in(kDigestsPath);
  ASSERT_TRUE(in) << "cannot read " << kDigestsPath;
  std::vector<std::string> frozen;
  for (std::string line; std::getline(in, line);) frozen.push_back(line);
  EXPECT_EQ(now, frozen);
}

}  // namespace
}  // namespace korvane
