// The save layer's decisions: a fresh folder is filled from the input with
// what a save may meet at its path (nothing, files, links relative and
// absolute, chains and loops of them, folders, pipes, a device), with
// permissions, a shared sticky folder and, for the superuser, entries of
// another user; then a picture is saved to one of the names. The outcome
// must be what a separate walk of the path says the rules give: the file at
// the end of the links replaced or created with the whole picture, a device
// written, or a refusal that changes nothing. No temporary file is ever
// left, and nothing but the one file changes.

#include "FuzzInput.h"

#include "render/writers/PictureFile.h"

#include "qrcode/QuillexQRCode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace korvane;

namespace {

constexpr uid_t kOther = 65534;

// The names a save may meet: four in the shared folder "d", one in "e".
const char* const kNames[] = {"d/a.svg", "d/b.svg", "d/c.svg", "d/d.svg", "e/m.svg"};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

std::string ReadWhole(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What every entry under Root is: kind, owner, mode, content or link.
std::map<std::string, std::string> Snapshot(const fs::path& Root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(Root)) {
    struct stat s {};
    if (::lstat(entry.path().c_str(), &s) != 0) continue;
    std::string what = std::to_string(s.st_mode) + " " + std::to_string(s.st_uid) + " ";
    if (S_ISLNK(s.st_mode)) what += fs::read_symlink(entry.path()).string();
    if (S_ISREG(s.st_mode)) what += ReadWhole(entry.path());
    entries[entry.path().lexically_relative(Root).string()] = what;
  }
  return entries;
}

enum class TExpected { Written, Refused };

// The rules, walked separately: links followed by hand (in a sticky folder
// everyone may write only those of this user or of the folder's owner), a
// file at the end replaced (the same rule, and write permission), nothing
// there created, a device written, and a folder, a pipe nobody reads, a
// loop of links refused. Final receives the file that gets the picture.
TExpected Walk(fs::path Path, std::optional<fs::path>& Final) {
  for (int links = 0; links <= 40; ++links) {
    struct stat here {};
    if (::lstat(Path.c_str(), &here) != 0) {
      struct stat folder {};
      if (::stat(Path.parent_path().c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return TExpected::Refused;
      if (::geteuid() != 0 && ::access(Path.parent_path().c_str(), W_OK) != 0) return TExpected::Refused;
      Final = Path;
      return TExpected::Written;
    }
    struct stat folder {};
    if (::stat(Path.parent_path().c_str(), &folder) != 0) return TExpected::Refused;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!S_ISDIR(here.st_mode) && shared && here.st_uid != ::geteuid() && here.st_uid != folder.st_uid) {
      return TExpected::Refused;
    }
    if (S_ISLNK(here.st_mode)) {
      const fs::path to = fs::read_symlink(Path);
      Path = to.is_absolute() ? to : Path.parent_path() / to;
      continue;
    }
    if (S_ISCHR(here.st_mode)) return TExpected::Written;   // /dev/null
    if (!S_ISREG(here.st_mode)) return TExpected::Refused;  // a folder, a pipe nobody reads
    if (::geteuid() != 0 && (::access(Path.c_str(), W_OK) != 0 || ::access(Path.parent_path().c_str(), W_OK) != 0)) {
      return TExpected::Refused;
    }
    Final = Path;
    return TExpected::Written;
  }
  return TExpected::Refused;
}

// A fresh folder for each input, removed afterwards.
struct TScratch {
  fs::path Root;
  TScratch() {
    std::string name = (fs::temp_directory_path() / "korvane-fuzz-saves-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    Root = name;
  }
  ~TScratch() {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(Root, error)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, error);
    }
    fs::remove_all(Root, error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TQuillexQRCode symbol;
  if (symbol.Rows() == 0) symbol.Apply({.Data = u"fuzz", .Encoding = 0});
  static const std::string picture = [] {
    TScratch scratch;
    SaveSymbolToFile(symbol, scratch.Root / "p.svg", {.Scale = 1, .CornerThickness = 0});
    return ReadWhole(scratch.Root / "p.svg");
  }();
  const bool root = ::geteuid() == 0;
  fuzz::TInputReader input(Data, Size);
  TScratch scratch;
  const fs::path& base = scratch.Root;
  fs::create_directory(base / "d");
  fs::create_directory(base / "e");
  // The folder "d": a private one, a shared sticky one like /tmp (the
  // superuser's or another user's), or one everyone may write, not sticky.
  const std::uint8_t folderKind = input.Byte() % 4;
  const mode_t folderModes[] = {0755, 01777, 01777, 0777};
  ::chmod((base / "d").c_str(), folderModes[folderKind]);
  if (root && folderKind == 2 && ::lchown((base / "d").c_str(), kOther, kOther) != 0) return 0;

  for (std::size_t i = 0; i < kNameCount; ++i) {
    const fs::path path = base / kNames[i];
    const std::uint8_t kind = input.Byte() % 8;
    const std::uint8_t detail = input.Byte();
    const std::string other = kNames[detail % kNameCount];
    switch (kind) {
      case 0: break;  // nothing
      case 1: {
        std::ofstream(path) << "old " << i;
        const mode_t modes[] = {0644, 0444, 0666, 0600};
        ::chmod(path.c_str(), modes[(detail >> 4) % 4]);
        break;
      }
      case 2:  // relative, from the folder of the link
        fs::create_symlink(fs::path("..") / other, path);
        break;
      case 3: fs::create_symlink(base / other, path); break;
      case 4: fs::create_directory(path); break;
      case 5: ::mkfifo(path.c_str(), 0666); break;
      case 6: fs::create_symlink("/dev/null", path); break;
      case 7: fs::create_symlink(base / "missing" / "x.svg", path); break;
    }
    // Another user's, for the superuser.
    if (root && kind != 0 && (detail & 1) != 0 && ::lchown(path.c_str(), kOther, kOther) != 0) return 0;
  }
  const fs::path target = base / kNames[input.Byte() % kNameCount];

  std::optional<fs::path> final;
  const TExpected expected = Walk(target, final);
  std::map<std::string, std::string> before = Snapshot(base);
  bool written = true;
  try {
    SaveSymbolToFile(symbol, target, TPictureFormat::pfSvg, {.Scale = 1, .CornerThickness = 0});
  } catch (const ESaveError&) {
    written = false;
  }
  fuzz::Check(written == (expected == TExpected::Written), "the save does what the rules say");
  std::map<std::string, std::string> after = Snapshot(base);
  for (const auto& [name, what] : after) {
    fuzz::Check(fs::path(name).filename().string()[0] != '.', "no temporary file is left");
  }
  if (written && final) {
    const std::string name = final->lexically_normal().lexically_relative(base).string();
    fuzz::Check(after.count(name) == 1, "the file is there");
    fuzz::Check(ReadWhole(*final) == picture, "the file holds the whole picture");
    before.erase(name);
    after.erase(name);
  }
  fuzz::Check(before == after, "nothing else changes");
  return 0;
}
