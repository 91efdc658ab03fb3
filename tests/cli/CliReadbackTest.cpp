// korvane-cli reading symbols back, as a user runs it: --verify on single
// pictures, batches and the terminal, with its exit status 4 and its place
// among the others; --decode of pictures made by qrencode and by korvane-cli,
// and of pictures made to do harm.

#include "encoders/TextEncoders.h"
#include "qrcode/QuillexQRCode.h"
#include "render/drawing/Bitmap.h"
#include "render/drawing/QRGraphics.h"
#include "render/writers/BmpWriter.h"

#include "cli/CliRun.h"
#include "support/CraftedPictures.h"
#include "support/PictureReaders.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvane {
namespace {

using test::RunCli;

// A text of 300 letters: at 1 pixel a module in a pale JPEG too fine to read.
const std::string kLong(300, 'x');

TEST(CliVerify, PassesAndFailsAsTheReaderReads) {
  const test::TScratchFolder folder;
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Err;  // what standard error says (a part of it); none when empty
  };
  const std::string png = (folder / "qr.png").string();
  const std::string svg = (folder / "qr.svg").string();
  const std::string lowContrast = "warning: the contrast is low (";
  const std::string microNotChecked = "\" is not checked: the QR Code reader reads no Micro QR.";
  const TCase cases[] = {
      {{"--verify", "-o", png, "Hello"}, 0, ""},
      {{"--verify", "-o", (folder / "qr.jpg").string(), "-s", "1", "-c", "1", "Hello"}, 0, ""},
      {{"--verify", "-o", svg, "--bg", "FFFFFF00", "Hello"}, 0, ""},
      {{"--verify", "-o", (folder / "qr.emf").string(), "-s", "2", "Hello"}, 0, ""},
      // Drawn at the size asked, checked at 2 pixels a module (not 1, which
      // 7 mm at 96 dpi would give and zbar does not read).
      {{"--verify", "-o", svg, "--size", "7mm", "Hello"}, 0, ""},
      {{"--verify", "-o", png, "--fg", "FFFFFF", "--bg", "000000", "Hello"}, 4, "light on a dark background"},
      {{"--verify", "-o", svg, "--fg", "F8F8F8", "-s", "4", "Hello"}, 4, "does not read back"},
      {{"--verify", "-o", (folder / "pale.jpg").string(), "-s", "1", "--fg", "E0E0E0", kLong}, 4, "does not read back"},
      {{"--verify", "-o", "-", "-t", "png", "--fg", "FFFFFF", "--bg", "000000", "Hello"}, 4, "does not read back"},
      {{"--verify", "-o", "-", "-t", "bmp", "Hello"}, 0, ""},
      {{"--verify", "-t", "txt", "Hello"}, 0, ""},  // the symbol as printed
      {{"--verify", "--info", "Hello"}, 0, ""},
      // Mixed segments, Kanji and ECI: compared segment by segment.
      {{"-e", "8", "-l", "M", "--verify", "-o", png, "Order 0123456789012345678901234567890123456789"}, 0, ""},
      {{"-e", "8", "--verify", "-o", png, "Hello, world"}, 0, ""},
      {{"-e", "8", "--verify", "-o", png, "Привет, мир"}, 0, ""},
      {{"-e", "8", "--verify", "-o", png, "漢字 and ascii 123456"}, 0, ""},
      {{"-e", "8", "--verify", "-t", "txt", "Grüße 😀"}, 0, ""},
      {{"-e", "10", "--verify", "-o", svg, "Привет"}, 0, ""},
      // Micro QR, which zbar does not read: not checked, no failure.
      {{"--micro", "--verify", "-o", png, "123"}, 0, microNotChecked},
      {{"--micro", "--verify", "-o", "-", "-t", "svg", "123"}, 0, "is not checked"},
      {{"--micro", "--verify", "-t", "txt", "123"}, 0, "the symbol is not checked"},
      // The picture checked is the one written: --size in whole pixels (at
      // a --dpi given) as -s, both too pale at 1 pixel a module; a large one
      // read at a smaller dot size.
      {{"--verify", "-s", "1", "--fg", "999999", "-o", svg, "Hello"}, 4, lowContrast + "2.8:1)"},
      {{"--verify", "--size", "29px", "--dpi", "96", "--fg", "999999", "-o", svg, "Hello"}, 4, lowContrast + "2.8:1)"},
      {{"--verify", "--size", "58px", "-o", svg, "Hello"}, 0, ""},
      {{"--symbol-version", "20", "-s", "100", "--verify", "-o", png, "Hello"}, 0, ""},
      {{"--symbol-version", "20", "-s", "100", "--verify", "-o", svg, "Hello"}, 0, ""},
      {{"--symbol-version", "40", "-q", "100", "-s", "100", "-c", "100", "--verify", "-o", svg, "Hello"}, 0, ""},
      {{"--symbol-version", "40", "-q", "100", "-s", "100", "-c", "100", "--verify", "-o", png, "Hello"},
       0,
       "is not checked: the picture is larger than the picture readers take (37900 x 37900 pixels"},
      // Colours the window warns of: a warning, the same exit.
      {{"--verify", "--fg", "777777", "--bg", "888888", "-o", png, "Hello"}, 0, lowContrast + "1.3:1)"},
      {{"--verify", "-q", "0", "-o", png, "Hello"},
       0,
       "warning: there is no quiet zone: many readers cannot read such a symbol.\n"},
  };
  for (const TCase& c : cases) {
    const test::TRun run = RunCli(c.Args);
    std::string shown;
    for (const std::string& arg : c.Args) shown += arg + " ";
    EXPECT_EQ(run.ExitCode, c.Exit) << shown << run.Err;
    if (c.Err.empty()) {
      EXPECT_EQ(run.Err, "") << shown;
    } else {
      EXPECT_NE(run.Err.find(c.Err), std::string::npos) << shown << run.Err;
    }
  }
}

