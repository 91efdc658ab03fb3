// Faults while saving a picture file: the folder gone or not writable, the
// disk full or a file-size limit hit midway, something at the target that
// takes no picture (a socket, a disk, a full device, links in a loop or into
// nowhere), temporary names already taken. Whatever happens the folder is
// left as it was (the old file intact, no temporary file beside it) and the
// message names the path and the system's reason.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/files/ReplacingFile.h"
#include "render/files/SaveFolder.h"
#include "render/files/TemporaryNames.h"
#include "render/writers/PictureFile.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using enum TPictureFormat;

void WriteText(const fs::path& Path, const std::string& Text) {
  test::WriteFileBytes(Path, std::vector<std::uint8_t>(Text.begin(), Text.end()));
}

// Everything under Root, one sorted line an entry: its path below Root and
// what it is, with the content of a regular file (its size when long).
std::string Snapshot(const fs::path& Root) {
  std::vector<std::string> lines;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(Root, fs::directory_options::skip_permission_denied, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::string line = it->path().lexically_relative(Root).string() + ": ";
    switch (it->symlink_status(error).type()) {
      case fs::file_type::regular:
        try {
          const std::string content = test::ReadFileText(it->path());
          line += content.size() <= 64 ? "file \"" + content + "\"" : "file of " + std::to_string(content.size());
        } catch (const std::exception&) {
          line += "unreadable file";
        }
        break;
      case fs::file_type::directory: line += "folder"; break;
      case fs::file_type::symlink: line += "link to " + fs::read_symlink(it->path(), error).string(); break;
      default: line += "special file"; break;
    }
    lines.push_back(line);
  }
  if (error) lines.push_back("<" + error.message() + ">");
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// What the child process that arranged a fault and saved saw.
struct TOutcome {
  std::string Skip;     // why the fault cannot be made here; nothing was saved
  std::string Path;     // the path saved to
  std::string Message;  // what the save raised, "saved" when it did not
  std::string Before;   // Snapshot of the scratch folder before the save
  std::string After;    // and after it
};

// One step of arranging a fault under Root in the child process that then
// saves (changing the process as it needs: limits, user, mounts): "" when
// done, or "skip:" and the reason the fault cannot be made on this machine.
using TStep = std::function<std::string(const fs::path& Root, const TQuillexQRCode& Symbol)>;

// A fault: its steps, in order, and the path below Root that is then saved to.
struct TFault {
  std::string Name;
  std::vector<TStep> Steps;
  std::string Path;
  std::string Reason;  // the system's words after the path
  TPictureFormat Format = pfPng;
  std::int32_t Scale = 2;
};

void PrintTo(const TFault& Fault, std::ostream* Out) { *Out << Fault.Name; }

constexpr char kSkip[] = "skip:";
constexpr char kSeparator = '\x1f';

// Runs Fault in a child process, so that what it changes about the process
// stays there.
// With InFolder the save goes through an open folder, as a batch's do
// (render/files/SaveFolder.h), opened once the fault is arranged.
TOutcome RunInChild(const TFault& Fault, const fs::path& Root, const TQuillexQRCode& Symbol, bool InFolder) {
  int fds[2];
  if (pipe(fds) != 0) return {"", "", "<no pipe>", "", ""};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string result;
    try {
      std::string skip;
      for (const TStep& step : Fault.Steps) {
        skip = step(Root, Symbol);
        if (!skip.empty()) break;
      }
      if (skip.starts_with(kSkip)) {
        result = skip.substr(sizeof kSkip - 1);
      } else {
        const std::string path = (Root / Fault.Path).string();
        result = kSeparator + path + kSeparator;
        const std::string before = Snapshot(Root);
        try {
          const TPictureSettings settings{.Scale = Fault.Scale, .CornerThickness = 0};
          if (InFolder) {
            const TSaveFolder folder(fs::path(path).parent_path());
            SaveSymbolToFile(Symbol, path, folder.Resolve(path), Fault.Format, settings);
          } else {
            SaveSymbolToFile(Symbol, path, Fault.Format, settings);
          }
          result += "saved";
        } catch (const std::exception& e) {
          result += e.what();
        }
        result += kSeparator + before + kSeparator + Snapshot(Root);
      }
    } catch (const std::exception& e) {
      result = kSeparator + std::string() + kSeparator + "<arranging failed: " + e.what() + ">";
    }
    (void)!write(fds[1], result.data(), result.size());
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {"", "", "<child failed>", "", ""};
  std::vector<std::string> fields(1);
  for (char c : out) {
    if (c == kSeparator) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  fields.resize(5);
  return {fields[0], fields[1], fields[2], fields[3], fields[4]};
}

std::string Skip(const std::string& Reason) { return kSkip + Reason; }

// The steps. Names are below Root.

TStep File(std::string Name, std::string Text = "old picture") {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    WriteText(Root / Name, Text);
    return std::string();
  };
}

TStep Folder(std::string Name) {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    fs::create_directory(Root / Name);
    return std::string();
  };
}

