#include "CsvBatch.h"

#include "Batch.h"
#include "Csv.h"

#include "render/files/PrintableText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <unordered_map>

namespace korvane::cli {

namespace {

// How much of a column name a message shows, and how many characters of a
// header's column list.
constexpr std::size_t kShownColumnName = 40;
constexpr std::size_t kShownColumnList = 100;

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

// A 64-bit hash of Text under Seed.
std::uint64_t Mixed(std::uint64_t Value) {
  Value ^= Value >> 32;
  Value *= 0xD6E8FEB86659FD93u;
  Value ^= Value >> 32;
  Value *= 0xD6E8FEB86659FD93u;
  return Value ^ (Value >> 32);
}
std::uint64_t Hash(std::string_view Text, std::uint64_t Seed) {
  std::uint64_t hash = Seed ^ (Text.size() * 0x9E3779B97F4A7C15u);
  std::size_t at = 0;
  for (; at + 8 <= Text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, Text.data() + at, 8);
    hash = Mixed(hash ^ word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, Text.data() + at, Text.size() - at);
  return Mixed(hash ^ tail);
}

std::uint64_t RandomSeed() {
  try {
    std::random_device device;
    return std::uint64_t{device()} << 32 | device();
  } catch (const std::exception&) {
    return 0x243F6A8885A308D3u;
  }
}

}  // namespace

// The CSV of a batch read through the columns that options name: the
// header first, then the records after it with the fields of those columns
// (each a slot, in the order they were asked for), as often as needed.
class TCsvColumns final {
public:
  // The CSV in Bytes with its header read, or the message why it has none.
  static std::variant<std::unique_ptr<TCsvColumns>, std::string> Open(std::string_view Bytes, std::string_view Source,
                                                                      TCsvDialect Dialect) {
    auto csv = std::unique_ptr<TCsvColumns>(new TCsvColumns(Bytes, Source, Dialect));
    const TCsvReader::TResult header = csv->FReader.Next([](std::size_t, std::string_view) {});
    if (header == TCsvReader::TResult::End) return std::string(Source) + " has no header line naming its columns";
    if (header == TCsvReader::TResult::Failed) return csv->Fault();
    csv->FFirst = csv->FReader.Place();
    return csv;
  }

  // The slot of the column Name names (none: the first column), which
  // Option asks for; the same name gives the same slot.
  int Want(std::string_view Option, const std::optional<std::string>& Name) {
    const std::string key = Name ? "=" + *Name : std::string();
    for (std::size_t i = 0; i < FWanted.size(); ++i) {
      if (FWanted[i].Key == key) return static_cast<int>(i);
    }
    FWanted.push_back({key, std::string(Option), 0, !Name});
    return static_cast<int>(FWanted.size() - 1);
  }

  // Finds the columns of the slots in the header; the message for the first
  // that the header lacks.
  std::optional<std::string> FindColumns() {
    std::unordered_map<std::string_view, std::size_t> byName;  // to the slot
    for (std::size_t i = 0; i < FWanted.size(); ++i) {
      if (!FWanted[i].First) byName.emplace(std::string_view(FWanted[i].Key).substr(1), i);
    }
    std::vector<bool> found(FWanted.size(), false);
    for (std::size_t i = 0; i < FWanted.size(); ++i) found[i] = FWanted[i].First;
    ReadHeader([&](std::size_t Column, std::string_view Text) {
      const auto slot = byName.find(Text);
      if (slot == byName.end()) return;
      FWanted[slot->second].Column = Column;
      found[slot->second] = true;
      byName.erase(slot);
    });
    for (std::size_t i = 0; i < FWanted.size(); ++i) {
      if (found[i]) continue;
      return FWanted[i].Option + " names the column " +
             Quote(ShortText(std::string_view(FWanted[i].Key).substr(1), kShownColumnName)) + ", which the header of " +
             FSource + " does not have (its columns: " + ColumnList() + ")";
    }
    FByColumn.clear();
    for (std::size_t i = 0; i < FWanted.size(); ++i) FByColumn.emplace_back(FWanted[i].Column, i);
    std::sort(FByColumn.begin(), FByColumn.end());
    FFields.assign(FWanted.size(), std::string());
    return std::nullopt;
  }

