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

// A CSV batch's records, the header first.
struct TCsvTable {
  std::vector<TCsvRecord> Records;

  // The column of the header named Name, or the message that Option names a
  // column the header of Source does not have.
  std::variant<std::size_t, std::string> Column(std::string_view Option, std::string_view Name,
                                                std::string_view Source) const {
    const std::vector<std::string>& header = Records.front().Fields;
    const auto found = std::find(header.begin(), header.end(), Name);
    if (found != header.end()) return static_cast<std::size_t>(found - header.begin());
    return std::string(Option) + " names the column " + Quote(Name) + ", which the header of " + std::string(Source) +
           " does not have (its columns: " + ColumnList(header) + ")";
  }
  // The same for an option that may be left out: then the first column.
  std::variant<std::size_t, std::string> Column(std::string_view Option, const std::optional<std::string>& Name,
                                                std::string_view Source) const {
    if (!Name) return std::size_t{0};
    return Column(Option, std::string_view(*Name), Source);
  }
};

// The CSV in Bytes with a header, or the message why it is not.
std::variant<TCsvTable, std::string> ReadTable(std::string_view Bytes, std::string_view Source) {
  auto parsed = ParseCsv(Bytes);
  if (const auto* error = std::get_if<TCsvError>(&parsed)) {
    return "line " + std::to_string(error->Line) + " of " + std::string(Source) + ": " + error->Message;
  }
  auto& records = std::get<std::vector<TCsvRecord>>(parsed);
  if (records.empty()) return std::string(Source) + " has no header line naming its columns";
  return TCsvTable{std::move(records)};
}

// A record's field in Column; a record that ends before it has it empty.
std::string_view FieldOf(const TCsvRecord& Record, std::size_t Column) {
  return Column < Record.Fields.size() ? std::string_view(Record.Fields[Column]) : std::string_view();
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
  auto table = ReadTable(Bytes, Source);
  if (const auto* message = std::get_if<std::string>(&table)) return *message;
  const TCsvTable& csv = std::get<TCsvTable>(table);
  const auto& records = csv.Records;

  const auto dataColumn = csv.Column("--data-column", DataColumn, Source);
  if (const auto* message = std::get_if<std::string>(&dataColumn)) return *message;
  // The pattern's fields, each with its column (none for the line number).
  const std::vector<TPatternField> fields = PatternFields(Pattern);
  std::vector<std::optional<std::size_t>> columns;
  for (const TPatternField& field : fields) {
    if (field.LineNumber(Pattern)) {
      columns.emplace_back();
      continue;
    }
    const auto found = csv.Column("-o", field.Name, Source);
    if (const auto* message = std::get_if<std::string>(&found)) return *message;
    columns.emplace_back(std::get<std::size_t>(found));
  }

  const std::size_t width = std::to_string(records.back().Line).size();
  std::vector<TNamedRecord> named;
  named.reserve(records.size() - 1);
  std::unordered_map<std::string, std::size_t> lineOfName;
  for (auto record = records.begin() + 1; record != records.end(); ++record) {
    const auto fieldOf = [&](std::size_t Column) { return FieldOf(*record, Column); };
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
    named.push_back({record->Line, std::string(fieldOf(std::get<std::size_t>(dataColumn))), std::move(name)});
  }
  return named;
}

std::variant<std::vector<TLabelRecord>, std::string> PlanCsvLabels(std::string_view Bytes,
                                                                   const std::optional<std::string>& DataColumn,
                                                                   const std::optional<std::string>& CaptionColumn,
                                                                   std::string_view Source) {
  auto table = ReadTable(Bytes, Source);
  if (const auto* message = std::get_if<std::string>(&table)) return *message;
  const TCsvTable& csv = std::get<TCsvTable>(table);
  const auto dataColumn = csv.Column("--data-column", DataColumn, Source);
  if (const auto* message = std::get_if<std::string>(&dataColumn)) return *message;
  const auto captionColumn = csv.Column("--caption-column", CaptionColumn, Source);
  if (const auto* message = std::get_if<std::string>(&captionColumn)) return *message;

  std::vector<TLabelRecord> labels;
  labels.reserve(csv.Records.size() - 1);
  for (auto record = csv.Records.begin() + 1; record != csv.Records.end(); ++record) {
    TLabelRecord label{record->Line, std::string(FieldOf(*record, std::get<std::size_t>(dataColumn))), std::nullopt};
    if (CaptionColumn) label.Caption = FieldOf(*record, std::get<std::size_t>(captionColumn));
    labels.push_back(std::move(label));
  }
  return labels;
}

}  // namespace korvane::cli
