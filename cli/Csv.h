#pragma once

// Comma-separated values as RFC 4180 has them: fields separated by commas,
// records by line ends (LF or CR LF); a field in double quotes may hold
// commas, line ends and doubled quotes (each one quote). A UTF-8 byte-order
// mark at the start is skipped. Outside quotes a quote is taken as it is.
//
// Spreadsheets export other dialects too (TCsvDialect): a Russian one
// separates fields by ";" and writes Windows-1251. The reader takes the
// delimiter and the character set it is given, which DetectCsvDialect finds
// when they are not said; every field is handed on as UTF-8, and a field
// that is not text in the character set (invalid UTF-8, or 0x98 in
// Windows-1251) is a fault of its line, so that a wrong guess never makes
// names of the wrong characters.
//
// The reader goes through bytes held in memory a record at a time and hands
// each field to its caller as it reads it, so that what it keeps is one
// field at most (a quoted one with doubled quotes, undoubled, and one of
// Windows-1251 in UTF-8, 3 bytes a byte at most): a header of
// a million columns or a file of sixteen million empty lines costs no more
// than a small one. A record starts where the one before it ended, and can
// be read again from there (TCsvPlace).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::cli {

struct TCsvError {
  std::size_t Line = 0;  // where the fault is
  std::string Message;
};

enum class TCsvCharset { Utf8, Windows1251 };

// The delimiter between fields and the character set of a CSV file.
struct TCsvDialect {
  char Delimiter = ',';
  TCsvCharset Charset = TCsvCharset::Utf8;
};

// The dialect of Bytes, with what is given taken as it is: the delimiter of
// the header line, of ",", ";" and tab the one it has most of outside quotes
// ("," on a tie or when it has none); the character set UTF-8 when Bytes
// start with its byte-order mark or are UTF-8 throughout, else
// Windows-1251.
TCsvDialect DetectCsvDialect(std::string_view Bytes, std::optional<char> Delimiter = std::nullopt,
                             std::optional<TCsvCharset> Charset = std::nullopt);

// Where a record starts: its byte and its line (from 1).
struct TCsvPlace {
  std::size_t Offset = 0;
  std::size_t Line = 1;
};

class TCsvReader final {
public:
  // Column (from 0) and its text, which stays valid during the call only.
  using TFieldVisitor = std::function<void(std::size_t Column, std::string_view Text)>;

  // Bytes must outlive the reader.
  explicit TCsvReader(std::string_view Bytes, TCsvDialect Dialect = {});

  enum class TResult { Record, End, Failed };
  // Reads the next record, its fields one by one to Field; Failed leaves the
  // fault in Error(). An empty line is a record of one empty field, and a
  // line end at the very end starts no record.
  TResult Next(const TFieldVisitor& Field);

  // The place of the record Next read last, and of the one it reads next.
  TCsvPlace Record() const { return FRecord; }
  TCsvPlace Place() const { return {FAt, FLine}; }
  // Reads on from Place (one that Record() or Place() gave).
  void Seek(TCsvPlace Place);

  const TCsvError& Error() const { return FError; }
  // The bytes the reader holds for undoubled and converted fields (their
  // largest so far).
  std::size_t HeldBytes() const { return FUndoubled.capacity() + FConverted.capacity(); }

private:
  std::size_t LineEnd(std::size_t At) const;
  // Hands Text on to Field as UTF-8; false, with the fault in FError, when
  // it is not text in the dialect's character set.
  bool Hand(const TFieldVisitor& Field, std::size_t Column, std::string_view Text);

  std::string_view FBytes;
  TCsvDialect FDialect;
  std::size_t FAt = 0;
  std::size_t FLine = 1;
  TCsvPlace FRecord;
  std::string FUndoubled;
  std::string FConverted;
  TCsvError FError;
};

// A record with all its fields.
struct TCsvRecord {
  std::size_t Line = 0;  // the line of the file the record starts on, from 1
  std::vector<std::string> Fields;
};

// Every record of Bytes, in order, all in memory: for small files and for
// checking the reader. Batches read with TCsvReader.
std::variant<std::vector<TCsvRecord>, TCsvError> ParseCsv(std::string_view Bytes, TCsvDialect Dialect = {});

}  // namespace korvane::cli