  // Reads every record once: the message of the first fault, else counts
  // them.
  std::optional<std::string> CheckRecords() {
    Rewind();
    FCount = 0;
    FLastLine = 1;
    for (;;) {
      const TCsvReader::TResult result = FReader.Next([](std::size_t, std::string_view) {});
      if (result == TCsvReader::TResult::End) break;
      if (result == TCsvReader::TResult::Failed) return Fault();
      ++FCount;
      FLastLine = FReader.Record().Line;
    }
    Rewind();
    return std::nullopt;
  }

  std::size_t Count() const { return FCount; }
  // The line of the last record (the header's when there is none after it).
  std::size_t LastLine() const { return FLastLine; }

  void Rewind() { FReader.Seek(FFirst); }
  void Seek(TCsvPlace Place) { FReader.Seek(Place); }
  // Where the next record starts.
  TCsvPlace Place() const { return FReader.Place(); }

  // The next record's fields into the slots (a record that ends before a
  // column has it empty); false after the last. CheckRecords has found no
  // fault.
  bool Next() {
    for (std::string& field : FFields) field.clear();
    std::size_t next = 0;
    const TCsvReader::TResult result = FReader.Next([&](std::size_t Column, std::string_view Text) {
      while (next < FByColumn.size() && FByColumn[next].first < Column) ++next;
      // (The first column and a name of it are two slots of one column.)
      for (std::size_t i = next; i < FByColumn.size() && FByColumn[i].first == Column; ++i) {
        FFields[FByColumn[i].second].assign(Text);
      }
    });
    return result == TCsvReader::TResult::Record;
  }
  std::string_view Field(int Slot) const { return FFields[static_cast<std::size_t>(Slot)]; }
  // The place of the record read last.
  TCsvPlace Record() const { return FReader.Record(); }

  std::size_t HeldBytes() const {
    std::size_t bytes = FReader.HeldBytes();
    for (const std::string& field : FFields) bytes += field.capacity();
    return bytes;
  }

  const std::string& Source() const { return FSource; }
  std::string_view Bytes() const { return FBytes; }

private:
  TCsvColumns(std::string_view Bytes, std::string_view Source, TCsvDialect Dialect)
      : FBytes(Bytes), FSource(Source), FDialect(Dialect), FReader(Bytes, Dialect) {}

  std::string Fault() const {
    return "line " + std::to_string(FReader.Error().Line) + " of " + FSource + ": " + FReader.Error().Message;
  }

  void ReadHeader(const TCsvReader::TFieldVisitor& Field) {
    FReader.Seek(TCsvReader(FBytes, FDialect).Place());
    FReader.Next(Field);
    Rewind();
  }

  // The header's columns for a message: as many as fit a line, then how
  // many there are.
  std::string ColumnList() {
    std::string list;
    std::size_t columns = 0;
    bool cut = false;
    ReadHeader([&](std::size_t, std::string_view Text) {
      ++columns;
      if (cut) return;
      const std::string name = Quote(ShortText(Text, kShownColumnName));
      if (!list.empty() && list.size() + name.size() > kShownColumnList) {
        cut = true;
        return;
      }
      list += (list.empty() ? "" : ", ") + name;
    });
    if (!cut) {
      // As a list of words: the last two joined by ", " too.
      return list;
    }
    return list + ", \u2026 " + std::to_string(columns) + " in all";
  }

  struct TWanted {
    std::string Key;  // "=" and the name, or empty for the first column
    std::string Option;
    std::size_t Column = 0;
    bool First = false;
  };

