#pragma once

// Comma-separated values as RFC 4180 has them: fields separated by commas,
// records by line ends (LF or CR LF); a field in double quotes may hold
// commas, line ends and doubled quotes (each one quote). A UTF-8 byte-order
// mark at the start is skipped. Outside quotes a quote is taken as it is.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::cli {

struct TCsvRecord {
  std::size_t Line = 0;  // the line of the file the record starts on, from 1
  std::vector<std::string> Fields;
};

struct TCsvError {
  std::size_t Line = 0;  // where the fault is
  std::string Message;
};

// The records of Bytes, in order; an empty line is a record of one empty
// field, and a line end at the very end starts no record.
std::variant<std::vector<TCsvRecord>, TCsvError> ParseCsv(std::string_view Bytes);

}  // namespace korvane::cli
