// korvane-cli --sheet: a batch on label sheets, one PDF of several pages,
// drawn by poppler and every symbol read back by zbar, cell by cell.

#include "cli/CliRun.h"
#include "support/PictureReaders.h"
#include "support/Process.h"
#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::TRun;

using test::RunCli;

std::string Match(const std::string& Text, const std::string& Pattern) {
  std::smatch m;
  return std::regex_search(Text, m, std::regex(Pattern)) ? std::string(m[1]) : "<none>";
}

std::string PdfText(const fs::path& Pdf) {
  const TRun run = test::RunProcess("/usr/bin/pdftotext", {Pdf.string(), "-"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  return run.Out;
}

std::string WriteLines(const fs::path& Path, const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\n";
  test::WriteFileBytes(Path, std::vector<std::uint8_t>(text.begin(), text.end()));
  return Path.string();
}

// Part of a grey picture.
TGreyImage Crop(const TGreyImage& Image, int Left, int Top, int Width, int Height) {
  TGreyImage part;
  part.Width = Width;
  part.Height = Height;
  for (int y = Top; y < Top + Height; ++y) {
    const auto row = Image.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * Image.Width + Left;
    part.Pixels.insert(part.Pixels.end(), row, row + Width);
  }
  return part;
}

bool Dark(const TGreyImage& Image, int X, int Y) {
  return Image.Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Image.Width) +
                      static_cast<std::size_t>(X)] < 128;
}

// Where the symbol lies in a cell's picture: its top row holds the tops of
// two finder patterns, 7 modules each, from its first to its last dark pixel.
struct TFoundSymbol {
  int Left = 0, Top = 0, Side = 0, Module = 0;
  int CaptionTop = -1, CaptionBottom = -1;  // the dark rows below the symbol
};
TFoundSymbol FindSymbol(const TGreyImage& Cell) {
  TFoundSymbol found;
  int y = 0;
  const auto rowHasDark = [&](int Row) {
    for (int x = 0; x < Cell.Width; ++x) {
      if (Dark(Cell, x, Row)) return true;
    }
    return false;
  };
  while (y < Cell.Height && !rowHasDark(y)) ++y;
  if (y == Cell.Height) return found;
  found.Top = y;
  int first = 0;
  while (!Dark(Cell, first, y)) ++first;
  int last = Cell.Width - 1;
  while (!Dark(Cell, last, y)) --last;
  int run = first;
  while (Dark(Cell, run, y)) ++run;
  found.Left = first;
  found.Side = last + 1 - first;
  found.Module = (run - first) / 7;
  for (int row = found.Top + found.Side; row < Cell.Height; ++row) {
    if (!rowHasDark(row)) continue;
    if (found.CaptionTop < 0) found.CaptionTop = row;
    found.CaptionBottom = row;
  }
  return found;
}

