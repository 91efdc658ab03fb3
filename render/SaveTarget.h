#pragma once

// What a save finds at its path: nothing, a regular file, or something
// written in place (a character device, a pipe, a file reached through
// /proc), once the symbolic links of the path are followed; and the
// reasons a save gives up that the system has no error number for.
// PictureFile.h says what a save does with each.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace korvane {

// Reasons a save gives up that the system has no error number for.
enum class TSaveRefusal { NotRegularFile = 1, NoTemporaryName, PipeWithoutReader };

// The error code of a refusal; its message is the reason in English ("Not a
// regular file", "No free name for a temporary file in its folder", "No
// program is reading from the pipe").
std::error_code RefusalError(TSaveRefusal Reason);
// The error code of an errno value.
inline std::error_code SystemError(int Errno) { return std::error_code(Errno, std::system_category()); }

// Where a save writes, once the symbolic links of its path are followed.
struct TSaveTarget {
  enum class TKind {
    NewFile,      // nothing there yet: the file is created
    RegularFile,  // a file there, replaced as a whole
    Direct,       // a device or pipe (or a file named through /proc): written in place
  };
  TKind Kind = TKind::NewFile;
  std::filesystem::path Path;  // the file itself, at the end of any links
  struct stat Existing {};     // what is there, for RegularFile and Direct
};

// Follows the links of Path the way the system follows them when it opens a
// file, each relative link from the folder it is in, so that a save updates
// the file a link leads to and the link stays. Raises EPictureFileError
// naming ShownAs for a folder, a block device or a socket, links in a loop
// and what cannot be looked at.
TSaveTarget ResolveSaveTarget(const std::filesystem::path& Path, const std::string& ShownAs);

}  // namespace korvane
