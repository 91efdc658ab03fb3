// Saving the symbol to a file: the format chosen by the extension, every
// format read back by zbar, and the failures, which never leave a partial
// file or spoil the file that was there.

#include "PictureReaders.h"
#include "SymbolFixtures.h"

#include "render/PictureFile.h"

#include "qrcode/Exceptions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using enum TPictureFormat;

// Runs Body in a child process, so that what it changes about the process
// (limits, user) stays there; gives back the text Body returned.
std::string InChild(const std::function<std::string()>& Body) {
  int fds[2];
  if (pipe(fds) != 0) return "<no pipe>";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string result;
    try {
      result = Body();
    } catch (const std::exception& e) {
      result = std::string("<unexpected exception> ") + e.what();
    }
    (void)!write(fds[1], result.data(), result.size());
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return "<child failed>";
  return out;
}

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

TEST_F(PictureFileTest, SymbolicLinkIsFollowed) {
  test::WriteFileBytes(FFolder / "real.svg", Bytes("old picture"));
  fs::create_symlink("real.svg", FFolder / "link.svg");
  ASSERT_EQ(SaveError(FFolder / "link.svg"), "");
  EXPECT_TRUE(fs::is_symlink(FFolder / "link.svg"));
  EXPECT_EQ(test::ReadFileText(FFolder / "real.svg").substr(0, 5), "<?xml");
  EXPECT_EQ(FFolder.Entries(), (std::vector<std::string>{"link.svg", "real.svg"}));
}

TEST_F(PictureFileTest, MissingFolderOrFolderInTheWayIsReportedWithTheReason) {
  fs::create_directory(FFolder / "taken.bmp");
  const struct {
    fs::path Path;
    const char* Reason;
  } cases[] = {
      {FFolder / "missing" / "qr.png", "No such file or directory"},
      {FFolder / "taken.bmp", "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path.string());
    EXPECT_EQ(SaveError(c.Path), "Cannot write \"" + c.Path.string() + "\": " + c.Reason);
  }
  EXPECT_EQ(FFolder.Entries(), std::vector<std::string>{"taken.bmp"});
  EXPECT_TRUE(fs::is_empty(FFolder / "taken.bmp"));
}

TEST_F(PictureFileTest, FolderOrFileWithoutWritePermissionKeepsTheOldFile) {
  // "locked" may not be written; "open" may, but its file may not.
  const fs::path locked = FFolder / "locked";
  const fs::path open = FFolder / "open";
  fs::create_directory(locked);
  fs::create_directory(open);
  test::WriteFileBytes(locked / "qr.jpg", Bytes("old picture"));
  test::WriteFileBytes(open / "qr.jpg", Bytes("old picture"));
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(locked, readOnly | enter);
  fs::permissions(open, fs::perms::all);
  fs::permissions(open / "qr.jpg", readOnly);
  fs::permissions(FFolder.Path(), enter, fs::perm_options::add);
  const std::string errors = InChild([&] {
    // Permissions do not stop the superuser: save as nobody.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("<cannot drop root>");
    std::string result;
    for (const fs::path& path : {locked / "qr.jpg", open / "qr.jpg"}) {
      try {
        SaveSymbolToFile(FSymbol, path, 2, 1);
        result += "saved\n";
      } catch (const EPictureFileError& e) {
        result += std::string(e.what()) + "\n";
      }
    }
    return result;
  });
  EXPECT_EQ(errors, "Cannot write \"" + (locked / "qr.jpg").string() + "\": Permission denied\n" +
                        "Cannot write \"" + (open / "qr.jpg").string() + "\": Permission denied\n");
  for (const fs::path& folder : {locked, open}) {
    EXPECT_EQ(test::ReadFileText(folder / "qr.jpg"), "old picture");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"qr.jpg"});
  }
}

TEST_F(PictureFileTest, WriteFailingMidwayKeepsTheOldFileAndLeavesNoTemporary) {
  const fs::path path = FFolder / "qr.bmp";
  test::WriteFileBytes(path, Bytes("old picture"));
  // Dot size 20: 660 x 660 pixels, a BMP of 55 kB, over the 20 kB limit.
  const std::string error = InChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20000, 20000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("<no limit>");
    try {
      SaveSymbolToFile(FSymbol, path, 20, 0);
      return std::string("saved");
    } catch (const EPictureFileError& e) {
      return std::string(e.what()) + (e.code() == std::errc::file_too_large ? "" : " <other code>");
    }
  });
  EXPECT_EQ(error, "Cannot write \"" + path.string() + "\": File too large");
  EXPECT_EQ(test::ReadFileText(path), "old picture");
  EXPECT_EQ(FFolder.Entries(), std::vector<std::string>{"qr.bmp"});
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
