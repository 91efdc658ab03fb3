// Saving the symbol to a file: the format chosen by the extension, every
// format read back by zbar, what happens to a file, a link, a device, a pipe
// or an open file that was there, the owner of a replaced file, and the
// settings refused. The faults of the disk and the folder are in
// PictureFileFaultTest.cpp.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/files/SaveFolder.h"
#include "render/writers/PictureFile.h"

#include "qrcode/Exceptions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Saves one small encoded symbol to paths, streams and descriptors, then judges the result from
// outside: the bytes written, the names left in the folder, and the owner, mode and inode of what
// was there. SaveError turns a thrown error into text, so that success and refusal can both be
// compared as strings. Where two outputs must be equal, WriteSymbolPicture first fills a vector,
// and that vector is the reference. One table of extension cases serves both the string functions
// and the real saves.
std::vector<std::uint8_t> Bytes(const std::string& Text) { return std::vector<std::uint8_t>(Text.begin(), Text.end()); }

// GoogleTest builds a new fixture object for each test, so a test may compare the whole list of
// entries in its folder without meeting another test's files.
class PictureFileTest : public ::testing::Test {
protected:
  void SetUp() override { test::EncodeSymbol(FSymbol, test::kInitialText, 4); }

  // The error SaveSymbolToFile raises, or "" when it saved.
  std::string SaveError(const fs::path& Path, std::int32_t Scale = 2, std::int32_t Corner = 1) {
    // The default arguments, Scale 2 and Corner 1, must match the settings of the reference
    // picture in DevicesPipesAndOpenFilesAreWrittenInPlace, which compares bytes saved through
    // this helper.
    try {
      SaveSymbolToFile(FSymbol, Path, {.Scale = Scale, .CornerThickness = Corner});
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  TQuillexQRCode FSymbol;
  test::TScratchFolder FFolder;
};

// Extension is what PictureExtension must return, with its dot and in lower case. An empty Format
// means the extension belongs to no supported format, so a save under that name must be refused.
struct TExtensionCase {
  const char* Name;
  const char* Extension;
  std::optional<TPictureFormat> Format;
};

// clang-format off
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
    {"label.pdf", ".pdf", pfPdf},        {"label.EPS", ".eps", pfEps},
};
// clang-format on

TEST(PictureExtensionTest, LastDotAfterLastSlashLowerCased) {
  // A dot counts only after the last slash: "my.folder/qr" has no extension, while
  // "archive.tar.jpg" has ".jpg". A name that is nothing but an extension still has one, so ".bmp"
  // gives ".bmp", where std::filesystem's own extension() would give an empty one.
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
  // The round trip starts from the format, since two names lead to pfJpeg and PictureFormatName
  // can give back just one of them.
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
      // A lone dot counts as an extension: "qr." is reported as the unsupported file extension
      // ".", while "qr", whose Extension is the empty string, gets the message about having none.
      EXPECT_EQ(error, "Cannot save \"" + path.string() + "\": " +
                           (*c.Extension ? "unsupported file extension \"" + std::string(c.Extension) + "\""
                                         : std::string("the file name has no extension")) +
                           "; use .bmp, .emf, .jpg, .jpeg, .png, .svg, .pdf or .eps");
      // Holds only because each successful row removes its file at the end of the loop.
      EXPECT_TRUE(FFolder.Entries().empty());
      try {
        SaveSymbolToFile(FSymbol, path, {.Scale = 2, .CornerThickness = 1});
      } catch (const ESaveError& e) {
        EXPECT_EQ(e.Kind(), TSaveErrorKind::UnsupportedExtension);
        EXPECT_EQ(e.Path(), path);
        EXPECT_EQ(e.Detail(), c.Extension);
      }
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
      case pfPdf: EXPECT_TRUE(startsWith(file, Bytes("%PDF-"))); break;
      case pfEps: EXPECT_TRUE(startsWith(file, Bytes("%!PS-Adobe-3.0 EPSF-3.0"))); break;
    }
    fs::remove(path);
  }
  // A format given outright needs no extension.
  SaveSymbolToFile(FSymbol, FFolder / "picture", pfPng, {.Scale = 2, .CornerThickness = 1});
  EXPECT_EQ(test::ReadFileBytes(FFolder / "picture")[1], 'P');
}