TStep Link(std::string Name, std::string To) {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    fs::create_symlink(To, Root / Name);
    return std::string();
  };
}

// The permissions of Name become Perms.
TStep Mode(std::string Name, fs::perms Perms) {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    fs::permissions(Root / Name, Perms);
    return std::string();
  };
}

TStep Removed(std::string Name) {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    fs::remove_all(Root / Name);
    return std::string();
  };
}

TStep Socket(std::string Name) {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (Root / Name).string();
    if (fd < 0 || path.size() >= sizeof address.sun_path) return Skip("no socket");
    path.copy(address.sun_path, path.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Skip("no socket");
    return std::string();
  };
}

TStep BlockDevice(std::string Name) {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    if (mknod((Root / Name).c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0) {
      return Skip("no block device can be made here");
    }
    return std::string();
  };
}

// Permissions do not stop the superuser: such faults are saved as nobody,
// who may look into Root.
TStep AsNobody() {
  return [](const fs::path& Root, const TQuillexQRCode&) {
    fs::permissions(Root, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    if (geteuid() != 0) return std::string();
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
      return Skip("cannot give up the superuser's rights");
    }
    return std::string();
  };
}

// Only the superuser can give a file to another user: a fault that needs
// one is made by it alone.
TStep AsRoot() {
  return [](const fs::path&, const TQuillexQRCode&) {
    return geteuid() == 0 ? std::string() : Skip("only the superuser can make files of another user");
  };
}

// Name (a link itself, not what it leads to) becomes nobody's.
TStep OwnedByNobody(std::string Name) {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    if (lchown((Root / Name).c_str(), 65534, 65534) != 0) return Skip("cannot give a file away");
    return std::string();
  };
}

void WriteWholeFile(const char* Path, const std::string& Text) {
  std::ofstream out(Path);
  out << Text;
}

// A mount namespace of this process's own, where mounts change nothing for
// anyone else: as the superuser, or else inside a user namespace.
std::string EnterOwnMounts() {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Skip("no mount namespace here");
    WriteWholeFile("/proc/self/setgroups", "deny");
    WriteWholeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    WriteWholeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return Skip("mounts cannot be made private here");
  }
  return "";
}

// The folder Name becomes read-only, even to the superuser.
TStep ReadOnlyMount(std::string Name) {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    const fs::path folder = Root / Name;
    if (const std::string refused = EnterOwnMounts(); !refused.empty()) return refused;
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      return Skip("no read-only mount here");
    }
    return std::string();
  };
}

// A disk of Size (as tmpfs takes it) mounted on the folder Name.
TStep SmallDisk(std::string Name, std::string Size) {
  return [=](const fs::path& Root, const TQuillexQRCode&) {
    if (const std::string refused = EnterOwnMounts(); !refused.empty()) return refused;
    if (mount("korvane-test", (Root / Name).c_str(), "tmpfs", 0, ("size=" + Size).c_str()) != 0) {
      return Skip("no tmpfs mount here");
    }
    return std::string();
  };
}

// Files may grow to half the size of the picture of the symbol in Format at
// dot size Scale.
TStep FileSizeLimitAtHalfThePicture(TPictureFormat Format, std::int32_t Scale) {
  return [=](const fs::path&, const TQuillexQRCode& Symbol) {
    std::vector<std::uint8_t> bytes;
    TVectorSink sink(bytes);
    WriteSymbolPicture(sink, Symbol, Format, {.Scale = Scale, .CornerThickness = 0});
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t half = bytes.size() / 2;
    const rlimit limit{half, half};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return Skip("no file-size limit");
    return std::string();
  };
}

TFault SizeLimitHitMidway(TPictureFormat Format) {
  // Dot size 20: a picture of 660 x 660 pixels, allowed half of its bytes.
  const std::string name = std::string("qr.") + PictureFormatName(Format);
  return {std::string("SizeLimitHitMidway_") + PictureFormatName(Format),
          {File(name), FileSizeLimitAtHalfThePicture(Format, 20)},
          name,
          "File too large",
          Format,
          20};
}

