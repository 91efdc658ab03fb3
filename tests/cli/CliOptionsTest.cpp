// korvane-cli's command line in process: ParseArguments over argument lists,
// what it takes and each refusal with its message, and the help and the
// shells' completions made from the option table.

#include "CliHelp.h"
#include "CliOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace korvane::cli {
namespace {

using TArgs = std::vector<std::string>;

// None of the files named in the cases is created, so parsing must succeed without them; only the
// parsed options are looked at.
TEST(CliOptionsTest, TakesTheOptionsAsGiven) {
  const struct {
    // The arguments without the program's name. An empty list is a valid command line: the text
    // then comes from standard input.
    TArgs Args;
    // A function rather than a set of expected values, since each case looks at other fields.
    // Levels count from 0 in the order L, M, Q, H, so "h" is 3, and a size is already turned into
    // pixels: 1in at 300 dpi is a FitSide of 300.
    std::function<bool(const TCliOptions&)> Holds;
  } cases[] = {
      {{"x"}, [](const TCliOptions& o) { return o.Text == "x" && o.Encoding == 0 && !o.EncodingGiven && !o.Picture; }},
      {{"-e5", "x"}, [](const TCliOptions& o) { return o.Encoding == 5 && o.EncodingGiven; }},
      {{"-e", "10", "x"}, [](const TCliOptions& o) { return o.Encoding == 10; }},
      {{"--encoding=7", "x"}, [](const TCliOptions& o) { return o.Encoding == 7; }},
      {{"--level=h", "x"}, [](const TCliOptions& o) { return o.Level == 3; }},
      {{"-lQ", "x"}, [](const TCliOptions& o) { return o.Level == 2; }},
      // Short options grouped, the last one's value following at once.
      {{"-8q0", "x"}, [](const TCliOptions& o) { return o.Bytes && o.QuietZone == 0; }},
      {{"-8", "x"}, [](const TCliOptions& o) { return o.SymbolSettings(u"").Encoding == 3; }},
      {{"-t", "txt", "x"}, [](const TCliOptions& o) { return o.Type == TOutputType::Txt; }},
      {{"-o", "a.PNG", "-s", "8", "-c", "2", "x"},
       [](const TCliOptions& o) {
         // Picture is empty when no picture is asked for, so each check tests it before looking
         // inside. The format comes from the extension in either case of letters, here ".PNG".
         return o.Picture && o.Picture->Format == TPictureFormat::pfPng && o.Picture->Scale == 8 &&
                o.Picture->Corner == 2;
       }},
      {{"-o", "-", "-t", "jpeg", "x"}, [](const TCliOptions& o) { return o.Picture && o.Picture->ToStandardOutput(); }},
      // The last -t counts.
      {{"-t", "utf8", "-t", "svg", "-o", "a.png", "x"},
       [](const TCliOptions& o) { return o.Picture && o.Picture->Format == TPictureFormat::pfSvg && !o.Type; }},
      {{"-o", "a.png", "--size", "1in", "--dpi", "300", "x"},
       [](const TCliOptions& o) { return o.Picture && o.Picture->FitSide == 300 && o.Picture->Dpi == 300; }},
      {{"-o", "a.png", "--fg", "1a2B3c80", "x"},
       [](const TCliOptions& o) {
         // Eight digits carry the alpha last, and upper and lower case may be mixed: 1a2B3c80 is
         // red 1A, green 2B, blue 3C and alpha 80.
         return o.Picture && o.Picture->Foreground == TColor{0x1A, 0x2B, 0x3C, 0x80};
       }},
      {{"--", "-"}, [](const TCliOptions& o) { return o.Text == "-" && o.TextAfterOptionsEnd && !o.TextFromStdin(); }},
      {{"-"}, [](const TCliOptions& o) { return o.TextFromStdin(); }},
      {{}, [](const TCliOptions& o) { return o.TextFromStdin(); }},
      {{"-r", "in.txt"}, [](const TCliOptions& o) { return o.ReadPath == "in.txt" && !o.TextFromStdin(); }},
      {{"--batch", "-", "-o", "l-{n:3}.png", "-j", "2"},
       [](const TCliOptions& o) { return o.BatchPath == "-" && o.Jobs == 2 && o.Picture; }},
      {{"--batch", "f.csv", "--csv", "--data-column", "text", "-o", "{name}.png"},
       [](const TCliOptions& o) { return o.Csv && o.DataColumn == "text" && o.Picture; }},
      {{"--batch", "f.csv", "--csv", "-o", "{n}.png"},
       [](const TCliOptions& o) { return o.Csv && !o.DataColumn && !o.CsvDelimiter && !o.CsvCharset; }},
      {{"--batch", "f.csv", "--csv", "--csv-delimiter", "tab", "--csv-charset", "cp1251", "-o", "{n}.png"},
       [](const TCliOptions& o) { return o.CsvDelimiter == '\t' && o.CsvCharset == TCsvCharset::Windows1251; }},
      {{"--batch", "f.csv", "--csv", "--csv-d", ";", "--csv-c=utf-8", "-o", "{n}.png"},
       [](const TCliOptions& o) { return o.CsvDelimiter == ';' && o.CsvCharset == TCsvCharset::Utf8; }},
      {{"--batch", "f.csv", "--csv", "--sheet", "A4", "--grid", "3x8", "--caption-column", "name", "-o", "s.pdf"},
       [](const TCliOptions& o) { return o.Csv && o.Caption && o.CaptionColumn == "name" && o.Picture; }},
      {{"--decode", "a.png", "b.png"},
       [](const TCliOptions& o) {
         // The second picture has no option in front of it; it joins the list in the order given
         // instead of being taken as the text.
         return o.Decode && o.DecodePaths == TArgs{"a.png", "b.png"};
       }},
      {{"--wifi", "Home", "--password", "p"},
       [](const TCliOptions& o) { return o.Text && o.Text->starts_with("WIFI:"); }},
      {{"--min-version", "40", "--help"}, [](const TCliOptions& o) { return o.Help && o.MinVersion == 40; }},
      {{"--version"}, [](const TCliOptions& o) { return o.Version; }},
      // Long options abbreviated to a prefix that begins only them; a name
      // that begins another (--caption, --caption-column) is itself.
      {{"--lev", "H", "x"}, [](const TCliOptions& o) { return o.Level == 3; }},
      {{"--enc=7", "--q", "2", "x"}, [](const TCliOptions& o) { return o.Encoding == 7 && o.QuietZone == 2; }},
      {{"--vers"}, [](const TCliOptions& o) { return o.Version; }},
      {{"--wi", "Home", "--pass", "p"},
       [](const TCliOptions& o) {
         // The payload's text is already made when parsing ends, so this also shows that --pass
         // reached it as the password.
         return o.Text && o.Text->starts_with("WIFI:") && o.Text->find("P:p;") != std::string::npos;
       }},
      {{"--bat", "f.csv", "--csv", "--she", "A4", "--gr", "3x8", "--caption", "-o", "s.pdf"},
       [](const TCliOptions& o) { return o.Csv && o.Caption && !o.CaptionColumn && o.Sheet; }},
  };
  for (const auto& c : cases) {
    // The arguments joined by spaces, only to tell in a failure which case it was.
    std::string line;
    for (const auto& arg : c.Args) line += arg + ' ';
    SCOPED_TRACE(line);
    const TParseResult result = ParseArguments(c.Args);
    const auto* options = std::get_if<TCliOptions>(&result);
    // Must stop the test, as the next line follows the pointer. The streamed message is evaluated
    // only on failure, which matters: std::get for the error throws when the result holds options.
    ASSERT_NE(options, nullptr) << std::get<TUsageError>(result).Message;
    EXPECT_TRUE(c.Holds(*options));
  }
}

// The same parser on command lines it must turn down. The cases cover single options first, then
// values, then options that don't go together, and a change of wording in the parser has to be
// repeated here.
TEST(CliOptionsTest, RefusesWithAMessageNamingTheProblem) {
  const struct {
    // Most cases break one rule only, so the message expected doesn't hang on which check comes
    // first; keep to that when adding one.
    TArgs Args;
    // The whole message, compared exactly, without the "korvane-cli: " that the running tool puts
    // in front. An option is named in the form it was typed in, short or long: "-e" in one case
    // and "--encoding" in another.
    std::string Message;
  } cases[] = {
      {{"--nope"}, "unknown option '--nope'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--info=1"}, "option '--info' takes no value"},
      {{"--level"}, "option '--level' needs a value"},
      {{"-8e"}, "option '-e' needs a value"},
      {{"-e", "11"}, "invalid value '11' for -e: expected a whole number from 0 to 10"},
      {{"--encoding=+1"}, "invalid value '+1' for --encoding: expected a whole number from 0 to 10"},
      {{"--level=X"}, "invalid value 'X' for --level: expected L, M, Q or H"},
      {{"-q", "101"}, "invalid value '101' for -q: expected a whole number from 0 to 100"},
      {{"-t", "gif"}, "invalid value 'gif' for -t: expected txt, utf8, bmp, emf, jpg, png, svg, pdf or eps"},
      {{"-o", ""}, "invalid value '' for -o: expected a file name, or - for standard output"},
      {{"--fg", "12345"},
       "invalid value '12345' for --fg: expected a colour RRGGBB or RRGGBBAA in hexadecimal, such as 1A2B3C or "
       "1A2B3C80"},
      {{"--size", "3cm"},
       "invalid value '3cm' for --size: expected a printed size such as 40mm, 1.5in or 300px (pixels at --dpi), "
       "more than 0"},
      {{"-j", "0"}, "invalid value '0' for -j: expected a whole number from 1 to 256"},
      {{"--batch="}, "invalid value '' for --batch: expected a file name, or - for standard input"},
      {{"a", "b"}, "too many arguments: 'b' (the text is one argument; quote a text with spaces)"},
      {{"-r", "f", "x"}, "the text comes either from -r FILE or from the command line, not both"},
      {{"--batch", "f", "-o", "a.png"},
       "--batch writes one picture a line: add -o PATTERN with {n} for the line number, such as -o label-{n}.png"},
      {{"--batch", "f", "-o", "l{n}.png", "x"}, "--batch takes its texts from its file: leave out TEXT and -r"},
      {{"--batch", "f", "-o", "-", "-t", "png"},
       "--batch writes one picture a line: add -o PATTERN with {n} for the "
       "line number, such as -o label-{n}.png"},
      {{"--csv", "x"}, "--csv reads a batch as CSV: add --batch FILE"},
      {{"--batch", "f", "--csv", "-o", "a.png"},
       "--batch --csv writes one picture a record: add -o PATTERN with {n} or a {COLUMN}, such as -o {name}.png"},
      {{"--batch", "f", "--data-column", "t", "-o", "{n}.png"},
       "--data-column names a column of a CSV batch: add --csv"},
      {{"--decode", "a.png", "--csv"}, "--decode reads pictures and makes none: leave out --csv"},
      {{"--batch", "f", "--csv-delimiter", ";", "-o", "{n}.png"},
       "--csv-delimiter says how a CSV batch is written: add --csv"},
      {{"--batch", "f", "--csv", "--csv-delimiter", "|", "-o", "{n}.png"},
       "invalid value '|' for --csv-delimiter: expected comma, semicolon or tab"},
      {{"--batch", "f", "--csv", "--csv-charset", "koi8-r", "-o", "{n}.png"},
       "invalid value 'koi8-r' for --csv-charset: expected utf-8 or cp1251"},
      {{"--csv-"}, "option '--csv-' is ambiguous: --csv-delimiter or --csv-charset"},
      {{"--decode", "a.png", "-s", "2"}, "--decode reads pictures and makes none: leave out -s"},
      {{"-0", "x"}, "-0 goes with --decode: add --decode FILE..."},
      {{"--escape", "-o", "a.png", "x"}, "--escape goes with --decode: add --decode FILE..."},
      {{"-j", "2", "x"}, "-j (--jobs) only applies to --batch"},
      {{"--dpi", "300", "x"}, "--dpi only applies to a picture: add -o FILE"},
      {{"-s", "2", "x"}, "-s (--scale) only applies to a picture: add -o FILE"},
      {{"-t", "png", "x"}, "-t png writes a picture: add -o FILE, or -o - for standard output"},
      {{"-o", "a.png", "-s", "2", "--size", "1in", "x"},
       "-s and --size both set the size of a module: give one of them"},
      {{"-o", "a.gif", "x"},
       "unsupported picture extension \".gif\" in \"a.gif\": use .bmp, .emf, .jpg, .jpeg, .png, .svg, .pdf or .eps, "
       "or choose the format with -t"},
      {{"-o", "-", "x"},
       "-o - writes the picture to standard output and needs its format: add -t bmp, emf, jpg, "
       "png, svg, pdf or eps"},
      {{"-o", "a.jpg", "--bg", "FFFFFF00", "x"},
       "jpg pictures have no transparency: an alpha other than FF in --fg or --bg needs png, svg or pdf"},
      {{"--wifi", "a", "--vcard", "b"}, "one payload at a time: --wifi and --vcard"},
      {{"--decode"}, "--decode needs the pictures to read: --decode FILE..."},
      {{"--decode", "a.png", "-o", "b.png"}, "--decode reads pictures and makes none: leave out -o"},
      // An abbreviation of several options names them; messages name an
      // abbreviated option in full.
      {{"--ver"}, "option '--ver' is ambiguous: --verify or --version"},
      {{"--ca", "x"}, "option '--ca' is ambiguous: --caption or --caption-column"},
      {{"--lev=X", "x"}, "invalid value 'X' for --level: expected L, M, Q or H"},
      {{"--inf=1"}, "option '--info' takes no value"},
      {{"--dec", "a.png", "--micr"}, "--decode reads pictures and makes none: leave out --micro"},
      {{"--cs"}, "option '--cs' is ambiguous: --csv, --csv-delimiter or --csv-charset"},
      {{"--nul", "x"}, "--null goes with --decode: add --decode FILE..."},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& arg : c.Args) line += arg + ' ';
    SCOPED_TRACE(line);
    const TParseResult result = ParseArguments(c.Args);
    const auto* error = std::get_if<TUsageError>(&result);
    // A command line wrongly accepted ends the test here, leaving the later cases unchecked,
    // because the error is read through this pointer next.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Message, c.Message);
  }
}

