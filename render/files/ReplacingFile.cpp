#include "ReplacingFile.h"

#include "SaveError.h"
#include "TemporaryNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <atomic>
#include <utility>

namespace korvane {

namespace {

// Whether saves may use unnamed temporary files; see
// SetUnnamedTemporaryFiles.
std::atomic<bool> gUnnamedTemporaryFiles{true};

// How many temporary names are tried before giving up.
constexpr int kAttempts = 100;

}  // namespace

TReplacingFile::TReplacingFile(const std::filesystem::path& Path) : FPath(Path), FTarget(ResolveSaveTarget(Path)) {
  Open();
}

TReplacingFile::TReplacingFile(const std::filesystem::path& Path, TSaveTarget Target)
    : FPath(Path), FTarget(std::move(Target)) {
  Open();
}

void TReplacingFile::Open() {
  if (FTarget.Kind == TSaveTarget::TKind::OpenDescriptor) {
    // Its own descriptor, so that committing closes only this one.
    FDescriptor = ::fcntl(FTarget.Descriptor, F_DUPFD_CLOEXEC, 0);
    if (FDescriptor < 0) Fail(errno);
  } else if (FTarget.Kind == TSaveTarget::TKind::Direct) {
    OpenDirect();
  } else {
    // A file the user may not write is not replaced behind their back,
    // even though the folder would allow the rename.
    if (Replaces() && ::faccessat(AT_FDCWD, FTarget.Path.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
    if (!OpenUnnamed()) OpenNamed();
  }
  try {
    if (Replaces()) KeepOwnerAndMode();
    FSink.emplace(FDescriptor, FPath);
  } catch (...) {
    // The destructor does not run for an object never made.
    Discard();
    throw;
  }
}

TReplacingFile::~TReplacingFile() { Discard(); }

void TReplacingFile::Commit() {
  FSink->Flush();
  if (FTarget.Kind == TSaveTarget::TKind::Direct || FTarget.Kind == TSaveTarget::TKind::OpenDescriptor) {
    CloseDescriptor();
    FCommitted = true;
    return;
  }
  if (Replaces() && ::fsync(FDescriptor) != 0) Fail(errno);
  if (FUnnamed && !LinkUnnamed()) return;
  CloseDescriptor();
  if (::rename(FTemporary.c_str(), FTarget.Path.c_str()) != 0) Fail(errno);
  FCommitted = true;
}

void TReplacingFile::Fail(int Errno) const { throw ESaveError::CannotWrite(FPath, SystemError(Errno)); }

std::filesystem::path TReplacingFile::Folder() const {
  return FTarget.Path.has_parent_path() ? FTarget.Path.parent_path() : ".";
}

// A device, a pipe, or a file reached through /proc: written where it is,
// like standard output. A pipe that nothing reads is refused at once
// rather than waited on: a save could otherwise hang for good, with no
// way to cancel it. Once open, writes block as usual.
void TReplacingFile::OpenDirect() {
  const bool pipe = S_ISFIFO(FTarget.Existing.st_mode);
  // The links were followed by hand: one that comes to be at the path
  // meanwhile is not followed. Only a link of /proc is opened as a link.
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISREG(FTarget.Existing.st_mode) ? O_TRUNC : 0) |
                    (pipe ? O_NONBLOCK : 0) | (FTarget.ThroughProc ? 0 : O_NOFOLLOW);
  do {
    FDescriptor = ::open(FTarget.Path.c_str(), flags);
  } while (FDescriptor < 0 && errno == EINTR);
  if (FDescriptor < 0 && pipe && errno == ENXIO) {
    throw ESaveError::CannotWrite(FPath, RefusalError(TSaveRefusal::PipeWithoutReader));
  }
  if (FDescriptor < 0) Fail(errno);
  if (pipe && ::fcntl(FDescriptor, F_SETFL, ::fcntl(FDescriptor, F_GETFL) & ~O_NONBLOCK) != 0) Fail(errno);
}

// Opens an unnamed file in the target's folder; false where the file
// system or the kernel has none (the named way then gives the real error,
// if any). A name is given through /proc/self/fd, so that too must be there.
bool TReplacingFile::OpenUnnamed() {
  // Asked once a process: a batch saves thousands of pictures.
  static const bool procSelfFd = ::access("/proc/self/fd", X_OK) == 0;
  if (!gUnnamedTemporaryFiles.load() || !procSelfFd) return false;
  FDescriptor = FTarget.Folder >= 0 ? ::openat(FTarget.Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)
                                    : ::open(Folder().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  FUnnamed = FDescriptor >= 0;
  return FUnnamed;
}

void TReplacingFile::OpenNamed() {
  for (int attempt = 0; attempt < kAttempts && FDescriptor < 0; ++attempt) {
    const std::filesystem::path name = TemporaryName(FTarget.Path);
    // O_EXCL never opens what is there, not even through a symbolic link
    // (dangling or not): a name in use is left alone and another tried.
    const int error = FRemoveOnSignal.Create(name, [&] {
      FDescriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      return FDescriptor >= 0 ? 0 : errno;
    });
    if (error == 0) {
      FTemporary = name;
    } else if (error != EEXIST) {
      Fail(error);
    }
  }
  if (FDescriptor < 0) throw ESaveError::CannotWrite(FPath, RefusalError(TSaveRefusal::NoTemporaryName));
}

// Names the unnamed file: the target's own name when nothing is there
// (false: done), else a temporary name for the rename (true).
bool TReplacingFile::LinkUnnamed() {
  const std::string self = "/proc/self/fd/" + std::to_string(FDescriptor);
  if (!Replaces()) {
    // In an open folder the name is made there, without walking its path.
    const bool inFolder = FTarget.Folder >= 0;
    if (::linkat(AT_FDCWD, self.c_str(), inFolder ? FTarget.Folder : AT_FDCWD,
                 inFolder ? FTarget.Path.filename().c_str() : FTarget.Path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      CloseDescriptor();
      FCommitted = true;
      return false;
    }
    // Something has come to be there meanwhile: replaced as a file would be.
    if (errno != EEXIST) Fail(errno);
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::filesystem::path name = TemporaryName(FTarget.Path);
    const int error = FRemoveOnSignal.Create(name, [&] {
      return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    });
    if (error == 0) {
      FTemporary = name;
      return true;
    }
    if (error != EEXIST) Fail(error);
  }
  throw ESaveError::CannotWrite(FPath, RefusalError(TSaveRefusal::NoTemporaryName));
}

// A replaced file keeps its owner, group and permissions, as far as this
// process may give them. Whoever cannot keep the owner (or the group)
// does not hand out its set-user-ID (or set-group-ID) bit either.
void TReplacingFile::KeepOwnerAndMode() {
  const struct stat& old = FTarget.Existing;
  // Whether the owner and the group were kept is read back below.
  [[maybe_unused]] const int ownerKept = ::fchown(FDescriptor, old.st_uid, old.st_gid);
  struct stat now {};
  if (::fstat(FDescriptor, &now) != 0) Fail(errno);
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
  if (now.st_gid != old.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
  (void)::fchmod(FDescriptor, mode);
}

void TReplacingFile::CloseDescriptor() {
  const int descriptor = std::exchange(FDescriptor, -1);
  if (descriptor >= 0 && ::close(descriptor) != 0) Fail(errno);
}

void TReplacingFile::Discard() noexcept {
  if (FDescriptor >= 0) ::close(std::exchange(FDescriptor, -1));
  if (!FCommitted && !FTemporary.empty()) ::unlink(FTemporary.c_str());
  FRemoveOnSignal.Release();
}

void SetUnnamedTemporaryFiles(bool Allowed) { gUnnamedTemporaryFiles.store(Allowed); }

}  // namespace korvane
