#include "CsvBatch.h"

#include "Batch.h"
#include "Csv.h"

#include "render/files/PrintableText.h"

#include <algorithm>
#include <unordered_map>

namespace korvane::cli {

namespace {

// A field of the pattern: "{n}", "{n:W}" or "{COLUMN}".
struct TPatternField {
  std::size_t At = 0;      // where its "{" is
  std::size_t Length = 0;  // with the braces
  std::string_view Name;   // between them
  bool LineNumber(std::string_view Pattern) const { return HasLineNumber(Pattern.substr(At, Length)); }
};

// The fields of Pattern in order: every "{" with a "}" after it and no "{"
// between them, with something between them.
std::vector<TPatternField> PatternFields(std::string_view Pattern) {
  std::vector<TPatternField> fields;
  for (std::size_t at = Pattern.find('{'); at != std::string_view::npos;) {
    const std::size_t close = Pattern.find('}', at + 1);
    if (close == std::string_view::npos) break;
    const std::size_t next = Pattern.find('{', at + 1);
    if (next < close || close == at + 1) {
      at = next;
      continue;
    }
    fields.push_back({at, close + 1 - at, Pattern.substr(at + 1, close - at - 1)});
    at = Pattern.find('{', close + 1);
  }
  return fields;
}

std::string Quote(std::string_view Text) { return "\"" + EscapeNonPrintable(Text, '"') + "\""; }

std::string ColumnList(const std::vector<std::string>& Header) {
  std::vector<std::string> names;
  for (const std::string& name : Header) names.push_back(Quote(name));
  return WordList(names, ", ");
}

}  // namespace

bool HasNameField(std::string_view Pattern) { return !PatternFields(Pattern).empty(); }

std::string SafeFileName(std::string_view Field, std::size_t Line) {
  if (Field.empty()) return std::to_string(Line);
  std::string name(Field);
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || byte < 0x20 || byte == 0x7F) c = '_';
  }
  if (name.front() == '-' || name.front() == '.') name.front() = '_';
  return name;
}

std::variant<std::vector<TNamedRecord>, std::string> PlanNamedBatch(std::string_view Bytes, std::string_view Pattern,
                                                                    const std::optional<std::string>& DataColumn,
                                                                    std::string_view Source) {
  auto parsed = ParseCsv(Bytes);
  if (const auto* error = std::get_if<TCsvError>(&parsed)) {
    return "line " + std::to_string(error->Line) + " of " + std::string(Source) + ": " + error->Message;
  }
  const auto& records = std::get<std::vector<TCsvRecord>>(parsed);
  if (records.empty()) return std::string(Source) + " has no header line naming its columns";
  const std::vector<std::string>& header = records.front().Fields;
  const auto column = [&](std::string_view Name) -> std::optional<std::size_t> {
    const auto found = std::find(header.begin(), header.end(), Name);
    if (found == header.end()) return std::nullopt;
    return static_cast<std::size_t>(found - header.begin());
  };

  std::size_t dataColumn = 0;
  if (DataColumn) {
    const auto found = column(*DataColumn);
    if (!found) {
      return "--data-column names the column " + Quote(*DataColumn) + ", which the header of " + std::string(Source) +
             " does not have (its columns: " + ColumnList(header) + ")";
    }
    dataColumn = *found;
  }
  // The pattern's fields, each with its column (none for the line number).
  const std::vector<TPatternField> fields = PatternFields(Pattern);
  std::vector<std::optional<std::size_t>> columns;
  for (const TPatternField& field : fields) {
    if (field.LineNumber(Pattern)) {
      columns.emplace_back();
      continue;
    }
    const auto found = column(field.Name);
    if (!found) {
      return "-o names the column " + Quote(field.Name) + ", which the header of " + std::string(Source) +
             " does not have (its columns: " + ColumnList(header) + ")";
    }
    columns.emplace_back(found);
  }

  const std::size_t width = std::to_string(records.back().Line).size();
  std::vector<TNamedRecord> named;
  named.reserve(records.size() - 1);
  std::unordered_map<std::string, std::size_t> lineOfName;
  for (auto record = records.begin() + 1; record != records.end(); ++record) {
    const auto fieldOf = [&](std::size_t Column) -> std::string_view {
      return Column < record->Fields.size() ? std::string_view(record->Fields[Column]) : std::string_view();
    };
    std::string name;
    std::size_t at = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      name += Pattern.substr(at, fields[i].At - at);
      at = fields[i].At + fields[i].Length;
      name += columns[i] ? SafeFileName(fieldOf(*columns[i]), record->Line)
                         : BatchFileName(Pattern.substr(fields[i].At, fields[i].Length), record->Line, width);
    }
    name += Pattern.substr(at);
    const auto [first, added] = lineOfName.emplace(name, record->Line);
    if (!added) {
      return "lines " + std::to_string(first->second) + " and " + std::to_string(record->Line) + " of " +
             std::string(Source) + " both make the file name " + QuotedPath(name) +
             ": name the pictures by a column that tells them apart, or add {n} to -o";
    }
    named.push_back({record->Line, std::string(fieldOf(dataColumn)), std::move(name)});
  }
  return named;
}

}  // namespace korvane::cli
