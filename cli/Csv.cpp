#include "Csv.h"

namespace korvane::cli {

TCsvReader::TCsvReader(std::string_view Bytes)
    : FBytes(Bytes), FAt(Bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0), FRecord{FAt, 1} {}

// The length of the line end at At (1 for LF, 2 for CR LF), or 0.
std::size_t TCsvReader::LineEnd(std::size_t At) const {
  if (At < FBytes.size() && FBytes[At] == '\n') return 1;
  if (At + 1 < FBytes.size() && FBytes[At] == '\r' && FBytes[At + 1] == '\n') return 2;
  return 0;
}

void TCsvReader::Seek(TCsvPlace Place) {
  FAt = Place.Offset;
  FLine = Place.Line;
}

TCsvReader::TResult TCsvReader::Next(const TFieldVisitor& Field) {
  if (FAt >= FBytes.size()) return TResult::End;
  FRecord = {FAt, FLine};
  for (std::size_t column = 0;; ++column) {
    if (FAt < FBytes.size() && FBytes[FAt] == '"') {
      const std::size_t opened = FLine;
      const std::size_t start = FAt + 1;
      bool doubled = false;
      for (++FAt;; ++FAt) {
        if (FAt == FBytes.size()) {
          FError = {opened, "a quoted field has no closing quote"};
          return TResult::Failed;
        }
        if (FBytes[FAt] == '"') {
          if (FAt + 1 < FBytes.size() && FBytes[FAt + 1] == '"') {
            doubled = true;
            ++FAt;
            continue;
          }
          break;
        }
        if (FBytes[FAt] == '\n') ++FLine;
      }
      const std::string_view quoted = FBytes.substr(start, FAt - start);
      ++FAt;
      if (FAt < FBytes.size() && FBytes[FAt] != ',' && LineEnd(FAt) == 0) {
        FError = {FLine, "a quoted field goes on after its closing quote (a quote inside it is written \"\")"};
        return TResult::Failed;
      }
      if (!doubled) {
        Field(column, quoted);
      } else {
        FUndoubled.clear();
        for (std::size_t i = 0; i < quoted.size(); ++i) {
          FUndoubled += quoted[i];
          if (quoted[i] == '"') ++i;
        }
        Field(column, FUndoubled);
      }
    } else {
      const std::size_t start = FAt;
      // The field ends at a comma or a line end: the first comma or LF,
      // a CR before that LF left out.
      while (FAt < FBytes.size() && FBytes[FAt] != ',' && FBytes[FAt] != '\n') ++FAt;
      std::size_t end = FAt;
      if (end < FBytes.size() && FBytes[end] == '\n' && end > start && FBytes[end - 1] == '\r') --end;
      FAt = end;
      Field(column, FBytes.substr(start, end - start));
    }
    if (FAt < FBytes.size() && FBytes[FAt] == ',') {
      ++FAt;
      continue;
    }
    FAt += LineEnd(FAt);
    ++FLine;
    return TResult::Record;
  }
}

std::variant<std::vector<TCsvRecord>, TCsvError> ParseCsv(std::string_view Bytes) {
  std::vector<TCsvRecord> records;
  TCsvReader reader(Bytes);
  std::vector<std::string> fields;
  for (;;) {
    fields.clear();
    const TCsvReader::TResult result =
        reader.Next([&](std::size_t, std::string_view Text) { fields.emplace_back(Text); });
    if (result == TCsvReader::TResult::End) return records;
    if (result == TCsvReader::TResult::Failed) return reader.Error();
    records.push_back({reader.Record().Line, fields});
  }
}

}  // namespace korvane::cli
