#pragma once

// The folder of a run of saves, opened once: a batch writes thousands of
// new files into one folder, and each of them would otherwise walk the
// folder's path again to look at its name, to make its temporary file and
// to give it its name. Through a TSaveFolder a name with nothing there is
// looked at, created and named relative to the open folder; anything found
// at a name (a file, a link, a device) is resolved and saved the path's own
// way (SaveTarget.h, ReplacingFile.h), with every check that way makes.
//
// The folder is the one its path led to when it was opened: files go there
// even if the path leads elsewhere later.

#include "SaveTarget.h"

#include <filesystem>

namespace korvane {

class TSaveFolder final {
public:
  // Opens Folder (empty for the current folder). A folder that cannot be
  // opened, or one in /proc (whose names stand for open files), gives a
  // TSaveFolder that holds no path: saves then take their path's own way.
  explicit TSaveFolder(const std::filesystem::path& Folder);
  // No folder: every save takes its path's own way.
  TSaveFolder() = default;
  ~TSaveFolder();

  TSaveFolder(const TSaveFolder&) = delete;
  TSaveFolder& operator=(const TSaveFolder&) = delete;

  // Whether Path names a file directly in this folder, written the way it
  // was given when the folder was opened ("out/a.png" for "out").
  bool Holds(const std::filesystem::path& Path) const;

  // Where a save to Path writes: with nothing at its name, a new file in
  // this folder (one look, relative to the open folder); otherwise what
  // ResolveSaveTarget(Path) finds. Raises as that does.
  TSaveTarget Resolve(const std::filesystem::path& Path) const;

private:
  std::filesystem::path FPath;
  int FDescriptor = -1;
};

}  // namespace korvane