TEST_F(PictureFileTest, EveryFormatReadsBackAsTheText) {
  // Dot size 3 and corner 2: 33 * 3 + 4 = 103 pixels a side.
  for (TPictureFormat format : {pfBmp, pfEmf, pfJpeg, pfPng, pfSvg, pfPdf, pfEps}) {
    SCOPED_TRACE(PictureFormatName(format));
    const fs::path path = FFolder / (std::string("qr.") + PictureFormatName(format));
    SaveSymbolToFile(FSymbol, path, {.Scale = 3, .CornerThickness = 2});
    test::TGreyImage image;
    switch (format) {
      case pfBmp: image = test::ReadBmp(test::ReadFileBytes(path)); break;
      case pfEmf: image = test::RenderEmf(path, 103, 103); break;
      case pfJpeg: image = test::ReadJpeg(test::ReadFileBytes(path)); break;
      case pfPng: image = test::ReadPng(test::ReadFileBytes(path)); break;
      case pfSvg: image = test::RenderSvg(path); break;
      // PDF and EPS lengths are in points, 72 to the inch, so the page comes back as 103 pixels
      // only when it is rendered at the resolution it was saved for. The settings above leave the
      // resolution at its default.
      case pfPdf: image = test::GreyOf(test::RenderPdf(path, kDefaultDpi)); break;
      case pfEps: image = test::GreyOf(test::RenderEps(path, kDefaultDpi)); break;
    }
    EXPECT_EQ(image.Width, 103);
    EXPECT_EQ(image.Height, 103);
    EXPECT_EQ(test::DecodeWithZbar(image), std::vector<std::string>{test::kInitialPayload});
  }
}

TEST_F(PictureFileTest, ReplacingAFileKeepsItsPermissionsAndLeavesNothingElse) {
  const fs::path path = FFolder / "qr.png";
  test::WriteFileBytes(path, Bytes("old picture"));
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
  // replacement that forgot to copy the mode would show.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(SaveError(path), "");
  EXPECT_EQ(test::ReadFileBytes(path)[1], 'P');
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(FFolder.Entries(), std::vector<std::string>{"qr.png"});
}

// The names in Folder, sorted.
std::vector<std::string> Names(const fs::path& Folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(PictureFileTest, LinksAreFollowedAndStayLinks) {
  // The links are in "pictures", what they lead to in "elsewhere"; as with
  // cp, the file at the end of the links gets the picture, and a link that
  // leads nowhere creates the file it names.
  const fs::path elsewhere = FFolder / "elsewhere";
  const fs::path pictures = FFolder / "pictures";
  fs::create_directories(elsewhere);
  fs::create_directories(pictures / "inner");
  // The targets exist beforehand except new.svg, which is left out so that dangling.svg leads
  // nowhere until the save.
  for (const char* name : {"relative.svg", "absolute.svg", "chained.svg", "deep.svg"}) {
    test::WriteFileBytes(elsewhere / name, Bytes("someone else's file"));
  }
  const struct {
    const char* Link;
    std::string To;
    const char* Saved;  // in elsewhere
  } cases[] = {
      {"relative.svg", "../elsewhere/relative.svg", "relative.svg"},
      {"absolute.svg", (elsewhere / "absolute.svg").string(), "absolute.svg"},
      {"chained.svg", "inner/chain.svg", "chained.svg"},  // inner/chain.svg leads on, from inner
      {"deep.svg", "inner/../../elsewhere/deep.svg", "deep.svg"},
      {"dangling.svg", "../elsewhere/new.svg", "new.svg"},
  };
  // A relative link is resolved from the folder that holds it. From pictures/inner, two steps up
  // is the scratch folder; read from pictures, where the first link sits, the same text would lead
  // outside it.
  fs::create_symlink("../../elsewhere/chained.svg", pictures / "inner" / "chain.svg");
  for (const auto& c : cases) fs::create_symlink(c.To, pictures / c.Link);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Link);
    ASSERT_EQ(SaveError(pictures / c.Link), "");
    EXPECT_TRUE(fs::is_symlink(pictures / c.Link));
    // The text of the link is compared as well, since a link replaced by a new one with a
    // rewritten target would still pass is_symlink.
    EXPECT_EQ(fs::read_symlink(pictures / c.Link), c.To);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(elsewhere / c.Saved)));
  }
  EXPECT_EQ(fs::read_symlink(pictures / "inner" / "chain.svg"), "../../elsewhere/chained.svg");
  EXPECT_EQ(Names(elsewhere),
            (std::vector<std::string>{"absolute.svg", "chained.svg", "deep.svg", "new.svg", "relative.svg"}));
  EXPECT_EQ(Names(pictures), (std::vector<std::string>{"absolute.svg", "chained.svg", "dangling.svg", "deep.svg",
                                                       "inner", "relative.svg"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Saved);
    // The checks so far would also pass with the old contents in place; decoding proves that the
    // picture arrived through the link.
    EXPECT_EQ(test::DecodeWithZbar(test::RenderSvg(elsewhere / c.Saved)),
              std::vector<std::string>{test::kInitialPayload});
  }
}

