#pragma once

// Names for the temporary file of a save, beside the file it replaces:
// ".<name>.<8 random letters and digits>.tmp", with at most 200 bytes of the
// name (not cutting a UTF-8 sequence), so that the whole stays within the
// 255 bytes a file name may have. Each call gives a new candidate; whoever
// creates the file tries another while one is taken.

#include <filesystem>
#include <functional>
#include <string>

namespace korvane {

// A candidate temporary name in the folder of Target ("." when it has none).
std::filesystem::path TemporaryName(const std::filesystem::path& Target);

// Where the random part of the names comes from: by default the system's
// random source. A test installs its own to put files at the names a save
// will try; an empty function brings the default back.
void SetTemporaryTagSource(std::function<std::string()> Source);

}  // namespace korvane
