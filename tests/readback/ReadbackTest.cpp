// Reading symbols back (readback/): pictures as this program saves them,
// written to files and read back by zbar through the programs' own reader,
// must read back exactly when a phone would have a fair chance; the picture
// reader turns away what it cannot read without crashing.

#include "encoders/TextEncoders.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"
#include "readback/PictureReader.h"
#include "readback/PictureSymbols.h"
#include "readback/QrDecoder.h"
#include "readback/Readback.h"
#include "render/drawing/Bitmap.h"
#include "render/drawing/QRGraphics.h"
#include "render/writers/BmpWriter.h"
#include "render/writers/PictureFile.h"

#include "support/CraftedPictures.h"
#include "support/PictureReaders.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace korvane {
namespace {

struct TSymbol {
  TQuillexQRCode Object;
  explicit TSymbol(const std::u16string& Text, std::int32_t Encoding = 0, std::int32_t QuietZone = 4) {
    RegisterTextEncoders(Object);
    Object.Apply({.Data = Text, .Encoding = Encoding, .ErrorCorrectionLevel = 0, .QuietZone = QuietZone});
  }
};

TColor Colour(std::uint32_t Rgba) {
  return {static_cast<std::uint8_t>(Rgba >> 24), static_cast<std::uint8_t>(Rgba >> 16),
          static_cast<std::uint8_t>(Rgba >> 8), static_cast<std::uint8_t>(Rgba)};
}

struct TPictureCase {
  const char* Name;
  TPictureFormat Format;
  std::int32_t Scale;
  std::uint32_t Foreground;  // RRGGBBAA
  std::uint32_t Background;
  std::int32_t QuietZone;
  std::int32_t Corner;
  bool Reads;
};

// zbar reads a symbol of F4F4F4 on white and gives up at F8F8F8 (4 pixels a
// module); at 1 pixel a module a JPEG's artefacts take away what a PNG of
// the same colours keeps.
// clang-format off
const TPictureCase kPictureCases[] = {
    {"png black on white, 1 px",        TPictureFormat::pfPng,  1, 0x000000FF, 0xFFFFFFFF, 4, 1, true},
    {"png black on white, 4 px",        TPictureFormat::pfPng,  4, 0x000000FF, 0xFFFFFFFF, 4, 1, true},
    {"bmp black on white, 1 px",        TPictureFormat::pfBmp,  1, 0x000000FF, 0xFFFFFFFF, 4, 1, true},
    {"jpg black on white, 1 px",        TPictureFormat::pfJpeg, 1, 0x000000FF, 0xFFFFFFFF, 4, 1, true},
    {"svg black on white, 2 px",        TPictureFormat::pfSvg,  2, 0x000000FF, 0xFFFFFFFF, 4, 1, true},
    {"emf navy on yellow, 3 px",        TPictureFormat::pfEmf,  3, 0x000080FF, 0xFFFF00FF, 4, 1, true},
    {"png light on dark",               TPictureFormat::pfPng,  4, 0xFFFFFFFF, 0x000000FF, 4, 1, false},
    {"svg light on dark",               TPictureFormat::pfSvg,  4, 0xFFFFFFFF, 0x000000FF, 4, 1, false},
    {"png contrast just enough",        TPictureFormat::pfPng,  4, 0xF4F4F4FF, 0xFFFFFFFF, 4, 1, true},
    {"png contrast just too little",    TPictureFormat::pfPng,  4, 0xF8F8F8FF, 0xFFFFFFFF, 4, 1, false},
    {"png quiet zone 0",                TPictureFormat::pfPng,  4, 0x000000FF, 0xFFFFFFFF, 0, 0, true},
    {"jpg quiet zone 0, 1 px",          TPictureFormat::pfJpeg, 1, 0x000000FF, 0xFFFFFFFF, 0, 0, false},
    {"png transparent background",      TPictureFormat::pfPng,  4, 0x000000FF, 0xFFFFFF00, 4, 1, true},
    {"png white on transparent",        TPictureFormat::pfPng,  4, 0xFFFFFFFF, 0x00000000, 4, 1, false},
    {"png pale grey, 1 px",             TPictureFormat::pfPng,  1, 0xE8E8E8FF, 0xFFFFFFFF, 4, 1, true},
    {"jpg pale grey, 1 px",             TPictureFormat::pfJpeg, 1, 0xE8E8E8FF, 0xFFFFFFFF, 4, 1, false},
};
// clang-format on

class PictureReadsBack : public testing::TestWithParam<TPictureCase> {};

TEST_P(PictureReadsBack, AsAReaderSeesIt) {
  const TPictureCase& c = GetParam();
  const TSymbol symbol(u"Hello, world", 0, c.QuietZone);
  const TPictureSettings settings{c.Scale, c.Corner, Colour(c.Foreground), Colour(c.Background), kDefaultDpi};
  const test::TScratchFolder folder;
  const auto path = folder / (std::string("qr.") + PictureFormatName(c.Format));
  SaveSymbolToFile(symbol.Object, path, c.Format, settings);
  const TReadback result = CheckPictureFile(path, c.Format, symbol.Object, settings);
  EXPECT_EQ(result.Readable(), c.Reads);
  if (c.Reads) {
    EXPECT_EQ(result.Found, std::vector<std::string>{"Hello, world"});
  }
  // The bytes of the file say the same as the file.
  EXPECT_EQ(CheckPictureBytes(test::ReadFileBytes(path), c.Format, symbol.Object, settings).Readable(), c.Reads);
}

INSTANTIATE_TEST_SUITE_P(Table, PictureReadsBack, testing::ValuesIn(kPictureCases),
                         [](const testing::TestParamInfo<TPictureCase>& Info) {
                           std::string name = Info.param.Name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// What the symbol holds, in every encoding: zbar's bytes are SymbolPayload's.
TEST(SymbolPayload, IsWhatAReaderReadsInEveryEncoding) {
  struct TCase {
    std::u16string Text;
    std::int32_t Encoding;
    std::string Bytes;
  };
  const TCase cases[] = {
      {u"0123456789", 0, "0123456789"},
      {u"HELLO WORLD", 2, "HELLO WORLD"},
      {u"Grüße", 3,
       "Gr\xFC\xDF"
       "e"},
      {u"Привет", 4, "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {u"Привет", 5, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {u"Привет", 7, "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {u"https://пример.рф/a b", 6, ""},  // the URL form: checked against zbar only
  };
  for (const TCase& c : cases) {
    const TSymbol symbol(c.Text, c.Encoding);
    const std::string payload = SymbolPayload(symbol.Object);
    if (!c.Bytes.empty()) {
      EXPECT_EQ(payload, c.Bytes) << c.Encoding;
    }
    const TReadback result = CheckSymbolPicture(symbol.Object, TPictureSettings{2, 0});
    EXPECT_TRUE(result.Readable()) << c.Encoding;
    EXPECT_EQ(result.Found, std::vector<std::string>{payload}) << c.Encoding;
  }
}

// Every encoding at every level, with texts of every script and their
// mixes: a symbol that a reader reads verifies, and one it does not
// (grey on grey without a quiet zone, or another symbol's picture) does
// not. What zbar gives is compared with each segment's data, so a symbol of
// byte, Kanji and ECI segments verifies as one of a single segment does.
TEST(CheckSymbolPicture, EveryEncodingLevelAndScript) {
  const std::u16string texts[] = {
      u"Hello, world",
      u"Order 0123456789012345678901234567890123456789",
      u"Grüße aus Ærøskøbing",
      u"Привет, мир",
      u"日本語のテキスト",
      u"😀 🎉 ok",
      u"漢字 and ascii 123456",
      u"Цена: 1234567890 ₽, スープ",
      u"À",
  };
  const TPictureSettings readable{2, 0};
  // Three grey levels apart: zbar reads six apart in some symbols.
  const TPictureSettings greyOnGrey{2, 0, Colour(0x808080FF), Colour(0x838383FF)};
  for (std::int32_t encoding = 0; encoding <= 10; ++encoding) {
    for (std::uint8_t level = 0; level <= 3; ++level) {
      for (const std::u16string& text : texts) {
        TQuillexQRCode symbol;
        RegisterTextEncoders(symbol);
        symbol.Apply({.Data = text, .Encoding = encoding, .ErrorCorrectionLevel = level, .QuietZone = 4});
        const std::string which = "encoding " + std::to_string(encoding) + ", level " + std::to_string(level) +
                                  ", text \"" + ToUtf8(text) + "\"";
        const TReadback reads = CheckSymbolPicture(symbol, readable);
        EXPECT_EQ(reads.Verdict, TReadbackVerdict::Readable) << which;
        EXPECT_EQ(reads.Found.size(), 1u) << which;

        TQuillexQRCode other;
        RegisterTextEncoders(other);
        other.Apply({.Data = u"0" + text, .Encoding = encoding, .ErrorCorrectionLevel = level});
        const TReadback wrong = CheckReadback(SymbolGreyImage(other, readable), symbol);
        EXPECT_EQ(wrong.Verdict, TReadbackVerdict::Unreadable) << which;
        EXPECT_EQ(wrong.Found.size(), 1u) << which;

        symbol.SetQuietZone(0);
        const TReadback fails = CheckSymbolPicture(symbol, greyOnGrey);
        EXPECT_EQ(fails.Verdict, TReadbackVerdict::Unreadable) << which;
        EXPECT_TRUE(fails.Found.empty()) << which;
      }
    }
  }
}

// The reading matches segment by segment: bytes where bytes are carried,
// Kanji and the text after ECI 3 or 26 either as bytes or as UTF-8 text;
// nothing more, nothing less, nothing out of order.
TEST(ReadsAs, ComparesSegmentBySegment) {
  using B = TByteArray;
  const TSegmentData digits{TDataMode::dmNumeric, -1, B{'1', '2'}};
  const TSegmentData kanji{TDataMode::dmKanji, -1, B{0x93, 0xFA}};  // 日
  const TSegmentData latin1{TDataMode::dmByte, kECILatin1, B{0xC0}};
  const TSegmentData plain{TDataMode::dmByte, -1, B{0xC0}};
  const TSegmentData win1251{TDataMode::dmByte, kECIWindows1251, B{0xCF}};
  struct TCase {
    std::vector<TSegmentData> Segments;
    std::string Reading;
    bool Reads;
  };
  const TCase cases[] = {
      {{digits, kanji}, "12\x93\xFA", true},
      {{digits, kanji}, "12\xE6\x97\xA5", true},
      {{kanji, digits}, "12\xE6\x97\xA5", false},
      {{digits, kanji}, "12\xE6\x97\xA5!", false},
      {{digits, kanji}, "12", false},
      {{digits}, "", false},
      {{}, "", true},
      {{latin1, digits},
       "\xC3\x80"
       "12",
       true},
      {{latin1}, "\xC0", true},
      {{plain}, "\xC0", true},
      {{plain}, "\xC3\x80", false},  // a reader's guess, not what is carried
      {{win1251}, "\xCF", true},
      {{win1251}, "\xD0\x9F", false},  // no text form for a character set the check lacks
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ReadsAs(cases[i].Reading, cases[i].Segments), cases[i].Reads) << "case " << i;
  }
}

// A symbol the reader cannot read is not checked, whatever its picture.
TEST(CheckSymbolPicture, MicroQrIsNotChecked) {
  ASSERT_FALSE(ReaderReadsMicroQr());
  TQuillexQRCode symbol;
  symbol.Apply({.Data = u"123", .QuietZone = 2, .Micro = true});
  const TReadback result = CheckSymbolPicture(symbol, TPictureSettings{4, 0});
  EXPECT_EQ(result.Verdict, TReadbackVerdict::NotChecked);
  EXPECT_EQ(result.Reason, "the QR Code reader reads no Micro QR");
  EXPECT_EQ(NotCheckedReason(symbol, TPictureFormat::pfPng, TPictureSettings{}), result.Reason);
}

// A large picture is reduced by a factor of its dot size, the squares laid
// on the modules: the same picture as one drawn at the smaller dot size.
TEST(ReducedForReading, KeepsWholePixelsAModule) {
  TQuillexQRCode symbol;
  symbol.Apply({.Data = u"large", .SymbolVersion = 40});
  const TGreyImage large = SymbolGreyImage(symbol, TPictureSettings{30, 7});
  ASSERT_GT(large.Width, kMaxCheckedSide);
  const TGreyImage reduced = ReducedForReading(large, 30, 7);
  const TGreyImage small = SymbolGreyImage(symbol, TPictureSettings{10, 2});
  EXPECT_EQ(reduced.Width, small.Width);
  EXPECT_EQ(reduced.Height, small.Height);
  EXPECT_TRUE(reduced.Pixels == small.Pixels);
  // A picture within the side is read as it is.
  EXPECT_TRUE(ReducedForReading(small, 10, 2).Pixels == small.Pixels);
  // With --size, the picture checked is the one written.
  TPictureSettings fitted{4, 0};
  fitted.FitSide = 185;
  EXPECT_EQ(SymbolGreyImage(symbol, fitted).Width, 185);
  // 185 x 11 + 2 x 5 pixels: the largest within the side.
  EXPECT_EQ(CheckedPictureSettings(symbol, TPictureSettings{100, 50}).Scale, 11);
  EXPECT_EQ(CheckedPictureSettings(symbol, TPictureSettings{100, 50}).CornerThickness, 5);
}

// A black-and-white lossless file of an even dot size is read at kCheckedModulePixels a
// module: the picture drawn at that dot size, corner line included.
TEST(ReducedForReading, ToTheCheckedModulePixels) {
  TQuillexQRCode symbol;
  symbol.Apply({.Data = u"https://korvane.org/"});
  struct TCase {
    TPictureSettings Written;
    TPictureSettings Read;
  };
  for (const auto& [written, read] : {TCase{{4, 0}, {2, 0}}, TCase{{4, 2}, {2, 1}}, TCase{{6, 4}, {2, 1}},
                                      TCase{{8, 4}, {2, 1}}, TCase{{2, 1}, {2, 1}}, TCase{{1, 0}, {1, 0}}}) {
    SCOPED_TRACE(std::to_string(written.Scale) + " px, corner " + std::to_string(written.CornerThickness));
    const TGreyImage reduced = ReducedForReading(SymbolGreyImage(symbol, written), written.Scale,
                                                 written.CornerThickness, kCheckedModulePixels);
    const TGreyImage expected = SymbolGreyImage(symbol, read);
    EXPECT_EQ(reduced.Width, expected.Width);
    EXPECT_TRUE(reduced.Pixels == expected.Pixels);
    EXPECT_TRUE(CheckReadback(reduced, symbol).Readable());
  }
}

// Grey pictures of symbols laid out on one white picture: each at its
// place (left, top).
struct TPlaced {
  std::u16string Text;
  int Left, Top;
};
TGreyImage Composed(const std::vector<TPlaced>& Symbols, int Width, int Height) {
  TGreyImage out;
  out.Width = Width;
  out.Height = Height;
  out.Pixels.assign(static_cast<std::size_t>(Width) * Height, 255);
  for (const TPlaced& placed : Symbols) {
    const TSymbol symbol(placed.Text);
    const TGreyImage picture = SymbolGreyImage(symbol.Object, TPictureSettings{3, 0});
    for (int y = 0; y < picture.Height; ++y) {
      for (int x = 0; x < picture.Width; ++x) {
        out.Pixels[static_cast<std::size_t>(placed.Top + y) * Width + placed.Left + x] =
            picture.Pixels[static_cast<std::size_t>(y) * picture.Width + x];
      }
    }
  }
  return out;
}

// Several symbols in one picture are all found, in reading order: rows top
// to bottom, each left to right, although the right column sits lower and
// zbar finds them in another order.
TEST(DecodeQrSymbols, FindsEverySymbolInReadingOrder) {
  const TGreyImage grid =
      Composed({{u"first", 0, 0}, {u"second", 110, 20}, {u"third", 0, 120}, {u"fourth", 110, 140}}, 220, 240);
  const std::vector<std::string> order = {"first", "second", "third", "fourth"};
  EXPECT_EQ(DecodeQrSymbols(grid, TQrPayload::Text), order);
  // The same for the window's and --decode's reading, at most MaxSymbols.
  TReadBudget budget;
  EXPECT_EQ(FindPictureSymbols(grid, budget).Texts, order);
  budget.MaxSymbols = 2;
  const TPictureSymbols first = FindPictureSymbols(grid, budget);
  EXPECT_EQ(first.Texts, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(first.Found, 4u);
}

// A light symbol on a dark ground (a screen in a dark theme) is found when
// both ways are asked for, and only then: --verify's check stays as a phone
// reads print.
TEST(DecodeQrSymbols, FindsLightOnDarkOnlyWhenAsked) {
  TGreyImage picture = Composed({{u"dark theme", 10, 10}}, 120, 120);
  for (std::uint8_t& pixel : picture.Pixels) pixel = static_cast<std::uint8_t>(255 - pixel);
  EXPECT_TRUE(DecodeQrSymbols(picture, TQrPayload::Text).empty());
  EXPECT_EQ(DecodeQrSymbols(picture, TQrPayload::Text, TQrPolarity::Either), std::vector<std::string>{"dark theme"});
  const TGreyImage both = [&picture] {
    TGreyImage wide = Composed({{u"light ground", 130, 10}}, 250, 120);
    for (int y = 0; y < 120; ++y) {
      std::copy_n(picture.Pixels.begin() + y * 120, 120, wide.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * 250);
    }
    return wide;
  }();
  EXPECT_EQ(FindPictureSymbols(both, TReadBudget{}).Texts, (std::vector<std::string>{"dark theme", "light ground"}));
}

// BMP files of every depth the reader takes, either row order, give the
// same picture.
TEST(PictureReader, ReadsBmpOfEveryDepth) {
  const TSymbol symbol(u"BMP");
  TBitmap bitmap;
  SymbolToBitmap(bitmap, 2, symbol.Object, clWhite, clBlack, 1);
  for (const TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    bitmap.SetPixelFormat(format);
    std::vector<std::uint8_t> file;
    WriteBmp(file, bitmap);
    EXPECT_EQ(DecodeQrSymbols(ReadPicture(file)), std::vector<std::string>{"BMP"});
    // Top-down rows: the height negated and the rows turned round.
    const std::uint32_t offBits = file[10] | file[11] << 8 | file[12] << 16 | file[13] << 24;
    const std::size_t stride = (file.size() - offBits) / static_cast<std::size_t>(bitmap.Height());
    std::vector<std::uint8_t> topDown(file.begin(), file.begin() + offBits);
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
      topDown.insert(topDown.end(), file.begin() + offBits + y * stride, file.begin() + offBits + (y + 1) * stride);
    }
    const std::int32_t negative = -bitmap.Height();
    for (int i = 0; i < 4; ++i)
      topDown[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(negative) >> 8 * i);
    EXPECT_EQ(ReadPicture(topDown).Pixels, ReadPicture(file).Pixels);
  }
}

// PNG files of every kind, interlaced or not, give the same picture: the
// progressive reader puts each pass's pixels in their places.
TEST(PictureReader, ReadsPngOfEveryKind) {
  const TSymbol symbol(u"PNG of every kind");
  const TGreyImage picture = SymbolGreyImage(symbol.Object, TPictureSettings{3, 1});
  struct TKind {
    int ColourType, BitDepth;
  };
  const TKind kinds[] = {{PNG_COLOR_TYPE_GRAY, 1},      {PNG_COLOR_TYPE_GRAY, 8},    {PNG_COLOR_TYPE_GRAY, 16},
                         {PNG_COLOR_TYPE_PALETTE, 1},   {PNG_COLOR_TYPE_PALETTE, 8}, {PNG_COLOR_TYPE_RGB, 8},
                         {PNG_COLOR_TYPE_RGB, 16},      {PNG_COLOR_TYPE_GA, 8},      {PNG_COLOR_TYPE_RGB_ALPHA, 8},
                         {PNG_COLOR_TYPE_RGB_ALPHA, 16}};
  for (const TKind& kind : kinds) {
    for (const bool interlaced : {false, true}) {
      const TGreyImage read = ReadPicture(test::PngOfKind(picture, kind.ColourType, kind.BitDepth, interlaced));
      EXPECT_EQ(read.Pixels, picture.Pixels)
          << "colour type " << kind.ColourType << ", " << kind.BitDepth << " bits, interlaced " << interlaced;
    }
  }
}

// Anything else is refused with EPictureReadError: never a crash, never a
// huge allocation.
TEST(PictureReader, RefusesWhatItCannotRead) {
  const TSymbol symbol(u"cut");
  std::vector<std::uint8_t> png, jpeg, bmp;
  TVectorSink pngSink(png), jpegSink(jpeg), bmpSink(bmp);
  WriteSymbolPicture(pngSink, symbol.Object, TPictureFormat::pfPng, TPictureSettings{});
  WriteSymbolPicture(jpegSink, symbol.Object, TPictureFormat::pfJpeg, TPictureSettings{});
  WriteSymbolPicture(bmpSink, symbol.Object, TPictureFormat::pfBmp, TPictureSettings{});
  std::vector<std::uint8_t> huge = bmp;
  huge[18] = huge[22] = 0;
  huge[19] = huge[23] = 0;
  huge[20] = huge[24] = 0;
  huge[21] = huge[25] = 0x40;  // 2^30 x 2^30 pixels
  std::vector<std::uint8_t> hugePng = png;
  hugePng[16] = hugePng[20] = 0x00;
  hugePng[17] = hugePng[21] = 0x01;  // 65536 x 65536
  std::vector<std::uint8_t> hugeJpeg = jpeg;
  for (std::size_t at = 2; at + 9 < hugeJpeg.size(); ++at) {
    if (hugeJpeg[at] == 0xFF && hugeJpeg[at + 1] == 0xC0) {  // SOF0: height and width after the precision
      std::fill(hugeJpeg.begin() + static_cast<std::ptrdiff_t>(at) + 5,
                hugeJpeg.begin() + static_cast<std::ptrdiff_t>(at) + 9, std::uint8_t{0xFF});
      break;
    }
  }
  const std::vector<std::vector<std::uint8_t>> files = {
      {},
      {'G', 'I', 'F', '8', '9', 'a'},
      std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2),
      std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 20),
      std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + bmp.size() - 8),
      huge,
      hugePng,
      hugeJpeg,
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_THROW(ReadPicture(files[i]), EPictureReadError) << "file " << i;
  }
}