// 25 labels on A4, 3 x 8 at 300 dots an inch, with captions: two pages,
// every symbol in its own cell, centred with its caption, every module the
// same whole number of dots (the largest that fits), read back by zbar.
TEST(CliSheetTest, TwentyFiveLabelsOnA4ThreeByEight) {
  const test::TScratchFolder folder;
  std::vector<std::string> lines;
  for (int i = 1; i <= 25; ++i) lines.push_back("Склад " + std::to_string(i) + ", ячейка " + std::to_string(i * 7));
  const fs::path pdf = folder / "sheet.pdf";
  const TRun run = RunCli({"--batch", WriteLines(folder / "lines.txt", lines), "--sheet", "A4", "--grid", "3x8",
                           "--caption", "--dpi", "300", "-o", pdf.string()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const std::string file = test::ReadFileText(pdf);
  EXPECT_EQ(Match(file, R"(/Count (\d+))"), "2");
  EXPECT_EQ(Match(file, R"(/MediaBox \[([0-9. ]+)\])"), "0 0 595.2756 841.8898");

  // Every caption is text a reader can find, Cyrillic included.
  const std::string text = PdfText(pdf);
  for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line;

  // A4 at 300 dpi is 2480.3 x 3507.9 pixels; a cell 70 x 37.125 mm.
  const double cellWidth = 70 / 25.4 * 300;
  const double cellHeight = 37.125 / 25.4 * 300;
  const double captionLine = 8 * 1.3 / 72 * 300;
  int module = 0;
  int largestSide = 0;
  for (int page = 1; page <= 2; ++page) {
    const TGreyImage image = test::GreyOf(test::RenderPdfPage(pdf, 300, page));
    ASSERT_EQ(image.Width, 2481);  // 2480.3, rounded up
    ASSERT_EQ(image.Height, 3508);
    for (int cell = 0; cell < 24; ++cell) {
      const std::size_t index = static_cast<std::size_t>((page - 1) * 24 + cell);
      const int left = static_cast<int>(std::ceil(cell % 3 * cellWidth));
      const int top = static_cast<int>(std::ceil(cell / 3 * cellHeight));
      const int width = static_cast<int>(std::floor((cell % 3 + 1) * cellWidth)) - left;
      const int height = static_cast<int>(std::floor((cell / 3 + 1) * cellHeight)) - top;
      const TGreyImage part = Crop(image, left, top, width, height);
      const TFoundSymbol found = FindSymbol(part);
      if (index >= lines.size()) {
        EXPECT_EQ(found.Side, 0) << "cell " << cell << " of page 2 is empty";
        continue;
      }
      SCOPED_TRACE("label " + std::to_string(index + 1));
      EXPECT_EQ(test::DecodeTextWithZbar(part), std::vector<std::string>{lines[index]});
      ASSERT_GT(found.Module, 0);
      if (module == 0) module = found.Module;
      EXPECT_EQ(found.Module, module) << "one module size on the sheet";
      EXPECT_EQ(found.Side % found.Module, 0);
      largestSide = std::max(largestSide, found.Side / found.Module + 8);
      // Centred across, to a dot; the symbol with its quiet zone and the
      // caption line below it centred down.
      EXPECT_LE(std::abs(found.Left - (width - found.Side - found.Left)), 2);
      const int pictureTop = found.Top - 4 * module;
      const int pictureBottom = found.Top + found.Side + 4 * module;
      EXPECT_LE(std::abs(pictureTop - (height - pictureBottom - captionLine)), 2.5);
      // The caption is under the symbol, within its line.
      EXPECT_GE(found.CaptionTop, pictureBottom);
      EXPECT_LE(found.CaptionBottom, pictureBottom + captionLine);
    }
  }
  // The largest whole number of dots: one more and the largest symbol would
  // not fit the room above the caption line.
  EXPECT_GT(largestSide * (module + 1), std::floor(cellHeight - captionLine));
}

// A caption too long for its cell ends in an ellipsis within the cell.
TEST(CliSheetTest, LongCaptionsAreShortenedToTheCell) {
  const test::TScratchFolder folder;
  const std::string longLine = "Очень длинная подпись, которая никак не помещается в ячейку этикетки шириной 50 мм";
  const fs::path pdf = folder / "sheet.pdf";
  const TRun run = RunCli({"--batch", WriteLines(folder / "lines.txt", {"A", longLine, "B"}), "--sheet", "150x40mm",
                           "--grid", "3x1", "--caption", "--dpi", "300", "-o", pdf.string()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Очень длинная подпись"), std::string::npos) << text;
  EXPECT_NE(text.find("…"), std::string::npos) << text;
  EXPECT_EQ(text.find("50 мм"), std::string::npos) << text;
  // The middle cell's caption keeps 1 mm from both its edges.
  const TGreyImage image = test::GreyOf(test::RenderPdfPage(pdf, 300, 1));
  const int cellWidth = static_cast<int>(50 / 25.4 * 300);
  const int inset = static_cast<int>(1 / 25.4 * 300) - 1;
  const TFoundSymbol found = FindSymbol(Crop(image, cellWidth, 0, cellWidth, image.Height));
  ASSERT_GT(found.CaptionTop, 0);
  for (int y = found.CaptionTop; y <= found.CaptionBottom; ++y) {
    for (int x = cellWidth - inset; x < cellWidth + inset; ++x) EXPECT_FALSE(Dark(image, x, y)) << x << "," << y;
    for (int x = 2 * cellWidth - inset; x < 2 * cellWidth + inset; ++x) EXPECT_FALSE(Dark(image, x, y)) << x;
  }
}

// What cannot make a sheet is refused, and no file is written.
TEST(CliSheetTest, RefusesWhatCannotFit) {
  const test::TScratchFolder folder;
  const std::string lines = WriteLines(folder / "lines.txt", {"first", "https://example.org/" + std::string(200, 'x')});
  const std::string pdf = (folder / "sheet.pdf").string();
  const struct {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Message;
  } cases[] = {
      {{"--grid", "40x100"},
       2,
       "--grid 40x100 on 210 x 297 mm leaves cells of 5.2 x 2.9 mm, too small for the "
       "smallest symbol (29 modules a side with the quiet zone) at one dot a module (--dpi 96)"},
      {{"--grid", "3x8", "--margins", "100,0,200,0"}, 2, "--margins leave no room on the paper (210 x 297 mm)"},
      {{"--grid", "14x14"},
       2,
       "line 2: its symbol (61 modules a side with the quiet zone) is larger than a cell of "
       "15 x 21.2 mm at one dot a module (--dpi 96)"},
      {{"--grid", "3x8", "--caption", "--dpi", "40"},
       2,
       "line 2: its symbol (61 modules a side with the quiet zone) "
       "is larger than a cell of 70 x 37.1 mm with a caption line"},
      {{"--grid", "3x8", "-s", "4"},
       2,
       "line 2: its symbol (61 modules a side with the quiet zone) at -s 4 does not "
       "fit a cell of 70 x 37.1 mm (at most -s 2 at --dpi 96)"},
      {{"--grid", "3x8", "--size", "10mm"},
       2,
       "line 2: its symbol (61 modules a side with the quiet zone) does not "
       "fit into --size 10mm at one dot a module"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--batch", lines, "--sheet", "A4", "-o", pdf};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(args[6] + " " + args[7]);
    const TRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(pdf));
    fs::remove(pdf);
  }
}

TEST(CliSheetTest, OptionsThatDoNotGoTogether) {
  const test::TScratchFolder folder;
  const std::string lines = WriteLines(folder / "lines.txt", {"first"});
  const std::string csv = WriteLines(folder / "list.csv", {"wifi,name", "WIFI:S:a;;,A"});
  const std::string pdf = (folder / "sheet.pdf").string();
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"--sheet", "A4", "--grid", "3x8", "-o", pdf, "Hello"}, "--sheet lays out the symbols of a batch"},
      {{"--batch", lines, "--sheet", "A4", "-o", pdf}, "--sheet needs the cells of a page: add --grid COLSxROWS"},
      {{"--batch", lines, "--grid", "3x8", "-o", "a{n}.png"}, "--grid lays out a label sheet: add --sheet"},
      {{"--batch", lines, "--caption", "-o", "a{n}.png"}, "--caption lays out a label sheet"},
      {{"--batch", lines, "--sheet", "A4", "--grid", "3x8", "-o", "a.png"}, "--sheet writes a PDF, not a png picture"},
      {{"--batch", lines, "--sheet", "A4", "--grid", "3x8", "-o", pdf, "--verify"}, "--verify does not read a sheet"},
      {{"--batch", lines, "--sheet", "A4", "--grid", "3x8", "--caption-column", "name", "-o", pdf},
       "--caption-column names a column of a CSV batch: add --csv"},
      {{"--batch", lines, "--caption-column", "name", "-o", "a{n}.png"}, "--caption-column names a column of a CSV"},
      {{"--batch", lines, "--csv", "--caption-column", "name", "-o", "{n}.png"},
       "--caption-column lays out a label sheet"},
      {{"--batch", csv, "--csv", "--sheet", "A4", "--grid", "3x8", "--caption-column", "nmae", "-o", pdf},
       "--caption-column names the column \"nmae\", which the header of \"" + csv +
           "\" does not have (its columns: \"wifi\", \"name\")"},
      {{"--batch", csv, "--csv", "--sheet", "A4", "--grid", "3x8", "--data-column", "text", "--caption", "-o", pdf},
       "--data-column names the column \"text\""},
      {{"--batch", lines, "--sheet", "A4", "--grid", "3x8", "-o", pdf, "-j", "2"}, "-j (--jobs) does not apply"},
      {{"--sheet", "A5"}, "invalid value 'A5' for --sheet: expected A4, Letter or a size WxHmm"},
      {{"--sheet", "0x10mm"}, "invalid value '0x10mm' for --sheet"},
      {{"--sheet", "10000x10000mm"},
       "invalid value '10000x10000mm' for --sheet: expected A4, Letter or a size WxHmm such as 100x150mm, 1 to 5080 "
       "mm a side (200 in: the largest page PDF readers take)"},
      {{"--sheet", "100x5080.1mm"}, "invalid value '100x5080.1mm' for --sheet"},
      {{"--grid", "3x0"}, "invalid value '3x0' for --grid: expected COLSxROWS, each a whole number from 1 to 1000"},
      {{"--grid", "3"}, "invalid value '3' for --grid"},
      {{"--margins", "1,2"}, "invalid value '1,2' for --margins: expected millimetres, one value or four"},
      {{"--margins", "-1"}, "invalid value '-1' for --margins"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const TRun run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(pdf));
  }
}

// A CSV batch on a sheet: a label a record, in order, the symbol of the
// data column's text (a quoted field with a comma and a line break too) and
// the caption of --caption-column's field, or of the same text.
TEST(CliSheetTest, CsvRecordsMakeLabels) {
  const test::TScratchFolder folder;
  const std::string csv = WriteLines(folder / "list.csv", {"wifi,name", "\"WIFI:T:WPA;S:Кухня, 2;P:secret;;\",Кухня",
                                                           "\"WIFI:T:nopass;S:Hall\nEast;;\",Зал",
                                                           "WIFI:T:WPA;S:Office;P:p4ss;;,\"Office, 3rd floor\""});
  const std::vector<std::string> wifi = {"WIFI:T:WPA;S:Кухня, 2;P:secret;;", "WIFI:T:nopass;S:Hall\nEast;;",
                                         "WIFI:T:WPA;S:Office;P:p4ss;;"};
  const std::vector<std::string> names = {"Кухня", "Зал", "Office, 3rd floor"};
  const struct {
    std::string Name;
    std::vector<std::string> Args;
    std::vector<std::string> Symbols;
    std::vector<std::string> Captions;
  } cases[] = {
      {"--caption-column", {"--caption-column", "name"}, wifi, names},
      {"--data-column with --caption", {"--data-column", "name", "--caption"}, names, names},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path pdf = folder / "sheet.pdf";
    std::vector<std::string> args = {"--batch", csv,     "--csv", "--sheet", "A4",        "--grid",
                                     "3x8",     "--dpi", "300",   "-o",      pdf.string()};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string text = PdfText(pdf);
    for (const std::string& caption : c.Captions) EXPECT_NE(text.find(caption), std::string::npos) << caption;
    EXPECT_EQ(text.find("WIFI:"), std::string::npos) << "only the caption column is drawn as text";
    const TGreyImage image = test::GreyOf(test::RenderPdfPage(pdf, 300, 1));
    const int cellWidth = static_cast<int>(70 / 25.4 * 300);
    const int cellHeight = static_cast<int>(37.125 / 25.4 * 300);
    for (std::size_t i = 0; i < c.Symbols.size(); ++i) {
      const TGreyImage cell = Crop(image, static_cast<int>(i) * cellWidth + 1, 1, cellWidth - 2, cellHeight - 2);
      EXPECT_EQ(test::DecodeTextWithZbar(cell), std::vector<std::string>{c.Symbols[i]}) << "label " << i + 1;
    }
    fs::remove(pdf);
  }
}

// A line that no symbol holds, or that is not UTF-8, stops the sheet: a
// sheet with a label missing would be misprinted.
TEST(CliSheetTest, ALineThatCannotBeEncodedWritesNoSheet) {
  const test::TScratchFolder folder;
  const std::string lines = WriteLines(folder / "lines.txt", {"first", std::string(3000, 'x'), "\xff"});
  const fs::path pdf = folder / "sheet.pdf";
  const TRun run = RunCli({"--batch", lines, "--sheet", "Letter", "--grid", "2x5", "-o", pdf.string()});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("line 2: Trying to store too many bytes."), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("line 3: not valid UTF-8 (invalid byte sequence at byte offset 0)."), std::string::npos)
      << run.Err;
  EXPECT_FALSE(fs::exists(pdf));
  // A caption is drawn as text: in a CSV said to be UTF-8 (one that is not
  // UTF-8 is read as Windows-1251) a field that is not is refused with its
  // line before the sheet is laid out.
  const std::string csv = WriteLines(folder / "list.csv", {"text,name", "a,ok", "b,x\xff"});
  const TRun captions = RunCli({"--batch", csv, "--csv", "--csv-charset", "utf-8", "--caption-column", "name",
                                "--sheet", "Letter", "--grid", "2x5", "-o", pdf.string()});
  EXPECT_EQ(captions.ExitCode, 2);
  EXPECT_NE(captions.Err.find("line 3 of \"" + csv + "\": a field is not UTF-8 text"), std::string::npos)
      << captions.Err;
  EXPECT_FALSE(fs::exists(pdf));
}

