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

#include <cstddef>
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

// The records of the CSV in Bytes with their file names, or the message why
// the batch cannot be made. Source names the file in messages.
std::variant<std::vector<TNamedRecord>, std::string> PlanNamedBatch(std::string_view Bytes, std::string_view Pattern,
                                                                    const std::optional<std::string>& DataColumn,
                                                                    std::string_view Source);

// One label of a CSV sheet.
struct TLabelRecord {
  std::size_t Line = 0;                // the line of the file the record starts on
  std::string Text;                    // the bytes of its data column
  std::optional<std::string> Caption;  // the bytes of its caption column; none: the text
};

// The records of the CSV in Bytes as labels, or the message why the sheet
// cannot be made (a column DataColumn or CaptionColumn names that the header
// lacks). Source names the file in messages.
std::variant<std::vector<TLabelRecord>, std::string> PlanCsvLabels(std::string_view Bytes,
                                                                   const std::optional<std::string>& DataColumn,
                                                                   const std::optional<std::string>& CaptionColumn,
                                                                   std::string_view Source);

}  // namespace korvane::cli