// Pictures from strangers that are small but ask for much: each refused
// within its budget, saying why, before the memory or the time is spent.
TEST(PictureReader, RefusesWhatWouldExceedItsBudget) {
  std::vector<std::uint8_t> wide(54, 0);  // a BMP header of 70000 x 1 pixels
  wide[0] = 'B', wide[1] = 'M', wide[10] = 54, wide[14] = 40, wide[26] = 1, wide[28] = 24;
  wide[18] = 0x70, wide[19] = 0x11, wide[20] = 0x01, wide[22] = 1;
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> File;
    std::string Message;
  };
  const TCase cases[] = {
      // 14 + its header size wrapped to 0 in 32 bits: read out of bounds.
      {"bmp header size 0xFFFFFFF2", test::BmpWithWrappingHeaderSize(),
       "unsupported kind of BMP picture (compressed, or 32 bits a pixel)"},
      {"bmp 70000 x 1", wide,
       "the picture is too large to read (70000 x 1 pixels; at most 268435456 pixels and 65536 a side)"},
      {"png 70000 x 1", test::PngWithEndlessData(70000, 1, 0),
       "the picture is too large to read (70000 x 1 pixels; at most 268435456 pixels and 65536 a side)"},
      // Bytes like the 241 that took 2.36 GB and 10 s.
      {"progressive cmyk 16384 x 16384", test::ProgressiveJpeg(16384, 16384, 4),
       "the JPEG picture needs 2048 MiB of working memory to decode (progressive, 16384 x 16384 pixels), more than "
       "the 256 MiB allowed"},
      {"progressive grey 16384 x 16384", test::ProgressiveJpeg(16384, 16384, 1),
       "the JPEG picture needs 512 MiB of working memory to decode (progressive, 16384 x 16384 pixels), more than "
       "the 256 MiB allowed"},
      // 1000 empty scans in 11 KB, which took 18 s.
      {"1000 scans", test::ProgressiveJpeg(1024, 1024, 1, 1000),
       "libjpeg: the JPEG picture has more than 100 scans, the most read"},
  };
  for (const TCase& c : cases) {
    try {
      (void)ReadPicture(c.File);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EPictureReadError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message) << c.Name;
    }
  }
  // Within the budget the same kinds read: 100 scans, a progressive CMYK
  // picture of 32 MiB of coefficients (2048 x 2048).
  EXPECT_EQ(ReadPicture(test::ProgressiveJpeg(64, 64, 1, 99)).Width, 64);
  EXPECT_EQ(ReadPicture(test::ProgressiveJpeg(2048, 2048, 4)).Height, 2048);
  // A PNG whose compressed data goes on past its last row: the rows are
  // read, the rest is never inflated (before, 2 MB of it took 5 s).
  const TGreyImage endless = ReadPicture(test::PngWithEndlessData(16, 16, std::size_t{16} << 20));
  EXPECT_EQ(endless.Width, 16);
  EXPECT_EQ(endless.Pixels, std::vector<std::uint8_t>(256, 255));
}

