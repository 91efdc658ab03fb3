#include "SaveTarget.h"

#include "SaveError.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace korvane {

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& Path) {
  return Path.has_parent_path() ? Path.parent_path() : ".";
}

bool OnProcFileSystem(const std::filesystem::path& Path) {
  struct statfs fs {};
  return ::statfs(FolderOf(Path).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Whether a link or file owned by Owner in the folder of Path may be used by
// this process: anywhere but in a sticky folder that everyone may write,
// and there when it belongs to the user saving or to the folder's owner.
// The kernel's rule for the links and files it opens in such folders
// (fs.protected_symlinks, fs.protected_regular), whether it applies that
// rule itself or not.
bool MayUse(const std::filesystem::path& Path, uid_t Owner) {
  struct stat folder {};
  if (::stat(FolderOf(Path).c_str(), &folder) != 0) return true;  // what comes next tells why
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || Owner == ::geteuid() || Owner == folder.st_uid;
}

bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

// Whether Path is in the folder of this process's descriptors: /proc/self/fd,
// also reached as /dev/fd, /proc/<own pid>/fd or /proc/thread-self/fd.
bool InOwnDescriptors(const std::filesystem::path& Path) {
  struct stat folder {};
  if (::stat(FolderOf(Path).c_str(), &folder) != 0) return false;
  for (const char* ours : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat here {};
    if (::stat(ours, &here) == 0 && SameFile(here, folder)) return true;
  }
  return false;
}

// The descriptor of this process that Path, a name in /proc, stands for;
// -1 for anything else, such as another process's.
int OwnDescriptor(const std::filesystem::path& Path, const struct stat& Target) {
  const std::string name = Path.filename().string();
  int descriptor = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
  if (error != std::errc() || end != name.data() + name.size() || descriptor < 0) return -1;
  struct stat open {};
  if (!InOwnDescriptors(Path) || ::fstat(descriptor, &open) != 0 || !SameFile(open, Target)) return -1;
  return descriptor;
}

}  // namespace

TSaveTarget ResolveSaveTarget(const std::filesystem::path& Path) {
  const auto fail = [&](int Errno) { return ESaveError::CannotWrite(Path, SystemError(Errno)); };
  const auto refuse = [&](TSaveRefusal Reason) { return ESaveError::CannotWrite(Path, RefusalError(Reason)); };
  // As many links as the system follows in one path.
  constexpr int kMaxLinks = 40;
  TSaveTarget target;
  target.Path = Path;
  for (int links = 0;; ++links) {
    if (target.Path.filename().empty()) throw fail(target.Path.empty() ? ENOENT : EISDIR);
    struct stat here {};
    // Nothing to be seen here (or no way to look): a new file, and creating
    // it tells why when it cannot be made. A descriptor of this process that
    // is not open (/dev/stdout after "1>&-") is none to write to.
    if (::lstat(target.Path.c_str(), &here) != 0) {
      if (errno == ENOENT && OnProcFileSystem(target.Path) && InOwnDescriptors(target.Path)) throw fail(EBADF);
      return target;
    }
    if (!S_ISDIR(here.st_mode) && !MayUse(target.Path, here.st_uid)) {
      throw refuse(S_ISLNK(here.st_mode) ? TSaveRefusal::OthersLinkInSharedFolder
                                         : TSaveRefusal::OthersFileInSharedFolder);
    }
    if (S_ISLNK(here.st_mode)) {
      if (links == kMaxLinks) throw fail(ELOOP);
      // The links of /proc (/dev/stdout leads to /proc/self/fd/1) name open
      // files, which may have no name at all (a pipe, a deleted file): only
      // opening the link itself reaches what they stand for, and one of
      // this process's own is written through as it is open.
      if (OnProcFileSystem(target.Path)) {
        if (::stat(target.Path.c_str(), &here) != 0) throw fail(errno);
        target.Existing = here;
        target.ThroughProc = true;
        if (S_ISDIR(here.st_mode)) throw fail(EISDIR);
        target.Descriptor = OwnDescriptor(target.Path, here);
        if (target.Descriptor >= 0) {
          const int flags = ::fcntl(target.Descriptor, F_GETFL);
          if (flags < 0) throw fail(errno);
          if ((flags & O_ACCMODE) == O_RDONLY || (flags & O_PATH) != 0) {
            throw refuse(TSaveRefusal::NotOpenForWriting);
          }
          target.Kind = TSaveTarget::TKind::OpenDescriptor;
          return target;
        }
        target.Kind = TSaveTarget::TKind::Direct;
        if (!S_ISREG(here.st_mode) && !S_ISCHR(here.st_mode) && !S_ISFIFO(here.st_mode)) {
          throw refuse(TSaveRefusal::NotRegularFile);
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
      throw refuse(TSaveRefusal::NotRegularFile);
    }
    return target;
  }
}

}  // namespace korvane
