#include "SaveTarget.h"

#include "PictureSink.h"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <vector>

namespace korvane {

namespace {

class TSaveRefusalCategory final : public std::error_category {
public:
  const char* name() const noexcept override { return "korvane.save"; }
  std::string message(int Code) const override {
    switch (static_cast<TSaveRefusal>(Code)) {
      case TSaveRefusal::NotRegularFile: return "Not a regular file";
      case TSaveRefusal::NoTemporaryName: return "No free name for a temporary file in its folder";
      case TSaveRefusal::PipeWithoutReader: return "No program is reading from the pipe";
    }
    return "Unknown reason";
  }
};

bool OnProcFileSystem(const std::filesystem::path& Path) {
  const std::filesystem::path folder = Path.has_parent_path() ? Path.parent_path() : ".";
  struct statfs fs {};
  return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

std::error_code RefusalError(TSaveRefusal Reason) {
  static const TSaveRefusalCategory category;
  return std::error_code(static_cast<int>(Reason), category);
}

TSaveTarget ResolveSaveTarget(const std::filesystem::path& Path, const std::string& ShownAs) {
  const auto fail = [&](int Errno) { return EPictureFileError(ShownAs, SystemError(Errno)); };
  // As many links as the system follows in one path.
  constexpr int kMaxLinks = 40;
  TSaveTarget target;
  target.Path = Path;
  for (int links = 0;; ++links) {
    if (target.Path.filename().empty()) throw fail(target.Path.empty() ? ENOENT : EISDIR);
    struct stat here {};
    // Nothing to be seen here (or no way to look): a new file, and creating
    // it tells why when it cannot be made.
    if (::lstat(target.Path.c_str(), &here) != 0) return target;
    if (S_ISLNK(here.st_mode)) {
      if (links == kMaxLinks) throw fail(ELOOP);
      // The links of /proc (/dev/stdout leads to /proc/self/fd/1) name open
      // files, which may have no name at all (a pipe, a deleted file): only
      // opening the link itself reaches what they stand for.
      if (OnProcFileSystem(target.Path)) {
        if (::stat(target.Path.c_str(), &here) != 0) throw fail(errno);
        target.Kind = TSaveTarget::TKind::Direct;
        target.Existing = here;
        if (S_ISDIR(here.st_mode)) throw fail(EISDIR);
        if (!S_ISREG(here.st_mode) && !S_ISCHR(here.st_mode) && !S_ISFIFO(here.st_mode)) {
          throw EPictureFileError(ShownAs, RefusalError(TSaveRefusal::NotRegularFile));
        }
        return target;
      }
      std::vector<char> link(static_cast<std::size_t>(std::max<off_t>(here.st_size, 0)) + 256);
      const ssize_t length = ::readlink(target.Path.c_str(), link.data(), link.size());
      if (length < 0) throw fail(errno);
      if (static_cast<std::size_t>(length) == link.size()) throw fail(ENAMETOOLONG);
      const std::filesystem::path to(std::string(link.data(), static_cast<std::size_t>(length)));
      target.Path = to.is_absolute() ? to : target.Path.parent_path() / to;
      continue;
    }
    target.Existing = here;
    if (S_ISDIR(here.st_mode)) throw fail(EISDIR);
    if (S_ISREG(here.st_mode)) {
      target.Kind = TSaveTarget::TKind::RegularFile;
    } else if (S_ISCHR(here.st_mode) || S_ISFIFO(here.st_mode)) {
      target.Kind = TSaveTarget::TKind::Direct;
    } else {
      // A block device (a disk) or a socket: a picture has no business there.
      throw EPictureFileError(ShownAs, RefusalError(TSaveRefusal::NotRegularFile));
    }
    return target;
  }
}

}  // namespace korvane
