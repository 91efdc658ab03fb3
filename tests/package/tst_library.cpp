// The encoder library as other programs link it (the shared
// libkorvane-qrcode): the UTF-8 entry point korvane::qr::Encode and the C
// interface give symbols that zbar reads back, the same grid as the symbol
// object (linked in here from the encoder's own sources), and clear errors
// for what they cannot encode.

#include <korvane/qr.h>
#include <korvane/qr_c.h>

#include "encoders/TextEncoders.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"

#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {
namespace {

using qr::ErrorCorrection;

// RenderGrey asks by x and y while IsDark takes row and column, hence the swapped arguments. The
// result has one entry per symbol found, so comparing it with a one-element vector also checks
// that there is just one.
std::vector<std::string> Decode(const qr::Symbol& Symbol) {
  return test::DecodeWithZbar(test::RenderGrey(Symbol.Size(), [&](int x, int y) { return Symbol.IsDark(y, x); }));
}

// Payload is kept apart from Text because the encoding changes the bytes: automatic mode puts a
// byte-order mark before Cyrillic, and ISO-8859-1 and Windows-1251 store one byte where the UTF-8
// text has two.
struct TRoundTrip {
  const char* Name;
  std::string Text;
  qr::Options Options;
  std::string Payload;  // the bytes zbar reads out of the symbol
};

// Goes from UTF-8 text through the linked library to a rendered picture and back, so a mistake in
// segments, error correction or module placement shows as a wrong or absent payload.
TEST(QrEncode, ZbarReadsBackTheEncodedBytes) {
  const std::string cyrillic = "Привет, мир";
  const std::string bom = "\xEF\xBB\xBF";
  // clang-format off
  const TRoundTrip cases[] = {
      {"ascii default", "Hello, Korvane!", {}, "Hello, Korvane!"},
      {"numeric level H", "0123456789012345", {ErrorCorrection::H, 1, 4}, "0123456789012345"},
      {"alphanumeric level Q", "HELLO KORVANE 42", {ErrorCorrection::Q, 2, 0}, "HELLO KORVANE 42"},
      {"automatic, beyond U+00FF", cyrillic, {ErrorCorrection::M, 0, 2}, bom + cyrillic},
      {"ISO-8859-1", "Gr\xC3\xBC\xC3\x9F" "e", {ErrorCorrection::L, 3, 4}, "Gr\xFC\xDF" "e"},
      {"UTF-8 without byte-order mark", cyrillic, {ErrorCorrection::L, 5, 4}, cyrillic},
      {"Windows-1251", "\xD0\x96\xD1\x91", {ErrorCorrection::L, 7, 4}, "\xC6\xB8"},
      {"a version 40 symbol", std::string(2900, 'x'), {}, std::string(2900, 'x')},
      {"smallest, mixed", "Order 1234567890", {ErrorCorrection::M, 8, 4}, "Order 1234567890"},
      {"ECI 26", cyrillic, {ErrorCorrection::L, 9, 4}, cyrillic},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const qr::Symbol symbol = qr::Encode(c.Text, c.Options);
    // Size counts the quiet zone on both sides: version 40 with 4 modules gives 17 + 160 + 8 =
    // 185.
    EXPECT_EQ(symbol.Size(), 17 + 4 * symbol.Version() + 2 * c.Options.QuietZone);
    // The mask is left to the library in these rows, so Mask must report the one it chose, not the
    // request for an automatic choice.
    EXPECT_GE(symbol.Mask(), 0);
    EXPECT_LE(symbol.Mask(), 7);
    EXPECT_EQ(Decode(symbol), std::vector<std::string>{c.Payload});
  }
}

// The entry point is a layer over the symbol object: the same grid, version
// and mask, for every encoding and level, and nothing dark in the quiet zone
// or outside the symbol.
// What an encoding cannot carry is counted, not lost silently.
TEST(QrEncode, CountsTheCharactersLeftOutOrReplaced) {
  // Lost counts characters, not bytes or UTF-16 units: the emoji under encoding 3 is one, though
  // it takes four bytes of UTF-8.
  struct TCase {
    std::string Text;
    std::int32_t Encoding;
    int Lost;
  };
  // Under encoding 1 just the digits of "tel: 12 34" survive: three letters, the colon and two
  // spaces make 6. Encoding 8 carries the same text whole. The two Chinese characters are dropped
  // from Windows-1251 while " ok" stays.
  const TCase cases[] = {
      {"tel: 12 34", 1, 6},   {"tel: 12 34", 8, 0},  {"\xE4\xB8\xAD\xE6\x96\x87 ok", 7, 2},
      {"caf\xC3\xA9", 10, 1}, {"caf\xC3\xA9", 3, 0}, {"\xF0\x9F\x98\x80", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text + " encoding " + std::to_string(c.Encoding));
    EXPECT_EQ(qr::Encode(c.Text, {ErrorCorrection::L, c.Encoding, 4}).LostCharacters(), c.Lost);
  }
}

// Builds each symbol twice, through the shared library and with the object compiled into this
// program, over 3 texts, 11 encodings and 4 levels. No mask is requested, so the automatic choice
// has to agree too.
TEST(QrEncode, GivesTheSymbolObjectsGrid) {
  const std::string texts[] = {"12345", "https://example.org/a b?c=Ж", "Съешь же ещё этих мягких булок"};
  for (const auto& text : texts) {
    for (std::int32_t encoding = 0; encoding <= 10; ++encoding) {
      for (std::uint8_t level = 0; level < 4; ++level) {
        const std::int32_t quietZone = level;  // 0 to 3, the default 4 is elsewhere
        SCOPED_TRACE(text + " encoding " + std::to_string(encoding) + " level " + std::to_string(level));
        const qr::Symbol symbol = qr::Encode(text, {static_cast<ErrorCorrection>(level), encoding, quietZone});
        TQuillexQRCode object;
        // Without this, encodings 6 and 7 would fall to the base encoder and the grids would
        // differ from the library's.
        RegisterTextEncoders(object);
        std::u16string utf16;
        // The object takes UTF-16 while Encode takes UTF-8, so the text is converted here first; a
        // failed conversion stops the test before Apply.
        ASSERT_TRUE(FromUtf8(text, utf16));
        object.Apply({.Data = utf16, .Encoding = encoding, .ErrorCorrectionLevel = level, .QuietZone = quietZone});

        // The loops below take their bounds from one symbol for both grids, so a difference in
        // size must end the test here.
        ASSERT_EQ(symbol.Size(), object.Rows());
        EXPECT_EQ(symbol.Version(), object.SymbolInfo().Version);
        EXPECT_EQ(symbol.Mask(), object.SymbolInfo().Mask);
        EXPECT_EQ(symbol.LostCharacters(), object.SymbolInfo().LostCharacters);
        // Differences are summed and checked once, so that a wrong grid gives one failure per
        // combination and not one per module.
        int mismatches = 0;
        // Runs from -1 to Size inclusive, one module beyond each edge, so that coordinates outside
        // the symbol are asked for as well.
        for (int row = -1; row <= symbol.Size(); ++row) {
          for (int column = -1; column <= symbol.Size(); ++column) {
            mismatches += symbol.IsDark(row, column) != object.IsBlack(row, column);
            // The ring outside the symbol counts as quiet zone even when the zone is 0 wide: row
            // -1 is below 0, and row Size is not below Size - 0.
            const bool inQuietZone = row < quietZone || column < quietZone || row >= symbol.Size() - quietZone ||
                                     column >= symbol.Size() - quietZone;
            // The comparison above would accept two grids that are dark in the same wrong place;
            // this adds a mismatch for a dark module in the margin whatever the object says.
            if (inQuietZone) mismatches += symbol.IsDark(row, column);
          }
        }
        EXPECT_EQ(mismatches, 0);
      }
    }
  }
}

TEST(QrEncode, DefaultsAreLevelLAutomaticEncodingAndFourModulesQuietZone) {
  // 41 digits fill version 1 at level L; at level M they need version 2.
  const qr::Symbol symbol = qr::Encode(std::string(41, '7'));
  // 13 groups of three digits take 130 bits and the last two digits 7; with 4 mode bits and a
  // 10-bit count that is 151 of the 152 bits.
  EXPECT_EQ(symbol.Version(), 1);
  EXPECT_EQ(symbol.Size(), 21 + 2 * 4);
  // Naming just the level leaves the other options at their defaults. Version 1 holds 128 bits at
  // level M, too few for the 151 needed.
  EXPECT_EQ(qr::Encode(std::string(41, '7'), {ErrorCorrection::M}).Version(), 2);
}

// Too long: the library's own error, with the bits the data need in version
// 40 and the bits it holds at the level. Texts beyond any symbol are
// measured in full.
TEST(QrEncode, DataTooLongSaysHowManyBitsAreNeededAndHeld) {
  // One Cyrillic letter is two bytes in UTF-8, so the 3000 letters built below are 6000 bytes, and
  // substrings of them must be cut at even offsets.
  const std::string zhe = "\xD0\x96";
  std::string zhes;
  for (int i = 0; i < 3000; ++i) zhes += zhe;
  // Needed is written as a sum of its parts so that each row shows its segments. Available is the
  // number of data codewords in version 40 at the level, times 8: 2956 for L, 2334 for M, 1276 for
  // H.
  struct TTooLong {
    const char* Name;
    std::string Text;
    qr::Options Options;
    std::int64_t Needed;  // 4 mode bits + count + data
    std::int64_t Available;
  };
  // clang-format off
  const TTooLong cases[] = {
      {"one byte too many", std::string(2954, 'x'), {}, 4 + 16 + 2954 * 8, 2956 * 8},
      {"level H", std::string(1300, 'x'), {ErrorCorrection::H}, 4 + 16 + 1300 * 8, 1276 * 8},
      {"numeric", std::string(7090, '7'), {}, 4 + 14 + 2363 * 10 + 4, 2956 * 8},
      {"far beyond any symbol", std::string(100000, 'x'), {ErrorCorrection::M}, 4 + 16 + 800000, 2334 * 8},
      {"UTF-8", zhes, {ErrorCorrection::L, 5, 4}, 4 + 16 + 6000 * 8, 2956 * 8},
      {"UTF-8 with byte-order mark, counted once", zhes, {ErrorCorrection::L, 4, 4}, 4 + 16 + 6003 * 8, 2956 * 8},
      {"URL form", zhes, {ErrorCorrection::L, 6, 4}, 4 + 16 + 18000 * 8, 2956 * 8},
      // The smallest symbol: the whole stream of its segments (before, 20
      // whatever the text). A byte segment and a numeric one; Cyrillic in
      // UTF-8 after ECI 26 (over 2,956 bytes: two pieces of 960 and 640
      // letters, each with its designator), or asked for in Kanji mode (13
      // bits a letter, no designator); lower-case letters in one byte
      // segment; a text far beyond any symbol, in pieces.
      {"smallest symbol, byte and numeric", "Order " + std::string(7080, '7'), {ErrorCorrection::L, 8, 4},
       (4 + 16 + 6 * 8) + (4 + 14 + 2360 * 10), 2956 * 8},
      {"smallest symbol, Cyrillic", std::string(zhes, 0, 2 * 1600), {ErrorCorrection::M, 8, 4},
       2 * (12 + 4 + 16) + 3200 * 8, 2334 * 8},
      {"smallest symbol, Kanji mode", std::string(zhes, 0, 2 * 1600),
       {ErrorCorrection::M, 8, 4, 1, false, 0, -1, qr::KanjiSegments::All}, 4 + 12 + 1600 * 13, 2334 * 8},
      {"smallest symbol, byte", std::string(2954, 'x'), {ErrorCorrection::L, 8, 4}, 4 + 16 + 2954 * 8, 2956 * 8},
      {"smallest symbol, far beyond any symbol", std::string(96000, 'x'), {ErrorCorrection::L, 8, 4},
       100 * (4 + 16 + 960 * 8), 2956 * 8},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Uses try and catch instead of EXPECT_THROW because the numbers inside the exception are
    // checked; coming past the call without one is reported as a failure.
    try {
      qr::Encode(c.Text, c.Options);
      ADD_FAILURE() << "no error";
    } catch (const qr::DataTooLong& e) {
      // In the first row 4 + 16 + 23632 = 23652 bits are needed and 23648 held, so a difference of
      // four bits must already be refused and reported exactly.
      EXPECT_EQ(e.NeededBits(), c.Needed);
      EXPECT_EQ(e.AvailableBits(), c.Available);
      // The message has to carry the same two numbers as the accessors, each followed by " bits".
      EXPECT_NE(std::string(e.what()).find(std::to_string(c.Needed) + " bits"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::to_string(c.Available) + " bits"), std::string::npos) << e.what();
    }
  }
  // The other side of the limit: 4 + 16 + 1273 * 8 = 10204 bits fit in the 10208 of level H.
  EXPECT_NO_THROW(qr::Encode(std::string(1273, 'x'), {ErrorCorrection::H}));
}

// Bytes go into byte mode as they are, zero bytes and all.
TEST(QrEncode, BytesAreEncodedAsTheyAre) {
  // Holds each byte value once, so zero bytes, bytes above 0x7F and sequences that are not valid
  // UTF-8 all pass through.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // The explicit length keeps the zero byte and what follows it; without it the string would end
  // after "a".
  const std::string payloads[] = {"", std::string("a\0b", 3), all, "0123456789"};
  for (const auto& payload : payloads) {
    SCOPED_TRACE(payload.size());
    // The span only views the payload's memory and copies nothing, so the payload has to outlive
    // the call.
    const auto bytes = std::as_bytes(std::span(payload.data(), payload.size()));
    const qr::Symbol symbol = qr::EncodeBytes(bytes, {ErrorCorrection::M});
    // Empty input must encode without an error, but its payload is not compared with what zbar
    // returns.
    if (!payload.empty()) {
      EXPECT_EQ(Decode(symbol), std::vector<std::string>{payload});
    }
  }
  // Digits as bytes stay bytes: version 1 at level H holds 7 of them, and 17
  // as digits.
  EXPECT_EQ(qr::EncodeBytes("1234567", 7, {ErrorCorrection::H}).Version(), 1);
  // Version 1 at level H has 72 data bits. Seven bytes need 4 + 8 + 56 = 68, eight need 76 and
  // move to version 2.
  EXPECT_EQ(qr::EncodeBytes("12345678", 8, {ErrorCorrection::H}).Version(), 2);
  // The temporary string lives until the end of the full expression, so its data pointer is valid
  // during the call.
  EXPECT_THROW(qr::EncodeBytes(std::string(2954, 'x').data(), 2954), qr::DataTooLong);
  // A null pointer with a length above zero is refused as an argument error before anything is
  // read.
  EXPECT_THROW(qr::EncodeBytes(nullptr, 1), std::invalid_argument);
}

// MinVersion is a lower bound: a short text is raised to it, and a longer one may go past it.
// Version 40 must still be readable with seven letters in it.
TEST(QrEncode, MinimumVersion) {
  EXPECT_EQ(qr::Encode("a", {.MinVersion = 7}).Version(), 7);
  EXPECT_EQ(qr::Encode("a", {.MinVersion = 7}).Size(), 17 + 4 * 7 + 2 * 4);
  // A text too long for the minimum takes a larger version.
  EXPECT_EQ(qr::Encode(std::string(100, 'x'), {.MinVersion = 2}).Version(), 5);
  EXPECT_EQ(Decode(qr::Encode("Korvane", {.MinVersion = 40})), std::vector<std::string>{"Korvane"});
}

// Micro selects the smaller symbol family, which has its own versions, sizes, levels and masks;
// Version and Mask then fix what is otherwise chosen automatically.
TEST(QrEncode, MicroExactVersionAndMask) {
  const qr::Symbol micro = qr::Encode("12345", {.QuietZone = 2, .Micro = true});
  EXPECT_TRUE(micro.Micro());
  EXPECT_EQ(micro.Version(), 1);
  // The smallest Micro symbol is 11 modules wide, with the two-module quiet zone on each side 15.
  EXPECT_EQ(micro.Size(), 11 + 2 * 2);
  // Five letters would fit a smaller Micro symbol, but level Q exists in version 4 alone.
  EXPECT_EQ(qr::Encode("HELLO", {.Level = ErrorCorrection::Q, .Micro = true}).Version(), 4);
  // Micro QR has four masks, so 3 is the highest that can be requested.
  EXPECT_EQ(qr::Encode("1", {.Micro = true, .Mask = 3}).Mask(), 3);
  try {
    // Version 1 holds 20 data bits and has no mode bits: a 3-bit count, 10 bits for three digits
    // and 7 for two more fill it, so five of the ten digits fit.
    qr::Encode("0123456789", {.Micro = true, .Version = 1});
    ADD_FAILURE() << "ten digits in M1";
  } catch (const qr::DataTooLong& e) {
    EXPECT_EQ(e.FittingCharacters(), 5);
    EXPECT_EQ(e.AvailableBits(), 20);
  }
  // Micro QR has no level H. This is reported as data that fit no symbol, not as an invalid
  // argument, so callers have to expect DataTooLong even for one digit.
  EXPECT_THROW(qr::Encode("1", {.Level = ErrorCorrection::H, .Micro = true}), qr::DataTooLong);

  // Seven bytes would fit version 1, so a result of version 5 shows that the requested version is
  // used exactly.
  const qr::Symbol exact = qr::Encode("Korvane", {.Version = 5, .Mask = 2});
  EXPECT_FALSE(exact.Micro());
  EXPECT_EQ(exact.Version(), 5);
  EXPECT_EQ(exact.Mask(), 2);
  EXPECT_EQ(Decode(exact), std::vector<std::string>{"Korvane"});
  try {
    qr::Encode(std::string(30, 'x'), {.Version = 1});
    ADD_FAILURE() << "30 bytes in version 1";
  } catch (const qr::DataTooLong& e) {
    // Level L leaves 152 - 12 = 140 bits after mode and count, which is 17 whole bytes.
    EXPECT_EQ(e.FittingCharacters(), 17);
  }
}

// Encoding 8 writes Russian in byte segments, and in Kanji segments only
// when asked: 13 bits a letter instead of 16, a smaller symbol.
TEST(QrEncode, KanjiSegmentsOfTheSmallestSymbol) {
  // 36 letters, a space and a hyphen are 74 bytes of UTF-8. With 12 bits of ECI, 4 of mode and 8
  // of count that makes 616, just over the 608 bits of version 6 at level Q; 36 letters at 13 bits
  // are 468.
  const std::string russian = "Достопримечательности Санкт-Петербурга";
  const auto version = [&](qr::KanjiSegments Kanji) {
    return qr::Encode(russian, {.Level = ErrorCorrection::Q, .Encoding = 8, .Kanji = Kanji}).Version();
  };
  // Russian text is not enough for the Japanese setting to use Kanji segments, so it gives the
  // same version as None.
  EXPECT_EQ(version(qr::KanjiSegments::Japanese), 7);
  EXPECT_EQ(version(qr::KanjiSegments::All), 6);
  EXPECT_EQ(version(qr::KanjiSegments::None), 7);
  // The encoding here is the automatic one, not 8, so the Kanji option is checked even when the
  // call does not use encoding 8.
  EXPECT_THROW(qr::Encode("a", {.Kanji = static_cast<qr::KanjiSegments>(3)}), std::invalid_argument);
}

TEST(QrEncode, GroupsOfSymbols) {
  const std::string text(3000, 'k');
  const std::vector<qr::Symbol> four = qr::EncodeGroup(text, 4);
  // A count given by the caller is met exactly, though fewer symbols could hold the text.
  ASSERT_EQ(four.size(), 4u);
  // A count of 0 asks for as few symbols as the level allows, which may be a single one, as the
  // short text shows.
  const std::vector<qr::Symbol> fewest = qr::EncodeGroup(text, 0, {.Level = ErrorCorrection::H});
  EXPECT_EQ(fewest.size(), 3u);  // version 40-H: 1273 bytes
  EXPECT_EQ(qr::EncodeGroup("short", 0).size(), 1u);
  // One symbol is not accepted as a requested count, although 0 may result in one; 17 is past the
  // 16 that Structured Append can number.
  EXPECT_THROW(qr::EncodeGroup(text, 1), std::invalid_argument);
  EXPECT_THROW(qr::EncodeGroup(text, 17), std::invalid_argument);
  EXPECT_THROW(qr::EncodeGroup(text, 0, {.Micro = true}), std::invalid_argument);
  // Sixteen symbols of version 40 at level L hold at most 16 * 2953 = 47248 bytes, so no permitted
  // count is enough.
  EXPECT_THROW(qr::EncodeGroup(std::string(60000, 'k'), 0), qr::DataTooLong);
}

// Option values lie just outside their ranges, and the text "a" is encodable, so the option under
// test is what causes the refusal. Malformed text raises the same exception type as a bad option.
TEST(QrEncode, RefusesWhatItCannotEncode) {
  struct TBad {
    const char* Name;
    std::string Text;
    qr::Options Options;
  };
  const TBad bad[] = {
      {"invalid UTF-8", "ab\xC3", {}},
      {"UTF-8 surrogate", "\xED\xA0\x80", {}},
      {"encoding -1", "a", {ErrorCorrection::L, -1, 4}},
      {"encoding 11", "a", {ErrorCorrection::L, 11, 4}},
      {"quiet zone -1", "a", {ErrorCorrection::L, 0, -1}},
      {"quiet zone 101", "a", {ErrorCorrection::L, 0, 101}},
      {"level 4", "a", {static_cast<ErrorCorrection>(4), 0, 4}},
      {"minimum version 0", "a", {.MinVersion = 0}},
      {"minimum version 41", "a", {.MinVersion = 41}},
      {"version 41", "a", {.Version = 41}},
      {"Micro version 5", "a", {.Micro = true, .Version = 5}},
      {"mask 8", "a", {.Mask = 8}},
      {"Micro mask 4", "a", {.Micro = true, .Mask = 4}},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.Name);
    EXPECT_THROW(qr::Encode(b.Text, b.Options), std::invalid_argument);
  }
}

