#pragma once

// --batch: one symbol for every line of a file or of standard input, each
// saved under a name made from the -o pattern and the line's number.
//
// A regular file, of any length, has its lines counted first, so that "{n}"
// can be padded with zeros to the width of its line count, and is then read
// as it is taken, like a stream: memory stays the same whatever its length.
// Standard input and any
// other kind of file (a pipe, a terminal) are taken as their lines arrive:
// each line is handed to the workers as soon as its line end is read, as a
// program at the end of a pipe that stays open expects, and "{n}" is then
// not padded. "{n:W}" pads to at least W digits either way.
//
// With --csv the batch is named (CsvBatch.h): its file, or standard input,
// is read whole (16 MiB at most), its names are checked before the first
// picture, and its records are read from it again one at a time, each with
// its text and its file name made.
//
// The folder of the -o pattern, when its folder part has no field, is
// opened once for the batch (render/files/SaveFolder.h): new files are made
// and named in it without walking its path for each line.
//
// Any failure of a line (no room in a symbol, not UTF-8, out of memory) is
// reported with its number and the others are still written; the first
// picture that cannot be written, and the first line whose symbol does not
// fit --size (wrong usage, exit 2, as for a single symbol), stop the batch. Nothing a worker meets
// escapes its thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::cli {

struct TCliOptions;

// The most digits "{n:W}" asks for.
inline constexpr std::size_t kMaxLineNumberWidth = 20;

// Whether Pattern holds the line number: "{n}", or "{n:W}" with W a whole
// number from 1 to kMaxLineNumberWidth.
bool HasLineNumber(std::string_view Pattern);

// Pattern with each "{n}" replaced by Number padded with zeros to Width
// digits, and each "{n:W}" by Number padded to W digits.
std::string BatchFileName(std::string_view Pattern, std::size_t Number, std::size_t Width);

// The lines of a batch, read as they come: split at LF, a CR before it
// removed; a final line end ends the last line rather than starting an empty
// one. A line longer than MaxLineBytes is read to its end but not kept: it
// comes as empty, with TooLong set. Memory stays within a line's worth.
class TLineReader final {
public:
  // Reads at most Size bytes to Buffer: how many, 0 at the end, or -1 with
  // errno set when reading fails.
  using TRead = std::function<std::ptrdiff_t(char* Buffer, std::size_t Size)>;

  TLineReader(TRead Read, std::size_t MaxLineBytes);

  enum class TResult { Line, End, Failed };
  // The next line into Line; Failed leaves errno's value in Error().
  TResult Next(std::string& Line, bool& TooLong);
  int Error() const { return FError; }

private:
  bool Fill();

  TRead FRead;
  std::size_t FMaxLineBytes;
  std::vector<char> FBuffer;
  std::size_t FAt = 0;
  std::size_t FEnd = 0;
  bool FEnded = false;
  int FError = 0;
};

// Whether Path leads to a terminal (through any links): binary pictures are
// not written to one, by -o or by a batch's file names.
bool IsTerminal(const std::string& Path);

// Runs the batch that Options describe; the exit status.
int RunBatch(const TCliOptions& Options);

}  // namespace korvane::cli
