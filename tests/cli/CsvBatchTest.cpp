// Named batches in process: CSV as RFC 4180 has it, and the file names a
// -o pattern makes of its records (or the message why it cannot).

#include "Csv.h"
#include "CsvBatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvane::cli {
namespace {

using TFields = std::vector<std::vector<std::string>>;

// The records of a plan, or its message.
std::variant<std::vector<TNamedRecord>, std::string> NamedRecords(std::variant<TNamedBatch, std::string> Plan) {
  // The message is copied out because Plan is this function's own parameter and goes when it
  // returns. Callers can then compare a refused plan by its text.
  if (auto* message = std::get_if<std::string>(&Plan)) return *message;
  std::vector<TNamedRecord> records;
  // One record is filled again by each Next, so the copy that push_back makes is what keeps the
  // earlier ones. The loop ends when Next returns false.
  TNamedRecord record;
  while (std::get<TNamedBatch>(Plan).Next(record)) records.push_back(record);
  return records;
}
// The same draining for a sheet's labels: a plan that failed comes back as its message, any other
// as the full list, in the order Next gives them.
std::variant<std::vector<TLabelRecord>, std::string> Labels(std::variant<TCsvLabels, std::string> Plan) {
  if (auto* message = std::get_if<std::string>(&Plan)) return *message;
  std::vector<TLabelRecord> labels;
  TLabelRecord label;
  while (std::get<TCsvLabels>(Plan).Next(label)) labels.push_back(label);
  return labels;
}

// The dialect of a case: what it gives, the rest detected.
struct TGiven {
  // Left empty, a member is handed to DetectCsvDialect as an empty optional and the value comes
  // from the file's bytes. The two are independent, so a case can fix the delimiter and still have
  // the character set detected.
  std::optional<char> Delimiter;
  std::optional<TCsvCharset> Charset;
};

// "имя;текст\nЖ;ё №1\n" in Windows-1251.
const std::string kRussian1251 =
    "\xE8\xEC\xFF;\xF2\xE5\xEA\xF1\xF2\n\xC6;\xB8 \xB9"
    "1\n";

// Each case goes through DetectCsvDialect and then ParseCsv on the same bytes, and is compared
// twice: by the decoded fields and by the line each record starts on. The expected text is UTF-8
// whatever the input was in, so the Windows-1251 cases check the conversion too.
TEST(CsvBatchTest, ReadsCsvAsRfc4180HasIt) {
  const struct {
    std::string Name;
    std::string Csv;
    TFields Records;
    std::vector<std::size_t> Lines;  // where each record starts
    // The default lets a row leave this out and have both detected. {{}, TCsvCharset::Windows1251}
    // fixes the character set alone, {';', {}} the delimiter alone.
    TGiven Given = {};
  } cases[] = {
      {"plain, LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"CR LF, no final line end", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"quotes hold commas", "a\n\"x, y\",z\n", {{"a"}, {"x, y", "z"}}, {1, 2}},
      {"doubled quotes", "\"say \"\"hi\"\"\"\n", {{"say \"hi\""}}, {1}},
      {"line breaks inside quotes",
       "a,b\n\"one\ntwo\r\nthree\",x\ny,z\n",
       {{"a", "b"}, {"one\ntwo\r\nthree", "x"}, {"y", "z"}},
       {1, 2, 5}},
      {"empty fields", ",\n\"\",\n", {{"", ""}, {"", ""}}, {1, 2}},
      {"a comma at the very end", "a,", {{"a", ""}}, {1}},
      {"an empty line is a record", "a\n\nb\n", {{"a"}, {""}, {"b"}}, {1, 2, 3}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFимя,текст\nЖ,ё\n", {{"имя", "текст"}, {"Ж", "ё"}}, {1, 2}},
      {"a quote inside a bare field is kept", "5\" disk,x\n", {{"5\" disk", "x"}}, {1}},
      {"nothing", "", {}, {}},
      // Spreadsheets' other dialects: the delimiter the header line has
      // most of outside quotes, the character set UTF-8 if it is that.
      {"semicolons", "имя;текст\nАнна;\"a; b\"\n", {{"имя", "текст"}, {"Анна", "a; b"}}, {1, 2}},
      {"tabs", "a\tb\n1\t\"x\ty\"\n", {{"a", "b"}, {"1", "x\ty"}}, {1, 2}},
      {"a tie is commas", "a;b,c\n1;2,3\n", {{"a;b", "c"}, {"1;2", "3"}}, {1, 2}},
      {"quoted delimiters of the header do not count", "\"a;b;c\",d\n1,2\n", {{"a;b;c", "d"}, {"1", "2"}}, {1, 2}},
      {"semicolons after a byte-order mark",
       "\xEF\xBB\xBF"
       "a;b\n1;2\n",
       {{"a", "b"}, {"1", "2"}},
       {1, 2}},
      {"Windows-1251", kRussian1251, {{"имя", "текст"}, {"Ж", "ё №1"}}, {1, 2}},
      {"Windows-1251 given", kRussian1251, {{"имя", "текст"}, {"Ж", "ё №1"}}, {1, 2}, {{}, TCsvCharset::Windows1251}},
      {"Windows-1251 in quotes, doubled quotes",
       "a;b\n\"\xC6;\"\"\x88\"\"\";x\n",
       {{"a", "b"}, {"Ж;\"€\"", "x"}},
       {1, 2}},
      // What is UTF-8 is taken as UTF-8; said otherwise, as said.
      {"UTF-8 is UTF-8", "\xD0\xB0\n", {{"а"}}, {1}},
      {"cp1251 said", "\xD0\xB0\n", {{"Р°"}}, {1}, {{}, TCsvCharset::Windows1251}},
      {"the delimiter said", "a,b;c\n", {{"a,b", "c"}}, {1}, {';', {}}},
      {"tab said", "a;b\tc\n", {{"a;b", "c"}}, {1}, {'\t', {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // What is given wins over what the bytes suggest. The bytes D0 B0 are valid UTF-8 and come out
    // as one Cyrillic letter when detected, but as the two characters "Р°" when Windows-1251 is
    // given.
    const auto parsed = ParseCsv(c.Csv, DetectCsvDialect(c.Csv, c.Given.Delimiter, c.Given.Charset));
    // ASSERT rather than EXPECT, since std::get below would throw on the other alternative; it
    // leaves the whole test, so later cases do not run. The streamed std::get<TCsvError> is
    // evaluated only when the assertion fails, that is, when the error is there to be read.
    ASSERT_TRUE(std::holds_alternative<std::vector<TCsvRecord>>(parsed)) << std::get<TCsvError>(parsed).Message;
    TFields fields;
    std::vector<std::size_t> lines;
    for (const TCsvRecord& record : std::get<std::vector<TCsvRecord>>(parsed)) {
      // Fields and lines go into two lists so that each is compared whole. A record too many or
      // too few then shows up as a difference instead of an index out of range.
      fields.push_back(record.Fields);
      lines.push_back(record.Line);
    }
    EXPECT_EQ(fields, c.Records);
    EXPECT_EQ(lines, c.Lines);
  }
}

// The counterpart of the test above: the same two calls, but the parse has to end in a TCsvError,
// and both its line and its exact wording are checked.
TEST(CsvBatchTest, RefusesCsvThatIsNotWellFormed) {
  // Shared by the cases in which bytes are read as UTF-8 and are not, whether UTF-8 was given or a
  // byte-order mark decided it.
  const std::string notUtf8 = "a field is not UTF-8 text (a file in Windows-1251 takes --csv-charset cp1251)";
  const struct {
    std::string Csv;
    std::size_t Line;
    std::string Message;
    // UTF-8 has to be given for kRussian1251 to be refused. Left to detection, the same bytes are
    // taken as Windows-1251 and parse well, as the test above shows.
    TGiven Given = {};
  } cases[] = {
      {"a\nb\n\"open\nstill open\n", 3, "a quoted field has no closing quote"},
      {"a\n\"x\"y\n", 2, "a quoted field goes on after its closing quote (a quote inside it is written \"\")"},
      {"a;b\n\"x;\"y\n", 2, "a quoted field goes on after its closing quote (a quote inside it is written \"\")"},
      // Never text of the wrong characters: a field that is not text in
      // the character set is refused with its line.
      {kRussian1251, 1, notUtf8, {{}, TCsvCharset::Utf8}},
      {"name\nok\n\"two\nlines \xFF\"\n", 4, notUtf8, {{}, TCsvCharset::Utf8}},
      {"\xEF\xBB\xBFname\n\xFF\n", 2, notUtf8},  // a byte-order mark says UTF-8
      {"a\n\xE8\x98\n", 2,
       "a field holds the byte 0x98, which is no character in Windows-1251 (a file in UTF-8 takes --csv-charset "
       "utf-8)"},
      {"\xEF\xBB\xBF"
       "a\n",
       1,
       "the file starts with the byte-order mark of UTF-8, not Windows-1251 (leave out --csv-charset)",
       {{}, TCsvCharset::Windows1251}},
  };
  for (const auto& c : cases) {
    // These cases have no name, so the CSV itself marks a failure.
    SCOPED_TRACE(c.Csv);
    const auto parsed = ParseCsv(c.Csv, DetectCsvDialect(c.Csv, c.Given.Delimiter, c.Given.Charset));
    // Guards the two std::get<TCsvError> calls below, which would throw if the parse had
    // succeeded.
    ASSERT_TRUE(std::holds_alternative<TCsvError>(parsed));
    EXPECT_EQ(std::get<TCsvError>(parsed).Line, c.Line);
    EXPECT_EQ(std::get<TCsvError>(parsed).Message, c.Message);
  }
}

// Each case is planned from CSV text, a pattern and an optional data column, then read to its end
// through NamedRecords. Problems with the header, the quoting or repeated names have to surface as
// the plan's message, before any record is handed out.
TEST(CsvBatchTest, NamesEveryRecordOrSaysWhyNot) {
  struct TNamed {
    std::size_t Line;
    std::string Text;
    // The name after the field was made safe. Slashes, control characters and a leading dot or
    // dash turn into "_", so "../../etc/passwd" becomes "_._.._etc_passwd". The slash in
    // "out/{name}.png" belongs to the pattern and stays. An empty field, or one the record is too
    // short to have, gives the bare line number, such as "3.png".
    std::string Name;
  };
  const struct {
    std::string Name;
    std::string Csv;
    std::string Pattern;
    // With nullopt the first column supplies the text. A name that is given has to be in the
    // header, or the plan is refused.
    std::optional<std::string> DataColumn;
    std::vector<TNamed> Records;  // when the batch can be made
    // This member decides how a row is judged: when it is not empty the plan must fail with
    // exactly this text, and Records is not looked at. A row that expects success must leave it
    // empty.
    std::string Message;          // when not
  } cases[] = {
      {"the first column is the text",
       "text,name\nHello,a\nWorld,b\n",
       "out/{name}.png",
       std::nullopt,
       {{2, "Hello", "out/a.png"}, {3, "World", "out/b.png"}},
       ""},
      {"--data-column", "name,text\na,Hello\n", "{name}.png", "text", {{2, "Hello", "a.png"}}, ""},
      {"the first column names the file too",
       "name\nx\ny\n",
       "{name}.png",
       std::nullopt,
       {{2, "x", "x.png"}, {3, "y", "y.png"}},
       ""},
      {"--data-column names the file too", "t,name\nx,a\n", "{name}-{t}.png", "name", {{2, "a", "a-x.png"}}, ""},
      {"{n} is the line, padded to the last",
       "t\nx\n\"y\nz\"\n" + std::string(8, '\n') + "w\n",
       "{n}-{n:3}.svg",
       std::nullopt,
       {{2, "x", "02-002.svg"},
        {3, "y\nz", "03-003.svg"},
        {5, "", "05-005.svg"},
        {6, "", "06-006.svg"},
        {7, "", "07-007.svg"},
        {8, "", "08-008.svg"},
        {9, "", "09-009.svg"},
        {10, "", "10-010.svg"},
        {11, "", "11-011.svg"},
        {12, "", "12-012.svg"},
        {13, "w", "13-013.svg"}},
       ""},
      {"a name climbing out of its folder",
       "t,name\nx,../../etc/passwd\n",
       "out/{name}.png",
       std::nullopt,
       {{2, "x", "out/_._.._etc_passwd.png"}},
       ""},
      {"a leading dash, dot and control characters",
       "t,name\nx,-rf\ny,.hidden\nz,a\tb\x7F\n",
       "{name}",
       std::nullopt,
       {{2, "x", "_rf"}, {3, "y", "_hidden"}, {4, "z", "a_b_"}},
       ""},
      {"an empty name is the line number",
       "t,name\nx,\ny\n",
       "{name}.png",
       std::nullopt,
       {{2, "x", "2.png"}, {3, "y", "3.png"}},
       ""},
      {"a column the pattern names is missing",
       "t,name\nx,a\n",
       "{nmae}.png",
       std::nullopt,
       {},
       "-o names the column \"nmae\", which the header of \"f.csv\" does not have (its columns: \"t\", \"name\")"},
      {"a missing data column",
       "t,name\nx,a\n",
       "{name}.png",
       "text",
       {},
       "--data-column names the column \"text\", which the header of \"f.csv\" does not have (its columns: \"t\", "
       "\"name\")"},
      {"two lines make one name",
       "t,name\nx,a\ny,b\nz,a\n",
       "{name}.png",
       std::nullopt,
       {},
       "lines 2 and 4 of \"f.csv\" both make the file name \"a.png\": name the pictures by a column that tells them "
       "apart, or add {n} to -o"},
      {"names that only differ before they are made safe",
       "t,name\nx,a/b\ny,a_b\n",
       "{name}.png",
       std::nullopt,
       {},
       "lines 2 and 3 of \"f.csv\" both make the file name \"a_b.png\": name the pictures by a column that tells "
       "them apart, or add {n} to -o"},
      {"no header", "", "{n}.png", std::nullopt, {}, "\"f.csv\" has no header line naming its columns"},
      {"a broken quote",
       "t\n\"x\n",
       "{n}.png",
       std::nullopt,
       {},
       "line 2 of \"f.csv\": a quoted field has no closing quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The file's display name is passed with its quotation marks already on, and the expected
    // messages show it as it is, with one pair of quotes.
    const auto plan = NamedRecords(TNamedBatch::Plan(c.Csv, c.Pattern, c.DataColumn, "\"f.csv\""));
    if (!c.Message.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(plan));
      EXPECT_EQ(std::get<std::string>(plan), c.Message);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<TNamedRecord>>(plan)) << std::get<std::string>(plan);
    const auto& records = std::get<std::vector<TNamedRecord>>(plan);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(records.size(), c.Records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].Line, c.Records[i].Line) << i;
      EXPECT_EQ(records[i].Text, c.Records[i].Text) << i;
      EXPECT_EQ(records[i].Name, c.Records[i].Name) << i;
    }
  }
}

// The labels of a CSV sheet: the data column's text and the caption
// column's field, in the order of the records.
TEST(CsvBatchTest, LabelsOfASheet) {
  struct TLabel {
    std::size_t Line;
    std::string Text;
    // nullopt means no caption column was asked for, which differs from a caption that is empty.
    std::optional<std::string> Caption;
  };
  const std::string csv = "name,wifi\nA,WIFI:S:a;;\n\"B\nC\",WIFI:S:b;;\nshort\n";
  const struct {
    std::string Name;
    // Column names are matched with their case: "Name" is refused although the header has "name".
    std::optional<std::string> DataColumn, CaptionColumn;
    std::vector<TLabel> Labels;  // when the sheet can be made
    std::string Message;         // when not
  } cases[] = {
      {"the first column, no caption column",
       std::nullopt,
       std::nullopt,
       {{2, "A", std::nullopt}, {3, "B\nC", std::nullopt}, {5, "short", std::nullopt}},
       ""},
      {"both columns", "wifi", "name", {{2, "WIFI:S:a;;", "A"}, {3, "WIFI:S:b;;", "B\nC"}, {5, "", "short"}}, ""},
      {"a missing caption column",
       "wifi",
       "Name",
       {},
       "--caption-column names the column \"Name\", which the header of \"f.csv\" does not have (its columns: "
       "\"name\", \"wifi\")"},
      {"a missing data column",
       "text",
       "name",
       {},
       "--data-column names the column \"text\", which the header of \"f.csv\" does not have (its columns: "
       "\"name\", \"wifi\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto plan = Labels(TCsvLabels::Plan(csv, c.DataColumn, c.CaptionColumn, "\"f.csv\""));
    if (!c.Message.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(plan));
      EXPECT_EQ(std::get<std::string>(plan), c.Message);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<TLabelRecord>>(plan)) << std::get<std::string>(plan);
    const auto& labels = std::get<std::vector<TLabelRecord>>(plan);
    ASSERT_EQ(labels.size(), c.Labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i].Line, c.Labels[i].Line) << i;
      EXPECT_EQ(labels[i].Text, c.Labels[i].Text) << i;
      // Optionals are compared as such, so an empty string where nullopt is expected fails.
      EXPECT_EQ(labels[i].Caption, c.Labels[i].Caption) << i;
    }
  }
}