// Lets unique_ptr release a symbol through the C interface that created it, instead of with
// delete.
struct TFreeSymbol {
  void operator()(korvane_qr_symbol* Symbol) const { korvane_qr_symbol_free(Symbol); }
};
using TSymbolHandle = std::unique_ptr<korvane_qr_symbol, TFreeSymbol>;

// The C interface gives the same symbols as the C++ one, and its errors as
// status codes with their details.
TEST(QrCInterface, EncodesAndReportsErrors) {
  // Bytes selects the entry point. Error lists the expected numbers, but its own status member is
  // left empty and not used: the reported status is compared with Status.
  struct TCase {
    const char* Name;
    std::string Data;
    bool Bytes;
    korvane_qr_options Options;
    korvane_qr_status Status;
    korvane_qr_error Error;  // beside the status
    int Lost = 0;            // characters left out or replaced
  };
  // The values are positional: level, encoding, quiet zone, minimum version, Micro, exact version,
  // mask, Kanji. An exact version of 0 and a mask of -1 leave the choice to the library.
  const korvane_qr_options defaults{KORVANE_QR_LEVEL_L, 0, 4, 1, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE};
  const korvane_qr_options levelH{KORVANE_QR_LEVEL_H, 0, 2, 1, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE};
  // clang-format off
  const TCase cases[] = {
      {"fits", "Hello from C", false, defaults, KORVANE_QR_OK, {}},
      {"fits at level H, quiet zone 2", "HELLO 123", false, levelH, KORVANE_QR_OK, {}},
      {"Cyrillic, UTF-8 encoding", "\xD0\x96\xD1\x91", false, {KORVANE_QR_LEVEL_M, 5, 4, 1, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_OK, {}},
      {"minimum version", "a", false, {KORVANE_QR_LEVEL_L, 0, 4, 10, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_OK, {}},
      {"bytes", std::string("\0\x01\xFF\xFE", 4), true, defaults, KORVANE_QR_OK, {}},
      {"too long", std::string(1300, 'x'), false, levelH, KORVANE_QR_DATA_TOO_LONG, {{}, 10420, 10208, 0}},
      {"bytes too long", std::string(2954, '\0'), true, defaults, KORVANE_QR_DATA_TOO_LONG, {{}, 23652, 23648, 0}},
      {"invalid UTF-8", "abc\xC3(", false, defaults, KORVANE_QR_INVALID_UTF8, {{}, 0, 0, 3}},
      {"lone surrogate", "\xED\xB0\x80", false, defaults, KORVANE_QR_INVALID_UTF8, {{}, 0, 0, 0}},
      {"level 4", "a", false, {4, 0, 4, 1, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_INVALID_ARGUMENT, {}},
      {"encoding 11", "a", false, {KORVANE_QR_LEVEL_L, 11, 4, 1, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_INVALID_ARGUMENT, {}},
      {"quiet zone 101", "a", false, {KORVANE_QR_LEVEL_L, 0, 101, 1, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_INVALID_ARGUMENT, {}},
      {"Micro QR", "12345", false, {KORVANE_QR_LEVEL_L, 0, 2, 1, 1, 0, -1, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_OK, {}},
      {"exact version and mask", "a", false, {KORVANE_QR_LEVEL_M, 0, 4, 1, 0, 7, 5, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_OK, {}},
      {"Micro mask 4", "1", false, {KORVANE_QR_LEVEL_L, 0, 4, 1, 1, 0, 4, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_INVALID_ARGUMENT, {}},
      {"minimum version 41", "a", false, {KORVANE_QR_LEVEL_L, 0, 4, 41, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_INVALID_ARGUMENT, {}},
      {"Kanji for all", "\xD0\x96\xD1\x83\xD0\xBA", false, {KORVANE_QR_LEVEL_L, 8, 4, 1, 0, 0, -1, KORVANE_QR_KANJI_ALL}, KORVANE_QR_OK, {}},
      {"Kanji 3", "a", false, {KORVANE_QR_LEVEL_L, 8, 4, 1, 0, 0, -1, 3}, KORVANE_QR_INVALID_ARGUMENT, {}},
      {"letters left out of digits", "tel: 12 34", false, {KORVANE_QR_LEVEL_L, 1, 4, 1, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_OK, {}, 6},
      {"Chinese left out of Windows-1251", "\xE4\xB8\xAD\xE6\x96\x87 ok", false,
       {KORVANE_QR_LEVEL_L, 7, 4, 1, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE}, KORVANE_QR_OK, {}, 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    korvane_qr_symbol* raw = reinterpret_cast<korvane_qr_symbol*>(&raw);  // overwritten on every path
    // Left uninitialised so that the checks below depend on the call filling the record on success
    // too, where the numbers must be zero.
    korvane_qr_error error;
    const korvane_qr_status status =
        c.Bytes ? korvane_qr_encode_bytes(c.Data.data(), c.Data.size(), &c.Options, &raw, &error)
                : korvane_qr_encode(c.Data.data(), c.Data.size(), &c.Options, &raw, &error);
    // Ownership passes to the handle at once, so the symbol is freed when the loop continues early
    // or an ASSERT returns.
    const TSymbolHandle symbol(raw);
    EXPECT_EQ(status, c.Status);
    // The record repeats the returned status. For "abc" followed by a broken sequence the byte
    // offset is 3, where that sequence begins, not where it is found to be broken.
    EXPECT_EQ(error.status, c.Status);
    EXPECT_EQ(error.needed_bits, c.Error.needed_bits);
    EXPECT_EQ(error.available_bits, c.Error.available_bits);
    EXPECT_EQ(error.byte_offset, c.Error.byte_offset);
    EXPECT_NE(std::string(korvane_qr_error_message(status)), "unknown status");
    if (status != KORVANE_QR_OK) {
      // The pointer went in non-null, so a null here shows that the failed call cleared it.
      EXPECT_EQ(symbol, nullptr);
      continue;
    }
    ASSERT_NE(symbol, nullptr);
    const int size = korvane_qr_symbol_size(symbol.get());
    // Copies the C options field by field into the C++ form, so that both interfaces are asked for
    // the same symbol.
    const qr::Options same{static_cast<ErrorCorrection>(c.Options.level),
                           c.Options.encoding,
                           c.Options.quiet_zone,
                           c.Options.min_version,
                           c.Options.micro != 0,
                           c.Options.version,
                           c.Options.mask,
                           static_cast<qr::KanjiSegments>(c.Options.kanji)};
    const qr::Symbol expected =
        c.Bytes ? qr::EncodeBytes(c.Data.data(), c.Data.size(), same) : qr::Encode(c.Data, same);
    // The grid loops use this size for both symbols, so a difference must stop the test first.
    ASSERT_EQ(size, expected.Size());
    EXPECT_EQ(korvane_qr_symbol_version(symbol.get()), expected.Version());
    EXPECT_EQ(korvane_qr_symbol_mask(symbol.get()), expected.Mask());
    EXPECT_EQ(korvane_qr_symbol_micro(symbol.get()), expected.Micro() ? 1 : 0);
    EXPECT_EQ(korvane_qr_symbol_lost_characters(symbol.get()), c.Lost);
    int mismatches = 0;
    for (int row = -1; row <= size; ++row) {
      for (int column = -1; column <= size; ++column) {
        // The C function returns an int, and the comparison with 1 or 0 also rejects other
        // non-zero values for a dark module.
        mismatches += korvane_qr_symbol_is_dark(symbol.get(), row, column) != (expected.IsDark(row, column) ? 1 : 0);
      }
    }
    EXPECT_EQ(mismatches, 0);
    // zbar reads no Micro QR, and a symbol that lost characters holds less.
    if (expected.Micro() || c.Lost > 0) continue;
    // As in Decode, x is the column and y the row, so they are swapped for the C call.
    const TGreyImage picture =
        test::RenderGrey(size, [&](int x, int y) { return korvane_qr_symbol_is_dark(symbol.get(), y, x) != 0; });
    // Kanji segments read as their Shift JIS bytes: the text then.
    EXPECT_EQ(c.Options.encoding == 8 ? test::DecodeTextWithZbar(picture) : test::DecodeWithZbar(picture),
              std::vector<std::string>{c.Data});
  }
}

TEST(QrCInterface, NullPointersAndDefaults) {
  korvane_qr_symbol* raw = nullptr;
  // No options: the defaults; no error record: fine.
  ASSERT_EQ(korvane_qr_encode("12345", 5, nullptr, &raw, nullptr), KORVANE_QR_OK);
  // The handle keeps its own copy of the pointer, so raw can be reused below while this symbol
  // stays alive.
  const TSymbolHandle symbol(raw);
  EXPECT_EQ(korvane_qr_symbol_size(symbol.get()), 21 + 8);
  // A null pointer with length 0 is an empty text and succeeds; the same pointer with length 1 is
  // an invalid argument.
  EXPECT_EQ(korvane_qr_encode(nullptr, 0, nullptr, &raw, nullptr), KORVANE_QR_OK);
  // Freed by hand because raw is passed to the next call, which overwrites it.
  korvane_qr_symbol_free(raw);
  EXPECT_EQ(korvane_qr_encode(nullptr, 1, nullptr, &raw, nullptr), KORVANE_QR_INVALID_ARGUMENT);
  // Before the failed call raw still held the freed address, so null shows that the error path
  // clears it.
  EXPECT_EQ(raw, nullptr);
  // With nowhere to put the symbol the call must refuse, even though the text is good and no error
  // record is given.
  EXPECT_EQ(korvane_qr_encode("a", 1, nullptr, nullptr, nullptr), KORVANE_QR_INVALID_ARGUMENT);
  EXPECT_EQ(korvane_qr_encode_bytes(nullptr, 1, nullptr, &raw, nullptr), KORVANE_QR_INVALID_ARGUMENT);
  // Accessors given no symbol answer 0, and freeing null does nothing, so a caller may clean up
  // after a failed encode without a check.
  EXPECT_EQ(korvane_qr_symbol_size(nullptr), 0);
  EXPECT_EQ(korvane_qr_symbol_is_dark(nullptr, 0, 0), 0);
  EXPECT_EQ(korvane_qr_symbol_lost_characters(nullptr), 0);
  korvane_qr_symbol_free(nullptr);
  korvane_qr_options options;
  // Fills a structure that starts uninitialised. The values must match what a null options pointer
  // gives above: level L and a quiet zone of 4, hence the size of 21 + 8.
  korvane_qr_options_init(&options);
  EXPECT_EQ(options.level, KORVANE_QR_LEVEL_L);
  EXPECT_EQ(options.encoding, 0);
  EXPECT_EQ(options.quiet_zone, 4);
  EXPECT_EQ(options.min_version, 1);
}

}  // namespace
}  // namespace korvane
