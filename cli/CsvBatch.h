#pragma once

// --batch FILE --csv: a named batch. FILE is CSV (Csv.h) whose first record
// names the columns; every record after it is a symbol of the text in the
// data column (--data-column, or the first), saved under the -o pattern with
// "{n}" (and "{n:W}") the line the record starts on and "{COLUMN}" the
// record's field in that column, made safe as a file name (SafeFileName).
//
// The names are all made before a picture is written: a column the pattern
// or --data-column names that the header lacks, and two records that make
// one name, are refused with nothing written. The batch runner (Batch.h)
// then writes the pictures.
//
// With --sheet (Sheet.h) the records are the labels of a sheet instead, in
// their order: the symbol of the data column's text with, under --caption,
// the field of --caption-column (or the same text) as its caption.
//
// Memory. The CSV stays as it was read (16 MiB at most), and the records
// are read from it again as they are needed, one at a time: nothing is kept
// for a record or a column beyond the fields the batch uses. Two records
// that make one name are found without keeping the names: each record's
// name is hashed into 8 bytes (with its place in the file), the hashes are
// sorted and two records of one hash compared name for name. When the
// records are so many that their hashes would take more than the budget
// (as many bytes as the CSV has, at least kMinNameCheckBudget), the hashes
// are taken in turns, a share of them each time (16 MiB of line ends: nine
// turns); a turn whose room fills holds a name many times over and ends at
// the first repeat. So planning holds at most about the CSV's size again
// (the whole batch about twice the CSV and the workers' fixed cost), and a
// pattern whose only fields are line numbers needs no check at all (its
// names differ). Messages name a column or a file name shortened to a line
// (ShortText), and list a header's first columns only.

#include "Csv.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::cli {

// One picture of a named batch.
struct TNamedRecord {
  std::size_t Line = 0;  // the line of the file the record starts on
  std::string Text;      // the bytes of its data column
  std::string Name;      // the file name
};

// Whether Pattern has a field for a named batch: "{n}", "{n:W}" or a
// "{COLUMN}".
bool HasNameField(std::string_view Pattern);

// Field as a part of a file name: "/" and the control characters (below
// U+0020 and DEL) become "_", and so does a leading "-" or "."; an empty
// field becomes Line.
std::string SafeFileName(std::string_view Field, std::size_t Line);

// The least budget of the check for names made twice.
inline constexpr std::size_t kMinNameCheckBudget = std::size_t{1} << 20;

class TCsvColumns;

// What planning a named batch took: the most bytes it held at once besides
// the CSV itself (the hashes of a turn, and what the reader and the names
// took), and the turns of the check for names made twice (0 when none was
// needed).
struct TPlanCost {
  std::size_t Bytes = 0;
  std::size_t Turns = 0;
};

// The records of a CSV batch with their file names, read one at a time.
class TNamedBatch final {
public:
  // The batch of the CSV in Bytes, of Dialect, or the message why it cannot
  // be made. Source names the file in messages. Bytes must outlive the batch. Budget
  // bounds the check for names made twice (0: the size of Bytes, at least
  // kMinNameCheckBudget); Cost, when given, receives what planning took.
  static std::variant<TNamedBatch, std::string> Plan(std::string_view Bytes, std::string_view Pattern,
                                                     const std::optional<std::string>& DataColumn,
                                                     std::string_view Source, std::size_t Budget = 0,
                                                     TPlanCost* Cost = nullptr, TCsvDialect Dialect = {});
  TNamedBatch(TNamedBatch&&) noexcept;
  TNamedBatch& operator=(TNamedBatch&&) noexcept;
  ~TNamedBatch();

  // The records after the header.
  std::size_t Count() const;
  // The next record into Record, in the order of the file; false after
  // the last.
  bool Next(TNamedRecord& Record);

private:
  explicit TNamedBatch(std::unique_ptr<TCsvColumns> Csv);
  static std::variant<TNamedBatch, std::string> Plan(std::string_view Bytes, std::string_view Pattern,
                                                     const std::optional<std::string>& DataColumn,
                                                     std::string_view Source, std::size_t Budget, TPlanCost& Cost,
                                                     TCsvDialect Dialect);
  // The name of the record read last, which starts on Line.
  const std::string& NameOf(std::size_t Line);

  std::unique_ptr<TCsvColumns> FCsv;
  std::string FPattern;
  std::vector<std::size_t> FFieldAt;           // where each field of the pattern starts, with
  std::vector<std::size_t> FFieldLength;       // its length, and
  std::vector<std::optional<int>> FFieldSlot;  // the slot of its column (none for the line number)
  std::size_t FWidth = 1;                      // of "{n}"
  std::string FName;                           // the last name made
};

// One label of a CSV sheet.
struct TLabelRecord {
  std::size_t Line = 0;                // the line of the file the record starts on
  std::string Text;                    // the bytes of its data column
  std::optional<std::string> Caption;  // the bytes of its caption column; none: the text
};

// The records of a CSV sheet as labels, read one at a time, as often as
// the sheet needs them.
class TCsvLabels final {
public:
  // The labels of the CSV in Bytes, or the message why the sheet cannot be
  // made (a column DataColumn or CaptionColumn names that the header lacks,
  // CSV that is not well formed). Source names the file in messages. Bytes
  // must outlive the labels.
  static std::variant<TCsvLabels, std::string> Plan(std::string_view Bytes,
                                                    const std::optional<std::string>& DataColumn,
                                                    const std::optional<std::string>& CaptionColumn,
                                                    std::string_view Source, TCsvDialect Dialect = {});
  TCsvLabels(TCsvLabels&&) noexcept;
  TCsvLabels& operator=(TCsvLabels&&) noexcept;
  ~TCsvLabels();

  std::size_t Count() const;
  // The next label into Label; false after the last.
  bool Next(TLabelRecord& Label);
  // Back to the first label.
  void Rewind();

private:
  TCsvLabels(std::unique_ptr<TCsvColumns> Csv, std::optional<int> CaptionSlot);

  std::unique_ptr<TCsvColumns> FCsv;
  std::optional<int> FCaptionSlot;  // none: no caption column
};

}  // namespace korvane::cli