// A caller's stop, and a deadline passed, end every reader and the symbol
// finder with EReadStopped, saying which.
TEST(PictureReader, StopsWhenAskedOrOutOfTime) {
  const TSymbol symbol(u"stop");
  std::vector<std::vector<std::uint8_t>> files;
  for (const TPictureFormat format : {TPictureFormat::pfPng, TPictureFormat::pfJpeg, TPictureFormat::pfBmp}) {
    files.emplace_back();
    TVectorSink sink(files.back());
    WriteSymbolPicture(sink, symbol.Object, format, TPictureSettings{});
  }
  files.push_back(test::ProgressiveJpeg(512, 512, 3, 10));
  std::stop_source stop;
  TReadBudget cancelled;
  cancelled.Stop = stop.get_token();
  stop.request_stop();
  TReadBudget late = TReadBudget::WithTimeLimit(std::chrono::seconds(-1));
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_NO_THROW((void)ReadPicture(files[i])) << "file " << i;
    for (const TReadBudget* budget : {&cancelled, &late}) {
      try {
        (void)ReadPictureSymbols(files[i], *budget);
        ADD_FAILURE() << "file " << i << " read";
      } catch (const EReadStopped& e) {
        EXPECT_EQ(e.Cancelled(), budget == &cancelled) << "file " << i << ": " << e.what();
      }
    }
  }
  EXPECT_THROW(DecodeQrSymbols(ReadPicture(files[0]), TQrPayload::Text, TQrPolarity::Either, cancelled), EReadStopped);
}

