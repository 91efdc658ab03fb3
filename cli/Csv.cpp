#include "Csv.h"

namespace korvane::cli {

std::variant<std::vector<TCsvRecord>, TCsvError> ParseCsv(std::string_view Bytes) {
  std::vector<TCsvRecord> records;
  std::size_t at = Bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::size_t line = 1;
  // A line end at At: its length (1 for LF, 2 for CR LF), or 0.
  const auto lineEnd = [&](std::size_t At) -> std::size_t {
    if (At < Bytes.size() && Bytes[At] == '\n') return 1;
    if (Bytes.substr(At).starts_with("\r\n")) return 2;
    return 0;
  };
  while (at < Bytes.size()) {
    TCsvRecord record{line, {}};
    for (;;) {
      std::string field;
      if (at < Bytes.size() && Bytes[at] == '"') {
        const std::size_t opened = line;
        for (++at;; ++at) {
          if (at == Bytes.size()) return TCsvError{opened, "a quoted field has no closing quote"};
          if (Bytes[at] == '"') {
            if (at + 1 < Bytes.size() && Bytes[at + 1] == '"') {
              field += '"';
              ++at;
              continue;
            }
            ++at;
            break;
          }
          if (Bytes[at] == '\n') ++line;
          field += Bytes[at];
        }
        if (at < Bytes.size() && Bytes[at] != ',' && lineEnd(at) == 0) {
          return TCsvError{line, "a quoted field goes on after its closing quote (a quote inside it is written \"\")"};
        }
      } else {
        while (at < Bytes.size() && Bytes[at] != ',' && lineEnd(at) == 0) field += Bytes[at++];
      }
      record.Fields.push_back(std::move(field));
      if (at < Bytes.size() && Bytes[at] == ',') {
        ++at;
        continue;
      }
      at += lineEnd(at);
      ++line;
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace korvane::cli