TEST(CliVerify, AnUnreadablePictureStaysAndIsNamed) {
  const test::TScratchFolder folder;
  const std::string path = (folder / "dark.png").string();
  const test::TRun run = RunCli({"--verify", "-o", path, "--fg", "FFFFFF", "--bg", "000000", "Hello"});
  EXPECT_EQ(run.ExitCode, 4);
  EXPECT_EQ(run.Err,
            "korvane-cli: warning: the symbol is light on a dark background: many readers cannot read such a "
            "symbol.\nkorvane-cli: \"" +
                path + "\" does not read back: the reader finds no QR Code symbol in it.\n");
  EXPECT_TRUE(std::filesystem::exists(path));
  // Without --verify the same command succeeds, as it always has.
  EXPECT_EQ(RunCli({"-o", path, "--fg", "FFFFFF", "--bg", "000000", "Hello"}).ExitCode, 0);
}

// A batch writes every line, lists the lines that do not read back, and
// exits 4; a line that does not fit takes precedence with 1.
TEST(CliVerify, BatchListsTheLinesThatDoNotReadBack) {
  const test::TScratchFolder folder;
  const std::string pattern = (folder / "label-{n}.jpg").string();
  const std::vector<std::string> args = {"--verify", "--batch", "-", "-o",   pattern, "-s",
                                         "1",        "-c",      "1", "--fg", "E0E0E0"};
  const test::TRun run = RunCli(args, "Hi\n" + kLong + "\nHello, world\n");
  EXPECT_EQ(run.ExitCode, 4) << run.Err;
  EXPECT_EQ(run.Err,
            "korvane-cli: warning: the contrast is low (1.3:1): many readers cannot read such a symbol.\n"
            "korvane-cli: line 2: \"" +
                (folder / "label-2.jpg").string() +
                "\" does not read back: the reader finds no QR Code symbol in it.\n");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"label-1.jpg", "label-2.jpg", "label-3.jpg"}));

  const test::TRun both = RunCli(args, kLong + "\n" + std::string(8000, '7') + "\n");
  EXPECT_EQ(both.ExitCode, 1) << both.Err;
  EXPECT_NE(both.Err.find("line 1: "), std::string::npos) << both.Err;
  EXPECT_NE(both.Err.find("line 2: "), std::string::npos) << both.Err;
}

// A batch of Micro QR says once that its pictures are not checked.
TEST(CliVerify, BatchSaysOnceWhatIsNotChecked) {
  const test::TScratchFolder folder;
  const test::TRun run =
      RunCli({"--micro", "--verify", "--batch", "-", "-o", (folder / "m-{n}.png").string()}, "1\n22\n333\n");
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "korvane-cli: 3 pictures are not checked: the QR Code reader reads no Micro QR.\n");
  EXPECT_EQ(folder.Entries().size(), 3u);
}