// --decode refuses every option of making a symbol alike, the payloads'
// too: each row of those sections of the table, given a value it takes.
TEST(CliOptionsTest, DecodeRefusesEveryOptionOfMakingASymbol) {
  // Values for the options whose own check would turn down the general value chosen below: a
  // colour, a printed size, a grid and so on. A new option in these sections that takes neither
  // "2" nor the value of its kind needs an entry here.
  const std::pair<std::string_view, std::string> values[] = {
      {"fg", "000000"}, {"bg", "FFFFFF"}, {"size", "1in"}, {"grid", "2x2"}, {"margins", "5"}, {"symbol-version", "2"}};
  // Walking the table instead of a written list brings a newly added option under the test by
  // itself.
  for (const TOptionRow& row : OptionTable()) {
    // Rows of the other sections are left out, since some of them belong to reading, such as those
    // tried at the end of this test.
    if (row.Section != THelpSection::Options && row.Section != THelpSection::Payloads) continue;
    // The option sits at index 2, which the trace and the expected message below rely on.
    TArgs args = {"--decode", "a.png", "--" + std::string(row.Long)};
    if (row.TakesValue()) {
      // The general value, good for options that take a number. The kind may replace it, and the
      // list above has the last word.
      std::string value = "2";
      // Words holds the accepted words separated by spaces, and the first is taken. With a single
      // word find gives npos, and substr then returns all of it.
      if (row.Kind == TValueKind::Words) value = std::string(row.Words.substr(0, row.Words.find(' ')));
      if (row.Kind == TValueKind::OutputTypes) value = "png";
      // A file option only needs a name to get through parsing, so "f.png" is never created.
      if (row.Kind == TValueKind::File || row.Kind == TValueKind::FileOrStdin || row.Kind == TValueKind::PictureFile) {
        value = "f.png";
      }
      for (const auto& [name, given] : values) {
        // Comes after the choices by kind, so an entry of the list wins over them.
        if (row.Long == name) value = given;
      }
      // The value has to follow its option directly; a flag gets none, as a stray word would count
      // as one more picture to read.
      args.push_back(value);
    }
    SCOPED_TRACE(args[2]);
    const TParseResult result = ParseArguments(args);
    const auto* error = std::get_if<TUsageError>(&result);
    ASSERT_NE(error, nullptr);
    // The full long name is what was typed, so the message repeats args[2] unchanged. Getting this
    // message and not one about a bad value also shows that the value was acceptable.
    EXPECT_EQ(error->Message, "--decode reads pictures and makes none: leave out " + args[2]);
  }
  // The options of reading, and --help, go with it.
  const TParseResult reading = ParseArguments({"--decode", "-0", "--escape", "a.png"});
  // Checked before std::get, which throws if the result is an error. The two flags stand between
  // --decode and its picture, so the picture need not follow --decode at once.
  ASSERT_TRUE(std::holds_alternative<TCliOptions>(reading));
  EXPECT_TRUE(std::get<TCliOptions>(reading).NullSeparated);
  EXPECT_TRUE(std::get<TCliOptions>(reading).Escaped);
  const TParseResult help = ParseArguments({"--decode", "--help"});
  // --help is accepted although no picture is named, while --decode alone is refused for that very
  // reason.
  ASSERT_TRUE(std::holds_alternative<TCliOptions>(help));
  EXPECT_TRUE(std::get<TCliOptions>(help).Help);
}

