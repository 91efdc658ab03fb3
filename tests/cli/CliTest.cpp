// korvane-cli as a user runs it: the built program is started with
// arguments and standard input, and its output, messages, exit status and
// picture files are checked; the symbols it prints or saves are compared
// with the symbol object's grid and read back by zbar.

#include "encoders/TextEncoders.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"

#include "cli/CliRun.h"
#include "support/PictureReaders.h"
#include "support/Process.h"
#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvane {
namespace {

// ---- Running the program ----

using test::TFd;
using test::TRun;
using test::TStdout;

using test::RunCli;

// ---- What the program should print ----

// A symbol object set up as the program sets up its own.
struct TSymbol {
  // Holds the symbol the program's output is compared with. The constructor fills it, and the
  // tests then read its rows, columns, modules and symbol info from it.
  TQuillexQRCode Object;

  // The defaults are what a run without options is expected to use: encoding 0, level L and a
  // quiet zone of 4 modules. Level is a number here and a letter on the command line: 0, 1, 2 and
  // 3 stand for L, M, Q and H, as the rows of the first test pair them.
  TSymbol(const std::u16string& Text, std::int32_t Encoding = 0, std::uint8_t Level = 0, std::int32_t QuietZone = 4) {
    // The encoders are registered before Apply, which is handed the number of the encoding to use.
    RegisterTextEncoders(Object);
    Object.Apply({.Data = Text, .Encoding = Encoding, .ErrorCorrectionLevel = Level, .QuietZone = QuietZone});
  }