std::vector<TFault> Faults() {
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms readAndEnter = readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  std::vector<TFault> faults = {
      {"FolderRemovedAfterChoosing",
       {Folder("pictures"), File("pictures/qr.png"), Removed("pictures")},
       "pictures/qr.png",
       "No such file or directory"},
      {"FolderIsAFile", {File("notes", "old notes")}, "notes/qr.png", "Not a directory"},
      {"TargetIsAFolder", {Folder("qr.png"), File("qr.png/inside.png")}, "qr.png", "Is a directory"},
      {"TargetIsALinkToAFolder", {Folder("album"), Link("qr.png", "album")}, "qr.png", "Is a directory"},
      {"TargetIsASocket", {Socket("qr.png")}, "qr.png", "Not a regular file"},
      // A disk: never written, not even by the superuser.
      {"TargetIsABlockDevice", {BlockDevice("qr.png")}, "qr.png", "Not a regular file"},
      // Written in place like standard output, and the device's error told.
      {"LinkToAFullDevice", {Link("qr.png", "/dev/full")}, "qr.png", "No space left on device"},
      {"LinksInALoop", {Link("a.png", "b.png"), Link("b.png", "a.png")}, "a.png", "Too many levels of symbolic links"},
      {"DanglingLinkIntoAMissingFolder", {Link("qr.png", "missing/qr.png")}, "qr.png", "No such file or directory"},
      // The file the link leads to is protected like any other.
      {"LinkToAFileNotWritable",
       {Folder("open"), Mode("open", fs::perms::all), File("open/qr.png"), Mode("open/qr.png", readOnly),
        Link("open/link.png", "qr.png"), AsNobody()},
       "open/link.png",
       "Permission denied"},
      // A shared folder like /tmp (sticky, everyone may write): links and
      // files that another user put there are neither followed nor written
      // to, so that the superuser's save cannot be sent to a file of its own
      // or create one where the planter chose, nor end up in a file the
      // planter can read.
      {"OthersLinkInASharedFolder",
       {AsRoot(), Folder("shared"), Mode("shared", fs::perms::all | fs::perms::sticky_bit),
        File("system-file", "the superuser's"), Link("shared/qr.png", "../system-file"),
        OwnedByNobody("shared/qr.png")},
       "shared/qr.png",
       "Symbolic link of another user in a shared folder"},
      {"OthersDanglingLinkInASharedFolder",
       {AsRoot(), Folder("shared"), Mode("shared", fs::perms::all | fs::perms::sticky_bit),
        Link("shared/qr.png", "../new-system-file"), OwnedByNobody("shared/qr.png")},
       "shared/qr.png",
       "Symbolic link of another user in a shared folder"},
      {"OthersFileInASharedFolder",
       {AsRoot(), Folder("shared"), Mode("shared", fs::perms::all | fs::perms::sticky_bit), File("shared/qr.png"),
        Mode("shared/qr.png", fs::perms::all), OwnedByNobody("shared/qr.png")},
       "shared/qr.png",
       "File of another user in a shared folder"},
      {"LinkToOthersFileInASharedFolder",
       {AsRoot(), Folder("shared"), Mode("shared", fs::perms::all | fs::perms::sticky_bit), File("shared/planted"),
        OwnedByNobody("shared/planted"), Link("shared/qr.png", "planted")},
       "shared/qr.png",
       "File of another user in a shared folder"},
      // The temporary name is shortened and the picture written in full:
      // only the rename fails, and the temporary file goes.
      {"NameTooLong", {File("qr.png")}, std::string(252, 'q') + ".png", "File name too long"},
      {"FolderNotWritable",
       {Folder("locked"), File("locked/qr.png"), Mode("locked", readAndEnter), AsNobody()},
       "locked/qr.png",
       "Permission denied"},
      // The folder would allow the rename, but the file is protected.
      {"FileNotWritable",
       {Folder("open"), Mode("open", fs::perms::all), File("open/qr.png"), Mode("open/qr.png", readOnly), AsNobody()},
       "open/qr.png",
       "Permission denied"},
      // Refused even to the superuser.
      {"ReadOnlyFileSystem",
       {Folder("pictures"), File("pictures/qr.png"), ReadOnlyMount("pictures")},
       "pictures/qr.png",
       "Read-only file system"},
      // A disk of 64 KiB and a bitmap of 1320 x 1320 pixels (218 kB).
      {"DiskFull",
       {Folder("disk"), SmallDisk("disk", "64k"), File("disk/qr.bmp")},
       "disk/qr.bmp",
       "No space left on device",
       pfBmp,
       40},
  };
  for (const TPictureFormatInfo& format : kPictureFormats) faults.push_back(SizeLimitHitMidway(format.Format));
  return faults;
}

// Each fault saved by its path, and through its open folder.
class PictureFileFaultTest : public ::testing::TestWithParam<std::tuple<TFault, bool>> {
protected:
  void SetUp() override { test::EncodeSymbol(FSymbol, test::kInitialText, 4); }

  TQuillexQRCode FSymbol;
  test::TScratchFolder FFolder;
};