// A picture of two symbols side by side, as a BMP file.
std::vector<std::uint8_t> TwoSymbols(const std::u16string& Left, const std::u16string& Right) {
  TQuillexQRCode a, b;
  RegisterTextEncoders(a);
  RegisterTextEncoders(b);
  a.Apply({.Data = Left});
  b.Apply({.Data = Right});
  TBitmap left, right;
  SymbolToBitmap(left, 3, a, clWhite, clBlack, 0);
  SymbolToBitmap(right, 3, b, clWhite, clBlack, 0);
  TBitmap both;
  both.SetMonochrome(true);
  both.SetSize(left.Width() + right.Width(), std::max(left.Height(), right.Height()));
  for (std::int32_t y = 0; y < both.Height(); ++y) {
    for (std::int32_t x = 0; x < both.Width(); ++x) {
      const TColor pixel = x < left.Width() ? left.Pixel(x, y) : right.Pixel(x - left.Width(), y);
      if (pixel == clBlack) both.SetPixel(x, y, clBlack);
    }
  }
  std::vector<std::uint8_t> file;
  WriteBmp(file, both);
  return file;
}

TEST(CliDecode, ReadsPicturesOfQrencodeAndOfKorvane) {
  const test::TScratchFolder folder;
  const std::string text = "Привет, мир! 123";
  const auto path = [&folder](const char* name) { return (folder / name).string(); };
  ASSERT_EQ(test::RunProgram({"qrencode", "-o", path("qrencode.png"), text}), 0);
  ASSERT_EQ(test::RunProgram({"qrencode", "-s", "2", "-o", path("qrencode-small.png"), "small"}), 0);
  ASSERT_EQ(RunCli({"-o", path("korvane.jpg"), "-s", "2", text}).ExitCode, 0);
  ASSERT_EQ(RunCli({"-o", path("korvane.bmp"), "-e", "5", text}).ExitCode, 0);
  test::WriteFileBytes(folder / "two.bmp", TwoSymbols(u"left", u"right\nside"));

  test::TRun one = RunCli({"--decode", path("qrencode.png")});
  EXPECT_EQ(one.ExitCode, 0) << one.Err;
  EXPECT_EQ(one.Out, text + "\n");
  one = RunCli({"--decode", "-"}, test::ReadFileText(folder / "korvane.jpg"));
  EXPECT_EQ(one.Out, text + "\n");

  // Several pictures: each line named, the symbols of one picture in
  // reading order; with --escape a symbol's line break escaped.
  const test::TRun several =
      RunCli({"--decode", "--escape", path("qrencode-small.png"), path("korvane.bmp"), path("two.bmp")});
  EXPECT_EQ(several.ExitCode, 0) << several.Err;
  EXPECT_EQ(several.Out, path("qrencode-small.png") + ": small\n" + path("korvane.bmp") + ": " + text + "\n" +
                             path("two.bmp") + ": left\n" + path("two.bmp") + ": right\\nside\n");
}

// The texts as they are, as zbarimg --raw prints them: the Wi-Fi example's
// backslash stays one; -0 ends each with NUL for texts with line breaks;
// --escape gives the escaped form.
TEST(CliDecode, PrintsTheTextsAsTheyAre) {
  const test::TScratchFolder folder;
  const std::string wifi = (folder / "wifi.png").string(), two = (folder / "two.bmp").string();
  ASSERT_EQ(RunCli({"-o", wifi, "--wifi", "Home", "--password", "secret;42"}).ExitCode, 0);
  test::WriteFileBytes(two, TwoSymbols(u"left", u"right\nside"));
  struct TCase {
    std::vector<std::string> Args;
    std::string Out;
  };
  const TCase cases[] = {
      {{"--decode", wifi}, "WIFI:T:WPA;S:Home;P:secret\\;42;;\n"},
      {{"--decode", "--escape", wifi}, "WIFI:T:WPA;S:Home;P:secret\\\\;42;;\n"},
      {{"--decode", two}, "left\nright\nside\n"},
      {{"--decode", "-0", two}, std::string("left\0right\nside\0", 16)},
      {{"--decode", "--null", two, wifi},
       two + ": left" + std::string(1, '\0') + two + ": right\nside" + std::string(1, '\0') + wifi +
           ": WIFI:T:WPA;S:Home;P:secret\\;42;;" + std::string(1, '\0')},
  };
  for (const TCase& c : cases) {
    const test::TRun run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, 0) << c.Args[1] << run.Err;
    EXPECT_EQ(run.Out, c.Out) << c.Args[1];
  }
  // zbarimg --raw says the same.
  const test::TRun zbar = test::RunProcess("/usr/bin/zbarimg", {"--raw", "-q", wifi});
  EXPECT_EQ(zbar.Out, "WIFI:T:WPA;S:Home;P:secret\\;42;;\n");
}