  // Walks the grid row by row and writes one character a module and a newline after the last row
  // too, so the result can be compared with the program's output byte for byte. Rows and columns
  // include the quiet zone: a symbol of 21 modules with 4 on both sides gives 29 lines of 29
  // characters.
  std::string Txt() const {
    std::string out;
    for (std::int32_t row = 0; row < Object.Rows(); ++row) {
      for (std::int32_t column = 0; column < Object.Columns(); ++column) {
        out += Object.IsBlack(row, column) ? '#' : '.';
      }
      out += '\n';
    }
    return out;
  }
};

// Splits at '\n' and drops it. A newline at the very end starts no further line, so "a\nb\n" gives
// two lines and the empty text gives none. A '\r' before the newline stays in the line.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The "key: value" lines of --info.
std::map<std::string, std::string> InfoFields(const std::string& Text) {
  // The map is returned by value, so callers may index it with []: a field the program did not
  // print then reads as "" and fails its comparison instead of throwing.
  std::map<std::string, std::string> fields;
  for (const auto& line : Lines(Text)) {
    // The first ": " ends the key, so a value may hold more of them: "filtered: tel: 12" gives the
    // key "filtered" and the value "tel: 12". Lines without the separator are passed over.
    const auto colon = line.find(": ");
    if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

// Reads txt output back with zbar.
std::vector<std::string> DecodeTxt(const std::string& Txt) {
  std::vector<std::vector<bool>> grid;
  for (const auto& line : Lines(Txt)) {
    std::vector<bool> row;
    // True is a dark module. Whatever is not '#' counts as light, so a wrong character in the
    // output shows up as a changed module rather than as an error here.
    for (char c : line) row.push_back(c == '#');
    grid.push_back(row);
  }
  return test::DecodeWithZbar(test::RenderGrey(grid, 3));
}

// A terminal ends its lines with "\r\n".
std::string WithoutCarriageReturns(std::string Text) {
  // Removes the character wherever it stands, not just before a newline. That is enough for symbol
  // output, whose blocks and spaces contain no '\r' of their own.
  std::erase(Text, '\r');
  return Text;
}

// "korvane-cli X.Y.Z\n" with whole numbers X, Y and Z.
bool IsVersionLine(std::string_view Line) {
  const std::string_view prefix = "korvane-cli ";
  // Both ends are checked before the cut below. The prefix ends in a space and the line in a
  // newline, so a line that passes is at least one character longer than the prefix and the
  // subtraction of sizes cannot wrap around.
  if (!Line.starts_with(prefix) || !Line.ends_with('\n')) return false;
  Line = Line.substr(prefix.size(), Line.size() - prefix.size() - 1);
  int numbers = 0;
  // Takes one part between dots a turn; numbers counts the parts finished before the current one.
  // For "1.20.3" the parts start at 0, 2 and 5, and the third is reached with numbers at 2.
  for (std::size_t start = 0;; ++numbers) {
    // After the last dot find gives npos, which min turns into the length, so the last part ends
    // where the text ends.
    const std::size_t dot = std::min(Line.find('.', start), Line.size());
    const std::string_view part = Line.substr(start, dot - start);
    // An empty part refuses "1..2", "1.2." and an empty version alike; the digit test refuses
    // signs, spaces and suffixes such as "3-rc1".
    if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) return false;
    // The last part returns before the loop's increment has counted it, hence the + 1: "1.2"
    // arrives here with numbers at 1 and is refused, since 2 is not 3.
    if (dot == Line.size()) return numbers + 1 == 3;
    start = dot + 1;
  }
}

// Closes the messages of wrong usage, exit status 2. The messages that the tests expect with
// status 1 or 3 come without it, so its presence also tells the two kinds of failure apart.
const std::string kHint = "Try 'korvane-cli --help' for more information.\n";

// The tool refuses Args as wrong usage: exit status 2, nothing on standard
// output, Message (the start of it) and the hint on standard error.
void ExpectUsageError(const std::vector<std::string>& Args, const std::string& Message) {
  // The callers run through tables of rows; the trace names the row in a failure, and the EXPECT
  // checks let the rows after it run as well.
  SCOPED_TRACE(Message);
  const TRun run = RunCli(Args);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Out, "");
  // Only the start is compared, so a row may give the first words of a long message. The newline
  // required before the hint below makes sure that the hint stands on a line of its own.
  EXPECT_TRUE(run.Err.starts_with("korvane-cli: " + Message)) << run.Err;
  EXPECT_TRUE(run.Err.ends_with("\n" + kHint)) << run.Err;
}

// ---- Tests ----

TEST(CliTest, PrintsTheSymbolObjectsGridAsText) {
  // Pairs a command line with the values that a symbol object needs to give the same grid. The
  // rows vary how options are written: apart from their value, joined to it, long with "=", a
  // level in lower case, options after the text, and a text that starts with a dash after "--".
  const struct {
    std::vector<std::string> Args;
    std::u16string Text;
    std::int32_t Encoding;
    std::uint8_t Level;
    std::int32_t QuietZone;
  } cases[] = {
      {{"0123456789"}, u"0123456789", 0, 0, 4},
      {{"-e", "7", "-l", "H", "-q", "0", "Привет, мир"}, u"Привет, мир", 7, 3, 0},
      {{"--level=Q", "--quiet-zone", "2", "--encoding=5", "Grüße 😀"}, u"Grüße 😀", 5, 2, 2},
      {{"-lm", "-q100", "-e2", "HELLO WORLD"}, u"HELLO WORLD", 2, 1, 100},
      {{"-t", "txt", "--", "-5 is a text"}, u"-5 is a text", 0, 0, 4},
      {{"https://example.org/a b", "--encoding", "6"}, u"https://example.org/a b", 6, 0, 4},
      {{""}, u"", 0, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const TRun run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    // The whole output is compared, quiet zone and final newline included, so a difference in
    // version, mask or a single module fails the row.
    EXPECT_EQ(run.Out, TSymbol(c.Text, c.Encoding, c.Level, c.QuietZone).Txt());
  }
}

// Standard input is the source of the text both without a text argument and with "-", and a
// newline at its end is data: dropping it would give another symbol.
TEST(CliTest, ReadsTheWholeOfStandardInput) {
  const std::string text = "first line\nsecond line\n";
  const std::string expected = TSymbol(u"first line\nsecond line\n").Txt();
  for (const auto& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-"}, std::vector<std::string>{"-q", "4", "-"}}) {
    const TRun run = RunCli(args, text);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, expected) << "the trailing newline belongs to the text";
  }
  // More than one pipe's worth of input, every byte of it.
  std::string digits;
  // The product is taken modulo 10 before it is added to '0': i = 0, 1, 2, 3 gives 0, 7, 4, 1. The
  // digits go through all ten values before they repeat, so a piece lost or read twice shifts the
  // pattern. 7089 digits are the most a version 40 symbol holds at level L.
  for (int i = 0; i < 7089; ++i) digits += static_cast<char>('0' + i * 7 % 10);
  // With --info the text comes back in the field "filtered", so what was read can be compared
  // directly, without decoding a grid.
  const TRun big = RunCli({"--info"}, digits);
  EXPECT_EQ(big.ExitCode, 0);
  EXPECT_EQ(InfoFields(big.Out)["filtered"], digits);
  EXPECT_EQ(InfoFields(big.Out)["version"], "40");
  // No input at all is the empty text.
  EXPECT_EQ(RunCli({"-"}).Out, TSymbol(u"").Txt());
}

// Checks the report in two ways: the fields a row lists are compared with fixed values, and
// version, mask and size with those of a symbol object made from the same text and settings.
TEST(CliTest, ReportsWhatWasEncoded) {
  // clang-format off
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    std::u16string Text;
    std::int32_t Encoding;
    std::uint8_t Level;
    // Lists just the fields a row is about. The bit counts follow from the segments. "byte 6,
    // numeric 40" takes 4 + 8 + 48 = 60 bits and 4 + 10 + 134 = 148 bits, together 208; "ECI 26,
    // byte 6" takes 12 + 60 = 72. The second number is what the chosen version holds at that
    // level, 28 or 19 code words of 8 bits.
    std::map<std::string, std::string> Fields;
  } cases[] = {
      {"numeric", {"--info", "01234567890123456789"}, u"01234567890123456789", 0, 0,
       {{"mode", "numeric"}, {"encoding", "0"}, {"level", "L"}, {"filtered", "01234567890123456789"}}},
      {"alphanumeric at H", {"--info", "-l", "H", "HELLO WORLD $%*+-./:"}, u"HELLO WORLD $%*+-./:", 0, 3,
       {{"mode", "alphanumeric"}, {"encoding", "0"}, {"level", "H"}}},
      {"Cyrillic", {"--info", "Съешь же ещё этих мягких французских булок"},
       u"Съешь же ещё этих мягких французских булок", 0, 0,
       {{"mode", "byte"}, {"encoding", "4"}, {"filtered", "Съешь же ещё этих мягких французских булок"}}},
      {"Cyrillic in Windows-1251", {"--info", "-e", "7", "Привет"}, u"Привет", 7, 0,
       {{"mode", "byte"}, {"encoding", "7"}, {"filtered", "Привет"}}},
      {"Latin-1", {"--info", "café"}, u"café", 0, 0,
       {{"mode", "byte"}, {"encoding", "3"}, {"level", "L"}}},
      {"URL form", {"--info", "-e6", "x://a b"}, u"x://a b", 6, 0,
       {{"mode", "byte"}, {"encoding", "6"}, {"filtered", "x://a+b"}, {"segments", "byte 7"}}},
      {"smallest", {"--info", "-e8", "-l", "M", "Order 0123456789012345678901234567890123456789"},
       u"Order 0123456789012345678901234567890123456789", 8, 1,
       {{"mode", "byte"}, {"encoding", "8"}, {"segments", "byte 6, numeric 40"}, {"bits", "208 of 224"}}},
      {"ECI 26", {"--info", "-e", "9", "Жук"}, u"Жук", 9, 0,
       {{"encoding", "9"}, {"segments", "ECI 26, byte 6"}, {"bits", "72 of 152"}}},
      {"ECI 22", {"--info", "-e", "10", "Жук"}, u"Жук", 10, 0,
       {{"encoding", "10"}, {"segments", "ECI 22, byte 3"}, {"filtered", "Жук"}}},
      {"Russian, no Kanji", {"--info", "-e", "8", "Привет, hello 123"}, u"Привет, hello 123", 8, 0,
       {{"segments", "ECI 26, byte 20, numeric 3"}}},
      // What the symbol holds: "?" for the Latin-1 the code page lacks.
      {"Windows-1251 replaces", {"--info", "-e", "7", "café №5 ©"}, u"café №5 ©", 7, 0,
       {{"filtered", "caf? №5 ©"}, {"segments", "byte 9"}}},
      {"ECI 22 replaces", {"--info", "-e", "10", "Жук é"}, u"Жук é", 10, 0,
       {{"filtered", "Жук ?"}, {"segments", "ECI 22, byte 5"}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun run = RunCli(c.Args);
    // Without success there is no report to read, so the test ends here instead of adding a
    // failure for every field.
    ASSERT_EQ(run.ExitCode, 0);
    auto fields = InfoFields(run.Out);
    for (const auto& [key, value] : c.Fields) EXPECT_EQ(fields[key], value) << key;
    // Must be given the same text, encoding and level as the row's arguments; version, mask and
    // lost characters are taken from it below.
    const TSymbol symbol(c.Text, c.Encoding, c.Level);
    const auto& info = symbol.Object.SymbolInfo();
    // A warning exactly when the encoding lost characters.
    EXPECT_EQ(run.Err.empty(), info.LostCharacters == 0) << run.Err;
    EXPECT_EQ(fields["version"], std::to_string(info.Version));
    EXPECT_EQ(fields["mask"], std::to_string(info.Mask));
    // A symbol's side is 17 + 4 * version modules: 21 for version 1 and 177 for version 40. The
    // quiet zone is not counted in this field.
    EXPECT_EQ(fields["modules"], std::to_string(17 + 4 * info.Version));
  }
  // Russian in Kanji segments when asked for.
  EXPECT_EQ(InfoFields(RunCli({"--info", "-e", "8", "--kanji", "all", "Привет, hello 123"}).Out)["segments"],
            "kanji 6, byte 8, numeric 3");
  // Control characters of the text are escaped to keep one field a line.
  const TRun run = RunCli({"--info", "-"}, "tab\there\\\r\n");
  // The tab, the carriage return and the newline each become a backslash and a letter, and the
  // backslash itself is doubled. The doubling keeps a text that really contains a backslash and an
  // "n" apart from one with a newline.
  EXPECT_EQ(InfoFields(run.Out)["filtered"], "tab\\there\\\\\\r\\n");
  // Nine lines are as many as the fields read in this test: mode, encoding, level, filtered,
  // segments, bits, version, mask and modules. A newline let through from the text would make a
  // tenth.
  EXPECT_EQ(Lines(run.Out).size(), 9u);
}

// Closes the circle without the symbol object: the printed characters are turned back into a
// picture and read by a decoder that shares no code with the program's encoder.
TEST(CliTest, TextOutputDecodesBackToTheText) {
  // clang-format off
  const struct {
    std::vector<std::string> Args;
    // Absent where the text is an argument. Where it is given, its final newline is expected in
    // the payload as well.
    std::optional<std::string> Input;
    // The bytes the symbol carries, not the text. Cyrillic under the automatic choice carries a
    // UTF-8 byte-order mark in front, encoding 5 writes UTF-8 without one, and encoding 7 takes
    // one byte a letter.
    std::string Payload;
  } cases[] = {
      {{"Hello, Korvane!"}, std::nullopt, "Hello, Korvane!"},
      {{"-q", "0", "314159265358979323846"}, std::nullopt, "314159265358979323846"},
      {{"-l", "H", "Привет, мир"}, std::nullopt, "\xEF\xBB\xBF" "Привет, мир"},
      {{"-e", "7", "Привет"}, std::nullopt, "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {{"-e", "5"}, "emoji \xF0\x9F\x98\x80\n", "emoji \xF0\x9F\x98\x80\n"},
      {{}, "line one\nline two\n", "line one\nline two\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Payload);
    const TRun run = RunCli(c.Args, c.Input);
    ASSERT_EQ(run.ExitCode, 0);
    // A vector of one string asks for two things: that exactly one symbol was found and that its
    // bytes are the payload and nothing more.
    EXPECT_EQ(DecodeTxt(run.Out), std::vector<std::string>{c.Payload});
  }
}

TEST(CliTest, Utf8OutputPacksTwoRowsIntoEachLine) {
  // A character covers two modules, one above the other. Dark below and light above is 0 + 2 * 1 =
  // 2, the lower half block; dark in both is 3, the full block.
  const std::string block[4] = {" ", "\u2580", "\u2584", "\u2588"};  // by upper + 2 * lower
  const struct {
    std::vector<std::string> Args;
    // The row on a terminal passes no -t: there the program is expected to choose the block
    // characters by itself, where a pipe gets '#' and '.'.
    TStdout Stdout;
    std::int32_t QuietZone;
  } cases[] = {
      {{"-t", "utf8", "utf8 output"}, TStdout::Pipe, 4},              // 29 rows: the last line is half
      {{"--type=utf8", "-q", "1", "utf8 output"}, TStdout::Pipe, 1},  // 23 rows
      {{"-q", "2", "utf8 output"}, TStdout::Terminal, 2},             // the default on a terminal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.front());
    const TRun run = RunCli(c.Args, std::nullopt, c.Stdout);
    ASSERT_EQ(run.ExitCode, 0);
    std::string out = run.Out;
    if (c.Stdout == TStdout::Terminal) out = WithoutCarriageReturns(out);
    const TSymbol symbol(u"utf8 output", 0, 0, c.QuietZone);
    std::string expected;
    // Goes down two rows a line. Built from the object's grid, the expected text does not depend
    // on how the program pairs its rows.
    for (std::int32_t row = 0; row < symbol.Object.Rows(); row += 2) {
      for (std::int32_t column = 0; column < symbol.Object.Columns(); ++column) {
        // IsBlack is used as 0 or 1 to pick the glyph. With 29 rows the last turn has row 28 and
        // also asks for row 29, just below the grid; it has to read as light there, which leaves
        // the lower half of the last line blank.
        expected += block[symbol.Object.IsBlack(row, column) + 2 * symbol.Object.IsBlack(row + 1, column)];
      }
      expected += '\n';
    }
    // Half the rows, rounded up: 29 rows give 15 lines, 23 give 12 and 25 give 13. Checked before
    // the text so that a wrong count is reported as a number and not just as two long strings.
    EXPECT_EQ(Lines(out).size(), static_cast<std::size_t>((symbol.Object.Rows() + 1) / 2));
    EXPECT_EQ(out, expected);
  }
}

// The number rows sit just outside the ranges or break the form of a number: a sign, a leading
// space, a letter after a digit, nothing at all. 4294967297 is 2^32 + 1, which would pass as 1 if
// it were cut to 32 bits, and the value of twenty nines does not fit in 64 bits.
TEST(CliTest, RefusesWrongUsageWithExitStatus2) {
  const struct {
    std::vector<std::string> Args;
    // The start of the message after "korvane-cli: ". The offsets in the UTF-8 rows count bytes
    // from 0 to where the invalid sequence begins: "ok " takes bytes 0 to 2, so the sequence
    // starts at 3.
    std::string Message;
  } cases[] = {
      {{"--colour", "x"}, "unknown option '--colour'"},
      {{"-x", "text"}, "unknown option '-x'"},
      {{"-5"}, "unknown option '-5'"},
      {{"-e"}, "option '-e' needs a value"},
      {{"text", "--level"}, "option '--level' needs a value"},
      {{"-e", "11", "x"}, "invalid value '11' for -e: expected a whole number from 0 to 10"},
      {{"-e", "-1", "x"}, "invalid value '-1' for -e"},
      {{"--encoding=1x", "x"}, "invalid value '1x' for --encoding"},
      {{"--encoding=", "x"}, "invalid value '' for --encoding"},
      {{"-e", " 1", "x"}, "invalid value ' 1' for -e"},
      {{"-e", "4294967297", "x"}, "invalid value '4294967297' for -e"},
      {{"-q", "101", "x"}, "invalid value '101' for -q: expected a whole number from 0 to 100"},
      {{"--quiet-zone", "99999999999999999999", "x"}, "invalid value '99999999999999999999' for --quiet-zone"},
      {{"-l", "X", "x"}, "invalid value 'X' for -l: expected L, M, Q or H"},
      {{"--level=LM", "x"}, "invalid value 'LM' for --level"},
      {{"-t", "gif", "x"}, "invalid value 'gif' for -t: expected txt, utf8, bmp, emf, jpg, png, svg, pdf or eps"},
      {{"--info=yes", "x"}, "option '--info' takes no value"},
      {{"hello", "world"}, "too many arguments: 'world'"},
      {{"\xC0\xAF"}, "the text argument is not valid UTF-8 (invalid byte sequence at byte offset 0)"},
      {{"--", "ok \xED\xA0\x80"}, "the text argument is not valid UTF-8 (invalid byte sequence at byte offset 3)"},
  };
  for (const auto& c : cases) ExpectUsageError(c.Args, c.Message);
}

TEST(CliTest, RefusesInvalidUtf8OnStandardInput) {
  const struct {
    std::string Input;
    // Points at the first byte of the bad sequence, not at the byte that shows it to be bad: in
    // "cut short " plus three bytes of a four-byte character it is 10, the length of the words
    // before it.
    std::size_t Offset;
  } cases[] = {
      {"\xFF", 0},
      {"abc\x80", 3},
      {"overlong \xE0\x80\xAF", 9},
      {"cut short \xF0\x9F\x98", 10},
      {"too high \xF4\x90\x80\x80", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Offset);
    // The symbol and the report are two ways through the program; the same input has to be refused
    // in both, before anything is printed.
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--info", "-"}}) {
      const TRun run = RunCli(args, c.Input);
      EXPECT_EQ(run.ExitCode, 2);
      EXPECT_EQ(run.Out, "");
      EXPECT_EQ(run.Err,
                "korvane-cli: the text on standard input is not valid UTF-8 (invalid byte sequence "
                "at byte offset " +
                    std::to_string(c.Offset) + ")\n" + kHint);
    }
  }
}

// The encoder's sentence, then the level, the bits needed and held, and
// what helps: a group of symbols while 16 hold the data, the highest lower
// level whose largest symbol holds them.
TEST(CliTest, TextTooLongForTheLevelExitsWith1) {
  // 2953 bytes fill version 40 at level L; 1273 fill it at level H.
  const std::string latin(2000, 'k');
  const TRun fits = RunCli({latin});
  EXPECT_EQ(fits.ExitCode, 0);
  EXPECT_EQ(fits.Out, TSymbol(std::u16string(2000, u'k')).Txt());
  const std::string sentence = "korvane-cli: Trying to store too many bytes. At level ";
  // Shared by the rows in which up to 16 symbols can hold the data. The rows beyond that end
  // without this advice.
  const std::string split = ": try --split auto for several symbols";
  const struct {
    std::vector<std::string> Args;
    std::optional<std::string> Input;
    // A byte text in version 40 needs 4 + 16 + 8 * length bits: 2000 bytes give 16020 and 2954
    // give 23652, four more than level L holds. 7090 digits need 4 + 14 + 2363 * 10 + 4 = 23652
    // too. The first row is offered level M because its 18672 bits hold 16020. 60000 bytes need
    // 480020 bits, more than 16 * 23648 = 378368, so no split is offered.
    std::string Err;
  } cases[] = {
      {{"-l", "H", latin},
       std::nullopt,
       "H the data need 16020 bits, and the largest symbol (version 40) holds 10208" + split +
           ", or a lower level (-l M)."},
      {{"-l", "Q", std::string(2954, 'k')},
       std::nullopt,
       "Q the data need 23652 bits, and the largest symbol (version 40) holds 13328" + split + "."},
      {{},
       std::string(2954, 'k'),
       "L the data need 23652 bits, and the largest symbol (version 40) holds 23648" + split + "."},
      {{"--info", "-e", "1", std::string(7090, '7')},
       std::nullopt,
       "L the data need 23652 bits, and the largest symbol (version 40) holds 23648" + split + "."},
      // More than 16 symbols hold: measured no further, and no group helps.
      {{"-l", "M"},
       std::string(400000, 'a'),
       "M the data need more bits than 16 symbols hold, and the largest symbol (version 40) holds 18672."},
      {{}, std::string(60000, 'k'), "L the data need 480020 bits, and the largest symbol (version 40) holds 23648."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Err);
    const TRun run = RunCli(c.Args, c.Input);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    // Compared whole, from the program's name to the newline, so a change to the advice or to its
    // order shows up here.
    EXPECT_EQ(run.Err, sentence + c.Err + "\n");
  }
}

// Losing characters is a warning and not a failure: the status stays 0 and the symbol is still
// made. The message has forms for one character and for several, and for characters left out,
// replaced, or both.
TEST(CliTest, WarnsWhenTheEncodingDropsCharacters) {
  // Encoding 1 keeps the digits. Of "tel: 12 34" it drops the three letters, the colon and two
  // spaces, which makes the six characters of the warning.
  const TRun run = RunCli({"-e", "1", "--info", "tel: 12 34"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(InfoFields(run.Out)["filtered"], "1234");
  EXPECT_EQ(run.Err,
            "korvane-cli: warning: 6 characters cannot be written with encoding 1 and were left out of the "
            "symbol\n");
  const TRun one = RunCli({"-e", "7", "Ѝ!"});
  EXPECT_EQ(one.ExitCode, 0);
  EXPECT_EQ(one.Err,
            "korvane-cli: warning: 1 character cannot be written with encoding 7 and was left out of the "
            "symbol\n");
  // The symbol object is given the same text with the same letter in it, so both have to drop it
  // in the same way.
  EXPECT_EQ(one.Out, TSymbol(u"Ѝ!", 7).Txt());
  // Written as "?" in the code page: replaced, not left out.
  EXPECT_EQ(RunCli({"-e", "10", "é1"}).Err,
            "korvane-cli: warning: 1 character cannot be written with encoding 10 and was replaced\n");
  EXPECT_EQ(RunCli({"-e", "7", "é中"}).Err,
            "korvane-cli: warning: 2 characters cannot be written with encoding 7 and were left out or replaced\n");
  // Encoding 8 can write Japanese, an accented letter and an emoji together, so the run has
  // nothing to warn about.
  EXPECT_EQ(RunCli({"-e", "8", "日本 é 😀"}).Err, "");
}

TEST(CliTest, HelpAndVersion) {
  // Help wins over the rest of the line: the second command has a text as well and still prints
  // the usage with status 0.
  for (const auto& args : {std::vector<std::string>{"-h"}, std::vector<std::string>{"--help", "text"}}) {
    const TRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(run.Out.starts_with("Usage: korvane-cli [OPTIONS] [TEXT]\n")) << run.Out;
    for (const char* option : {"--encoding", "--level", "--quiet-zone", "--type", "--output", "--scale", "--corner",
                               "--info", "--version"}) {
      // Finds out that an option is mentioned at all; the wording around it is free to change.
      EXPECT_NE(run.Out.find(option), std::string::npos) << option;
    }
  }
  const TRun version = RunCli({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  // The version on the first line, then the copyright and the licence as
  // GNU tools print them (tests/package/version.sh checks them word for word).
  const std::size_t firstLineEnd = version.Out.find('\n') + 1;
  EXPECT_TRUE(IsVersionLine(version.Out.substr(0, firstLineEnd))) << version.Out;
  EXPECT_TRUE(version.Out.substr(firstLineEnd).starts_with("Copyright (C) ")) << version.Out;
  EXPECT_NE(version.Out.find("\nLicense MIT: "), std::string::npos) << version.Out;
}

// A write that fails must not pass for success, and that holds for text, for the report and for
// pictures. The bitmap at scale 100 is large, the others are small, so both sizes of output are
// covered.
TEST(CliTest, ReportsAFailedWriteToStandardOutputWithExitStatus3) {
  const struct {
    std::vector<std::string> Args;
  } cases[] = {
      {{"text"}},
      {{"--info", "text"}},
      {{"-o", "-", "-t", "png", "text"}},
      {{"-o", "-", "-t", "bmp", "-s", "100", "text"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.front());
    // Standard output here refuses data for want of space; the system's words for that error end
    // the message expected below.
    const TRun run = RunCli(c.Args, std::nullopt, TStdout::Full);
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Err, "korvane-cli: cannot write standard output: No space left on device\n");
  }
}

// A reader that has had what it wanted closes its end (`korvane-cli ... |
// head -1`): the tool ends as GNU tools do, killed by SIGPIPE with nothing
// said, whether it writes one symbol, a group, a sheet, a batch's pictures
// or what it read from pictures. The output is large enough for several
// writes, so that also a write after the first fails.
TEST(CliTest, EndsQuietlyWhenTheReaderOfStandardOutputGoesAway) {
  const test::TScratchFolder folder;
  const std::string picture = (folder / "picture.png").string();
  // The picture has to exist before the table runs, since the --decode row reads it three times.
  // Had it failed, that row would end for another reason than the closed reader.
  ASSERT_EQ(RunCli({"-o", picture, "Korvane"}).ExitCode, 0);
  const std::string lines = "first\nsecond\nthird\n";
  const struct {
    std::vector<std::string> Args;
    // Given to the batch rows, which read their lines from standard input; the other rows bring
    // their text or pictures as arguments.
    std::optional<std::string> Input;
  } cases[] = {
      {{"text"}, std::nullopt},
      {{"--info", "text"}, std::nullopt},
      {{"-o", "-", "-t", "bmp", "-s", "100", "text"}, std::nullopt},
      {{"-o", "-", "-t", "svg", "-s", "50", std::string(2000, 'a')}, std::nullopt},
      {{"--split", "3", "--info", std::string(3000, 'x')}, std::nullopt},
      {{"--decode", picture, picture, picture}, std::nullopt},
      {{"--batch", "-", "--sheet", "A4", "--grid", "2x2", "-t", "pdf", "-o", "-"}, lines},
      // Line 1's picture goes to descriptor 1: standard output.
      {{"--batch", "-", "-t", "svg", "-o", "/dev/fd/{n}", "-j", "1"}, "one\n"},
  };
  for (const auto& c : cases) {
    // The first row has a single argument, so the second is added to the label only where there is
    // one.
    SCOPED_TRACE(c.Args.front() + (c.Args.size() > 1 ? " " + c.Args[1] : ""));
    const TRun run = RunCli(c.Args, c.Input, TStdout::Closed);
    // The run must have been ended by the signal itself. An exit with some status of its own would
    // leave Signal at another value, and the status is then shown to tell what happened instead.
    EXPECT_EQ(run.Signal, SIGPIPE) << "exit status " << run.ExitCode;
    EXPECT_EQ(run.Err, "");
  }
}

// ---- Pictures ----

namespace fs = std::filesystem;

// PictureSide repeats this text as a UTF-16 literal. The two have to stay the same, or the
// expected size belongs to another symbol than the picture.
constexpr char kPictureText[] = "Korvane picture 42";

// The side of the picture of kPictureText in pixels.
int PictureSide(std::int32_t Scale, std::int32_t Corner, std::int32_t QuietZone = 4) {
  // The quiet zone is counted in modules and therefore grows with the scale, while the corner is
  // in pixels and is added on both sides. A grid of 33 columns at scale 4 with corner 3 gives 33 *
  // 4 + 2 * 3 = 138 pixels.
  const TSymbol symbol(u"Korvane picture 42", 0, 0, QuietZone);
  return symbol.Object.Columns() * Scale + 2 * Corner;
}

bool StartsWith(const std::vector<std::uint8_t>& Bytes, std::string_view Magic, std::size_t Offset = 0) {
  // The length is tested first, which keeps the comparison inside Bytes when the file is short or
  // empty. The cast matters for bytes above 0x7F: where char is signed, '\xFF' would compare as -1
  // with 255 and not match.
  return Bytes.size() >= Offset + Magic.size() &&
         std::equal(Magic.begin(), Magic.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(Offset),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// For each format the file is checked for its signature, read by a reader of its own, measured and
// decoded. Two rows give -t along with a name that says something else or nothing about the
// format.
TEST(CliTest, SavesEveryPictureFormatThatZbarReadsBack) {
  enum class TKind { Bmp, Emf, Jpeg, Png, Svg };
  const struct {
    std::string Name;
    std::vector<std::string> Extra;
    // The format expected in the file. It picks the branch of the switch below and follows -t
    // where a row gives it, not the extension.
    TKind Kind;
  } cases[] = {
      {"qr.bmp", {}, TKind::Bmp},
      {"qr.emf", {}, TKind::Emf},
      {"qr.jpg", {}, TKind::Jpeg},
      {"QR.JPEG", {}, TKind::Jpeg},
      {"qr.png", {}, TKind::Png},
      {"qr.svg", {}, TKind::Svg},
      {"qr.picture", {"-t", "png"}, TKind::Png},  // -t chooses the format
      {"qr.png", {"--type=BMP"}, TKind::Bmp},     // even against the extension
  };
  // Neither value is one that a run would use by itself or by chance: the tool's own corner is 0,
  // so a corner option that is ignored changes the size and fails the row.
  constexpr int kScale = 4;
  constexpr int kCorner = 3;
  const int side = PictureSide(kScale, kCorner);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new folder for each row, so the listing after the run shows what that run alone left
    // behind, temporary files included.
    const test::TScratchFolder folder;
    const fs::path path = folder / c.Name;
    std::vector<std::string> args = {"-o", path.string(), "-s", std::to_string(kScale), "-c", std::to_string(kCorner)};
    args.insert(args.end(), c.Extra.begin(), c.Extra.end());
    args.push_back(kPictureText);
    const TRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "") << "a picture replaces the text output";
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{c.Name}) << "nothing else is left in the folder";

    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    test::TGreyImage image;
    switch (c.Kind) {
      case TKind::Bmp:
        EXPECT_TRUE(StartsWith(bytes, "BM"));
        image = test::ReadBmp(bytes);
        break;
      case TKind::Jpeg: {
        test::TJpegFacts facts;
        image = test::ReadJpeg(bytes, &facts);
        EXPECT_TRUE(StartsWith(bytes, "\xFF\xD8\xFF"));
        // A baseline JFIF file, not a progressive one, is the form expected, and the facts come
        // from the reader along with the pixels.
        EXPECT_TRUE(facts.Jfif && facts.Baseline && !facts.Progressive);
        break;
      }
      case TKind::Png: {
        test::TPngFacts facts;
        EXPECT_TRUE(StartsWith(bytes, "\x89PNG\r\n\x1A\n"));
        image = test::ReadPng(bytes, &facts);
        // Two colours need one bit a pixel; a deeper picture would look and decode the same, so
        // this has to be checked separately.
        EXPECT_EQ(facts.BitDepth, 1);
        break;
      }
      // The signature holds zero bytes, so its length is given along with it: a string_view made
      // from the literal alone would end at the first zero. The renderer is told the size to draw
      // at, while the other readers are given no size and report what they found.
      case TKind::Emf:
        // The header record (type 1) with its " EMF" signature.
        EXPECT_TRUE(StartsWith(bytes, std::string_view("\x01\0\0\0", 4)));
        EXPECT_TRUE(StartsWith(bytes, " EMF", 40));
        image = test::RenderEmf(path, side, side);
        break;
      case TKind::Svg: {
        const std::string text = test::ReadFileText(path);
        EXPECT_NE(text.find("<svg"), std::string::npos);
        // The closing tag shows that the document was written to its end; both forms, with and
        // without a final newline, are accepted.
        EXPECT_TRUE(text.ends_with("</svg>\n") || text.ends_with("</svg>")) << "a complete document";
        image = test::RenderSvg(path);
        break;
      }
    }
    EXPECT_EQ(image.Width, side);
    EXPECT_EQ(image.Height, side);
    // Decoding has to work with the corner lines in the picture, so this also shows that they do
    // not disturb the reader.
    EXPECT_EQ(test::DecodeWithZbar(image), std::vector<std::string>{kPictureText});
  }
}

// A run for one symbol is mostly the process's start: libjpeg, libpng and
// libzbar are opened only by the runs that write a JPEG or read a picture
// back, as the dynamic loader's own account of what it loaded shows.
TEST(CliTest, OpensThePictureLibrariesOnlyWhenARunNeedsThem) {
  const test::TScratchFolder folder;
  const std::string png = (folder / "qr.png").string();
  const std::string jpg = (folder / "qr.jpg").string();
  const struct {
    std::vector<std::string> Args;
    // The libraries expected in the loader's account; one that is missing here is expected to be
    // missing there as well. The PNG that is merely written needs none of them, while checking it
    // by --verify needs all three.
    std::vector<std::string> Loaded;  // of libjpeg, libpng, libzbar
  } cases[] = {
      {{"Hello"}, {}},
      {{"-t", "utf8", "Hello"}, {}},
      {{"-o", png, "Hello"}, {}},
      {{"-o", (folder / "qr.svg").string(), "Hello"}, {}},
      {{"-o", jpg, "Hello"}, {"libjpeg"}},
      // libzbar has libjpeg loaded for itself.
      {{"--verify", "-o", png, "Hello"}, {"libjpeg", "libpng", "libzbar"}},
      {{"--verify", "-o", jpg, "Hello"}, {"libjpeg", "libzbar"}},
  };
  // The started programs inherit this variable, and the loader reports the files it opens on their
  // standard error. That is why the message text is not compared here. It has to be removed after
  // the loop, or later tests would find the same lines in their own runs.
  ASSERT_EQ(::setenv("LD_DEBUG", "files", 1), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TRun run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    for (const std::string library : {"libjpeg", "libpng", "libzbar"}) {
      const bool expected = std::find(c.Loaded.begin(), c.Loaded.end(), library) != c.Loaded.end();
      // Looks for the start of a name after "file=", so the version suffix of the library does not
      // matter. Being an EXPECT, a mismatch does not leave the function before the variable is
      // removed.
      EXPECT_EQ(run.Err.find("file=" + library) != std::string::npos, expected) << library;
    }
  }
  ::unsetenv("LD_DEBUG");
}

// The size is measured on a bitmap, and the expected side comes from the symbol object's own grid,
// so the table needs just the settings and no pixel counts.
TEST(CliTest, ScaleAndCornerSetThePictureSize) {
  const struct {
    std::vector<std::string> Args;
    std::int32_t Scale;
    std::int32_t Corner;
    std::int32_t QuietZone;
  } cases[] = {
      {{}, 4, 0, 4},                      // the tool's defaults
      {{"-s", "1", "-c", "1"}, 1, 1, 4},  // the window's
      {{"-s", "3"}, 3, 0, 4},
      {{"--scale=7", "--corner=1"}, 7, 1, 4},
      {{"-c", "100"}, 4, 100, 4},
      {{"-s100", "-c5"}, 100, 5, 4},
      {{"-q", "0", "--scale", "2", "--corner", "3"}, 2, 3, 0},  // the quiet zone counts in modules
  };
  const test::TScratchFolder folder;
  // All rows save to this one path, so from the second row on each run also replaces the picture
  // of the row before.
  const fs::path path = folder / "qr.bmp";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    std::vector<std::string> args = {"-o", path.string()};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back(kPictureText);
    const TRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const test::TGreyImage image = test::ReadBmp(test::ReadFileBytes(path));
    const int side = PictureSide(c.Scale, c.Corner, c.QuietZone);
    EXPECT_EQ(image.Width, side);
    EXPECT_EQ(image.Height, side);
    // The corner line closes the bottom-right corner; the top-left stays white.
    EXPECT_EQ(image.Pixels.front(), c.QuietZone > 0 || c.Corner > 0 ? 255 : 0);
    // No row has both a zero quiet zone and a zero corner, so the first pixel is white throughout;
    // without either margin it would be the dark corner of a finder pattern. The last pixel is
    // dark just in the rows that ask for a corner line.
    EXPECT_EQ(image.Pixels.back(), c.Corner > 0 ? 0 : 255);
  }
}

TEST(CliTest, PictureOnStandardOutputEqualsTheFile) {
  const test::TScratchFolder folder;
  for (const std::string type : {"bmp", "emf", "jpg", "png", "svg"}) {
    SCOPED_TRACE(type);
    const fs::path path = folder / ("qr." + type);
    // The format comes from the extension here and from -t in the run below, and the options stand
    // in another order. Neither may change a byte of the picture.
    const TRun toFile = RunCli({"-o", path.string(), "-s", "3", "-l", "Q", kPictureText});
    ASSERT_EQ(toFile.ExitCode, 0) << toFile.Err;
    const TRun toStdout = RunCli({"-s", "3", "--output=-", "-l", "Q", "-t", type, kPictureText});
    ASSERT_EQ(toStdout.ExitCode, 0) << toStdout.Err;
    EXPECT_EQ(toStdout.Err, "");
    const std::vector<std::uint8_t> file = test::ReadFileBytes(path);
    // Keeps two empty or cut-off outputs from passing as equal.
    EXPECT_GT(file.size(), 100u);
    // Compared inside EXPECT_TRUE, so a mismatch is reported without printing two binary pictures.
    EXPECT_TRUE(std::string(file.begin(), file.end()) == toStdout.Out);
  }
  // The runs to standard output must not have left a file in the folder; the five here belong to
  // the runs with a path.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"qr.bmp", "qr.emf", "qr.jpg", "qr.png", "qr.svg"}));

  // A terminal gets no binary picture, but an SVG is text.
  const TRun png = RunCli({"-o", "-", "-t", "png", "text"}, std::nullopt, TStdout::Terminal);
  // Refused as wrong usage before a byte is written, so standard output stays empty and the
  // terminal is not filled with binary data.
  EXPECT_EQ(png.ExitCode, 2);
  EXPECT_EQ(png.Out, "");
  EXPECT_EQ(png.Err,
            "korvane-cli: will not write a png picture to a terminal: redirect standard output to a file "
            "or a pipe, or use -o FILE\n" +
                kHint);
  const TRun svg = RunCli({"-o", "-", "-t", "svg", "text"}, std::nullopt, TStdout::Terminal);
  EXPECT_EQ(svg.ExitCode, 0);
  EXPECT_NE(svg.Out.find("</svg>"), std::string::npos);
}

TEST(CliTest, InfoWithAPictureFileDoesBoth) {
  const test::TScratchFolder folder;
  const fs::path path = folder / "qr.png";
  // The text is given on standard input this time: the second argument of RunCli is the input, and
  // the command line has options only.
  const TRun run = RunCli({"--info", "-o", path.string(), "-s", "4"}, kPictureText);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(InfoFields(run.Out)["filtered"], kPictureText);
  // Scale 1 with no corner and no quiet zone leaves the bare number of modules, which is what the
  // report states, whatever quiet zone the picture has.
  EXPECT_EQ(InfoFields(run.Out)["modules"], std::to_string(PictureSide(1, 0, 0)));
  EXPECT_EQ(test::DecodeWithZbar(test::ReadPng(test::ReadFileBytes(path))), std::vector<std::string>{kPictureText});
}

TEST(CliTest, RefusesWrongPictureUsageWithExitStatus2) {
  const test::TScratchFolder folder;
  // The folder exists, so a path in it could be written. The refusals below are therefore about
  // usage and not about the file system.
  const std::string dir = folder.Path().string();
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"-o", dir + "/qr", "x"},
       "cannot tell the picture format of \"" + dir +
           "/qr\": add an extension (.bmp, .emf, .jpg, .jpeg, .png, "
           ".svg, .pdf, .eps) or use -t"},
      {{"-o", dir + "/qr.", "x"}, "cannot tell the picture format of \"" + dir + "/qr.\""},
      {{"-o", dir + "/qr.gif", "x"},
       "unsupported picture extension \".gif\" in \"" + dir +
           "/qr.gif\": use .bmp, .emf, .jpg, .jpeg, .png, .svg, "
           ".pdf or .eps, or choose the format with -t"},
      {{"-o", "-", "x"},
       "-o - writes the picture to standard output and needs its format: add -t bmp, emf, jpg, png, svg, pdf or eps"},
      {{"-t", "png", "x"}, "-t png writes a picture: add -o FILE, or -o - for standard output"},
      {{"--type=jpeg", "x"}, "-t jpg writes a picture: add -o FILE"},
      {{"-o", dir + "/qr.png", "-t", "txt", "x"},
       "-t txt is text for the terminal; with -o use a picture type: bmp, emf, jpg, png, svg, pdf or eps"},
      {{"-s", "2", "x"}, "-s (--scale) only applies to a picture: add -o FILE"},
      {{"--corner=0", "x"}, "-c (--corner) only applies to a picture: add -o FILE"},
      {{"--info", "-o", "-", "-t", "png", "x"}, "--info and -o - would both write to standard output"},
      {{"-o", "", "x"}, "invalid value '' for -o: expected a file name, or - for standard output"},
      {{"x", "-o"}, "option '-o' needs a value"},
      {{"-o", dir + "/qr.png", "-s", "0", "x"}, "invalid value '0' for -s: expected a whole number from 1 to 100"},
      {{"-o", dir + "/qr.png", "--scale=101", "x"}, "invalid value '101' for --scale: expected a whole number from 1"},
      {{"-o", dir + "/qr.png", "-s", "2x", "x"}, "invalid value '2x' for -s"},
      {{"-o", dir + "/qr.png", "-c", "-1", "x"}, "invalid value '-1' for -c: expected a whole number from 0 to 100"},
      {{"-o", dir + "/qr.png", "--corner", "101", "x"}, "invalid value '101' for --corner"},
  };
  for (const auto& c : cases) ExpectUsageError(c.Args, c.Message);
  // Looks at the folder after the whole table: a run that created its file first and complained
  // later would have left it here.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

TEST(CliTest, PictureThatCannotBeSavedExitsWith3) {
  const test::TScratchFolder folder;
  // A folder with the name of a picture: the name looks right and the save still has to fail.
  fs::create_directory(folder / "folder.png");
  const struct {
    fs::path Path;
    std::vector<std::string> Extra;
    std::string Reason;
  } cases[] = {
      {folder / "missing" / "qr.png", {}, "No such file or directory"},
      {folder / "folder.png", {}, "Is a directory"},
      {folder / "qr.png" / "x.png", {}, "Not a directory"},
  };
  // Has to exist before the loop. Its old content shows whether a failed save touched it, and the
  // third row needs it as a plain file in the place of a folder to get "Not a directory".
  test::WriteFileBytes(folder / "qr.png", {'o', 'l', 'd'});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reason);
    const TRun run = RunCli({"-o", c.Path.string(), kPictureText});
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "korvane-cli: cannot write \"" + c.Path.string() + "\": " + c.Reason + "\n");
  }
  // Both names were there before the runs, so anything else in this list would be a temporary file
  // that a failed save did not remove.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"folder.png", "qr.png"}));
  EXPECT_EQ(test::ReadFileText(folder / "qr.png"), "old");
  EXPECT_TRUE(fs::is_empty(folder / "folder.png"));