TEST_P(PictureFileFaultTest, LeavesTheFolderAsItWasAndSaysWhy) {
  const auto& [fault, inFolder] = GetParam();
  const TOutcome outcome = RunInChild(fault, FFolder.Path(), FSymbol, inFolder);
  if (!outcome.Skip.empty()) GTEST_SKIP() << outcome.Skip;
  EXPECT_EQ(outcome.Message, "Cannot write \"" + outcome.Path + "\": " + fault.Reason);
  EXPECT_EQ(outcome.After, outcome.Before);
}

INSTANTIATE_TEST_SUITE_P(Faults, PictureFileFaultTest,
                         ::testing::Combine(::testing::ValuesIn(Faults()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<TFault, bool>>& Info) {
                           return std::get<0>(Info.param).Name + (std::get<1>(Info.param) ? "InOpenFolder" : "");
                         });

// Hands out the given tags for temporary names, the last one for ever, for
// as long as it lives.
class TPlannedTags final {
public:
  explicit TPlannedTags(std::vector<std::string> Tags) : FTags(std::move(Tags)) {
    SetTemporaryTagSource([this] { return FTags[std::min(FCalls++, FTags.size() - 1)]; });
  }
  ~TPlannedTags() { SetTemporaryTagSource(nullptr); }
  TPlannedTags(const TPlannedTags&) = delete;
  TPlannedTags& operator=(const TPlannedTags&) = delete;
  std::size_t Calls() const { return FCalls; }

private:
  std::vector<std::string> FTags;
  std::size_t FCalls = 0;
};

// Run with unnamed temporary files (named only when complete) and with
// named ones (from the start).
class TemporaryNameTest : public ::testing::TestWithParam<bool> {
protected:
  // In "pictures": the old qr.png and, at the first names a save of it
  // tries, a stale temporary file, links to someone else's file and to a
  // file not yet there, and a folder.
  void SetUp() override {
    SetUnnamedTemporaryFiles(GetParam());
    test::EncodeSymbol(FSymbol, test::kInitialText, 4);
    fs::create_directory(FFolder / "pictures");
    fs::create_directory(FFolder / "elsewhere");
    WriteText(FPath, "old picture");
    WriteText(FFolder / "pictures" / ".qr.png.aaaaaaaa.tmp", "stale");
    WriteText(FFolder / "elsewhere" / "victim", "someone else's file");
    fs::create_symlink("../elsewhere/victim", FFolder / "pictures" / ".qr.png.bbbbbbbb.tmp");
    fs::create_symlink("../elsewhere/new", FFolder / "pictures" / ".qr.png.cccccccc.tmp");
    fs::create_directory(FFolder / "pictures" / ".qr.png.dddddddd.tmp");
  }

  void TearDown() override { SetUnnamedTemporaryFiles(true); }

  TQuillexQRCode FSymbol;
  test::TScratchFolder FFolder;
  const fs::path FPath = FFolder / "pictures" / "qr.png";
};

TEST_P(TemporaryNameTest, TakenNamesAreLeftAloneAndAnotherIsTried) {
  const std::string before = Snapshot(FFolder.Path());
  TPlannedTags tags({"aaaaaaaa", "bbbbbbbb", "cccccccc", "dddddddd", "eeeeeeee"});
  SaveSymbolToFile(FSymbol, FPath, {.Scale = 2, .CornerThickness = 1});
  EXPECT_EQ(tags.Calls(), 5u);
  EXPECT_EQ(test::ReadFileBytes(FPath)[1], 'P');
  // Apart from qr.png, nothing changed, and nothing was made elsewhere.
  std::string after = Snapshot(FFolder.Path());
  const std::string saved = "pictures/qr.png: file of " + std::to_string(fs::file_size(FPath)) + "\n";
  ASSERT_NE(after.find(saved), std::string::npos);
  after.replace(after.find(saved), saved.size(), "pictures/qr.png: file \"old picture\"\n");
  EXPECT_EQ(after, before);
}

TEST_P(TemporaryNameTest, NoFreeNameKeepsTheOldFile) {
  const std::string before = Snapshot(FFolder.Path());
  TPlannedTags tags({"aaaaaaaa"});
  try {
    SaveSymbolToFile(FSymbol, FPath, {.Scale = 2, .CornerThickness = 1});
    FAIL() << "saved";
  } catch (const ESaveError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot write \"" + FPath.string() + "\": No free name for a temporary file in its folder");
    EXPECT_EQ(e.Kind(), TSaveErrorKind::CannotWrite);
    EXPECT_EQ(e.Path(), FPath);
    EXPECT_EQ(RefusalOf(e.Code()), TSaveRefusal::NoTemporaryName);
  }
  EXPECT_EQ(tags.Calls(), 100u);
  EXPECT_EQ(Snapshot(FFolder.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Unnamed, TemporaryNameTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                           return Info.param ? "NamedWhenComplete" : "NamedFromTheStart";
                         });

}  // namespace
}  // namespace korvane
