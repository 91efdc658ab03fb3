// korvane-cli's --micro, --symbol-version, --mask and --split, run as a user
// runs them: exit statuses and messages, the pictures of a group read back by
// zbar all in one picture, and symbols compared with the symbol object's.

#include "encoders/TextEncoders.h"
#include "encoders/URLEncoder.h"
#include "encoders/Win1251Encoder.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"

#include "cli/CliRun.h"
#include "support/PictureReaders.h"
#include "support/Process.h"
#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

using test::RunCli;

// A folder of the test's own, removed at the end.
struct TFolder {
  // The process id and the running test's name make the folder unique, so tests running side by
  // side in separate processes don't touch each other's pictures. current_test_info() is null
  // outside a running test, so a TFolder may be made only inside a test's body.
  fs::path Path = fs::temp_directory_path() / ("korvane-micro-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // An existing folder is no error here: files left in it under the same name would stay and be
  // seen by the test.
  TFolder() { fs::create_directories(Path); }
  // Runs as well when a failed ASSERT leaves the test early, so the pictures go then too.
  ~TFolder() { fs::remove_all(Path); }
};

// The "txt" output of a symbol object set up as the tool sets up its own.
std::string Txt(const TSymbolSettings& Settings) {
  TQuillexQRCode object;
  RegisterTextEncoders(object);
  object.Apply(Settings);
  std::string out;
  // Every row ends in a newline, the last one too, and callers compare the whole string. The quiet
  // zone gets no code of its own: Rows and Columns have to count it for the result to equal the
  // tool's output with -q 2.
  for (std::int32_t row = 0; row < object.Rows(); ++row) {
    for (std::int32_t column = 0; column < object.Columns(); ++column) out += object.IsBlack(row, column) ? '#' : '.';
    out += '\n';
  }
  return out;
}

// Pictures side by side, white between them, for one look of zbar.
TGreyImage SideBySide(const std::vector<TGreyImage>& Pictures) {
  // The widths are added up and the tallest height is taken before a pixel is stored, because the
  // row length of the joined picture must be final when rows are copied into it. An empty list
  // gives a picture of 0 by 0.
  TGreyImage all;
  for (const TGreyImage& p : Pictures) {
    all.Width += p.Width;
    all.Height = std::max(all.Height, p.Height);
  }
  // 255 is white, so the space below a picture shorter than the tallest stays white. Both sides
  // are widened before the multiplication to keep the product out of int.
  all.Pixels.assign(static_cast<std::size_t>(all.Width) * static_cast<std::size_t>(all.Height), 255);
  int left = 0;
  for (const TGreyImage& p : Pictures) {
    for (int y = 0; y < p.Height; ++y) {
      // Rows are copied one at a time because source and target differ in row length. With
      // pictures 100 and 120 wide the joined row is 220, so row 1 of the second starts at 120 in
      // its own pixels and at 1 * 220 + 100 = 320 in the joined ones.
      std::copy_n(p.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.Width, p.Width,
                  all.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * all.Width + left);
    }
    // No gap is added between pictures: the white that keeps two symbols apart is the quiet zone
    // each picture brings along.
    left += p.Width;
  }
  return all;
}

// Gives exactly Length bytes of ASCII. The running number makes each piece different, so a part
// lost, doubled or put in the wrong place changes the text read back. Words(30) is "Korvane 0;
// Korvane 1; Korvane ": two pieces of 11 bytes, and 8 of the third.
std::string Words(std::size_t Length) {
  std::string text;
  for (std::size_t i = 0; text.size() < Length; ++i) text += "Korvane " + std::to_string(i) + "; ";
  return text.substr(0, Length);
}

// Each case runs the tool twice: once for the symbol's text, compared module by module with one
// made in process by Txt, and once with --info for the version chosen. The second run matters
// where the version is left open, since the tool and the object could agree on a wrong one.
TEST(CliMicroTest, MicroSymbolsAreTheSymbolObjects) {
  const struct {
    std::vector<std::string> Args;
    std::u16string Text;
    // Counted from 0 in the order L, M, Q, H: "-l M" is 1 and "-l Q" is 2.
    std::uint8_t Level;
    std::int32_t Version;  // 0: the smallest
    // -1 where the case gives no --mask; 0 can't stand for that, being a mask itself.
    std::int32_t Mask;
    std::string Shown;  // the version as --info shows it
  } cases[] = {
      {{"12345"}, u"12345", 0, 0, -1, "M1"},
      {{"-l", "M", "HELLO"}, u"HELLO", 1, 0, -1, "M2"},
      {{"-l", "Q", "1"}, u"1", 2, 0, -1, "M4"},
      {{"--symbol-version", "M3", "--mask", "2", "ab"}, u"ab", 0, 3, 2, "M3"},
  };
  for (const auto& c : cases) {
    // The options shared by the cases come first and the case's own after them, so the text is the
    // last argument; the trace and the swap below count on that.
    std::vector<std::string> args = {"--micro", "-q", "2", "-t", "txt"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(args.back());
    const test::TRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, Txt({.Data = c.Text,
                            .ErrorCorrectionLevel = c.Level,
                            .QuietZone = 2,
                            .Micro = true,
                            .SymbolVersion = c.Version,
                            .Mask = c.Mask}));
    args.push_back("--info");
    // Puts --info in front of the text: {..., "HELLO", "--info"} becomes {..., "--info", "HELLO"}.
    std::swap(args[args.size() - 1], args[args.size() - 2]);
    EXPECT_NE(RunCli(args).Out.find("version: " + c.Shown + "\n"), std::string::npos);
  }
}

TEST(CliMicroTest, WhatDoesNotFitOrGoTogetherIsRefused) {
  const struct {
    // The split of 7000 letters fails by size, not by usage: two symbols of version 40-L hold at
    // most 2 * 2953 = 5906 bytes, even before their headers are counted.
    std::vector<std::string> Args;
    // 1 where the options are fine but the text is too long for them, 2 where the command line
    // itself is wrong.
    int Status;
    // Only the start of the message, without the program's name, so a case may stop before a list
    // of accepted values. The counts of characters that fit are exact: 17 bytes is what version 1
    // holds at level L.
    std::string Message;
  } cases[] = {
      {{"--micro", "--symbol-version", "M1", "0123456789"},
       1,
       "the text does not fit M1 at level L: 5 of its 10 characters fit"},
      {{"--micro", std::string(40, 'x')},
       1,
       "the text does not fit Micro QR (M4 at most) at level L: 15 of its 40 characters fit"},
      {{"--symbol-version", "1", std::string(30, 'x')},
       1,
       "the text does not fit version 1 at level L: 17 of its 30 characters fit"},
      {{"--symbol-version", "2", "-l", "H", std::string(30, 'x')},
       1,
       "the text does not fit version 2 at level H: 14 of its 30 characters fit"},
      {{"--micro", "-l", "H", "1"}, 2, "Micro QR has no level H"},
      {{"--micro", "-e", "9", "1"}, 2, "Micro QR has no ECI designator"},
      {{"--micro", "--mask", "4", "1"}, 2, "invalid value '4' for --mask: Micro QR has masks 0 to 3"},
      {{"--mask", "8", "1"}, 2, "invalid value '8' for --mask"},
      {{"--symbol-version", "41", "1"}, 2, "invalid value '41' for --symbol-version"},
      {{"--symbol-version", "M2", "1"}, 2, "--symbol-version M2 is a Micro QR version: add --micro"},
      {{"--micro", "--symbol-version", "5", "1"}, 2, "invalid value '5' for --symbol-version"},
      {{"--symbol-version", "3", "--min-version", "2", "1"}, 2, "--symbol-version and --min-version"},
      {{"--micro", "--split", "2", "--info", "1"}, 2, "Micro QR has no structured append"},
      {{"--split", "2", "1"}, 2, "--split writes one picture a symbol"},
      {{"--split", "2", "-o", "a.png", "1"}, 2, "--split writes one picture a symbol"},
      {{"--split", "1", "--info", "1"}, 2, "invalid value '1' for --split"},
      {{"--split", "17", "--info", "1"}, 2, "invalid value '17' for --split"},
      {{"--split", "2", "--info", std::string(7000, 'k')}, 1, "the text does not fit 2 symbols at level L"},
      {{"--kanji", "all", "--info", "1"}, 2, "--kanji chooses the segments of encoding 8: add -e 8"},
      {{"-e", "8", "--kanji", "some", "--info", "1"}, 2, "invalid value 'some' for --kanji"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const test::TRun run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, c.Status);
    // A refused run must leave standard output empty, so that a program reading from a pipe isn't
    // handed part of a result.
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(run.Err.starts_with("korvane-cli: " + c.Message)) << run.Err;
  }
}

TEST(CliMicroTest, EveryExactMaskReadsBack) {
  for (int mask = 0; mask < 8; ++mask) {
    // The mask is read from --info in one run and the modules from a second run with the same
    // options, as the two outputs are asked for separately.
    const test::TRun run = RunCli({"-t", "txt", "--mask", std::to_string(mask), "--info", "Korvane"});
    EXPECT_NE(run.Out.find("mask: " + std::to_string(mask) + "\n"), std::string::npos) << mask;
    std::vector<std::vector<bool>> grid;
    const test::TRun txt = RunCli({"-t", "txt", "--mask", std::to_string(mask), "Korvane"});
    std::string line;
    for (const char ch : txt.Out) {
      // A row is stored only when its newline comes, so the last row counts only because the tool
      // ends it with one too.
      if (ch == '\n') {
        grid.emplace_back();
        for (const char m : line) grid.back().push_back(m == '#');
        line.clear();
      } else {
        line += ch;
      }
    }
    // Comparing with a list of one text also demands that zbar finds a single symbol.
    EXPECT_EQ(test::DecodeWithZbar(test::RenderGrey(grid, 3)), std::vector<std::string>{"Korvane"}) << mask;
  }
}

TEST(CliMicroTest, GroupsReadBackWholeFromOnePicture) {
  TFolder folder;
  const struct {
    // The value for --split, also used as the prefix of the file names, which keeps the cases
    // apart in the one folder.
    std::vector<std::string> Split;
    std::size_t Length;
    // The number of pictures expected. With "auto" a text that fits one symbol still gets a
    // numbered picture, part 1; 16 is the largest group the tool takes.
    std::size_t Parts;
  } cases[] = {{{"auto"}, 30, 1}, {{"2"}, 90, 2}, {{"15"}, 400, 15}, {{"16"}, 420, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Split[0]);
    const std::string text = Words(c.Length);
    const std::string pattern = (folder.Path / (c.Split[0] + "-part-{n}.png")).string();
    const test::TRun run = RunCli({"--split", c.Split[0], "-o", pattern, "-s", "2", text});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<TGreyImage> pictures;
    const std::size_t width = std::to_string(c.Parts).size();
    for (std::size_t n = 1; n <= c.Parts; ++n) {
      std::string number = std::to_string(n);
      // Numbers are padded to the width of the largest: a group of 15 has 01 to 15, a group of 2
      // has 1 and 2. n never exceeds Parts, so the subtraction can't wrap.
      number.insert(0, width - number.size(), '0');
      const fs::path path = folder.Path / (c.Split[0] + "-part-" + number + ".png");
      ASSERT_TRUE(fs::exists(path)) << path;
      pictures.push_back(test::ReadPng(test::ReadFileBytes(path)));
    }
    // No picture may follow the last one. Parts + 1 has as many digits as Parts in each case here,
    // so it needs no padding; a case of 9 parts would.
    EXPECT_FALSE(fs::exists(folder.Path / (c.Split[0] + "-part-" + std::to_string(c.Parts + 1) + ".png")));
    EXPECT_EQ(test::DecodeWithZbar(SideBySide(pictures)), std::vector<std::string>{text});
  }
}

// A text of Characters characters of Pattern over and over, each time with
// its number: "<pattern>0<pattern>1...".
std::u16string Repeated(const std::u16string& Pattern, std::size_t Characters) {
  std::u16string text;
  // The text grows past the length and is then cut to it. The length counts UTF-16 units, which
  // equal characters as long as the patterns keep to characters of one unit, as those below do;
  // others could be cut in half.
  for (std::size_t i = 0; text.size() < Characters; ++i) {
    const std::string n = std::to_string(i);
    text += Pattern + std::u16string(n.begin(), n.end());
  }
  return text.substr(0, Characters);
}

// How many characters of Pattern repeated one symbol of version 40 holds at
// Level in Encoding, as the tool says. The text asked about is as long as
// the tool takes for one symbol in the encoding's mode: 7089 digits, 4296
// alphanumeric characters or 2953 bytes.
std::size_t MostInOneSymbol(const std::u16string& Pattern, std::int32_t Encoding, const std::string& Level) {
  // Longest first: a length refused without a count of what fits is followed by the next shorter
  // one.
  for (const std::size_t length : {7089, 4296, 2953}) {
    const test::TRun run =
        RunCli({"--symbol-version", "40", "-e", std::to_string(Encoding), "-l", Level, "--info", "-"},
               ToUtf8(Repeated(Pattern, length)));
    // The whole text fitted, so its length is the answer.
    if (run.ExitCode == 0) return length;
    const std::size_t of = run.Err.find(" of its ");
    // The count stands between the last ": " before " of its " and that phrase: "... at level L:
    // 17 of its 30 characters fit" gives 17. Searching backwards skips the ": " after the
    // program's name.
    const std::size_t from = run.Err.rfind(": ", of);
    if (of != std::string::npos && from != std::string::npos)
      return std::stoul(run.Err.substr(from + 2, of - from - 2));
  }
  // ASSERT macros need a function returning void, so the failure is only recorded here and the
  // caller goes on with 0.
  ADD_FAILURE() << "no length of " << ToUtf8(Pattern) << " is taken";
  return 0;
}

// Every encoding splits a text just past what one symbol holds, at every
// level, and just past what the largest symbol holds at all (where the
// tool's look at its input refused every split of encodings 0 to 6):
// zbar joins the group, from one picture, back into what the encoding
// writes of the text.
TEST(CliMicroTest, EveryEncodingSplitsATextJustPastOneSymbol) {
  TFolder folder;
  const std::u16string latin1 = u"Grüße aus Köln, café ";
  const std::u16string cyrillic = u"Привет, мир; order ";
  const std::u16string win1251 = u"Съешь ещё этих булок № ";
  const struct {
    std::int32_t Encoding;
    std::u16string Pattern;
    bool AsText;  // compared as zbar's text (the encoding names its character set), else as its bytes
  } cases[] = {
      {0, latin1, false},
      {1, u"31415926", false},
      {2, u"KORVANE $%*+-./: ", false},
      {3, latin1, false},
      {4, cyrillic, true},
      {5, cyrillic, false},
      {6, u"https://example.org/путь?q=мир&n=", false},
      {7, win1251, false},
      {8, u"東京タワー 333 м, Привет; order 1234567 ", true},
      {9, cyrillic, true},
      {10, win1251, false},
  };
  // What zbar reads of the symbols, byte for byte.
  const auto bytesOf = [](std::int32_t Encoding, const std::u16string& Text) {
    TByteArray bytes;
    switch (Encoding) {
      case 0:
      case 3:
        // Keeps the low byte of each character, which is the character's ISO-8859-1 code only up
        // to U+00FF; the pattern of encodings 0 and 3 stays within that.
        for (const char16_t c : Text) bytes.push_back(static_cast<std::uint8_t>(c));
        return std::string(bytes.begin(), bytes.end());
      case 6: return ToUtf8(URLEncodeText(Text));
      case 7:
      case 10: AppendWin1251(Text, bytes); return std::string(bytes.begin(), bytes.end());
      default: return ToUtf8(Text);
    }
  };
  const char* const levels[] = {"L", "M", "Q", "H"};
  for (const auto& c : cases) {
    // Measured once for each encoding, as the longest text one symbol takes at the level that
    // holds the most.
    const std::size_t mostAtL = MostInOneSymbol(c.Pattern, c.Encoding, "L");
    for (const char* level : levels) {
      const std::size_t most = MostInOneSymbol(c.Pattern, c.Encoding, level);
      // One character more than fits is the shortest text that needs a second symbol. Level H also
      // gets a text too long for one symbol at level L, and so at any level.
      std::vector<std::size_t> lengths{most + 1};
      if (std::string(level) == "H") lengths.push_back(mostAtL + 1);
      for (const std::size_t length : lengths) {
        const std::u16string text = Repeated(c.Pattern, length);
        const std::string name = "e" + std::to_string(c.Encoding) + level + std::to_string(length);
        SCOPED_TRACE(name);
        const test::TRun run = RunCli({"--split", "auto", "-e", std::to_string(c.Encoding), "-l", level, "-s", "2",
                                       "-o", (folder.Path / (name + "-{n}.png")).string(), "-"},
                                      ToUtf8(text));
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        std::vector<TGreyImage> pictures;
        for (const auto& entry : fs::directory_iterator(folder.Path)) {
          // The folder keeps the pictures of earlier rounds, so they are counted by prefix. The
          // closing "-" stops a length from matching a longer one that begins with the same
          // digits. Directory order is unspecified, so this only counts, and the loop below reads
          // by number.
          if (entry.path().filename().string().starts_with(name + "-")) pictures.emplace_back();
        }
        ASSERT_GE(pictures.size(), 2u);
        for (std::size_t n = 1; n <= pictures.size(); ++n) {
          std::string number = std::to_string(n);
          number.insert(0, std::to_string(pictures.size()).size() - number.size(), '0');
          pictures[n - 1] = test::ReadPng(test::ReadFileBytes(folder.Path / (name + "-" + number + ".png")));
        }
        const TGreyImage all = SideBySide(pictures);
        if (c.AsText) {
          EXPECT_EQ(test::DecodeTextWithZbar(all), std::vector<std::string>{ToUtf8(text)});
        } else {
          EXPECT_EQ(test::DecodeWithZbar(all), std::vector<std::string>{bytesOf(c.Encoding, text)});
        }
      }
    }
  }
}

TEST(CliMicroTest, AutoSplitTakesTheFewestSymbolsAndInfoListsThem) {
  const std::string text = Words(6000);
  const test::TRun run = RunCli({"--split", "auto", "--info", "-"}, text);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // Version 40-L holds 2953 bytes, less the 20 bits of the header: three
  // symbols, not two.
  EXPECT_NE(run.Out.find("symbol: 3 of 3\n"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("symbol: 4"), std::string::npos);
  // The header numbers its symbols from 0, while the "symbol:" lines count from 1.
  EXPECT_NE(run.Out.find("segments: structured-append 0, byte"), std::string::npos);
}

TEST(CliMicroTest, ABatchWithAnExactVersionAndMaskGivesPicturesOfOneSize) {
  TFolder folder;
  const std::string pattern = (folder.Path / "b-{n}.png").string();
  // Texts of 1, 7 and 100 characters would get symbols of different sizes if the version were left
  // to the tool.
  const test::TRun run = RunCli({"--batch", "-", "-o", pattern, "--symbol-version", "5", "--mask", "2"},
                                "1\nKorvane\n" + Words(100) + "\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  for (const char* n : {"1", "2", "3"}) {
    const TGreyImage picture = test::ReadPng(test::ReadFileBytes(folder.Path / ("b-" + std::string(n) + ".png")));
    // Version 5 has 17 + 4 * 5 = 37 modules a side, the quiet zone adds 4 on each side, and a
    // module is 4 pixels when no -s is given: 180 pixels.
    EXPECT_EQ(picture.Width, (37 + 8) * 4) << n;
    EXPECT_EQ(picture.Height, (37 + 8) * 4) << n;
  }
}

}  // namespace
}  // namespace korvane