  // A text that does not fit leaves the file alone as well.
  const TRun tooLong = RunCli({"-o", (folder / "qr.png").string(), "-l", "H", std::string(2000, 'k')});
  // A text too long ends with status 1, not 3: it fails before there is a picture to save.
  EXPECT_EQ(tooLong.ExitCode, 1);
  EXPECT_EQ(test::ReadFileText(folder / "qr.png"), "old");
}

TEST(CliTest, ReadOnlyFolderExitsWith3) {
  // The superuser is not held back by permission bits, so the save would succeed and the test
  // would mean nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  const test::TScratchFolder folder;
  const fs::path readOnly = folder / "read-only";
  fs::create_directory(readOnly);
  // Reading and entering stay allowed, so the path can be looked up; creating a file in the folder
  // is what is denied.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path path = readOnly / "qr.png";
  const TRun run = RunCli({"-o", path.string(), kPictureText});
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_EQ(run.Err, "korvane-cli: cannot write \"" + path.string() + "\": Permission denied\n");
  EXPECT_TRUE(fs::is_empty(readOnly));
}

TEST(CliTest, FileSizeLimitKeepsTheOldFile) {
  const test::TScratchFolder folder;
  const fs::path path = folder / "big.bmp";
  // Recognisable old content: if the save had opened this file for writing directly, it would be
  // empty or partly overwritten after the failure.
  test::WriteFileBytes(path, {'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
  // About 1 MiB of bitmap against a limit of 1000 bytes: the limit is hit
  // while the picture is being written. Without SIGXFSZ ignored the program
  // would be killed (exit code -1 here) and leave its temporary file.
  const TRun run = RunCli({"-o", path.string(), "-s", "100", kPictureText}, std::nullopt, TStdout::Pipe, 1000);
  // The write error reaches the program as an error code and is reported like a full disk or a
  // missing folder, with status 3 and the system's words.
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_EQ(run.Err, "korvane-cli: cannot write \"" + path.string() + "\": File too large\n");
  EXPECT_EQ(test::ReadFileText(path), "old picture");
  // The picture written so far must be gone as well; the old file is the one entry left.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"big.bmp"});
  // The same picture saves without the limit.
  const TRun unlimited = RunCli({"-o", path.string(), "-s", "100", kPictureText});
  EXPECT_EQ(unlimited.ExitCode, 0);
  // Shows that the size limit was the cause of the failure and that the old file can be replaced
  // once it is lifted.
  EXPECT_EQ(test::ReadBmp(test::ReadFileBytes(path)).Width, PictureSide(100, 0));
}

// ---- Hostile input ----

TEST(CliTest, HostileInputs) {
  constexpr std::size_t kMiB = 1024 * 1024;
  // The folder's path stands for "%F" in arguments and messages.
  const auto placed = [](std::string Text, const fs::path& Folder) {
    // Replaces until no mark is left, so an argument may hold several. It ends because the
    // folder's path holds no "%F" itself.
    for (std::size_t at; (at = Text.find("%F")) != std::string::npos;) Text.replace(at, 2, Folder.string());
    return Text;
  };
  // A pseudo-terminal for the row that needs one, open while the test runs.
  TFd terminal(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  // The other side of the pair can be opened by name once it has been granted and unlocked, and
  // the programs started below open it that way.
  ASSERT_TRUE(terminal.Get() >= 0 && ::grantpt(terminal.Get()) == 0 && ::unlockpt(terminal.Get()) == 0);
  // ptsname returns a buffer that a later call may overwrite, so the name is copied into a string
  // at once.
  const std::string terminalName = ::ptsname(terminal.Get());
  const std::string pngOfX = RunCli({"-o", "-", "-t", "png", "x"}).Out;
  // The rows below compare saved files with these bytes; an empty or failed output would make such
  // comparisons meaningless.
  ASSERT_TRUE(pngOfX.starts_with("\x89PNG"));

  // clang-format off
  const struct {
    const char* Name;
    // Prepares the row's fresh folder before the program starts. Empty where the row needs nothing
    // there.
    std::function<void(const fs::path& Folder)> Arrange;
    // A literal is split after a hex escape when the next character is a hex digit too: in
    // "\xC2\x9B" "31m" the escape would otherwise run on into the digits 31.
    std::vector<std::string> Args;
    std::optional<std::string> Input;
    int ExitCode;
    // The whole of standard error, not just its start, so a second message or a raw control
    // character fails the row.
    std::string Err;
    // Looks at what the run printed or left in the folder. The rows that expect a failure need
    // none, since the loop itself checks that their output is empty.
    std::function<void(const fs::path& Folder, const TRun& Run)> Check;
  } cases[] = {
      // Sizes: the input is cut off at 16 MiB; what is read is refused by
      // the encoder long before it is turned into bits.
      {"17 MiB on standard input", nullptr, {}, std::string(17 * kMiB, 'a'), 2,
       "korvane-cli: standard input holds more than 16 MiB (16777216 bytes), the most taken as a text; no "
       "symbol holds more than 7089 characters\n" + kHint,
       nullptr},
      {"16 MiB of digits", nullptr, {"--info"}, std::string(16 * kMiB, '7'), 1,
       "korvane-cli: Trying to store too many bytes. At level L the data need more bits than 16 symbols hold, and "
       "the largest symbol (version 40) holds 23648.\n",
       nullptr},
      {"1 MiB of Cyrillic in the URL form", nullptr, {"-e", "6"}, [] {
         std::string text;
         // The letter takes two bytes in UTF-8, so 524288 of them make 1 MiB.
         for (std::size_t i = 0; i < kMiB / 2; ++i) text += "ж";
         return text;
       }(), 1, "korvane-cli: Trying to store too many bytes. At level L the data need more bits than 16 symbols hold, "
               "and the largest symbol (version 40) holds 23648.\n", nullptr},
      // After "--" every argument is text.
      {"-- -", nullptr, {"--", "-"}, "standard input", 0, "",
       [](const fs::path&, const TRun& Run) { EXPECT_EQ(Run.Out, TSymbol(u"-").Txt()); }},
      {"-- --info", nullptr, {"--", "--info"}, std::nullopt, 0, "",
       [](const fs::path&, const TRun& Run) { EXPECT_EQ(Run.Out, TSymbol(u"--info").Txt()); }},
      // Links: followed, and they stay links.
      {"a link to a file in a shared folder",
       [](const fs::path& Folder) {
         fs::create_directory(Folder / "shared");
         test::WriteFileBytes(Folder / "shared" / "qr.png", {'o', 'l', 'd'});
         fs::create_symlink("shared/qr.png", Folder / "qr.png");
       },
       {"-o", "%F/qr.png", "x"}, std::nullopt, 0, "",
       [&](const fs::path& Folder, const TRun&) {
         // The link is relative and has to keep its target word for word; had the program renamed
         // a new file over the link, this would be no link any more and read_symlink would throw.
         EXPECT_EQ(fs::read_symlink(Folder / "qr.png"), "shared/qr.png");
         EXPECT_EQ(test::ReadFileText(Folder / "shared" / "qr.png"), pngOfX);
       }},
      {"a link that leads nowhere", [](const fs::path& Folder) { fs::create_symlink("new.png", Folder / "link.png"); },
       {"-o", "%F/link.png", "x"}, std::nullopt, 0, "",
       [&](const fs::path& Folder, const TRun&) {
         EXPECT_TRUE(fs::is_symlink(Folder / "link.png"));
         // The target did not exist before: saving through the link creates it there and leaves
         // the link itself alone.
         EXPECT_EQ(test::ReadFileText(Folder / "new.png"), pngOfX);
       }},
      // Special files: written in place, never replaced, or refused.
      {"/dev/stdout", nullptr, {"-o", "/dev/stdout", "-t", "png", "x"}, std::nullopt, 0, "",
       [&](const fs::path&, const TRun& Run) {
         // The picture has to arrive on the program's standard output, as with "-o -", although it
         // was asked for by a path.
         EXPECT_EQ(Run.Out, pngOfX);
         EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
       }},
      {"a link into /proc/self/fd",
       [](const fs::path& Folder) { fs::create_symlink("/proc/self/fd/1", Folder / "out.png"); },
       {"-o", "%F/out.png", "x"}, std::nullopt, 0, "",
       [&](const fs::path& Folder, const TRun& Run) {
         EXPECT_EQ(Run.Out, pngOfX);
         EXPECT_EQ(fs::read_symlink(Folder / "out.png"), "/proc/self/fd/1");
       }},
      {"/dev/null", nullptr, {"-o", "/dev/null", "-t", "bmp", "x"}, std::nullopt, 0, "", nullptr},
      {"a socket",
       [](const fs::path& Folder) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (Folder / "socket.png").string();
         // Strictly less leaves room for the terminating zero. The copy below writes none, and the
         // one needed comes from the structure having been zeroed.
         ASSERT_LT(path.size(), sizeof address.sun_path);
         path.copy(address.sun_path, path.size());
         // Binding is what creates the socket file. It stays in the folder after the descriptor is
         // closed, so the program finds it there.
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       },
       {"-o", "%F/socket.png", "x"}, std::nullopt, 3, "korvane-cli: cannot write \"%F/socket.png\": Not a regular file\n",
       nullptr},
      {"a terminal", nullptr, {"-o", terminalName, "-t", "png", "x"}, std::nullopt, 2,
       "korvane-cli: will not write a png picture to the terminal \"" + terminalName + "\": use -o FILE with a file\n" +
           kHint,
       nullptr},
      // A batch's names are looked at once the line number is in them.
      {"a batch pattern that names a terminal",
       [&](const fs::path& Folder) { fs::create_symlink(terminalName, Folder / "t1.png"); },
       {"--batch", "-", "-o", "%F/t{n}.png"}, "x\n", 2,
       "korvane-cli: will not write a png picture to the terminal \"%F/t1.png\": use -o PATTERN with files\n" +
           kHint,
       nullptr},
      // The URL form tells a plus sign from a space.
      {"a+b in the URL form", nullptr, {"-e", "6", "--info", "a+b"}, std::nullopt, 0, "",
       [](const fs::path&, const TRun& Run) { EXPECT_EQ(InfoFields(Run.Out)["filtered"], "a%2Bb"); }},
      {"a b in the URL form", nullptr, {"-e", "6", "--info", "a b"}, std::nullopt, 0, "",
       [](const fs::path&, const TRun& Run) { EXPECT_EQ(InfoFields(Run.Out)["filtered"], "a+b"); }},
      // Names and arguments with control characters are shown escaped.
      {"an escape sequence in a file name", nullptr, {"-o", "%F/missing/\x1B]0;owned\x07.png", "x"}, std::nullopt, 3,
       "korvane-cli: cannot write \"%F/missing/\\x1B]0;owned\\x07.png\": No such file or directory\n", nullptr},
      {"an escape sequence in an option", nullptr, {"--\x1B[2J", "x"}, std::nullopt, 2,
       "korvane-cli: unknown option '--\\x1B[2J'\n" + kHint, nullptr},
      {"C1 controls in an option's value", nullptr, {"-e", "\xC2\x9B" "31m", "x"}, std::nullopt, 2,
       "korvane-cli: invalid value '\\u009B31m' for -e: expected a whole number from 0 to 10\n" + kHint, nullptr},
      {"C1 controls in --info", nullptr, {"--info", "a\xC2\x85" "b\xC2\x9B" "c\xE2\x80\xAE"}, std::nullopt, 0, "",
       [](const fs::path&, const TRun& Run) {
         // Besides the C1 controls, U+202E is escaped: it turns the direction of the text after it
         // and could make the line look like another one.
         EXPECT_EQ(InfoFields(Run.Out)["filtered"], "a\\u0085b\\u009Bc\\u202E");
       }},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::TScratchFolder folder;
    // Runs before the arguments are used, since the links and files they name have to be there
    // when the program starts.
    if (c.Arrange) c.Arrange(folder.Path());
    std::vector<std::string> args;
    for (const auto& arg : c.Args) args.push_back(placed(arg, folder.Path()));
    const TRun run = RunCli(args, c.Input);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << "-1 is a signal";
    // The expected message goes through the same replacement as the arguments, because it quotes
    // the path that the program was given.
    EXPECT_EQ(run.Err, placed(c.Err, folder.Path()));
    // Output is checked here just for failures; a row that succeeds compares its output in Check,
    // where it matters.
    if (c.ExitCode != 0) {
      EXPECT_EQ(run.Out, "");
    }
    if (c.Check) c.Check(folder.Path(), run);
  }
}

// ---- Colours, resolution, raw bytes, minimum version, batches ----

TEST(CliTest, NewOptionsTakeTheirRangesAndRefuseTheRest) {
  const struct {
    std::vector<std::string> Args;
    int ExitCode;
    // The rows with status 0 leave it empty, and an empty start matches any text, so for them the
    // status alone decides.
    std::string Message;  // the start of standard error, "" for success
  } cases[] = {
      {{"--fg", "123456", "-o", "qr.png"}, 0, ""},
      {{"--bg=ffffff00", "-o", "qr.svg"}, 0, ""},
      {{"--dpi", "1", "-o", "qr.jpg"}, 0, ""},
      {{"--dpi", "10000", "-o", "qr.bmp"}, 0, ""},
      {{"--min-version", "40", "-o", "qr.png"}, 0, ""},
      {{"--fg", "12345", "-o", "qr.png"}, 2, "invalid value '12345' for --fg: expected a colour RRGGBB"},
      {{"--bg", "GG0000", "-o", "qr.png"}, 2, "invalid value 'GG0000' for --bg"},
      {{"--bg", "FFFFFF00", "-o", "qr.bmp"}, 2, "bmp pictures have no transparency"},
      {{"--fg", "00000080", "-o", "qr.jpg"}, 2, "jpg pictures have no transparency"},
      {{"--fg", "00000080", "-o", "qr.emf"}, 2, "emf pictures have no transparency"},
      {{"--fg", "00000080"}, 2, "an alpha other than FF applies only to a png, svg or pdf picture"},
      {{"--dpi", "0", "-o", "qr.png"}, 2, "invalid value '0' for --dpi: expected a whole number from 1 to 10000"},
      {{"--dpi", "10001", "-o", "qr.png"}, 2, "invalid value '10001' for --dpi"},
      {{"--dpi", "300"}, 2, "--dpi only applies to a picture"},
      {{"--min-version", "0"}, 2, "invalid value '0' for --min-version: expected a whole number from 1 to 40"},
      {{"--min-version", "41"}, 2, "invalid value '41' for --min-version"},
      {{"-j", "0", "--batch", "x", "-o", "a{n}.png"}, 2, "invalid value '0' for -j"},
      {{"-j", "2"}, 2, "-j (--jobs) only applies to --batch"},
      {{"--batch", "x", "-o", "a.png"}, 2, "--batch writes one picture a line: add -o PATTERN with {n}"},
      {{"--batch", "x"}, 2, "--batch writes one picture a line"},
      {{"--batch", "x", "-o", "a{n}.png", "TEXT"}, 2, "--batch takes its texts from its file"},
      {{"-r", "x", "TEXT"}, 2, "the text comes either from -r FILE or from the command line"},
      {{"-r", "does-not-exist"}, 1, "korvane-cli: cannot read \"does-not-exist\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const test::TScratchFolder folder;
    std::vector<std::string> args = c.Args;
    for (std::string& a : args) {
      // Rows that may really save use names beginning with "qr."; those are moved into the scratch
      // folder. The other names, such as "a{n}.png", occur in rows that are refused before a file
      // is opened and stay as they are.
      if (a.starts_with("qr.")) a = (folder / a).string();
    }
    // No text is added to these rows: the options have to be refused on their own, before the
    // program asks for a text.
    if (c.ExitCode == 2) {
      ExpectUsageError(args, c.Message);
      continue;
    }
    // The row with status 1 gets no text either, since it names a file to read the text from.
    if (c.ExitCode == 0) args.push_back(kPictureText);
    const TRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
    EXPECT_TRUE(run.Err.starts_with(c.Message)) << run.Err;
  }
}

TEST(CliTest, ColoursAndResolutionReachThePicture) {
  const test::TScratchFolder folder;
  const fs::path png = folder / "qr.png";
  // The background has a red, green and blue of its own along with alpha 00, so the pixels show
  // whether the colour is kept even where it is fully transparent.
  const TRun run =
      RunCli({"-o", png.string(), "-s", "4", "--fg", "203080", "--bg", "F0E01000", "--dpi", "300", kPictureText});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const test::TRgbaImage image = test::ReadPngRgba(test::ReadFileBytes(png));
  // The quiet zone is the transparent background; the finder's centre the foreground.
  EXPECT_EQ(std::vector<std::uint8_t>(image.Pixels.begin(), image.Pixels.begin() + 4),
            (std::vector<std::uint8_t>{0xF0, 0xE0, 0x10, 0x00}));
  // Module 7 is the fourth module of the finder behind a quiet zone of 4, the middle of its dark
  // centre. At scale 4 it begins at pixel 28, and + 1 steps inside it: row 29, column 29. The
  // factor 4 turns pixels into bytes, one each for red, green, blue and alpha.
  const std::size_t dark = 4 * static_cast<std::size_t>((7 * 4 + 1) * image.Width + 7 * 4 + 1);
  EXPECT_EQ(std::vector<std::uint8_t>(image.Pixels.begin() + static_cast<std::ptrdiff_t>(dark),
                                      image.Pixels.begin() + static_cast<std::ptrdiff_t>(dark + 4)),
            (std::vector<std::uint8_t>{0x20, 0x30, 0x80, 0xFF}));
  const std::string svg = RunCli({"-o", "-", "-t", "svg", "--dpi", "300", kPictureText}).Out;
  // With a resolution given, the size is written in inches, so the unit "in" stands right before
  // the viewBox attribute.
  EXPECT_NE(svg.find("in\" viewBox="), std::string::npos) << svg.substr(0, 300);
}

TEST(CliTest, LightOnDarkInvertsTheTerminalBlocks) {
  const TRun plain = RunCli({"-t", "utf8", "HELLO"});
  const TRun inverted = RunCli({"-t", "utf8", "--fg", "FFFFFF", "--bg", "000000", "HELLO"});
  ASSERT_EQ(inverted.ExitCode, 0) << inverted.Err;
  // Every glyph of a full line turns into its opposite; the odd last row
  // (29 rows) keeps its blank lower half.
  std::string swapped = plain.Out;
  const std::pair<std::string, std::string> opposites[] = {
      {"\u2588", "\x01"}, {" ", "\u2588"}, {"\x01", " "}, {"\u2580", "\x02"}, {"\u2584", "\u2580"}, {"\x02", "\u2584"}};
  const std::vector<std::string> plainLines = Lines(plain.Out);
  const std::vector<std::string> invertedLines = Lines(inverted.Out);
  // Both vectors are indexed with the same i below, so equal lengths are a condition for going on.
  ASSERT_EQ(plainLines.size(), invertedLines.size());
  // Stops before the last line, whose lower half lies outside the symbol and so does not follow
  // the swap.
  for (std::size_t i = 0; i + 1 < plainLines.size(); ++i) {
    std::string line = plainLines[i];
    for (const auto& [from, to] : opposites) {
      // The search goes on after the text just put in, so a replacement is not looked at again in
      // the same pass.
      for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size())) {
        line.replace(at, from.size(), to);
      }
    }
    EXPECT_EQ(line, invertedLines[i]) << "line " << i;
  }
}

// Covers every byte value, including zero, newline and bytes that are no UTF-8, by way of a file
// and of standard input.
TEST(CliTest, RawBytesRoundTripThroughZbar) {
  std::string all;
  // Appended one character at a time, since a string built from a literal would end at the zero
  // byte that comes first.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const test::TScratchFolder folder;
  const fs::path input = folder / "bytes.bin";
  test::WriteFileBytes(input, std::vector<std::uint8_t>(all.begin(), all.end()));
  const fs::path fromFile = folder / "file.png";
  const fs::path fromStdin = folder / "stdin.png";
  ASSERT_EQ(RunCli({"-8", "-r", input.string(), "-o", fromFile.string(), "-s", "3"}).ExitCode, 0);
  ASSERT_EQ(RunCli({"--bytes", "-o", fromStdin.string(), "-s", "3"}, all).ExitCode, 0);
  for (const fs::path& path : {fromFile, fromStdin}) {
    // The decoded string keeps its length with the zero byte inside, so the comparison covers all
    // 256 bytes.
    EXPECT_EQ(test::DecodeWithZbar(test::ReadPng(test::ReadFileBytes(path))), std::vector<std::string>{all}) << path;
  }
  // Without -8 the same bytes are not UTF-8.
  EXPECT_EQ(RunCli({"-r", input.string()}).ExitCode, 2);
}

TEST(CliTest, MinimumVersionIsTheSmallestUsed) {
  const struct {
    std::vector<std::string> Args;
    // The asked version is a lower bound. 100 capital letters need 4 + 9 + 550 = 563 bits; version
    // 3 holds 440 at level L and version 4 holds 640, so the text takes version 4 although 2 was
    // asked for.
    std::string Version;
  } cases[] = {
      {{"HELLO"}, "1"},
      {{"--min-version", "5", "HELLO"}, "5"},
      {{"--min-version=40", "HELLO"}, "40"},
      {{"--min-version", "2", std::string(100, 'A')}, "4"},  // the text needs more
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--info"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(InfoFields(run.Out)["version"], c.Version);
  }
  // The padding of the larger symbol reads back as nothing more.
  EXPECT_EQ(DecodeTxt(RunCli({"-t", "txt", "--min-version", "7", "HELLO"}).Out), std::vector<std::string>{"HELLO"});
  // The highest minimum does not make more room: 5000 bytes are beyond the 2953 of version 40 at
  // level L and end with status 1 as without the option.
  EXPECT_EQ(RunCli({"--min-version", "40", std::string(5000, 'x')}).ExitCode, 1);
}

TEST(CliTest, BatchWritesEveryLineAndReportsTheOnesThatDoNotFit) {
  const test::TScratchFolder folder;
  constexpr int kLines = 300;
  // One line in the middle of the batch that cannot be made into a symbol. The lines after it show
  // that the batch goes on.
  constexpr int kTooLong = 123;
  std::string batch;
  std::vector<std::string> texts;
  for (int i = 1; i <= kLines; ++i) {
    std::string text = i == kTooLong ? std::string(3000, 'z') : i == 7 ? "" : "label " + std::to_string(i * 7919);
    texts.push_back(text);
    // Even lines end with "\r\n" and odd ones with "\n". Neither ending belongs to the text, which
    // is compared without it below.
    batch += text + (i % 2 == 0 ? "\r\n" : "\n");
  }
  const fs::path pattern = folder / "label-{n}.png";
  std::ofstream(folder / "batch.txt") << batch;
  const TRun run = RunCli({"--batch", (folder / "batch.txt").string(), "-o", pattern.string(), "-j", "2", "-s", "2"});
  // One line that failed sets the status to 1, although the rest of the pictures were written.
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err,
            "korvane-cli: line 123: Trying to store too many bytes. At level L the data need 24020 bits, and the "
            "largest symbol (version 40) holds 23648.\n");
  for (int i = 1; i <= kLines; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "label-%03d.png", i);
    const fs::path path = folder / name;
    if (i == kTooLong) {
      EXPECT_FALSE(fs::exists(path));
    } else if (texts[i - 1].empty()) {
      // The empty line is the symbol a single save of the empty text makes.
      const fs::path single = folder / "single.png";
      // Made with the same scale as the batch, so the two files can be compared byte for byte.
      ASSERT_EQ(RunCli({"-o", single.string(), "-s", "2", "--", ""}).ExitCode, 0);
      EXPECT_EQ(test::ReadFileBytes(path), test::ReadFileBytes(single));
    } else if (i % 10 == 7) {  // a sample through zbar; every file is there
      EXPECT_EQ(test::DecodeWithZbar(test::ReadPng(test::ReadFileBytes(path))), std::vector<std::string>{texts[i - 1]})
          << name;
    } else {
      EXPECT_TRUE(fs::exists(path)) << name;
    }
  }
}