  std::string_view FBytes;
  std::string FSource;
  TCsvDialect FDialect;
  TCsvReader FReader;
  TCsvPlace FFirst;  // of the first record after the header
  std::vector<TWanted> FWanted;
  std::vector<std::pair<std::size_t, std::size_t>> FByColumn;  // column, slot; by column
  std::vector<std::string> FFields;                            // by slot
  std::size_t FCount = 0;
  std::size_t FLastLine = 1;
};

bool HasNameField(std::string_view Pattern) { return !PatternFields(Pattern).empty(); }

namespace {

// SafeFileName(Field, Line) after Name.
void AppendSafeFileName(std::string& Name, std::string_view Field, std::size_t Line) {
  if (Field.empty()) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, Line).ptr;
    Name.append(digits, end);
    return;
  }
  const std::size_t start = Name.size();
  Name += Field;
  for (std::size_t i = start; i < Name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(Name[i]);
    if (byte == '/' || byte < 0x20 || byte == 0x7F) Name[i] = '_';
  }
  if (Name[start] == '-' || Name[start] == '.') Name[start] = '_';
}

}  // namespace

std::string SafeFileName(std::string_view Field, std::size_t Line) {
  std::string name;
  AppendSafeFileName(name, Field, Line);
  return name;
}

TNamedBatch::TNamedBatch(std::unique_ptr<TCsvColumns> Csv) : FCsv(std::move(Csv)) {}
TNamedBatch::TNamedBatch(TNamedBatch&&) noexcept = default;
TNamedBatch& TNamedBatch::operator=(TNamedBatch&&) noexcept = default;
TNamedBatch::~TNamedBatch() = default;

std::size_t TNamedBatch::Count() const { return FCsv->Count(); }

const std::string& TNamedBatch::NameOf(std::size_t Line) {
  FName.clear();
  std::size_t at = 0;
  for (std::size_t i = 0; i < FFieldAt.size(); ++i) {
    FName.append(FPattern, at, FFieldAt[i] - at);
    at = FFieldAt[i] + FFieldLength[i];
    if (FFieldSlot[i]) {
      AppendSafeFileName(FName, FCsv->Field(*FFieldSlot[i]), Line);
    } else {
      FName += BatchFileName(std::string_view(FPattern).substr(FFieldAt[i], FFieldLength[i]), Line, FWidth);
    }
  }
  FName.append(FPattern, at);
  return FName;
}

bool TNamedBatch::Next(TNamedRecord& Record) {
  if (!FCsv->Next()) return false;
  Record.Line = FCsv->Record().Line;
  Record.Text.assign(FCsv->Field(0));
  Record.Name = NameOf(Record.Line);
  return true;
}

std::variant<TNamedBatch, std::string> TNamedBatch::Plan(std::string_view Bytes, std::string_view Pattern,
                                                         const std::optional<std::string>& DataColumn,
                                                         std::string_view Source, std::size_t Budget, TPlanCost* Cost,
                                                         TCsvDialect Dialect) {
  TPlanCost cost;
  auto planned = Plan(Bytes, Pattern, DataColumn, Source, Budget, cost, Dialect);
  if (Cost != nullptr) *Cost = cost;
  return planned;
}

