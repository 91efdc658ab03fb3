// Reading symbols back (readback/): pictures as this program saves them,
// written to files and read back by zbar through the programs' own reader,
// must read back exactly when a phone would have a fair chance; the picture
// reader turns away what it cannot read without crashing.

#include "encoders/TextEncoders.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"
#include "readback/PictureReader.h"
#include "readback/QrDecoder.h"
#include "readback/Readback.h"
#include "render/drawing/Bitmap.h"
#include "render/drawing/QRGraphics.h"
#include "render/writers/BmpWriter.h"
#include "render/writers/PictureFile.h"

#include "support/PictureReaders.h"

#include <gtest/gtest.h>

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

// Several symbols in one picture are all found.
TEST(DecodeQrSymbols, FindsEverySymbolInAPicture) {
  const TSymbol first(u"first"), second(u"second");
  const TGreyImage a = SymbolGreyImage(first.Object, TPictureSettings{3, 0});
  const TGreyImage b = SymbolGreyImage(second.Object, TPictureSettings{3, 0});
  TGreyImage both;
  both.Width = a.Width + b.Width;
  both.Height = std::max(a.Height, b.Height);
  both.Pixels.assign(static_cast<std::size_t>(both.Width) * both.Height, 255);
  for (int y = 0; y < both.Height; ++y) {
    for (int x = 0; x < both.Width; ++x) {
      const TGreyImage& from = x < a.Width ? a : b;
      const int fx = x < a.Width ? x : x - a.Width;
      if (y < from.Height) both.Pixels[static_cast<std::size_t>(y) * both.Width + x] = from.Pixels[y * from.Width + fx];
    }
  }
  std::vector<std::string> found = DecodeQrSymbols(both, TQrPayload::Text);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"first", "second"}));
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

}  // namespace
}  // namespace korvane