// The largest page PDF readers take, 5080 mm (14,400 points) across, with
// 800 labels: more content than the writer holds, so that the page's
// content is compressed into the file as it comes, its length given after
// it. Poppler draws the page and zbar reads every label in its cell;
// Ghostscript draws it too.
TEST(CliSheetTest, ThePageOfMostContentStreamsAndReadsBack) {
  const test::TScratchFolder folder;
  std::vector<std::string> lines;
  for (int i = 1; i <= 800; ++i) lines.push_back("L" + std::to_string(i));
  const fs::path pdf = folder / "sheet.pdf";
  const TRun run = RunCli({"--batch", WriteLines(folder / "lines.txt", lines), "--sheet", "5080x100mm", "--grid",
                           "200x4", "--dpi", "100", "-o", pdf.string()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string file = test::ReadFileText(pdf);
  EXPECT_EQ(Match(file, R"(/MediaBox \[([0-9. ]+)\])"), "0 0 14400 283.4646");
  EXPECT_NE(Match(file, R"(/Length (\d+ 0 R))"), "<none>") << "the content's length follows it";
  const TGreyImage image = test::GreyOf(test::RenderPdfPage(pdf, 100, 1));
  const TGreyImage byGhostscript = test::GreyOf(test::RenderPdf(pdf, 100, true));
  ASSERT_EQ(image.Width, 20000);
  ASSERT_EQ(byGhostscript.Width, 20000);
  // A cell is 25.4 x 25 mm: 100 x 98.4 pixels.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int left = static_cast<int>(i % 200) * 100;
    const int top = static_cast<int>(std::ceil(static_cast<double>(i / 200) * 25 / 25.4 * 100));
    EXPECT_EQ(test::DecodeTextWithZbar(Crop(image, left + 1, top + 1, 98, 96)), std::vector<std::string>{lines[i]})
        << "label " << i + 1;
    if (i % 37 == 0) {
      EXPECT_EQ(test::DecodeTextWithZbar(Crop(byGhostscript, left + 1, top + 1, 98, 96)),
                std::vector<std::string>{lines[i]})
          << "label " << i + 1 << " by Ghostscript";
    }
  }
}

// Standard input in, standard output out; paper of any size and four
// margins; a corner line; no caption means no font in the file.
TEST(CliSheetTest, StandardInputAndOutput) {
  const TRun run = test::RunProcess(KORVANE_CLI_PATH,
                                    {"--batch", "-", "--sheet", "100x50mm", "--grid", "2x1", "--margins", "5,10,5,10",
                                     "-c", "2", "--dpi", "600", "-o", "-", "-t", "pdf"},
                                    std::string("one\ntwo\nthree\r\n"));
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(run.Out.starts_with("%PDF-1.4\n"));
  EXPECT_TRUE(run.Out.ends_with("%%EOF\n"));
  EXPECT_EQ(Match(run.Out, R"(/Count (\d+))"), "2");
  EXPECT_EQ(Match(run.Out, R"(/MediaBox \[([0-9. ]+)\])"), "0 0 283.4646 141.7323");
  EXPECT_EQ(run.Out.find("/Font"), std::string::npos);
  const test::TScratchFolder folder;
  test::WriteFileBytes(folder / "s.pdf", std::vector<std::uint8_t>(run.Out.begin(), run.Out.end()));
  const TGreyImage second = test::GreyOf(test::RenderPdfPage(folder / "s.pdf", 600, 2));
  // Within the margins: the left cell of 40 x 40 mm from (10, 5) mm holds
  // the third line, the right one nothing.
  const auto dots = [](double Millimetres) { return static_cast<int>(std::lround(Millimetres * 600 / 25.4)); };
  EXPECT_EQ(test::DecodeWithZbar(Crop(second, dots(10), dots(5), dots(40), dots(40))),
            std::vector<std::string>{"three"});
  EXPECT_EQ(FindSymbol(Crop(second, dots(50), 0, dots(40), second.Height)).Side, 0);
}

}  // namespace
}  // namespace korvane