TEST_F(PictureFileTest, AnOpenFolderSavesAsItsPathDoes) {
  // A batch saves through its open folder: a new name is made there, and
  // whatever is found at a name is saved as by its path (the refusals are
  // in PictureFileFaultTest.cpp, run both ways).
  const fs::path pictures = FFolder / "pictures";
  const fs::path elsewhere = FFolder / "elsewhere";
  fs::create_directories(pictures / "folder.png");
  fs::create_directories(elsewhere);
  test::WriteFileBytes(pictures / "old.png", Bytes("old picture"));
  fs::permissions(pictures / "old.png", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  test::WriteFileBytes(elsewhere / "linked.png", Bytes("old picture"));
  fs::create_symlink("../elsewhere/linked.png", pictures / "link.png");
  fs::create_symlink("../elsewhere/new.png", pictures / "dangling.png");
  const TSaveFolder folder(pictures);
  const struct {
    const char* Name;
    fs::path Written;  // where the picture lands, empty when refused
  } cases[] = {
      {"new.png", pictures / "new.png"},
      {"old.png", pictures / "old.png"},
      {"link.png", elsewhere / "linked.png"},
      {"dangling.png", elsewhere / "new.png"},
      {"folder.png", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path path = pictures / c.Name;
    EXPECT_TRUE(folder.Holds(path));
    std::string error;
    try {
      SaveSymbolToFile(FSymbol, path, folder.Resolve(path), pfPng, {.Scale = 2});
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (c.Written.empty()) {
      // An empty Written marks the row that must be refused, here with the system's text for
      // EISDIR.
      EXPECT_EQ(error, "Cannot write \"" + path.string() + "\": Is a directory");
      continue;
    }
    ASSERT_EQ(error, "");
    EXPECT_EQ(test::ReadFileBytes(c.Written)[1], 'P');
  }
  EXPECT_TRUE(fs::is_symlink(pictures / "link.png"));
  EXPECT_TRUE(fs::is_symlink(pictures / "dangling.png"));
  EXPECT_EQ(fs::status(pictures / "old.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(pictures),
            (std::vector<std::string>{"dangling.png", "folder.png", "link.png", "new.png", "old.png"}));
  EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"linked.png", "new.png"}));
  // Names elsewhere are not the folder's.
  EXPECT_FALSE(folder.Holds(elsewhere / "a.png"));
  EXPECT_FALSE(folder.Holds(pictures / "inner" / "a.png"));
  // Construction with a missing folder does not throw; the object then does not hold even a name
  // directly under its own path.
  EXPECT_FALSE(TSaveFolder(FFolder / "missing").Holds(FFolder / "missing" / "a.png"));
}

TEST_F(PictureFileTest, DevicesPipesAndOpenFilesAreWrittenInPlace) {
  std::vector<std::uint8_t> expected;
  TVectorSink sink(expected);
  WriteSymbolPicture(sink, FSymbol, pfPng, {.Scale = 2, .CornerThickness = 1});

  // A link to a device: the device takes the picture, the link stays.
  fs::create_symlink("/dev/null", FFolder / "null.png");
  EXPECT_EQ(SaveError(FFolder / "null.png"), "");
  EXPECT_EQ(fs::read_symlink(FFolder / "null.png"), "/dev/null");

  // A named pipe that nothing reads is refused at once, not waited on.
  ASSERT_EQ(::mkfifo((FFolder / "pipe.png").c_str(), 0600), 0);
  // This must come before a reader is opened. A blocking open for writing would wait here for one
  // that never comes, and the test would hang.
  EXPECT_NE(SaveError(FFolder / "pipe.png").find("No program is reading from the pipe"), std::string::npos);
  // With a reader, the reader gets the picture (small enough for the pipe's
  // buffer, so it can be read once the save is done).
  const int reader = ::open((FFolder / "pipe.png").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // O_NONBLOCK lets the read end open while nobody writes. A blocking open would wait for a
  // writer, which is this same thread further down.
  ASSERT_GE(reader, 0);
  EXPECT_EQ(SaveError(FFolder / "pipe.png"), "");
  std::vector<std::uint8_t> piped;
  std::uint8_t buffer[4096];
  // Reading stops at 0, the end of the data once the save has closed its end, or at -1 if the pipe
  // is empty but still open for writing.
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) piped.insert(piped.end(), buffer, buffer + n);
  ::close(reader);
  EXPECT_EQ(piped, expected);
  EXPECT_TRUE(fs::is_fifo(FFolder / "pipe.png"));

  // A descriptor of this process named through /proc, directly or by a
  // link such as /dev/stdout: the picture is written through it as it is
  // open, at its position, never reopened or truncated, and the file keeps
  // its name and identity. Two saves put two pictures one after the other.
  test::WriteFileBytes(FFolder / "open.png", std::vector<std::uint8_t>(expected.size() * 2, 'x'));
  const int fd = ::open((FFolder / "open.png").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat before {};
  ::fstat(fd, &before);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  fs::create_symlink(self, FFolder / "stdout");
  std::vector<std::uint8_t> file(expected.size() * 2, 'x');
  std::size_t at = 0;
  for (const fs::path& path : {fs::path(self), FFolder / "stdout"}) {
    SCOPED_TRACE(path.string());
    SaveSymbolToFile(FSymbol, path, pfPng, {.Scale = 2, .CornerThickness = 1});
    // The vector is the model of what open.png must hold. With a picture of N bytes, it is N
    // picture bytes and N 'x' after the first save, and two pictures after the second. Truncation
    // would lose the remaining 'x' bytes, and a second save starting again at 0 would leave them
    // in the second half.
    std::copy(expected.begin(), expected.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    at += expected.size();
    EXPECT_EQ(test::ReadFileBytes(FFolder / "open.png"), file);
    // Moving by 0 from the current position just reads it. The position would not have advanced if
    // the save had opened the file anew, because a new open has a position of its own.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(at));
    struct stat after {};
    ASSERT_EQ(::stat((FFolder / "open.png").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  // One open only for reading is refused, and its file left alone.
  const int readOnly = ::open((FFolder / "open.png").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(readOnly), FFolder / "input.png");
  // The file itself can be opened for writing by its path, so the refusal has to come from the
  // access mode of the descriptor.
  EXPECT_NE(SaveError(FFolder / "input.png").find("Not open for writing"), std::string::npos);
  ::close(readOnly);
  EXPECT_EQ(test::ReadFileBytes(FFolder / "open.png"), file);
  ::close(fd);
  EXPECT_TRUE(fs::is_symlink(FFolder / "stdout"));
  EXPECT_EQ(FFolder.Entries(), (std::vector<std::string>{"input.png", "null.png", "open.png", "pipe.png", "stdout"}));
}

TEST_F(PictureFileTest, ReplacedFileKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to other users";
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNogroup = 65534;
  const struct {
    const char* Name;
    uid_t Uid;
    gid_t Gid;
    fs::perms Mode;
    bool SavedByNobody;
    uid_t NewUid;
    gid_t NewGid;
    fs::perms NewMode;
  } cases[] = {
      {"another user's file", kNobody, kNogroup, fs::perms(0664), false, kNobody, kNogroup, fs::perms(0664)},
      {"another group only", 0, kNogroup, fs::perms(0640), false, 0, kNogroup, fs::perms(0640)},
      {"set-ID bits with their owner", kNobody, kNogroup, fs::perms(06755), false, kNobody, kNogroup, fs::perms(06755)},
      // Nobody may write the file but not give it to the superuser: the new
      // file is nobody's, and the set-ID bits are not handed to nobody.
      {"set-ID bits without their owner", 0, 0, fs::perms(06777), true, kNobody, kNogroup, fs::perms(0777)},
  };
  // Opened to all so that the child running as nobody can create the replacement here.
  fs::permissions(FFolder.Path(), fs::perms::all);
  const fs::path path = FFolder / "qr.png";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    test::WriteFileBytes(path, Bytes("old picture"));
    // The owner is set before the mode, because on Linux chown clears the set-ID bits of an
    // executable file, and the last two rows need them.
    ASSERT_EQ(::chown(path.c_str(), c.Uid, c.Gid), 0);
    fs::permissions(path, c.Mode);
    if (c.SavedByNobody) {
      const pid_t pid = ::fork();
      // The child reports through its exit status alone: 0 if it dropped its ids and saved. It
      // leaves with _exit, so neither the fixture's destructors nor GoogleTest's reporting run a
      // second time.
      if (pid == 0) {
        // The user id goes last, since without root the process could no longer change its groups
        // or group id.
        const bool nobody = ::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0;
        ::_exit(nobody && SaveError(path).empty() ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      ASSERT_EQ(SaveError(path), "");
    }
    struct stat saved {};
    ASSERT_EQ(::stat(path.c_str(), &saved), 0);
    EXPECT_EQ(test::ReadFileBytes(path)[1], 'P');
    EXPECT_EQ(saved.st_uid, c.NewUid);
    EXPECT_EQ(saved.st_gid, c.NewGid);
    // The mask 07777 keeps the set-ID and sticky bits beside the nine permission bits and drops
    // the file type. Row three keeps 06755; row four goes from 06777 to 0777.
    EXPECT_EQ(fs::perms(saved.st_mode & 07777), c.NewMode);
    EXPECT_EQ(FFolder.Entries(), std::vector<std::string>{"qr.png"});
  }
}

TEST_F(PictureFileTest, SettingsOutsideTheirRangesAndEmptySymbolsAreRefused) {
  // Each row breaks one setting by one step and keeps the other valid, so the accepted ranges are
  // 1 to 100 for Scale and 0 to 100 for CornerThickness.
  const TPictureSettings bad[] = {{.Scale = 0, .CornerThickness = 1},
                                  {.Scale = 101, .CornerThickness = 1},
                                  {.Scale = 1, .CornerThickness = -1},
                                  {.Scale = 1, .CornerThickness = 101}};
  for (const TPictureSettings& settings : bad) {
    EXPECT_THROW(SaveSymbolToFile(FSymbol, FFolder / "qr.png", settings), std::out_of_range);
  }
  const TQuillexQRCode empty;
  try {
    SaveSymbolToFile(empty, FFolder / "qr.png", {.Scale = 1, .CornerThickness = 1});
    ADD_FAILURE() << "saved a symbol that was never encoded";
  } catch (const ESaveError& e) {
    EXPECT_EQ(e.Kind(), TSaveErrorKind::NothingToSave);
  }
  // Checked before the valid saves below, which do leave files.
  EXPECT_TRUE(FFolder.Entries().empty());
  // The limits themselves are fine.
  EXPECT_EQ(SaveError(FFolder / "qr.svg", 100, 100), "");
  EXPECT_EQ(SaveError(FFolder / "qr.emf", 1, 0), "");
}

TEST_F(PictureFileTest, DescriptorAndStreamGetTheSameBytes) {
  std::vector<std::uint8_t> expected;
  TVectorSink sink(expected);
  WriteSymbolPicture(sink, FSymbol, pfPng, {.Scale = 3, .CornerThickness = 1});

  std::ostringstream stream;
  SaveSymbolToStream(FSymbol, stream, pfPng, {.Scale = 3, .CornerThickness = 1});
  EXPECT_EQ(Bytes(stream.str()), expected);

  // O_TMPFILE makes a file without a name, which is gone once the descriptor is closed, so nothing
  // has to be removed.
  const int fd = ::open(FFolder.Path().c_str(), O_TMPFILE | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  SaveSymbolToDescriptor(FSymbol, fd, "the descriptor", pfPng, {.Scale = 3, .CornerThickness = 1});
  // One byte more than expected, so that a file that is too long makes pread return a larger count
  // instead of being cut off unseen.
  std::vector<std::uint8_t> written(expected.size() + 1);
  EXPECT_EQ(::pread(fd, written.data(), written.size(), 0), static_cast<ssize_t>(expected.size()));
  written.resize(expected.size());
  EXPECT_EQ(written, expected);
  ::close(fd);
}

TEST_F(PictureFileTest, DescriptorAndStreamFailuresNameTheirTarget) {
  try {
    SaveSymbolToDescriptor(FSymbol, -1, "standard output", pfBmp, {.Scale = 1, .CornerThickness = 1});
    FAIL() << "no exception";
  } catch (const ESaveError& e) {
    EXPECT_STREQ(e.what(), "Cannot write standard output: Bad file descriptor");
    EXPECT_EQ(e.Kind(), TSaveErrorKind::CannotWrite);
    EXPECT_TRUE(e.Path().empty());
    EXPECT_EQ(e.Target(), "standard output");
    EXPECT_EQ(e.Code(), SystemError(EBADF));
  }
  std::ostringstream broken;
  // With badbit set, each write to the stream fails without throwing, so the save has to look at
  // the stream's state to notice.
  broken.setstate(std::ios::badbit);
  EXPECT_THROW(SaveSymbolToStream(FSymbol, broken, pfSvg, {.Scale = 1, .CornerThickness = 1}), ESaveError);
}

}  // namespace
}  // namespace korvane
