#pragma once

// Comma-separated values as RFC 4180 has them: fields separated by commas,
// records by line ends (LF or CR LF); a field in double quotes may hold
// commas, line ends and doubled quotes (each one quote). A UTF-8 byte-order
// mark at the start is skipped. Outside quotes a quote is taken as it is.
//
// The reader goes through bytes held in memory a record at a time and hands
// each field to its caller as it reads it, so that what it keeps is one
// field at most (a quoted one with doubled quotes, undoubled): a header of
// a million columns or a file of sixteen million empty lines costs no more
// than a small one. A record starts where the one before it ended, and can
// be read again from there (TCsvPlace).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::cli {

struct TCsvError {
  std::size_t Line = 0;  // where the fault is
  std::string Message;
};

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
  explicit TCsvReader(std::string_view Bytes);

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
  // The bytes the reader holds for undoubled fields (its largest so far).
  std::size_t HeldBytes() const { return FUndoubled.capacity(); }

private:
  std::size_t LineEnd(std::size_t At) const;

  std::string_view FBytes;
  std::size_t FAt = 0;
  std::size_t FLine = 1;
  TCsvPlace FRecord;
  std::string FUndoubled;
  TCsvError FError;
};

// A record with all its fields.
struct TCsvRecord {
  std::size_t Line = 0;  // the line of the file the record starts on, from 1
  std::vector<std::string> Fields;
};

// Every record of Bytes, in order, all in memory: for small files and for
// checking the reader. Batches read with TCsvReader.
std::variant<std::vector<TCsvRecord>, TCsvError> ParseCsv(std::string_view Bytes);

}  // namespace korvane::cli
