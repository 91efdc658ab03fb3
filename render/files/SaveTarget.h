#pragma once

// What a save finds at its path: nothing, a regular file, something written
// in place (a character device, a pipe, a file reached through another
// process's /proc), or a descriptor this process already holds
// (/dev/stdout, /proc/self/fd/N), once the symbolic links of the path are
// followed. PictureFile.h (the writers) says what a save does with each.

#include <sys/stat.h>

#include <filesystem>

namespace korvane {

// Where a save writes, once the symbolic links of its path are followed.
struct TSaveTarget {
  enum class TKind {
    NewFile,         // nothing there yet: the file is created
    RegularFile,     // a file there, replaced as a whole
    Direct,          // a device or pipe (or a file named through /proc): written in place
    OpenDescriptor,  // a descriptor of this process: written through it as it stands
  };
  TKind Kind = TKind::NewFile;
  std::filesystem::path Path;  // the file itself, at the end of any links
  struct stat Existing {};     // what is there, for RegularFile, Direct and OpenDescriptor
  int Descriptor = -1;         // for OpenDescriptor: the descriptor it names
  bool ThroughProc = false;    // Path is a link in /proc, opened as a link
  int Folder = -1;             // for NewFile: the open folder it is made in (SaveFolder.h), or -1 for its path's
};

// Follows the links of Path the way the system follows them when it opens a
// file, each relative link from the folder it is in, so that a save updates
// the file a link leads to and the link stays.
//
// In a shared folder (sticky and writable by everyone, such as /tmp) it
// does what the kernel does for the links and files it opens there: a link
// is followed, and a file at the end written, only when it belongs to the
// user saving or to the folder's owner. Anything else there may have been
// planted by another user to make this one overwrite a file of its own, or
// to read the picture.
//
// A link into this process's own descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) gives the descriptor, refused when it is not open for
// writing. Raises ESaveError (CannotWrite) naming Path for a folder, a
// block device or a socket, links in a loop, what cannot be looked at and
// the refusals above (TSaveRefusal, SaveError.h).
TSaveTarget ResolveSaveTarget(const std::filesystem::path& Path);

}  // namespace korvane
