/*
 * Cuts CSV bytes held in memory into records and gives out their fields as UTF-8. The dialect is
 * settled before reading, by DetectCsvDialect or by the caller, and the reader keeps it. Next
 * scans one record from FAt on and passes each field through Hand, which checks or converts it
 * before the visitor sees it. FAt and FLine together are the reading position and must move in
 * step; Seek sets both. ParseCsv runs the same reader to its end and copies the fields out.
 */
#include "Csv.h"

#include "encoders/Win1251Encoder.h"
#include "qrcode/Utf8.h"

#include <array>
#include <cstdint>

namespace korvane::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TCsvDialect DetectCsvDialect(std::string_view Bytes, std::optional<char> Delimiter,
                             std::optional<TCsvCharset> Charset) {
  TCsvDialect dialect;
  if (Delimiter) {
    dialect.Delimiter = *Delimiter;
  } else {
    // The header line up to its first line end outside quotes.
    constexpr std::array<char, 3> kDelimiters = {',', ';', '\t'};
    std::array<std::size_t, 3> counts{};
    bool quoted = false;
    for (std::size_t at = Bytes.starts_with(kByteOrderMark) ? 3 : 0; at < Bytes.size(); ++at) {
      const char c = Bytes[at];
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '\n') break;
      for (std::size_t i = 0; i < kDelimiters.size(); ++i) counts[i] += c == kDelimiters[i] ? 1 : 0;
    }
    std::size_t most = 0;
    // Only a strictly greater count takes over, so a tie goes to the delimiter listed first:
    // counts of 0, 3 and 3 give ";".
    for (std::size_t i = 1; i < kDelimiters.size(); ++i) most = counts[i] > counts[most] ? i : most;
    dialect.Delimiter = kDelimiters[most];
  }
  if (Charset) {
    dialect.Charset = *Charset;
  } else {
    dialect.Charset =
        Bytes.starts_with(kByteOrderMark) || IsValidUtf8(Bytes) ? TCsvCharset::Utf8 : TCsvCharset::Windows1251;
  }
  return dialect;
}

// FRecord is initialised from FAt, which works because FAt is declared before it.
TCsvReader::TCsvReader(std::string_view Bytes, TCsvDialect Dialect)
    : FBytes(Bytes),
      FDialect(Dialect),
      FAt(Dialect.Charset == TCsvCharset::Utf8 && Bytes.starts_with(kByteOrderMark) ? 3 : 0),
      FRecord{FAt, 1} {}

bool TCsvReader::Hand(const TFieldVisitor& Field, std::size_t Column, std::string_view Text) {
  if (FDialect.Charset == TCsvCharset::Utf8) {
    if (!IsValidUtf8(Text)) {
      FError = {FLine, "a field is not UTF-8 text (a file in Windows-1251 takes --csv-charset cp1251)"};
      return false;
    }
    Field(Column, Text);
    return true;
  }
  FConverted.clear();
  for (const char c : Text) {
    const char16_t ch = Win1251Character(static_cast<std::uint8_t>(c));
    // A result of 0 marks a byte without a character, except for the byte 0 itself, which passes
    // as U+0000.
    if (ch == 0 && c != 0) {
      FError = {FLine,
                "a field holds the byte 0x98, which is no character in Windows-1251 (a file in UTF-8 takes "
                "--csv-charset utf-8)"};
      return false;
    }
    if (ch < 0x80) {
      FConverted += static_cast<char>(ch);
    } else if (ch < 0x800) {
      // Two bytes, the upper 5 bits and then the lower 6: U+041F becomes 0xD0 0x9F.
      FConverted += static_cast<char>(0xC0 | ch >> 6);
      FConverted += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      FConverted += static_cast<char>(0xE0 | ch >> 12);
      FConverted += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
      FConverted += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  Field(Column, FConverted);
  return true;
}

// The length of the line end at At (1 for LF, 2 for CR LF), or 0.
std::size_t TCsvReader::LineEnd(std::size_t At) const {
  if (At < FBytes.size() && FBytes[At] == '\n') return 1;
  // A CR without an LF gives 0, so it stays text in an unquoted field and is a fault after a
  // closing quote.
  if (At + 1 < FBytes.size() && FBytes[At] == '\r' && FBytes[At + 1] == '\n') return 2;
  return 0;
}

// Record() goes on giving the record read before until Next is called.
void TCsvReader::Seek(TCsvPlace Place) {
  FAt = Place.Offset;
  FLine = Place.Line;
}

TCsvReader::TResult TCsvReader::Next(const TFieldVisitor& Field) {
  // The end is tested only here, before a record: in "a," at the end of the bytes, the loop below
  // still hands on an empty second field.
  if (FAt >= FBytes.size()) return TResult::End;
  if (FAt == 0 && FDialect.Charset != TCsvCharset::Utf8 && FBytes.starts_with(kByteOrderMark)) {
    FError = {1, "the file starts with the byte-order mark of UTF-8, not Windows-1251 (leave out --csv-charset)"};
    return TResult::Failed;
  }
  FRecord = {FAt, FLine};
  for (std::size_t column = 0;; ++column) {
    if (FAt < FBytes.size() && FBytes[FAt] == '"') {
      // FLine moves on with each LF inside the quotes, so the opening line is kept for the message
      // about a missing closing quote.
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
      if (FAt < FBytes.size() && FBytes[FAt] != FDialect.Delimiter && LineEnd(FAt) == 0) {
        FError = {FLine, "a quoted field goes on after its closing quote (a quote inside it is written \"\")"};
        return TResult::Failed;
      }
      if (doubled) {
        FUndoubled.clear();
        // The scan above let quotes through only in pairs, so after copying one the next byte is
        // its twin and is skipped: a""b becomes a"b.
        for (std::size_t i = 0; i < quoted.size(); ++i) {
          FUndoubled += quoted[i];
          if (quoted[i] == '"') ++i;
        }
      }
      if (!Hand(Field, column, doubled ? std::string_view(FUndoubled) : quoted)) return TResult::Failed;
    } else {
      const std::size_t start = FAt;
      // The field ends at a delimiter or a line end: the first delimiter or
      // LF, a CR before that LF left out.
      while (FAt < FBytes.size() && FBytes[FAt] != FDialect.Delimiter && FBytes[FAt] != '\n') ++FAt;
      std::size_t end = FAt;
      if (end < FBytes.size() && FBytes[end] == '\n' && end > start && FBytes[end - 1] == '\r') --end;
      // Back on the CR, if there was one, so that LineEnd below takes CR LF as a whole: for "ab"
      // CR LF the scan stops at 3, the field is "ab" and FAt becomes 2.
      FAt = end;
      if (!Hand(Field, column, FBytes.substr(start, end - start))) return TResult::Failed;
    }
    if (FAt < FBytes.size() && FBytes[FAt] == FDialect.Delimiter) {
      ++FAt;
      continue;
    }
    // At the end of the bytes this adds 0, so a last record without a line end is still complete.
    FAt += LineEnd(FAt);
    ++FLine;
    return TResult::Record;
  }
}

// A fault drops the records gathered so far and returns the error alone.
std::variant<std::vector<TCsvRecord>, TCsvError> ParseCsv(std::string_view Bytes, TCsvDialect Dialect) {
  std::vector<TCsvRecord> records;
  TCsvReader reader(Bytes, Dialect);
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