// A regular file's line count is known before its first line is written.
TEST(CliTest, BatchPadsTheLineNumberToTheLineCount) {
  const struct {
    // The counts stand on both sides of the step from one digit to two, and at the step to three:
    // 9 lines need no padding, 10 lines make the first one "01".
    int Lines;
    std::string First;
    std::string Last;
  } cases[] = {{1, "a-1-1.svg", "a-1-1.svg"},
               {9, "a-1-1.svg", "a-9-9.svg"},
               {10, "a-01-01.svg", "a-10-10.svg"},
               {100, "a-001-001.svg", "a-100-100.svg"}};
  for (const auto& c : cases) {
    const test::TScratchFolder folder;
    std::string batch;
    for (int i = 0; i < c.Lines; ++i) batch += "x\n";
    // The list is kept in a folder of its own, so the number of entries counted below is the
    // number of pictures.
    const test::TScratchFolder list;
    std::ofstream(list / "batch.txt") << batch;
    // The mark stands twice in the pattern; both places have to be filled in, with the same
    // padding.
    const TRun run = RunCli({"--batch", (list / "batch.txt").string(), "-o", (folder / "a-{n}-{n}.svg").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(fs::exists(folder / c.First)) << c.Lines;
    EXPECT_TRUE(fs::exists(folder / c.Last)) << c.Lines;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), c.Lines);
  }
}

