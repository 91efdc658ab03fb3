// Saving the symbol to a file: the format chosen by the extension, every
// format read back by zbar, what happens to a file or a link that was there,
// and the settings refused. The faults of the disk and the folder are in
// PictureFileFaultTest.cpp.

#include "PictureReaders.h"
#include "SymbolFixtures.h"

#include "render/PictureFile.h"

#include "qrcode/Exceptions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using enum TPictureFormat;

std::vector<std::uint8_t> Bytes(const std::string& Text) { return std::vector<std::uint8_t>(Text.begin(), Text.end()); }

class PictureFileTest : public ::testing::Test {
protected:
  void SetUp() override { test::EncodeSymbol(FSymbol, test::kInitialText, 4); }

  // The error SaveSymbolToFile raises, or "" when it saved.
  std::string SaveError(const fs::path& Path, std::int32_t Scale = 2, std::int32_t Corner = 1) {
    try {
      SaveSymbolToFile(FSymbol, Path, Scale, Corner);
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  TQuillexQRCode FSymbol;
  test::TScratchFolder FFolder;
};

struct TExtensionCase {
  const char* Name;
  const char* Extension;
  std::optional<TPictureFormat> Format;
};

const TExtensionCase kExtensionCases[] = {
    {"qr.bmp", ".bmp", pfBmp},           {"qr.BMP", ".bmp", pfBmp},
    {"qr.emf", ".emf", pfEmf},           {"qr.jpg", ".jpg", pfJpeg},
    {"qr.JPG", ".jpg", pfJpeg},          {"qr.jpeg", ".jpeg", pfJpeg},
    {"qr.Png", ".png", pfPng},           {"qr.svg", ".svg", pfSvg},
    {"archive.tar.jpg", ".jpg", pfJpeg}, {".bmp", ".bmp", pfBmp},
    {"qr.", ".", {}},                    {"qr.txt", ".txt", {}},
    {"qr", "", {}},                      {"qr.bmp.txt", ".txt", {}},
    {"qr.bmp ", ".bmp ", {}},            {"my.folder/qr", "", {}},
    {"my.folder/qr.SVG", ".svg", pfSvg},
};

TEST(PictureExtensionTest, LastDotAfterLastSlashLowerCased) {
  for (const TExtensionCase& c : kExtensionCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PictureExtension(c.Name), c.Extension);
    EXPECT_EQ(PictureFormatForExtension(c.Extension), c.Format);
  }
}

TEST(PictureExtensionTest, FormatNamesAsAnOptionGivesThem) {
  const struct {
    const char* Name;
    std::optional<TPictureFormat> Format;
  } cases[] = {{"bmp", pfBmp}, {"EMF", pfEmf}, {"jpg", pfJpeg}, {"Jpeg", pfJpeg}, {"png", pfPng},
               {"svg", pfSvg}, {"gif", {}},    {".bmp", {}},    {"", {}}};
  for (const auto& c : cases) EXPECT_EQ(PictureFormatByName(c.Name), c.Format) << c.Name;
  for (TPictureFormat f : {pfBmp, pfEmf, pfJpeg, pfPng, pfSvg}) {
    EXPECT_EQ(PictureFormatByName(PictureFormatName(f)), f);
  }
}

TEST_F(PictureFileTest, ExtensionDecidesTheFormatOrNothingIsWritten) {
  const auto startsWith = [](const std::vector<std::uint8_t>& file, std::vector<std::uint8_t> magic) {
    return file.size() >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin());
  };
  for (const TExtensionCase& c : kExtensionCases) {
    if (std::string(c.Name).find('/') != std::string::npos) continue;
    SCOPED_TRACE(c.Name);
    const fs::path path = FFolder / c.Name;
    const std::string error = SaveError(path);
    if (!c.Format) {
      EXPECT_EQ(error, "Cannot save \"" + path.string() + "\": " +
                           (*c.Extension ? "unsupported file extension \"" + std::string(c.Extension) + "\""
                                         : std::string("the file name has no extension")) +
                           "; use .bmp, .emf, .jpg, .jpeg, .png or .svg");
      EXPECT_TRUE(FFolder.Entries().empty());
      continue;
    }
    ASSERT_EQ(error, "");
    const auto file = test::ReadFileBytes(path);
    switch (*c.Format) {
      case pfBmp: EXPECT_TRUE(startsWith(file, {'B', 'M'})); break;
      case pfEmf: EXPECT_TRUE(startsWith(file, {1, 0, 0, 0, 108, 0, 0, 0})); break;
      case pfJpeg: EXPECT_TRUE(startsWith(file, {0xFF, 0xD8, 0xFF})); break;
      case pfPng: EXPECT_TRUE(startsWith(file, {0x89, 'P', 'N', 'G'})); break;
      case pfSvg: EXPECT_TRUE(startsWith(file, Bytes("<?xml"))); break;
    }
    fs::remove(path);
  }
  // A format given outright needs no extension.
  SaveSymbolToFile(FSymbol, FFolder / "picture", pfPng, 2, 1);
  EXPECT_EQ(test::ReadFileBytes(FFolder / "picture")[1], 'P');
}