// Count copies of Text end to end; a Count of 0 gives an empty string.
std::string Repeated(const std::string& Text, std::size_t Count) {
  std::string out;
  for (std::size_t i = 0; i < Count; ++i) out += Text;
  return out;
}

// "t,name" and Count records "x,r<i>" (lines 2 on), then Extra.
std::string NamedRows(std::size_t Count, const std::string& Extra = "") {
  std::string csv = "t,name\n";
  for (std::size_t i = 0; i < Count; ++i) csv += "x,r" + std::to_string(i) + "\n";
  return csv + Extra;
}

// Files made to cost much: what planning holds stays within the budget of
// the check for names made twice, however many records, fields or columns
// (before: 16 MiB of line ends took 5.3 GB, 16 MiB of commas 1 GB).
TEST(CsvBatchTest, HostileFilesStayWithinTheBudget) {
  const std::size_t mebibyte = std::size_t{1} << 20;
  // Two runs of half a mebibyte with a doubled quote between them. The field's value has one quote
  // there, so it is not one unbroken piece of the file's bytes, and its case is allowed two
  // mebibytes instead of the bare 1024 bytes.
  const std::string quoted = "\"" + std::string(mebibyte / 2, 'q') + "\"\"" + std::string(mebibyte / 2, 'q') + "\"";
  const struct {
    std::string Name;
    std::string Csv;
    std::string Pattern;
    // With 0 the case of empty records may hold as much as its CSV is long, which is a mebibyte
    // plus 5 bytes for "name\n", and 1024 more. With 4096 the ceiling is 4096 + 1024 however long
    // the file is.
    std::size_t Budget;
    // The header is not counted: of a mebibyte of line ends the first is an empty header line,
    // which leaves mebibyte - 1 records. A 0 has two meanings, told apart by Turns: with turns it
    // marks a refused plan, without them a good plan that has a header and no records.
    std::size_t Records;
    // Compared exactly, unlike MostHeld, which is a ceiling. It is 0 in the cases whose pattern
    // has {n}, as line numbers cannot repeat, and in the one with a single record, which has
    // nothing to clash with.
    std::size_t Turns;     // of the check; 0: none needed
    std::size_t MostHeld;  // bytes planning may hold
  } cases[] = {
      {"a mebibyte of line ends, named by the line", std::string(mebibyte, '\n'), "{n}.png", 0, mebibyte - 1, 0, 1024},
      {"a mebibyte of empty records, named by a column", "name\n" + std::string(mebibyte, '\n'), "{name}.png", 0,
       mebibyte, 9, mebibyte + 5 + 1024},
      {"64 KiB of them in a budget of 4 KiB", "name\n" + std::string(64 * 1024, '\n'), "{name}.png", 4096, 64 * 1024,
       190, 4096 + 1024},
      {"64 KiB of records of one name in a budget of 4 KiB (refused)", "name\n" + Repeated("x\n", 32 * 1024),
       "{name}.png", 4096, 0, 95, 4096 + 1024},
      {"a header of a mebibyte of columns", std::string(mebibyte, ','), "{n}.png", 0, 0, 0, 1024},
      {"a record of a mebibyte of fields", "a,b\n" + std::string(mebibyte, ',') + "x\n", "{b}-{n}.png", 0, 1, 0, 1024},
      {"a field of a mebibyte with a doubled quote", "t,name\n" + quoted + ",x\n", "{name}.png", 0, 1, 0,
       2 * mebibyte + 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Made anew for each case, so no figures carry over from the one before. Plan fills it through
    // the pointer.
    TPlanCost cost;
    auto plan = TNamedBatch::Plan(c.Csv, c.Pattern, std::nullopt, "\"f.csv\"", c.Budget, &cost);
    // Both costs are checked before the outcome is looked at, so a refused plan is held to its
    // limits as well.
    EXPECT_EQ(cost.Turns, c.Turns);
    EXPECT_LE(cost.Bytes, c.MostHeld);
    if (c.Records == 0 && c.Turns > 0) {
      // Records that all make one name: found once a turn's room is full.
      ASSERT_TRUE(std::holds_alternative<std::string>(plan));
      EXPECT_TRUE(std::get<std::string>(plan).starts_with("lines 2 and 3 of \"f.csv\" both make the file name"));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<TNamedBatch>(plan)) << std::get<std::string>(plan);
    // A reference, since Next moves the batch on; the plan is not const for the same reason.
    TNamedBatch& batch = std::get<TNamedBatch>(plan);
    // Count is asked before anything is read, and reading to the end must then give the same
    // number. That catches a count and a reader that disagree on what a record is, for instance on
    // empty lines.
    EXPECT_EQ(batch.Count(), c.Records);
    std::size_t read = 0;
    for (TNamedRecord record; batch.Next(record);) ++read;
    EXPECT_EQ(read, c.Records);
  }
  // A sheet's labels are read again as often as it needs them.
  auto labels = TCsvLabels::Plan("name\n" + std::string(mebibyte, '\n'), std::nullopt, "name", "\"f.csv\"");
  // Needed before std::get, which would throw if the plan held a message.
  ASSERT_TRUE(std::holds_alternative<TCsvLabels>(labels));
  EXPECT_EQ(std::get<TCsvLabels>(labels).Count(), mebibyte);
}

// Two records that make one name are found whichever turn of the check
// takes them, and the message names the first record that repeats a name
// and the earliest one with that name.
TEST(CsvBatchTest, FindsTheFirstNameMadeTwiceInAnyTurn) {
  const struct {
    std::string Name;
    std::string Csv;
    // Holds just the part that differs between cases; the advice that ends the message is added
    // where it is compared.
    std::string Message;  // empty: no name made twice
  } cases[] = {
      {"five thousand names", NamedRows(5000), ""},
      {"the last repeats the first", NamedRows(5000, "x,r0\n"),
       "lines 2 and 5002 of \"f.csv\" both make the file name \"r0.png\""},
      {"of two repeats the earlier", NamedRows(1000, "x,r500\nx,r3\n"),
       "lines 502 and 1002 of \"f.csv\" both make the file name \"r500.png\""},
      {"an empty field gives its line", "t,name\nx,7\nx,\nx,\nx,\nx,\nx,\n",
       "lines 2 and 7 of \"f.csv\" both make the file name \"7.png\""},
      {"a quoted field like a plain one", NamedRows(3000, "x,\"r2999\"\n"),
       "lines 3001 and 3002 of \"f.csv\" both make the file name \"r2999.png\""},
      {"five thousand of one name", "t,name\n" + Repeated("x,a\n", 5000),
       "lines 2 and 3 of \"f.csv\" both make the file name \"a.png\""},
  };
  for (const auto& c : cases) {
    for (const std::size_t budget : {std::size_t{0}, std::size_t{4096}}) {
      SCOPED_TRACE(c.Name + ", budget " + std::to_string(budget));
      TPlanCost cost;
      const auto plan = TNamedBatch::Plan(c.Csv, "{name}.png", std::nullopt, "\"f.csv\"", budget, &cost);
      // A budget below kMinNameCheckBudget counts as that minimum, so the limit for 0 is the
      // minimum and not nothing. The 1024 bytes are the same allowance as in the test above.
      EXPECT_LE(cost.Bytes, std::max(budget, kMinNameCheckBudget) + 1024);
      // No message expected: the plan must hold a batch, and its records are not read here.
      if (c.Message.empty()) {
        ASSERT_TRUE(std::holds_alternative<TNamedBatch>(plan)) << std::get<std::string>(plan);
        continue;
      }
      ASSERT_TRUE(std::holds_alternative<std::string>(plan));
      EXPECT_EQ(std::get<std::string>(plan),
                c.Message + ": name the pictures by a column that tells them apart, or add {n} to -o");
    }
  }
}

// A message is a line however long the names it shows: a column or file
// name is cut with an ellipsis, and a header's columns listed as far as a
// line takes them (before: a missing column listed all of a million).
TEST(CsvBatchTest, MessagesStayALine) {
  std::string wide;
  // The comma goes before each name but the first, as a leading one would add an empty column and
  // make the total 100001.
  for (int i = 0; i < 100000; ++i) wide += (i > 0 ? "," : "") + std::string("c") + std::to_string(i);
  // Far longer than either cut: the expected messages keep 40 characters of a column name and 160
  // of a file name, and then show an ellipsis. In the file name the ".png" is cut off with the
  // rest.
  const std::string longName(100000, 'y');
  const struct {
    std::string Name;
    std::string Csv;
    std::string Pattern;
    std::optional<std::string> DataColumn;
    // Compared in full, so the places where text is cut are fixed by these cases. The list of
    // columns stops after "c15" and gives the total, while the header of two columns is listed to
    // its end and has no total.
    std::string Message;
  } cases[] = {
      {"a missing column of a hundred thousand", wide + "\nx\n", "{nope}.png", std::nullopt,
       "-o names the column \"nope\", which the header of \"f.csv\" does not have (its columns: \"c0\", \"c1\", "
       "\"c2\", \"c3\", \"c4\", \"c5\", \"c6\", \"c7\", \"c8\", \"c9\", \"c10\", \"c11\", \"c12\", \"c13\", \"c14\", "
       "\"c15\", \u2026 100000 in all)"},
      {"a long name asked for and in the header", "t," + longName + "\nx\n", "{n}.png", std::string(100000, 'z'),
       "--data-column names the column \"" + std::string(40, 'z') +
           "\u2026\", which the header of \"f.csv\" does "
           "not have (its columns: \"t\", \"" +
           std::string(40, 'y') + "\u2026\")"},
      {"a long file name made twice", "t,name\nx," + longName + "\nx," + longName + "\n", "{name}.png", std::nullopt,
       "lines 2 and 3 of \"f.csv\" both make the file name \"" + std::string(160, 'y') +
           "\u2026\": name the pictures by a column that tells them apart, or add {n} to -o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Budget and cost are left to their defaults, as the wording alone is tested and each case is
    // refused.
    const auto plan = TNamedBatch::Plan(c.Csv, c.Pattern, c.DataColumn, "\"f.csv\"");
    ASSERT_TRUE(std::holds_alternative<std::string>(plan));
    EXPECT_EQ(std::get<std::string>(plan), c.Message);
  }
}

}  // namespace
}  // namespace korvane::cli