// A regular file of any length is taken line by line after its lines are
// counted: one over 16 MiB (refused whole before) has its long line
// reported and the others written, padded to its three lines.
TEST(CliTest, BatchOfAnyLengthIsTakenLineByLine) {
  const test::TScratchFolder folder;
  const test::TScratchFolder list;
  // The middle line alone is 17 * 2^20 bytes, more than the 16 MiB taken as a single text, so a
  // batch read as one text would be refused as a whole.
  std::ofstream(list / "batch.txt") << "first\n" << std::string((std::size_t{17} << 20), 'x') << "\nlast\n";
  const TRun run = RunCli({"--batch", (list / "batch.txt").string(), "-o", (folder / "a-{n}.svg").string()});
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_EQ(run.Err,
            "korvane-cli: line 2: Trying to store too many bytes. At level L the data need more bits than 16 symbols "
            "hold, and the largest symbol (version 40) holds 23648.\n");
  EXPECT_TRUE(fs::exists(folder / "a-1.svg"));
  EXPECT_TRUE(fs::exists(folder / "a-3.svg"));
  // Two files and no more: the long line leaves neither a picture nor a temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

// A CSV batch: every record a picture named by its columns, read back by
// zbar; texts with commas, quotes and line breaks come through whole.
TEST(CliTest, CsvBatchWritesNamedPicturesThatReadBack) {
  const test::TScratchFolder folder;
  // A column value for the name and the text for the symbol. The names hold a comma, path
  // separators, a leading dash and nothing at all, and the texts hold a semicolon, a line break,
  // quotes and Cyrillic.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Anna", "WIFI:T:WPA;S:Home;P:secret\\;42;;"},
      {"Boris, Jr.", "line one\nline two"},
      {"../escape", "say \"hi\""},
      {"-rf", "Привет, мир"},
      {"", "unnamed"},
  };
  std::string csv = "name,payload\r\n";
  for (const auto& [name, text] : rows) {
    std::string quoted;
    // Inside a quoted field a quote is written twice; commas and line breaks stand as they are.
    // The text say "hi" becomes "say ""hi""" with its outer quotes.
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    csv += "\"" + name + "\",\"" + quoted + "\"\r\n";
  }
  std::ofstream(folder / "list.csv", std::ios::binary) << csv;
  // With encoding 5 the Cyrillic text is written without a byte-order mark, so the decoded bytes
  // can be compared with the row's text directly.
  const TRun run = RunCli({"--batch", (folder / "list.csv").string(), "--csv", "--data-column", "payload", "-o",
                           (folder / "qr-{name}.png").string(), "-j", "2", "-e", "5"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // The record of Boris starts on line 3 and takes two; the unnamed one is on line 7.
  const std::vector<std::string> names = {"qr-Anna.png", "qr-Boris, Jr..png", "qr-_._escape.png", "qr-_rf.png",
                                          "qr-7.png"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const fs::path path = folder / names[i];
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(test::DecodeWithZbar(test::ReadPng(test::ReadFileBytes(path))), std::vector<std::string>{rows[i].second});
  }
}

// A sheet as a Russian spreadsheet exports it (";" between fields,
// Windows-1251) and as others do: names and texts in their characters, read
// back by zbar, with nothing said about how the file is written.
TEST(CliTest, CsvBatchTakesSpreadsheetsAsTheyExportThem) {
  const struct {
    std::string Name;
    std::string Csv;
    // Empty where the separator and the character set have to be found out from the file itself;
    // the last row states both.
    std::vector<std::string> Options;
  } cases[] = {
      // "имя;текст", "Анна;Привет; мир", "Борис;№ 5" in Windows-1251.
      {"cp1251, semicolons",
       "\xE8\xEC\xFF;\xF2\xE5\xEA\xF1\xF2\r\n\xC0\xED\xED\xE0;\"\xCF\xF0\xE8\xE2\xE5\xF2; \xEC\xE8\xF0\"\r\n"
       "\xC1\xEE\xF0\xE8\xF1;\xB9 5\r\n",
       {}},
      {"UTF-8 with a byte-order mark, tabs",
       "\xEF\xBB\xBF"
       "имя\tтекст\nАнна\t\"Привет; мир\"\nБорис\t№ 5\n",
       {}},
      {"said",
       "имя;текст\nАнна;\"Привет; мир\"\nБорис;№ 5\n",
       {"--csv-delimiter", "semicolon", "--csv-charset", "utf-8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::TScratchFolder folder;
    // Written in binary mode, so the bytes of the row arrive in the file unchanged, line ends
    // included.
    std::ofstream(folder / "list.csv", std::ios::binary) << c.Csv;
    // The column names are given in UTF-8 even for the Windows-1251 file, so its header has to be
    // converted before the names can be looked up in it.
    std::vector<std::string> args = {"--batch",
                                     (folder / "list.csv").string(),
                                     "--csv",
                                     "--data-column",
                                     "текст",
                                     "-o",
                                     (folder / "{имя}.png").string(),
                                     "-e",
                                     "5"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // The three files hold the same table, so one pair of names and texts serves them all. The
    // semicolon inside a quoted field is text and must not split it.
    for (const auto& [name, text] :
         {std::pair<std::string, std::string>{"Анна.png", "Привет; мир"}, {"Борис.png", "№ 5"}}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(fs::exists(folder / name));
      EXPECT_EQ(test::DecodeWithZbar(test::ReadPng(test::ReadFileBytes(folder / name))),
                std::vector<std::string>{text});
    }
  }
}

// What cannot be named is refused before a picture is written; %F in a
// message stands for the file's name.
TEST(CliTest, CsvBatchRefusesBeforeWritingAnything) {
  const struct {
    std::string Csv;
    // Holds the pattern as well as further options; the loop below recognises the pattern by its
    // ending ".png".
    std::vector<std::string> Options;
    std::string Message;
  } cases[] = {
      {"text,name\na,x\nb,y\nc,x\n", {"-o", "{name}.png"}, "lines 2 and 4 of %F both make the file name"},
      {"text,name\na,x\n", {"-o", "{nmae}.png"}, "-o names the column \"nmae\", which the header of %F does not have"},
      {"text,name\na,x\n",
       {"-o", "{name}.png", "--data-column", "txt"},
       "--data-column names the column \"txt\", which the header of %F does not have"},
      {"text\n\"a\n", {"-o", "{n}.png"}, "line 2 of %F: a quoted field has no closing quote"},
      // A Windows-1251 file said to be UTF-8: never names of the wrong
      // characters ("имя" and "Анна" in Windows-1251).
      {"\xE8\xEC\xFF\n\xC0\xED\xED\xE0\n",
       {"-o", "{имя}.png", "--csv-charset", "utf-8"},
       "line 1 of %F: a field is not UTF-8 text (a file in Windows-1251 takes --csv-charset cp1251)"},
      {"name\n\xE8\x98\n",
       {"-o", "{name}.png"},
       "line 2 of %F: a field holds the byte 0x98, which is no character in Windows-1251"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const test::TScratchFolder folder;
    const std::string list = (folder / "list.csv").string();
    std::ofstream(list) << c.Csv;
    std::vector<std::string> args = {"--batch", list, "--csv"};
    for (const std::string& option : c.Options) {
      // The pattern is placed in the scratch folder, so that a picture written by mistake would be
      // seen there. Other options are passed on as they are.
      args.push_back(option.ends_with(".png") ? (folder / option).string() : option);
    }
    const TRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 2);
    std::string expected = c.Message;
    // The program names the list in quotes by its full path. Each message in the table has to
    // contain "%F": without it find would give npos and replace would throw.
    expected.replace(expected.find("%F"), 2, "\"" + list + "\"");
    EXPECT_TRUE(run.Err.starts_with("korvane-cli: " + expected)) << run.Err;
    EXPECT_TRUE(run.Err.ends_with("Try 'korvane-cli --help' for more information.\n")) << run.Err;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"list.csv"}) << "written anyway";
  }
}

// A line that cannot be encoded lets a batch go on with status 1, but a picture that cannot be
// written ends it with status 3.
TEST(CliTest, BatchStopsAtTheFirstWriteError) {
  const test::TScratchFolder folder;
  // The folder "missing" does not exist, so the very first save fails.
  const TRun run = RunCli({"--batch", "-", "-o", (folder / "missing" / "{n}.png").string(), "-j", "1"}, "a\nb\n");
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_TRUE(run.Err.starts_with("korvane-cli: cannot write")) << run.Err;
  EXPECT_NE(run.Err.find("No such file or directory"), std::string::npos) << run.Err;
}

// ---- Shared folders, open descriptors, signals, streams, memory ----

// The full path of Name in PATH; "" when it is not there.
std::string ProgramInPath(const std::string& Name) {
  // getenv gives null when the variable is not set, and a stream must not be made from null; an
  // empty list then finds nothing.
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry in PATH stands for the current folder, as the shell takes it.
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / Name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// Runs the shell Script with korvane-cli as "$0" and Folder as "$1", for
// the redirections a shell makes.
TRun RunInShell(const std::string& Script, const fs::path& Folder) {
  // The script's words reach the program through "$0" and "$1", so paths are not pasted into the
  // script and need no quoting of their own.
  TRun run = test::RunProcess("/bin/sh", {"-c", Script, KORVANE_CLI_PATH, Folder.string()});
  // An EXPECT and not an ASSERT, since ASSERT returns without a value and this function has to
  // return the run.
  EXPECT_FALSE(run.Hung) << "korvane-cli hangs";
  return run;
}

// korvane-cli started with Args and not waited for: standard input the pipe
// whose writing end Input is (or /dev/null), output and messages thrown
// away, the signals at their default actions.
struct TStartedCli {
  // Filled in by posix_spawn; the tests send signals to it and Wait collects it.
  pid_t Pid = -1;
  // Stays without a descriptor when no input was asked for. Closing it with Reset is how a test
  // tells the program that its input has ended.
  TFd Input;

  TStartedCli(const std::vector<std::string>& Args, bool WithInput) {
    int fds[2] = {-1, -1};
    // Close-on-exec keeps the writing end out of the started program. If it inherited that end,
    // its own copy would keep the pipe open and it would not see the end of its input.
    if (WithInput && ::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (WithInput) {
      // The copy on descriptor 0 does not carry the close-on-exec flag, so the reading end
      // survives there while the descriptor it came from is closed.
      posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Signals that are ignored stay ignored across the start of a program. Setting these back to
    // their defaults makes the outcome independent of how the tests themselves were started.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The two sets above have no effect without their flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Owns the characters that argv points to. It is complete before the first pointer is taken,
    // since a string added later could move the others.
    std::vector<std::string> strings{KORVANE_CLI_PATH};
    strings.insert(strings.end(), Args.begin(), Args.end());
    std::vector<char*> argv;
    for (auto& a : strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Returns the error number instead of setting errno. It is looked at after the clean-up, so
    // that the reading end and the spawn objects are released on failure too.
    const int error = posix_spawn(&Pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (WithInput) {
      ::close(fds[0]);
      Input = TFd(fds[1]);
    }
    // Input already owns the writing end here, and members are destroyed when a constructor
    // throws, so the pipe does not stay open.
    if (error != 0) throw std::runtime_error("cannot start korvane-cli");
  }

  // The wait status.
  int Wait() {
    // Returns the raw status, to be taken apart with WIFEXITED and WIFSIGNALED. Meant to be called
    // once: after that the process is gone and its number may be used for another. A wait
    // interrupted by a signal is begun again.
    int status = 0;
    while (::waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }
};

// Waits up to 20 seconds for Path to be there.
bool AppearsSoon(const fs::path& Path) {
  for (int i = 0; i < 2000; ++i) {
    // Comes back as soon as the file is there, so the full time is spent just when it does not
    // appear.
    if (fs::exists(Path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// As the superuser in a folder like /tmp (sticky, everyone may write):
// links and files there are used only when they belong to the user saving
// or to the folder's owner, as the kernel's protection of such folders
// has it.
TEST(CliTest, SharedFolderAsTheSuperuser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make files of another user";
  // Any user other than the superuser will do, and the number needs no account behind it to own a
  // file. It is used for the group as well.
  constexpr uid_t kNobody = 65534;
  const std::string pngOfX = RunCli({"-o", "-", "-t", "png", "x"}).Out;
  // Each case in a fresh shared folder "%F/shared" of the superuser's (or
  // nobody's), beside "%F/system-file", a file of the superuser's.
  const auto owned = [](const fs::path& Path, uid_t Owner) { ASSERT_EQ(::lchown(Path.c_str(), Owner, Owner), 0); };
  const struct {
    const char* Name;
    uid_t FolderOwner;
    std::function<void(const fs::path& Shared)> Arrange;
    int ExitCode;
    std::string Reason;  // after "cannot write "%F/shared/qr.png": "
    // Tells whether the link was followed: the file it leads to then holds the picture, and
    // otherwise still the word "keep".
    bool SystemFileReplaced;
  } cases[] = {
      {"nobody's link to the superuser's file", 0,
       [&](const fs::path& Shared) {
         fs::create_symlink("../system-file", Shared / "qr.png");
         // lchown changes the owner of the link itself; the file it leads to stays with the
         // superuser.
         owned(Shared / "qr.png", kNobody);
       },
       3, "Symbolic link of another user in a shared folder", false},
      {"nobody's link to where a file would be created", 0,
       [&](const fs::path& Shared) {
         fs::create_symlink("../created", Shared / "qr.png");
         owned(Shared / "qr.png", kNobody);
       },
       3, "Symbolic link of another user in a shared folder", false},
      {"nobody's file, mode 0666", 0,
       [&](const fs::path& Shared) {
         test::WriteFileBytes(Shared / "qr.png", {'o', 'l', 'd'});
         fs::permissions(Shared / "qr.png",
                         fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
         owned(Shared / "qr.png", kNobody);
       },
       3, "File of another user in a shared folder", false},
      {"the superuser's own link", 0,
       [&](const fs::path& Shared) { fs::create_symlink("../system-file", Shared / "qr.png"); }, 0, "", true},
      {"the folder owner's link", kNobody,
       [&](const fs::path& Shared) {
         fs::create_symlink("../system-file", Shared / "qr.png");
         owned(Shared / "qr.png", kNobody);
       },
       0, "", true},
      {"nobody's link in a folder that is not sticky", kNobody,
       [&](const fs::path& Shared) {
         // Takes away just the sticky bit. Without it the folder does not count as a shared one of
         // this kind, and the same link is followed.
         fs::permissions(Shared, fs::perms::sticky_bit, fs::perm_options::remove);
         fs::create_symlink("../system-file", Shared / "qr.png");
         owned(Shared / "qr.png", kNobody);
       },
       0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::TScratchFolder folder;
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    // Set in a separate step, because the mode of a newly created folder is narrowed by the
    // process's umask and this one is not.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    owned(shared, c.FolderOwner);
    test::WriteFileBytes(folder / "system-file", {'k', 'e', 'e', 'p'});
    c.Arrange(shared);
    // Keeps the content of a plain file at the path and "" for a link or nothing there, so the
    // comparison after a refusal runs in the row that has such a file.
    const std::string before = fs::exists(shared / "qr.png") && !fs::is_symlink(shared / "qr.png")
                                   ? test::ReadFileText(shared / "qr.png")
                                   : "";
    const TRun run = RunCli({"-o", (shared / "qr.png").string(), "x"});
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(test::ReadFileText(folder / "system-file"), c.SystemFileReplaced ? pngOfX : "keep");
    if (c.ExitCode != 0) {
      EXPECT_EQ(run.Err, "korvane-cli: cannot write \"" + (shared / "qr.png").string() + "\": " + c.Reason + "\n");
      // Matters for the link that leads nowhere: a refusal that came after opening it would
      // already have created this file.
      EXPECT_FALSE(fs::exists(folder / "created"));
      if (!before.empty()) {
        EXPECT_EQ(test::ReadFileText(shared / "qr.png"), before);
      }
    }
  }
}

// -o to a descriptor the program was started with writes through it as it
// is open: an append stays an append, and one open only for reading is
// refused rather than reopened (before, "-o /dev/stdin < in.txt" wrote the
// picture over in.txt, and "-o /dev/stdout >> log" truncated the log).
TEST(CliTest, DescriptorsAlreadyOpen) {
  const std::string pngOfX = RunCli({"-o", "-", "-t", "png", "x"}).Out;
  const std::string svgOfX = RunCli({"-o", "-", "-t", "svg", "x"}).Out;
  const struct {
    const char* Name;
    // exec puts the program in the place of the shell, with the descriptors the shell has just
    // opened and with its exit status as the script's.
    std::string Script;  // "$0" korvane-cli, "$1" the folder, which holds "log" ("old\n")
    int ExitCode;
    std::string Err;  // %F the folder
    // What the log has to hold after the run. In the rows that append, the old line comes first
    // and the picture after it; in the others the old line is left alone.
    std::function<std::string()> Log;
  } cases[] = {
      {"append through /dev/stdout", R"(exec "$0" -o /dev/stdout -t png x >> "$1/log")", 0, "",
       [&] { return "old\n" + pngOfX; }},
      {"append through /proc/self/fd/3", R"(exec "$0" -o /proc/self/fd/3 -t svg x 3>> "$1/log")", 0, "",
       [&] { return "old\n" + svgOfX; }},
      {"append through a link to /dev/fd/3",
       R"(ln -s /dev/fd/3 "$1/out.svg" && exec "$0" -o "$1/out.svg" x 3>> "$1/log")", 0, "",
       [&] { return "old\n" + svgOfX; }},
      {"/dev/stdin open for reading", R"(exec "$0" -o /dev/stdin -t png x < "$1/log")", 3,
       "korvane-cli: cannot write \"/dev/stdin\": Not open for writing\n", [] { return std::string("old\n"); }},
      {"/dev/stdout closed", R"(exec "$0" -o /dev/stdout -t svg x >&-)", 3,
       "korvane-cli: cannot write \"/dev/stdout\": Bad file descriptor\n", [] { return std::string("old\n"); }},
      {"/proc/self/fd/0 open for reading", R"(exec "$0" -o /proc/self/fd/0 -t svg x 0< "$1/log")", 3,
       "korvane-cli: cannot write \"/proc/self/fd/0\": Not open for writing\n", [] { return std::string("old\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::TScratchFolder folder;
    test::WriteFileBytes(folder / "log", {'o', 'l', 'd', '\n'});
    // The shell opens the descriptors before the program starts, so the program meets them as they
    // are and does not choose how they are opened.
    const TRun run = RunInShell(c.Script, folder.Path());
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    std::string err = c.Err;
    EXPECT_EQ(run.Err, err);
    EXPECT_EQ(test::ReadFileText(folder / "log"), c.Log());
  }
}

// SIGTERM at a random moment of a batch that replaces its files, with 2 and
// with 40 workers: whichever thread takes the signal, no temporary file is
// left, and each file is its old content or a whole new picture (before,
// 12 tries in 60 left a temporary file, and saves past the 16th at once
// were not removed at all).
TEST(CliTest, SignalDuringABatchLeavesNoTemporaryFile) {
  constexpr int kLines = 100;
  constexpr int kTries = 25;
  std::string batch;
  for (int i = 1; i <= kLines; ++i) batch += "line " + std::to_string(i) + "\n";
  // The fixed seed gives the same delays in proportion on every run; where in the batch a signal
  // falls still varies with the machine.
  std::mt19937 random(2024);
  for (const int jobs : {2, 40}) {
    // How long the whole batch takes here: the signals come within it.
    int span = 0;
    {
      const test::TScratchFolder folder;
      std::ofstream(folder / "batch.txt") << batch;
      const auto start = std::chrono::steady_clock::now();
      // Measures an undisturbed batch with the same number of workers, which sets the range for
      // the delays below.
      ASSERT_EQ(RunCli({"--batch", (folder / "batch.txt").string(), "-o", (folder / "q-{n}.png").string(), "-j",
                        std::to_string(jobs)})
                    .ExitCode,
                0);
      span = static_cast<int>(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    }
    for (int attempt = 0; attempt < kTries; ++attempt) {
      SCOPED_TRACE("-j " + std::to_string(jobs) + ", try " + std::to_string(attempt));
      const test::TScratchFolder folder;
      std::ofstream(folder / "batch.txt") << batch;
      for (int i = 1; i <= kLines; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "q-%03d.png", i);
        // An old file under each name the batch will write, so every save is a replacement and a
        // half-written one can be told from one not begun.
        test::WriteFileBytes(folder / name, {'o', 'l', 'd'});
      }
      TStartedCli cli({"--batch", (folder / "batch.txt").string(), "-o", (folder / "q-{n}.png").string(), "-j",
                       std::to_string(jobs)},
                      false);
      // Waits from 0 up to the measured time. The + 1 includes the full span and keeps the divisor
      // from being zero. The program has not been waited for yet, so its number still belongs to
      // it when the signal is sent, even if it has already ended.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % static_cast<unsigned>(span + 1)));
      ::kill(cli.Pid, SIGTERM);
      const int status = cli.Wait();
      // Two endings are right: killed by the signal, or finished with status 0 before it came.
      // Another status would mean that the signal was turned into an error.
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) ||
                  (WIFEXITED(status) && WEXITSTATUS(status) == 0))
          << status;
      for (const std::string& name : folder.Entries()) {
        // Names that begin with a dot are taken as temporary files; the test itself creates none
        // of that kind.
        EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
        if (!name.starts_with("q-")) continue;
        const std::string content = test::ReadFileText(folder / name);
        // A whole picture begins with the PNG signature and ends with the IEND chunk's type and
        // check sum. The tail is what a picture cut short would lack.
        EXPECT_TRUE(content == "old" ||
                    (content.starts_with("\x89PNG") && content.ends_with(std::string("IEND\xAE\x42\x60\x82", 8))))
            << name;
      }
    }
  }
}

// A batch on standard input is taken as its lines arrive: each picture is
// written while the pipe stays open, and {n} is not padded (the count is
// not known), unless {n:W} asks for W digits.
TEST(CliTest, StreamedBatchWritesEachLineAsItArrives) {
  const test::TScratchFolder folder;
  TStartedCli cli({"--batch", "-", "-o", (folder / "s-{n}.svg").string(), "-j", "2"}, true);
  // The texts are short enough for the pipe to take them in one write, which the comparison of the
  // sizes confirms.
  const auto send = [&](const std::string& Text) {
    ASSERT_EQ(::write(cli.Input.Get(), Text.data(), Text.size()), static_cast<ssize_t>(Text.size()));
  };
  send("first\n");
  EXPECT_TRUE(AppearsSoon(folder / "s-1.svg"));
  // Brings the rest of the second line and the beginning of the third in one piece. The second can
  // be written, the third has to wait.
  send("second\r\nthi");
  EXPECT_TRUE(AppearsSoon(folder / "s-2.svg"));
  EXPECT_FALSE(fs::exists(folder / "s-3.svg")) << "a line is taken only once it ends";
  send("rd");
  // Ends the last line, which has no newline. It has to come before Wait: with the pipe still open
  // the program would go on waiting for input and the test for the program.
  cli.Input.Reset();
  const int status = cli.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::string> texts = {"first", "second", "third"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The reference is a single run on the text without its line end, so a '\r' kept from
    // "second\r\n" or a third line split in two would show here.
    EXPECT_EQ(test::ReadFileText(folder / ("s-" + std::to_string(i + 1) + ".svg")),
              RunCli({"-o", "-", "-t", "svg", texts[i]}).Out);
  }

  // {n:W}: W digits at least, on standard input as from a file.
  const struct {
    std::string Lines;
    bool FromFile;
    // The first and the last file. {n:4} has four digits in either case, while the plain {n} is
    // padded from a file of ten lines ("01") and not from standard input ("1").
    std::vector<std::string> Names;
  } cases[] = {
      {"a\nb\n", false, {"t-0001-1.svg", "t-0002-2.svg"}},
      {"a\nb\n", true, {"t-0001-1.svg", "t-0002-2.svg"}},
      {std::string(10, '\n'), true, {"t-0001-01.svg", "t-0010-10.svg"}},
      {std::string(10, '\n'), false, {"t-0001-1.svg", "t-0010-10.svg"}},
  };
  for (const auto& c : cases) {
    const test::TScratchFolder out;
    // Written in both cases but read just by the rows that take their lines from a file. Ten
    // newlines are ten lines with an empty text, and each gets its picture.
    std::ofstream(out / "batch.txt") << c.Lines;
    const std::string pattern = (out / "t-{n:4}-{n}.svg").string();
    const TRun run = c.FromFile ? RunCli({"--batch", (out / "batch.txt").string(), "-o", pattern})
                                : RunCli({"--batch", "-", "-o", pattern}, c.Lines);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    for (const std::string& name : c.Names) EXPECT_TRUE(fs::exists(out / name)) << name;
  }
}

// Memory: a text no symbol can hold is refused at the cost of its bytes (a
// 16 MiB one took 192 MB before), and a line whose symbol runs out of
// memory is reported for its line, the others written (before, the
// exception ended the whole process with "terminate called").
TEST(CliTest, MemoryLimitFailsOnlyTheLineItHits) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  // prlimit sets the limit for the program it starts, so the test process itself keeps its memory.
  const std::string prlimit = ProgramInPath("prlimit");
  if (prlimit.empty()) GTEST_SKIP() << "no prlimit";
  constexpr std::size_t kMiB = 1024 * 1024;
  // 100 MB of address space, and a line whose symbol needs more than that
  // whatever else the process holds: 15 MiB of letters, none of which
  // encoding 1 keeps, so that nothing turns it away before it is encoded
  // (about 110 MB without a limit).
  const std::string kMemoryLimit = "100000000";
  constexpr std::size_t kLargeLine = 15;
  const test::TScratchFolder folder;
  const auto limited = [&](const std::string& Limit, std::vector<std::string> Args,
                           const std::optional<std::string>& Input) {
    // Puts the limit, "--" and the program in front of its arguments. The "--" ends the options of
    // prlimit, so those that follow are passed on. Args is taken by value because it is changed
    // here.
    Args.insert(Args.begin(), {"--as=" + Limit, "--", KORVANE_CLI_PATH});
    const TRun run = test::RunProcess(prlimit, Args, Input);
    EXPECT_FALSE(run.Hung);
    return run;
  };
  const TRun digits = limited(kMemoryLimit, {"--info"}, std::string(16 * kMiB, '7'));
  EXPECT_EQ(digits.ExitCode, 1);
  // The refusal has to be about the size of the text: a message about memory would mean that the
  // digits had been turned into something larger first.
  EXPECT_TRUE(digits.Err.starts_with("korvane-cli: Trying to store too many bytes. At level L")) << digits.Err;
  const TRun batch =
      limited(kMemoryLimit, {"-e", "1", "--batch", "-", "-o", (folder / "m-{n}.svg").string(), "-j", "2"},
              std::string(kLargeLine * kMiB, 'x') + "\n12345\n");
  EXPECT_EQ(batch.ExitCode, 1);
  // The message names the line and nothing else is printed, so the second line went through
  // without a complaint.
  EXPECT_EQ(batch.Err, "korvane-cli: line 1: not enough memory to make its symbol.\n");
  EXPECT_FALSE(fs::exists(folder / "m-1.svg"));
  // Shows that the memory taken for the first line was given back or was not in the way: the next
  // line still gets its picture under the same limit.
  EXPECT_TRUE(fs::exists(folder / "m-2.svg"));
}

}  // namespace
}  // namespace korvane