TEST_F(PictureFileTest, EveryFormatReadsBackAsTheText) {
  // Dot size 3 and corner 2: 33 * 3 + 4 = 103 pixels a side.
  for (TPictureFormat format : {pfBmp, pfEmf, pfJpeg, pfPng, pfSvg}) {
    SCOPED_TRACE(PictureFormatName(format));
    const fs::path path = FFolder / (std::string("qr.") + PictureFormatName(format));
    SaveSymbolToFile(FSymbol, path, 3, 2);
    test::TGreyImage image;
    switch (format) {
      case pfBmp: image = test::ReadBmp(test::ReadFileBytes(path)); break;
      case pfEmf: image = test::RenderEmf(path, 103, 103); break;
      case pfJpeg: image = test::ReadJpeg(test::ReadFileBytes(path)); break;
      case pfPng: image = test::ReadPng(test::ReadFileBytes(path)); break;
      case pfSvg: image = test::RenderSvg(path); break;
    }
    EXPECT_EQ(image.Width, 103);
    EXPECT_EQ(image.Height, 103);
    EXPECT_EQ(test::DecodeWithZbar(image), std::vector<std::string>{test::kInitialPayload});
  }
}

TEST_F(PictureFileTest, ReplacingAFileKeepsItsPermissionsAndLeavesNothingElse) {
  const fs::path path = FFolder / "qr.png";
  test::WriteFileBytes(path, Bytes("old picture"));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(SaveError(path), "");
  EXPECT_EQ(test::ReadFileBytes(path)[1], 'P');
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(FFolder.Entries(), std::vector<std::string>{"qr.png"});
}

TEST_F(PictureFileTest, SymbolicLinkIsReplacedNotFollowed) {
  // Links to a file in another folder, to one there that may not be
  // written, and to nothing.
  const fs::path elsewhere = FFolder / "elsewhere";
  const fs::path pictures = FFolder / "pictures";
  fs::create_directory(elsewhere);
  fs::create_directory(pictures);
  test::WriteFileBytes(elsewhere / "real.svg", Bytes("someone else's file"));
  test::WriteFileBytes(elsewhere / "locked.svg", Bytes("someone else's file"));
  fs::permissions(elsewhere / "locked.svg", fs::perms::owner_read);
  fs::create_symlink("../elsewhere/real.svg", pictures / "link.svg");
  fs::create_symlink("../elsewhere/locked.svg", pictures / "locked.svg");
  fs::create_symlink("../elsewhere/none.svg", pictures / "dangling.svg");
  for (const char* name : {"link.svg", "locked.svg", "dangling.svg"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(SaveError(pictures / name), "");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pictures / name)));
    EXPECT_EQ(test::ReadFileText(pictures / name).substr(0, 5), "<?xml");
  }
  EXPECT_EQ(test::ReadFileText(elsewhere / "real.svg"), "someone else's file");
  EXPECT_EQ(test::ReadFileText(elsewhere / "locked.svg"), "someone else's file");
  const auto names = [](const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(names(elsewhere), (std::vector<std::string>{"locked.svg", "real.svg"}));
  EXPECT_EQ(names(pictures), (std::vector<std::string>{"dangling.svg", "link.svg", "locked.svg"}));
}

TEST_F(PictureFileTest, SettingsOutsideTheirRangesAndEmptySymbolsAreRefused) {
  const struct {
    std::int32_t Scale, Corner;
  } bad[] = {{0, 1}, {101, 1}, {1, -1}, {1, 101}};
  for (const auto& c : bad) {
    EXPECT_THROW(SaveSymbolToFile(FSymbol, FFolder / "qr.png", c.Scale, c.Corner), std::out_of_range);
  }
  const TQuillexQRCode empty;
  EXPECT_THROW(SaveSymbolToFile(empty, FFolder / "qr.png", 1, 1), EInvalidOperation);
  EXPECT_TRUE(FFolder.Entries().empty());
  // The limits themselves are fine.
  EXPECT_EQ(SaveError(FFolder / "qr.svg", 100, 100), "");
  EXPECT_EQ(SaveError(FFolder / "qr.emf", 1, 0), "");
}

TEST_F(PictureFileTest, DescriptorAndStreamGetTheSameBytes) {
  std::vector<std::uint8_t> expected;
  TVectorSink sink(expected);
  WriteSymbolPicture(sink, FSymbol, pfPng, 3, 1);

  std::ostringstream stream;
  SaveSymbolToStream(FSymbol, stream, pfPng, 3, 1);
  EXPECT_EQ(Bytes(stream.str()), expected);

  const int fd = ::open(FFolder.Path().c_str(), O_TMPFILE | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  SaveSymbolToDescriptor(FSymbol, fd, "the descriptor", pfPng, 3, 1);
  std::vector<std::uint8_t> written(expected.size() + 1);
  EXPECT_EQ(::pread(fd, written.data(), written.size(), 0), static_cast<ssize_t>(expected.size()));
  written.resize(expected.size());
  EXPECT_EQ(written, expected);
  ::close(fd);
}

TEST_F(PictureFileTest, DescriptorAndStreamFailuresNameTheirTarget) {
  try {
    SaveSymbolToDescriptor(FSymbol, -1, "standard output", pfBmp, 1, 1);
    FAIL() << "no exception";
  } catch (const EPictureFileError& e) {
    EXPECT_STREQ(e.what(), "Cannot write standard output: Bad file descriptor");
  }
  std::ostringstream broken;
  broken.setstate(std::ios::badbit);
  EXPECT_THROW(SaveSymbolToStream(FSymbol, broken, pfSvg, 1, 1), EPictureFileError);
}

}  // namespace
}  // namespace korvane