// A file is read up to the budget's bytes: more is refused, a regular file
// by its size without reading it (a sparse file of 4 GiB), /dev/zero once
// the limit has come.
TEST(PictureReader, ReadsFilesUpToTheirLimit) {
  const test::TScratchFolder folder;
  const auto sparse = folder / "sparse.png";
  test::WriteFileBytes(sparse, {0x89, 'P', 'N', 'G'});
  std::filesystem::resize_file(sparse, std::uintmax_t{4} << 30);
  const std::string message = "it holds more than 16 MiB (16777216 bytes), the most read as a picture";
  for (const std::filesystem::path& path : {sparse, std::filesystem::path("/dev/zero")}) {
    try {
      (void)ReadFileBytes(path, kMaxPictureFileBytes);
      ADD_FAILURE() << path;
    } catch (const EPictureReadError& e) {
      EXPECT_EQ(std::string(e.what()), message) << path;
    }
  }
  std::filesystem::resize_file(sparse, kMaxPictureFileBytes);
  EXPECT_EQ(ReadFileBytes(sparse, kMaxPictureFileBytes).size(), kMaxPictureFileBytes);
  EXPECT_EQ(ReadFileBytes(sparse).size(), kMaxPictureFileBytes);  // no limit: all of it
}

}  // namespace
}  // namespace korvane