// The help lists every option with a description, within its width; each
// shell's completion offers every option.
TEST(CliOptionsTest, HelpAndCompletionFollowTheOptionTable) {
  // The help and the three completions are made once and searched for every row of the table.
  const std::string help = HelpText();
  const std::string completion = BashCompletion();
  const std::string zsh = ZshCompletion();
  const std::string fish = FishCompletion();
  // The loop has no step of its own: at moves past each newline in the body.
  for (std::size_t at = 0; at < help.size();) {
    const std::size_t end = help.find('\n', at);
    // Demands that the help ends in a newline, and keeps the loop finite: npos + 1 wraps to 0,
    // which would start again from the first line.
    ASSERT_NE(end, std::string::npos);
    // The length is without the newline and counts bytes; a line of exactly kHelpWidth still
    // passes.
    EXPECT_LE(end - at, kHelpWidth) << help.substr(at, end - at);
    at = end + 1;
  }
  for (const TOptionRow& option : OptionTable()) {
    const std::string name = "--" + std::string(option.Long);
    SCOPED_TRACE(name);
    // A row with an empty description isn't looked for in the help, but the shells must still
    // offer it.
    if (!option.Description.empty()) {
      // An option that takes a value must be followed by the name the table gives that value,
      // after one space; a flag is searched by its name alone.
      EXPECT_NE(help.find(" " + name + (option.ValueName.empty() ? "" : " " + std::string(option.ValueName))),
                std::string::npos);
    }
    // In bash's list an option with a value carries a "=" right after its name, and a flag
    // doesn't.
    EXPECT_NE(completion.find(" " + name + (option.TakesValue() ? "=" : "")), std::string::npos);
    // zsh: --level=, a flag --info[ or, with its short form, {-8,--bytes}.
    if (option.TakesValue()) {
      EXPECT_NE(zsh.find(name + "="), std::string::npos);
    } else {
      EXPECT_TRUE(zsh.find(name + "[") != std::string::npos || zsh.find(name + "}") != std::string::npos);
    }
    // fish takes the long name without its dashes. The space behind it ends the name, so csv isn't
    // found merely because csv-delimiter is there.
    EXPECT_NE(fish.find(" -l " + std::string(option.Long) + " "), std::string::npos);
  }
}

}  // namespace
}  // namespace korvane::cli