// One picture that cannot be read, whatever the reason, is said and the
// next is read; the exit status says one failed. Each is read within the
// budget: no more than 16 MiB of a file or of standard input.
TEST(CliDecode, GoesOnAfterAPictureItCannotRead) {
  const test::TScratchFolder folder;
  const std::string good = (folder / "good.png").string(), other = (folder / "other.bmp").string();
  ASSERT_EQ(RunCli({"-o", good, "good"}).ExitCode, 0);
  ASSERT_EQ(RunCli({"-o", other, "other"}).ExitCode, 0);
  const auto crafted = [&folder](const char* Name, const std::vector<std::uint8_t>& Bytes) {
    test::WriteFileBytes(folder / Name, Bytes);
    return (folder / Name).string();
  };
  const std::string sparse = crafted("sparse.png", {0x89, 'P', 'N', 'G'});
  std::filesystem::resize_file(sparse, std::uintmax_t{4} << 30);
  const std::string tooLarge = "it holds more than 16 MiB (16777216 bytes), the most read as a picture";
  struct TCase {
    std::string Path;
    std::string Reason;
  };
  const TCase cases[] = {
      {"/dev/zero", tooLarge},
      {sparse, tooLarge},
      {crafted("wrap.bmp", test::BmpWithWrappingHeaderSize()),
       "unsupported kind of BMP picture (compressed, or 32 bits a pixel)"},
      {crafted("cmyk.jpg", test::ProgressiveJpeg(16384, 16384, 4)),
       "the JPEG picture needs 2048 MiB of working memory to decode (progressive, 16384 x 16384 pixels), more than "
       "the 256 MiB allowed"},
      {crafted("scans.jpg", test::ProgressiveJpeg(1024, 1024, 1, 1000)),
       "libjpeg: the JPEG picture has more than 100 scans, the most read"},
  };
  for (const TCase& c : cases) {
    const test::TRun run = RunCli({"--decode", good, c.Path, other});
    EXPECT_EQ(run.ExitCode, 1) << c.Path;
    EXPECT_EQ(run.Out, good + ": good\n" + other + ": other\n") << c.Path;
    EXPECT_EQ(run.Err, "korvane-cli: cannot read \"" + c.Path + "\": " + c.Reason + "\n");
  }
  // Standard input past 16 MiB, as from yes |.
  const test::TRun yes = RunCli({"--decode", "-", good}, std::string((16 << 20) + 1, 'y'));
  EXPECT_EQ(yes.ExitCode, 1);
  EXPECT_EQ(yes.Err, "korvane-cli: cannot read standard input: " + tooLarge + "\n");
  EXPECT_EQ(yes.Out, good + ": good\n");
}

TEST(CliDecode, SaysWhatItCannotRead) {
  const test::TScratchFolder folder;
  ASSERT_EQ(RunCli({"-o", (folder / "blank.png").string(), "--fg", "FFFFFF", "x"}).ExitCode, 0);
  test::WriteFileBytes(folder / "text.png", {'h', 'e', 'l', 'l', 'o'});
  ASSERT_EQ(RunCli({"-o", (folder / "qr.png").string(), "fine"}).ExitCode, 0);
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Err;
  };
  const std::string blank = (folder / "blank.png").string();
  const std::string missing = (folder / "missing.png").string();
  const std::string notPicture = (folder / "text.png").string();
  const TCase cases[] = {
      {{"--decode", blank}, 1, "korvane-cli: no QR Code symbol found in \"" + blank + "\"\n"},
      {{"--decode", missing}, 1, "korvane-cli: cannot read \"" + missing + "\": No such file or directory\n"},
      {{"--decode", notPicture},
       1,
       "korvane-cli: cannot read \"" + notPicture + "\": not a PNG, BMP or JPEG picture\n"},
      {{"--decode"},
       2,
       "korvane-cli: --decode needs the pictures to read: --decode FILE...\nTry 'korvane-cli --help' for more "
       "information.\n"},
      {{"--decode", blank, "-o", "x.png"}, 2, ""},
      {{"--decode", blank, "--verify"}, 2, ""},
  };
  for (const TCase& c : cases) {
    const test::TRun run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, c.Exit) << c.Args.back();
    if (!c.Err.empty()) {
      EXPECT_EQ(run.Err, c.Err);
    }
  }
  // The pictures that can be read still are, and the exit says one failed.
  const test::TRun mixed = RunCli({"--decode", (folder / "qr.png").string(), blank});
  EXPECT_EQ(mixed.ExitCode, 1);
  EXPECT_EQ(mixed.Out, (folder / "qr.png").string() + ": fine\n");
}

}  // namespace
}  // namespace korvane