std::variant<TNamedBatch, std::string> TNamedBatch::Plan(std::string_view Bytes, std::string_view Pattern,
                                                         const std::optional<std::string>& DataColumn,
                                                         std::string_view Source, std::size_t Budget, TPlanCost& Cost,
                                                         TCsvDialect Dialect) {
  auto opened = TCsvColumns::Open(Bytes, Source, Dialect);
  if (const auto* message = std::get_if<std::string>(&opened)) return *message;
  TNamedBatch batch(std::move(std::get<std::unique_ptr<TCsvColumns>>(opened)));
  TCsvColumns& csv = *batch.FCsv;
  // The data column is slot 0 (Next takes the text from it).
  csv.Want("--data-column", DataColumn);
  batch.FPattern = Pattern;
  bool byColumn = false;
  for (const TPatternField& field : PatternFields(Pattern)) {
    batch.FFieldAt.push_back(field.At);
    batch.FFieldLength.push_back(field.Length);
    if (field.LineNumber(Pattern)) {
      batch.FFieldSlot.emplace_back();
    } else {
      batch.FFieldSlot.emplace_back(csv.Want("-o", std::string(field.Name)));
      byColumn = true;
    }
  }
  if (auto message = csv.CheckRecords()) return *message;
  if (auto message = csv.FindColumns()) return *message;
  batch.FWidth = std::to_string(csv.LastLine()).size();
  Cost.Bytes = csv.HeldBytes();
  // Names made of line numbers alone differ from line to line: only a
  // column's field can make a name twice.
  if (!byColumn || csv.Count() < 2) return batch;

  // Every record's name as 8 bytes: the high bits of its hash, and in the
  // low ones where the record starts. Sorted, two of one hash lie together.
  const int offsetBits = std::max(static_cast<int>(std::bit_width(Bytes.size())), 1);
  const std::uint64_t offsetMask = (std::uint64_t{1} << offsetBits) - 1;
  const std::size_t budget = Budget != 0 ? Budget : std::max(Bytes.size(), kMinNameCheckBudget);
  const std::size_t room = std::max<std::size_t>(budget / sizeof(std::uint64_t), 16);
  // A turn takes the records whose hash gives its number, about
  // Count / turns of them; a sixteenth and six standard deviations are left
  // for chance (a turn that takes more than its room is one in 10^9).
  const auto spread = static_cast<std::size_t>(6 * std::sqrt(static_cast<double>(room)));
  const std::size_t share = std::max<std::size_t>(room - room / 16 - std::min(spread, room / 2), 1);
  const std::size_t turns = (csv.Count() + share - 1) / share;
  const std::uint64_t seed = RandomSeed();

  // The line each 64 KiB of Bytes starts on, for a record found by its
  // place: its line is one more than the line ends before it.
  constexpr int kBlockBits = 16;
  std::vector<std::size_t> blockLine(1, 1);
  for (std::size_t at = 0; at + (std::size_t{1} << kBlockBits) <= Bytes.size(); at += std::size_t{1} << kBlockBits) {
    const std::string_view block = Bytes.substr(at, std::size_t{1} << kBlockBits);
    blockLine.push_back(blockLine.back() + static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n')));
  }
  const auto placeAt = [&](std::size_t Offset) {
    const std::size_t block = Offset >> kBlockBits;
    const std::string_view before = Bytes.substr(block << kBlockBits, Offset - (block << kBlockBits));
    return TCsvPlace{Offset,
                     blockLine[block] + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'))};
  };
  const auto nameAt = [&](std::size_t Offset) {
    const TCsvPlace place = placeAt(Offset);
    csv.Seek(place);
    csv.Next();
    return batch.NameOf(place.Line);
  };

  // The earliest record whose name an earlier one made, and that one.
  std::optional<std::pair<std::size_t, std::size_t>> twice;  // their offsets
  std::vector<std::uint64_t> hashes;
  // Sorts the hashes and looks at each run of one hash: its records in the
  // order of the file, compared by name with the first of each name among
  // them (nearly always one name a run).
  const auto compare = [&] {
    std::sort(hashes.begin(), hashes.end());
    for (std::size_t run = 0; run < hashes.size();) {
      std::size_t end = run + 1;
      while (end < hashes.size() && (hashes[end] & ~offsetMask) == (hashes[run] & ~offsetMask)) ++end;
      std::vector<std::pair<std::string, std::size_t>> names;
      for (std::size_t i = run; end - run > 1 && i < end; ++i) {
        const std::size_t offset = hashes[i] & offsetMask;
        if (twice && offset >= twice->second) break;
        std::string name = nameAt(offset);
        const auto same = std::find_if(names.begin(), names.end(), [&](const auto& N) { return N.first == name; });
        if (same != names.end()) {
          twice.emplace(same->second, offset);
          break;
        }
        names.emplace_back(std::move(name), offset);
      }
      run = end;
    }
  };
  hashes.reserve(std::min(csv.Count(), room));
  std::size_t held = 0;
  for (std::size_t turn = 0; turn < turns; ++turn) {
    hashes.clear();
    csv.Rewind();
    while (csv.Next()) {
      const std::size_t offset = csv.Record().Offset;
      // A record after the first repeat found cannot be an earlier one.
      if (twice && offset >= twice->second) break;
      const std::uint64_t hash = Hash(batch.NameOf(csv.Record().Line), seed);
      if (turns > 1 && (hash & 0xFFFFFF) % turns != turn) continue;
      // A turn that fills its room holds a name many times over (a share of
      // distinct names that large is one in 10^9): it is found here, and
      // the turn ends, rather than the hashes taking more room.
      if (hashes.size() == hashes.capacity()) {
        const TCsvPlace next = csv.Place();
        compare();
        if (twice) break;
        csv.Seek(next);
      }
      hashes.push_back((hash & ~offsetMask) | offset);
    }
    held = std::max(held, hashes.capacity() * sizeof(std::uint64_t) + batch.FName.capacity() + csv.HeldBytes());
    compare();
  }
  Cost.Turns = turns;
  Cost.Bytes = std::max(Cost.Bytes, held + blockLine.capacity() * sizeof(std::size_t));
  csv.Rewind();
  if (!twice) return batch;
  const TCsvPlace first = placeAt(twice->first);
  const TCsvPlace second = placeAt(twice->second);
  return "lines " + std::to_string(first.Line) + " and " + std::to_string(second.Line) + " of " + csv.Source() +
         " both make the file name " + QuotedPath(ShortText(nameAt(twice->second), kShownPathCharacters)) +
         ": name the pictures by a column that tells them apart, or add {n} to -o";
}

TCsvLabels::TCsvLabels(std::unique_ptr<TCsvColumns> Csv, std::optional<int> CaptionSlot)
    : FCsv(std::move(Csv)), FCaptionSlot(CaptionSlot) {}
TCsvLabels::TCsvLabels(TCsvLabels&&) noexcept = default;
TCsvLabels& TCsvLabels::operator=(TCsvLabels&&) noexcept = default;
TCsvLabels::~TCsvLabels() = default;

std::variant<TCsvLabels, std::string> TCsvLabels::Plan(std::string_view Bytes,
                                                       const std::optional<std::string>& DataColumn,
                                                       const std::optional<std::string>& CaptionColumn,
                                                       std::string_view Source, TCsvDialect Dialect) {
  auto opened = TCsvColumns::Open(Bytes, Source, Dialect);
  if (const auto* message = std::get_if<std::string>(&opened)) return *message;
  auto csv = std::move(std::get<std::unique_ptr<TCsvColumns>>(opened));
  // The data column is slot 0.
  csv->Want("--data-column", DataColumn);
  std::optional<int> captions;
  if (CaptionColumn) captions = csv->Want("--caption-column", CaptionColumn);
  if (auto message = csv->CheckRecords()) return *message;
  if (auto message = csv->FindColumns()) return *message;
  return TCsvLabels(std::move(csv), captions);
}

std::size_t TCsvLabels::Count() const { return FCsv->Count(); }

void TCsvLabels::Rewind() { FCsv->Rewind(); }

bool TCsvLabels::Next(TLabelRecord& Label) {
  if (!FCsv->Next()) return false;
  Label.Line = FCsv->Record().Line;
  Label.Text.assign(FCsv->Field(0));
  if (FCaptionSlot) {
    Label.Caption.emplace(FCsv->Field(*FCaptionSlot));
  } else {
    Label.Caption.reset();
  }
  return true;
}

}  // namespace korvane::cli
