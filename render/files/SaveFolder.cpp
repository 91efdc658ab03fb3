/*
 * Keeps one folder open and looks names up relative to its descriptor; whatever is not plainly a
 * free name there goes to ResolveSaveTarget.
 */
#include "SaveFolder.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <cerrno>

namespace korvane {

TSaveFolder::TSaveFolder(const std::filesystem::path& Folder) : FPath(Folder) {
  const int descriptor = ::open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  struct statfs fs {};
  if (::fstatfs(descriptor, &fs) != 0 || fs.f_type == PROC_SUPER_MAGIC) {
    ::close(descriptor);
    return;
  }
  FDescriptor = descriptor;
}

TSaveFolder::~TSaveFolder() {
  if (FDescriptor >= 0) ::close(FDescriptor);
}

bool TSaveFolder::Holds(const std::filesystem::path& Path) const {
  if (FDescriptor < 0 || !Path.has_filename()) return false;
  const std::filesystem::path name = Path.filename();
  if (name == "." || name == "..") return false;
  // Compared as written, without asking the disk: "out" holds "out/a.png" but not "./out/a.png".
  return Path.has_parent_path() ? Path.parent_path() == FPath : FPath.empty();
}

TSaveTarget TSaveFolder::Resolve(const std::filesystem::path& Path) const {
  if (Holds(Path)) {
    struct stat here {};
    // Links are not followed, so a dangling one counts as something there.
    if (::fstatat(FDescriptor, Path.filename().c_str(), &here, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      TSaveTarget target;
      target.Path = Path;
      // Lent, not duplicated: the destructor closes it, so this object must outlive the target's
      // use.
      target.Folder = FDescriptor;
      return target;
    }
  }
  return ResolveSaveTarget(Path);
}

}  // namespace korvane
