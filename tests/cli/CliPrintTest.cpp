// korvane-cli for print and sharing: PDF and EPS pictures, --size, and the
// payload options, run as a user runs them and read back by real readers.

#include "cli/CliRun.h"
#include "support/PictureReaders.h"
#include "support/Process.h"
#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::TRun;

using test::RunCli;

// "Hello" is version 1: 21 modules and the quiet zone of 4 on each side.
constexpr int kHelloModules = 29;

std::string Match(const std::string& Text, const std::string& Pattern) {
  std::smatch m;
  return std::regex_search(Text, m, std::regex(Pattern)) ? std::string(m[1]) : "<none>";
}

TEST(CliPrintTest, PdfAndEpsPrintAtTheResolution) {
  const test::TScratchFolder folder;
  for (const std::string type : {"pdf", "eps"}) {
    SCOPED_TRACE(type);
    const fs::path path = folder / ("label." + type);
    const TRun run = RunCli({"-o", path.string(), "-s", "8", "--dpi", "300", "-c", "2", "Hello"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // 8/300 inch a module: (29 * 8 + 4) / 300 * 72 points.
    const std::string text = test::ReadFileText(path);
    const std::string box = type == "pdf" ? Match(text, R"(/MediaBox \[0 0 ([0-9.]+) )")
                                          : Match(text, R"(%%HiResBoundingBox: 0 0 ([0-9.]+) )");
    EXPECT_EQ(box, "56.64");
    const test::TRgbaImage image = type == "pdf" ? test::RenderPdf(path, 300) : test::RenderEps(path, 300);
    EXPECT_EQ(image.Width, kHelloModules * 8 + 4);
    EXPECT_EQ(test::DecodeWithZbar(test::GreyOf(image)), std::vector<std::string>{"Hello"});
  }
  // -t names the format whatever the extension; a PDF is binary, an EPS text.
  const TRun pdf = RunCli({"-o", "-", "-t", "pdf", "Hello"});
  EXPECT_TRUE(pdf.Out.starts_with("%PDF-1.4\n")) << pdf.Out.substr(0, 20);
  EXPECT_TRUE(pdf.Out.ends_with("%%EOF\n"));
  const TRun eps = RunCli({"-o", "-", "-t", "EPS", "Hello"});
  EXPECT_TRUE(eps.Out.starts_with("%!PS-Adobe-3.0 EPSF-3.0\n")) << eps.Out.substr(0, 30);
  const TRun alpha = RunCli({"-o", (folder / "a.eps").string(), "--bg", "FFFFFF00", "Hello"});
  EXPECT_EQ(alpha.ExitCode, 2);
  EXPECT_NE(
      alpha.Err.find("eps pictures have no transparency: an alpha other than FF in --fg or --bg needs png, svg or pdf"),
      std::string::npos)
      << alpha.Err;
}

TEST(CliPrintTest, SizeChoosesWholeDotsThatFit) {
  const test::TScratchFolder folder;
  const struct {
    std::vector<std::string> Args;
    std::string Name;
    int Scale;
  } cases[] = {
      {{"--size", "40mm", "--dpi", "300"}, "a.png", 16},  // 472 pixels: 16 a module
      {{"--size=1in"}, "b.png", 3},                       // 96 pixels
      {{"--size", "100px", "-c", "5"}, "c.png", 3},       // (100 - 10) / 29
      {{"--size", "29px"}, "d.png", 1},
      {{"--size", "0.1mm", "--dpi", "10000"}, "i.png", 1},  // 39 pixels
      {{"--size", "40mm", "--dpi", "300"}, "e.pdf", 16},
      {{"--size", "40mm", "--dpi", "300"}, "f.eps", 16},
      {{"--size", "40mm", "--dpi", "300"}, "g.svg", 16},
      {{"--size", "1.5in", "--dpi", "600"}, "h.pdf", 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path path = folder / c.Name;
    std::vector<std::string> args = {"-o", path.string()};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back("Hello");
    const TRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const int corner = c.Name == "c.png" ? 5 : 0;
    const int side = kHelloModules * c.Scale + 2 * corner;
    const std::string ext = path.extension().string();
    if (ext == ".png") {
      EXPECT_EQ(test::ReadPng(test::ReadFileBytes(path)).Width, side);
    } else if (ext == ".svg") {
      EXPECT_EQ(Match(test::ReadFileText(path), "width=\"([^\"]*)\""), "1.5467in");  // 464 / 300
    } else {
      const int dpi = c.Name == "h.pdf" ? 600 : 300;
      const test::TRgbaImage image = ext == ".pdf" ? test::RenderPdf(path, dpi) : test::RenderEps(path, dpi);
      EXPECT_EQ(image.Width, side);
      EXPECT_EQ(test::DecodeWithZbar(test::GreyOf(image)), std::vector<std::string>{"Hello"});
    }
  }
}

// A symbol larger than --size is wrong usage (exit 2) alone and in every
// kind of batch: the batch stops at that line, what was written before it
// stays, and the message names the line. (Before, a batch exited 3.)
TEST(CliPrintTest, ASymbolLargerThanSizeIsWrongUsageEverywhere) {
  // "Hello" fits 29 pixels at one a module; the second line is version 2.
  const std::string lines = "Hello\nHello, world, and a line\nBye\n";
  const std::string refusal =
      "the symbol's 33 modules a side do not fit into a picture of at most 29 pixels a side (at 96 pixels per inch) "
      "at one pixel a module: ask for a larger size or a higher resolution\n";
  const struct {
    std::string Name;
    std::string File;               // the batch's file, and its text
    std::vector<std::string> Args;  // "%D" is the folder
    std::optional<std::string> Input;
    std::string Message;
    std::vector<std::string> Written;
  } cases[] = {
      {"one symbol", "", {"-o", "%D/one.png", "Hello, world, and a line"}, std::nullopt, refusal, {}},
      {"a batch file",
       "lines.txt",
       {"--batch", "%D/lines.txt", "-o", "%D/{n}.png"},
       std::nullopt,
       "line 2: " + refusal,
       {"1.png", "lines.txt"}},
      {"a streamed batch", "", {"--batch", "-", "-o", "%D/{n}.png"}, lines, "line 2: " + refusal, {"1.png"}},
      {"a CSV batch",
       "list.csv",
       {"--batch", "%D/list.csv", "--csv", "-o", "%D/{n}.png"},
       std::nullopt,
       "line 3: " + refusal,
       {"2.png", "list.csv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::TScratchFolder folder;
    if (c.File == "lines.txt") std::ofstream(folder / c.File) << lines;
    if (c.File == "list.csv") std::ofstream(folder / c.File) << "text\nHello\n\"Hello, world, and a line\"\nBye\n";
    std::vector<std::string> args = {"--size", "29px"};
    if (c.Name != "one symbol") args.insert(args.end(), {"-j", "1"});
    for (std::string arg : c.Args) {
      if (const std::size_t at = arg.find("%D"); at != std::string::npos) arg.replace(at, 2, folder.Path().string());
      args.push_back(arg);
    }
    const TRun run = RunCli(args, c.Input);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_EQ(run.Err, "korvane-cli: " + c.Message + "Try 'korvane-cli --help' for more information.\n");
    EXPECT_EQ(folder.Entries(), c.Written);
  }
}

// Without --dpi an svg, pdf or eps is drawn at the size asked, whatever the
// symbol's modules come to; with --dpi every module is whole dots, as a
// raster picture's always are. The sizes as the readers take them: the page
// pdfinfo tells, the right edge of the marks Ghostscript finds (the corner
// line is dark along it) and the width rsvg-convert draws at 254 dpi; and
// each drawn picture reads back.
TEST(CliPrintTest, SizeWithoutDpiDrawsVectorPicturesAtTheSizeAsked) {
  const test::TScratchFolder folder;
  // Version 4: 33 modules, 41 with the quiet zone and 2 corner pixels a side.
  const std::string text = "https://example.org/labels/2026/12/18/batch-0042?lot=A17&n=500";
  const struct {
    std::vector<std::string> Args;
    std::string Name;
    double Points;  // the picture's side
  } cases[] = {
      {{"--size", "30mm"}, "a.pdf", 30 / 25.4 * 72},
      {{"--size", "30mm"}, "a.eps", 30 / 25.4 * 72},
      {{"--size", "30mm"}, "a.svg", 30 / 25.4 * 72},
      {{"--size", "1.5in"}, "b.pdf", 108},
      {{"--size", "250px"}, "c.eps", 250 * 0.75},   // pixels at 96 per inch
      {{"--size", "7mm"}, "d.svg", 7 / 25.4 * 72},  // under one pixel a module at 96 dpi
      {{"--size=2in"}, "e.eps", 144},
      // Whole dots at the resolution given: at 96 dpi, 113 pixels hold 2 a
      // module (21.7 mm, what --size 30mm gave before without --dpi too).
      {{"--size", "30mm", "--dpi", "96"}, "f.pdf", (41 * 2 + 4) * 0.75},
      {{"--size", "30mm", "--dpi", "300"}, "g.eps", (41 * 8 + 4) * 72 / 300.0},
      {{"--size", "30mm", "--dpi", "600"}, "h.svg", (41 * 17 + 4) * 72 / 600.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name + " " + testing::PrintToString(c.Args));
    const fs::path path = folder / c.Name;
    std::vector<std::string> args = {"-o", path.string(), "-c", "2"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.push_back(text);
    const TRun run = RunCli(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string ext = path.extension().string();
    test::TGreyImage drawn;
    if (ext == ".pdf") {
      const TRun info = test::RunProcess("/usr/bin/pdfinfo", {path.string()});
      ASSERT_EQ(info.ExitCode, 0) << info.Err;
      EXPECT_NEAR(std::stod(Match(info.Out, R"(Page size: +([0-9.]+) x)")), c.Points, 0.001) << info.Out;
      drawn = test::GreyOf(test::RenderPdf(path, 300));
    } else if (ext == ".eps") {
      const TRun box =
          test::RunProcess("/usr/bin/gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path.string()});
      ASSERT_EQ(box.ExitCode, 0) << box.Err;
      EXPECT_NEAR(std::stod(Match(box.Err, R"(%%HiResBoundingBox: [0-9.]+ [0-9.]+ ([0-9.]+) )")), c.Points, 0.02)
          << box.Err;
      drawn = test::GreyOf(test::RenderEps(path, 300));
    } else {
      drawn = test::RenderSvg(path, 254.0 / 96);
      EXPECT_NEAR(drawn.Width, c.Points / 72 * 254, 1.0);
    }
    EXPECT_EQ(test::DecodeWithZbar(drawn), std::vector<std::string>{text});
  }
}

TEST(CliPrintTest, RefusesOptionsThatDoNotGoTogether) {
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"-o", "x.png", "-s", "3", "--size", "40mm", "x"}, "-s and --size both set the size of a module"},
      {{"--size", "40mm", "x"}, "--size only applies to a picture: add -o FILE"},
      {{"-o", "x.png", "--size", "40", "x"}, "invalid value '40' for --size: expected a printed size"},
      {{"-o", "x.png", "--size", "-4mm", "x"}, "invalid value '-4mm' for --size"},
      {{"-o", "x.png", "--size", "0.1mm", "x"}, "--size 0.1mm at 96 pixels per inch is not from 1 to 1000000 pixels"},
      {{"-o", "x.png", "--size", "1e3mm", "x"}, "invalid value '1e3mm' for --size"},
      {{"-o", "x.png", "--size", "20px", "Hello"},
       "the symbol's 29 modules a side do not fit into a picture of at "
       "most 20 pixels a side"},
      {{"-o", "x.png", "--size", "40in", "Hello"}, "filling a picture of at most 3840 pixels a side"},
      {{"--password", "p", "x"}, "--password only applies to --wifi"},
      {{"--wifi", "Home", "--phone", "1"}, "--phone does not go with --wifi: it applies to --vcard or --mecard"},
      {{"--mecard", "A", "--title", "Boss"}, "--title does not go with --mecard: it applies to --vcard"},
      {{"--wifi", "Home", "--tel", "1"}, "one payload at a time: --wifi and --tel"},
      {{"--wifi", "Home", "text"}, "--wifi makes the text: leave out TEXT"},
      {{"--tel", "1", "-r", "file"}, "--tel makes the text: leave out -r"},
      {{"--tel", "1", "-8"}, "--tel makes a UTF-8 text: leave out -8"},
      {{"--wifi", "Home", "--password", "p", "--auth", "WPA2"},
       "invalid value 'WPA2' for --auth: expected WPA, WEP or nopass"},
      {{"--wifi", "Home", "--auth", "WPA"}, "--wifi: a WPA or WEP network needs its password"},
      {{"--geo", "55.7"}, "invalid value '55.7' for --geo"},
      {{"--geo", "55,200"}, "--geo: the longitude must be a decimal number from -180 to 180"},
      {{"--event", "Meeting"}, "--event: the event needs its start"},
      {{"--sms", "call me"}, "--sms: the phone number \"call me\" may hold only digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TRun run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(run.Err.starts_with("korvane-cli: " + c.Message)) << run.Err;
  }
}

TEST(CliPrintTest, PayloadOptionsMakeTheTextZbarReads) {
  const struct {
    std::vector<std::string> Args;
    std::string Text;
  } cases[] = {
      {{"--wifi", "Home", "--password", "secret;42"}, "WIFI:T:WPA;S:Home;P:secret\\;42;;"},
      {{"--wifi", "Open", "--hidden"}, "WIFI:T:nopass;S:Open;H:true;;"},
      {{"--wifi", "Кафе", "--password", "пароль", "--auth", "wep"}, "WIFI:T:WEP;S:Кафе;P:пароль;;"},
      {{"--vcard", "Anna Smirnova", "--phone", "+7 900", "--phone", "8 495", "--email", "a@example.org", "--org",
        "A, B; C"},
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smirnova;Anna;;;\r\nFN:Anna Smirnova\r\nORG:A\\, B\\; C\r\nTEL:+7900\r\n"
       "TEL:8495\r\nEMAIL:a@example.org\r\nEND:VCARD\r\n"},
      {{"--mecard", "Anna", "--phone", "1", "--url", "https://example.org"},
       "MECARD:N:Anna;TEL:1;URL:https\\://example.org;;"},
      {{"--mailto", "a@example.org", "--subject", "Hi & bye", "--body", "x=1"},
       "mailto:a@example.org?subject=Hi%20%26%20bye&body=x%3D1"},
      {{"--tel", "+7 900 123-45-67"}, "tel:+7900123-45-67"},
      {{"--sms", "+7900", "--body", "Привет"}, "sms:+7900?body=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
      {{"--geo", "55.7558,37.6173,150"}, "geo:55.7558,37.6173,150"},
      {{"--event", "Встреча", "--start", "2026-12-16 10:00", "--end", "2026-12-16 11:00Z", "--location", "Зал"},
       ""},  // refused below: a local start and a UTC end
      {{"--event", "Встреча", "--start", "2026-12-16 10:00", "--end", "2026-12-16 11:00", "--location", "Зал"},
       "BEGIN:VEVENT\r\nSUMMARY:Встреча\r\nDTSTART:20261216T100000\r\nDTEND:20261216T110000\r\nLOCATION:Зал\r\n"
       "END:VEVENT\r\n"},
  };
  const test::TScratchFolder folder;
  const fs::path path = folder / "payload.png";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    std::vector<std::string> args = {"-o", path.string()};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCli(args);
    if (c.Text.empty()) {
      EXPECT_EQ(run.ExitCode, 2);
      continue;
    }
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // No byte-order mark in front, also for text beyond ISO-8859-1.
    EXPECT_EQ(test::DecodeWithZbar(test::ReadPng(test::ReadFileBytes(path))), std::vector<std::string>{c.Text});
  }
}

}  // namespace
}  // namespace korvane
