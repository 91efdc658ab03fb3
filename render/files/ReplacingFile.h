#pragma once

// The file a save writes its picture to, which takes the place of what was
// at the path only once it is complete (see the writers' PictureFile.h for what a save
// does with each kind of thing at its path).
//
// For a file, the picture goes to a temporary file made in the target's
// folder, where the rename can put it in place. Where the file system
// allows, it has no name while it is written (O_TMPFILE): a process killed
// meanwhile, even by SIGKILL, leaves nothing. Commit gives it a name, the
// target's own when nothing is there, else a temporary one (TemporaryNames.h)
// renamed over the target. Otherwise it is created under a temporary name at
// once, exclusively so that nothing else's file is ever touched. Either way
// a name it has is removed by the destructor unless committed, and by a
// terminating signal (RemoveOnSignal.h). A replaced file's owner, group and
// permissions are kept as far as this process may give them.
//
// For a character device, a pipe or a file reached through another
// process's /proc, the target itself is opened and written in place; for a
// descriptor this process holds (/dev/stdout, /proc/self/fd/N) the picture
// is written through that descriptor, with its position and its append flag
// as they are, and nothing is opened, truncated or replaced.

#include "ByteSink.h"
#include "RemoveOnSignal.h"
#include "SaveTarget.h"

#include <filesystem>
#include <optional>
#include <string>

namespace korvane {

class TReplacingFile final {
public:
  // Resolves and opens the target of Path. Raises ESaveError (CannotWrite)
  // naming Path when it cannot be written or no temporary file can be made.
  explicit TReplacingFile(const std::filesystem::path& Path);
  // The same for a target already resolved (ResolveSaveTarget, or a
  // TSaveFolder's Resolve, SaveFolder.h) from Path.
  TReplacingFile(const std::filesystem::path& Path, TSaveTarget Target);
  ~TReplacingFile();

  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Where the picture goes; buffered until Commit.
  TByteSink& Sink() { return *FSink; }

  // Puts the whole file in the target's place. When it replaces a file, its
  // contents reach the disk first, so that a crash leaves either the old
  // file or the new one, never a part of the new one under the old name. A
  // new name has nothing to lose and is not waited for.
  void Commit();

private:
  [[noreturn]] void Fail(int Errno) const;
  bool Replaces() const { return FTarget.Kind == TSaveTarget::TKind::RegularFile; }
  std::filesystem::path Folder() const;
  void Open();
  void OpenDirect();
  bool OpenUnnamed();
  void OpenNamed();
  bool LinkUnnamed();
  void KeepOwnerAndMode();
  void CloseDescriptor();
  void Discard() noexcept;

  std::filesystem::path FPath;
  TSaveTarget FTarget;
  std::filesystem::path FTemporary;  // the file's temporary name, once it has one
  int FDescriptor = -1;
  bool FUnnamed = false;  // opened with O_TMPFILE
  bool FCommitted = false;
  TRemoveOnSignal FRemoveOnSignal;
  std::optional<TDescriptorSink> FSink;
};

// Whether saves make their temporary files unnamed where the file system
// allows (the default). A test turns it off to try the named way that is
// used elsewhere.
void SetUnnamedTemporaryFiles(bool Allowed);

}  // namespace korvane
