#pragma once

// Why a save failed, as a value the programs can look at: the kind of
// failure, the path or the destination it concerns, and the system's error
// number or the save's own reason. The message (what()) is the English one
// that the command-line tool prints; the window says the same in its own
// words from the kind and the parts, never from the message.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace korvane {

enum class TSaveErrorKind : std::uint8_t {
  // The destination could not be looked at, created, written or put in
  // place: Target() and Path() name it, Code() says why (an errno value or
  // a TSaveRefusal).
  CannotWrite,
  // The file name's extension selects no picture format: Path(), and
  // Detail() the lower-cased extension ("" when the name has none).
  UnsupportedExtension,
  // There is no symbol to save: nothing has been encoded yet.
  NothingToSave,
  // The picture is too large for its format (Format()).
  TooLarge,
  // The library behind a format (Format()) failed; Detail() is what it said,
  // "" when it said nothing.
  WriterFailed,
};

// Reasons a save gives up that the system has no error number for.
enum class TSaveRefusal {
  NotRegularFile = 1,
  NoTemporaryName,
  PipeWithoutReader,
  OthersLinkInSharedFolder,
  OthersFileInSharedFolder,
  NotOpenForWriting,
};

// The category of the refusals' error codes; its messages are the reasons
// in English ("Not a regular file", "No free name for a temporary file in
// its folder", "No program is reading from the pipe", "Symbolic link of
// another user in a shared folder", "File of another user in a shared
// folder", "Not open for writing").
const std::error_category& SaveRefusalCategory();
// The error code of a refusal.
std::error_code RefusalError(TSaveRefusal Reason);
// The refusal that Code stands for, if it is one.
std::optional<TSaveRefusal> RefusalOf(const std::error_code& Code);
// The error code of an errno value.
inline std::error_code SystemError(int Errno) { return std::error_code(Errno, std::system_category()); }

class ESaveError : public std::runtime_error {
public:
  // A failure of kind Kind with Message as its English text; the parts that
  // the kind names (see above) are filled in by the one raising it.
  ESaveError(TSaveErrorKind Kind, const std::string& Message);

  // "Cannot write <Target>: <reason>", for example
  //   Cannot write "/home/anna/qr.png": No space left on device
  // Path is the destination as the user gave it, shown as QuotedPath shows
  // it; the other form names a destination that is not a path ("standard
  // output").
  static ESaveError CannotWrite(const std::filesystem::path& Path, std::error_code Code);
  static ESaveError CannotWrite(const std::string& Target, std::error_code Code);

  TSaveErrorKind Kind() const { return FKind; }
  // The destination's or the file's path; empty when it has none.
  const std::filesystem::path& Path() const { return FPath; }
  // The destination as the English message names it: a quoted path or words.
  const std::string& Target() const { return FTarget; }
  const std::error_code& Code() const { return FCode; }
  // The picture format's name ("bmp", "png"), where the kind names one.
  const std::string& Format() const { return FFormat; }
  const std::string& Detail() const { return FDetail; }

  ESaveError& WithPath(std::filesystem::path Path);
  ESaveError& WithFormat(std::string Format);
  ESaveError& WithDetail(std::string Detail);

private:
  TSaveErrorKind FKind;
  std::filesystem::path FPath;
  std::string FTarget;
  std::error_code FCode;
  std::string FFormat;
  std::string FDetail;
};

}  // namespace korvane
