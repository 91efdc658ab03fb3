#include "qrcode/QuillexQRCode.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Counts updates through the before-update event.
struct Counted {
  TQuillexQRCode Code;
  int Updates = 0;
  Counted() {
    Code.SetOnBeforeUpdate([this](TQuillexQRCode&) { ++Updates; });
  }
};

TEST(QuillexQRCodeTest, NewObjectHasNoSymbol) {
  TQuillexQRCode code;
  EXPECT_EQ(code.Rows(), 0);
  EXPECT_EQ(code.Columns(), 0);
  EXPECT_EQ(code.QuietZone(), 4);
  EXPECT_EQ(code.Encoding(), 0);
  EXPECT_EQ(code.ErrorCorrectionLevel(), 0);
  for (int r = -1; r < 30; ++r) {
    for (int c = -1; c < 30; ++c) ASSERT_FALSE(code.IsBlack(r, c));
  }
}

TEST(QuillexQRCodeTest, SettersEncodeOnlyOnChange) {
  Counted c;
  c.Code.SetData(u"HELLO");
  EXPECT_EQ(c.Updates, 1);
  EXPECT_EQ(c.Code.FilteredText(), u"HELLO");
  c.Code.SetData(u"HELLO");
  EXPECT_EQ(c.Updates, 1);
  EXPECT_EQ(c.Code.FilteredText(), u"HELLO");

  const struct {
    std::int32_t Value;
    bool Taken;
  } zones[] = {{101, false}, {-1, false}, {100, true}, {0, true}, {0, false}, {INT32_MIN, false}};
  for (const auto& z : zones) {
    const int before = c.Updates;
    const std::int32_t old = c.Code.QuietZone();
    c.Code.SetQuietZone(z.Value);
    EXPECT_EQ(c.Code.QuietZone(), z.Taken ? z.Value : old) << z.Value;
    EXPECT_EQ(c.Updates, before + (z.Taken ? 1 : 0)) << z.Value;
  }
  EXPECT_EQ(c.Code.Rows(), 21);

  c.Code.SetEncoding(1);
  c.Code.SetErrorCorrectionLevel(3);
  EXPECT_EQ(c.Updates, 5);
  EXPECT_EQ(c.Code.FilteredText(), u"");  // no digits in HELLO
}

TEST(QuillexQRCodeTest, UpdateBracketEncodesOnce) {
  Counted c;
  c.Code.BeginUpdate();
  c.Code.SetData(u"bracket");
  c.Code.SetEncoding(3);
  c.Code.SetErrorCorrectionLevel(1);
  c.Code.SetQuietZone(2);
  EXPECT_EQ(c.Updates, 0);
  EXPECT_EQ(c.Code.Rows(), 0);
  c.Code.EndUpdate(true);
  EXPECT_EQ(c.Updates, 1);
  EXPECT_EQ(c.Code.Rows(), 21 + 4);

  c.Code.BeginUpdate();
  c.Code.BeginUpdate();
  c.Code.SetData(u"nested");
  c.Code.EndUpdate(true);  // inner: the count is still 1
  EXPECT_EQ(c.Updates, 1);
  c.Code.EndUpdate(true);
  EXPECT_EQ(c.Updates, 2);

  c.Code.BeginUpdate();
  c.Code.SetData(u"closed without encoding");
  c.Code.EndUpdate(false);
  EXPECT_EQ(c.Updates, 2);
  EXPECT_EQ(c.Code.FilteredText(), u"nested");

  c.Code.EndUpdate(true);  // on a count of 0: one update
  EXPECT_EQ(c.Updates, 3);
  EXPECT_EQ(c.Code.FilteredText(), u"closed without encoding");
}

// Apply is the bracket with the setters inside: the settings given change,
// the others stay, and one update encodes them all; inside an open bracket
// it leaves the update to the outermost EndUpdate; a failing update leaves
// no bracket open behind it.
TEST(QuillexQRCodeTest, ApplySetsWhatIsGivenInOneUpdate) {
  Counted c;
  c.Code.Apply({.Data = u"a1b2", .Encoding = 1, .ErrorCorrectionLevel = 2, .QuietZone = 1});
  EXPECT_EQ(c.Updates, 1);
  EXPECT_EQ(c.Code.FilteredText(), u"12");
  EXPECT_EQ(c.Code.ErrorCorrectionLevel(), 2);
  EXPECT_EQ(c.Code.Rows(), 21 + 2);

  c.Code.Apply({.QuietZone = 3, .MinVersion = 2});
  EXPECT_EQ(c.Updates, 2);
  EXPECT_EQ(c.Code.Data(), u"a1b2");
  EXPECT_EQ(c.Code.Encoding(), 1);
  EXPECT_EQ(c.Code.Rows(), 25 + 6);

  c.Code.Apply({});  // nothing given: the object is encoded again as it is
  EXPECT_EQ(c.Updates, 3);

  c.Code.BeginUpdate();
  c.Code.Apply({.Data = u"inside"});
  EXPECT_EQ(c.Updates, 3);
  c.Code.EndUpdate(true);
  EXPECT_EQ(c.Updates, 4);
  EXPECT_EQ(c.Code.FilteredText(), u"");  // no digits in "inside"

  // 7090 digits fit in no symbol: the update raises, and the next setter
  // encodes at once, since no bracket was left open.
  EXPECT_THROW(c.Code.Apply({.Data = std::u16string(7090, u'7'), .Encoding = 0, .ErrorCorrectionLevel = 0}),
               EQRMatrixTooLarge);
  EXPECT_EQ(c.Updates, 5);
  c.Code.SetData(u"7");
  EXPECT_EQ(c.Updates, 6);
  EXPECT_EQ(c.Code.Rows(), 25 + 6);  // version 2 at the least
}

TEST(QuillexQRCodeTest, GridWithQuietZone) {
  TQuillexQRCode code;
  code.SetData(u"1");  // version 1
  ASSERT_EQ(code.Rows(), 29);
  ASSERT_EQ(code.Columns(), 29);
  EXPECT_TRUE(code.IsBlack(4, 4));  // corner of the top-left finder
  const struct {
    std::int32_t Row, Column;
  } light[] = {{3, 3}, {0, 0}, {28, 28}, {-1, 5}, {29, 5}, {5, 29}, {INT32_MIN, 4}, {4, INT32_MAX}};
  for (const auto& p : light) EXPECT_FALSE(code.IsBlack(p.Row, p.Column)) << p.Row << "," << p.Column;

  for (std::int32_t zone : {4, 0, 100}) {
    code.SetQuietZone(zone);
    const std::int32_t n = 21;
    EXPECT_EQ(code.Rows(), n + 2 * zone);
    EXPECT_TRUE(code.IsBlack(zone, zone));
    EXPECT_TRUE(code.IsBlack(zone + n - 8, zone + 8)) << "dark module, zone " << zone;
    EXPECT_TRUE(code.IsBlack(zone, zone + n - 1)) << "top-right finder, zone " << zone;
    EXPECT_FALSE(code.IsBlack(zone + n - 1, zone + n - 1 - 7)) << "bottom-right has no finder";
  }
}

TEST(QuillexQRCodeTest, IsBlackShowsTheMatrixUnturned) {
  TQuillexQRCode code;
  code.SetQuietZone(3);
  code.SetData(u"Orientation matters: not transposed, not mirrored");
  TErrorCorrectionLevel level;
  level.AssignIndex(0);
  TQRCode record;
  std::u16string filtered;
  TEncoder().Encode(code.Data(), 0, level, record, filtered);
  const TByteMatrix& m = *record.FModules;
  for (std::int32_t y = 0; y < m.RowCount(); ++y) {
    for (std::int32_t x = 0; x < m.ColumnCount(); ++x) {
      ASSERT_EQ(code.IsBlack(y + 3, x + 3), m.GetCell(x, y) == 1) << "column " << x << ", row " << y;
    }
  }
}

struct Recording final : TEncoder {
  static inline int Made = 0;
  Recording() { ++Made; }
};
std::unique_ptr<TEncoder> MakeRecording() { return std::make_unique<Recording>(); }
std::unique_ptr<TEncoder> MakeOther() { return std::make_unique<TEncoder>(); }

TEST(QuillexQRCodeTest, RegistryGrowsAndSelectsByEncodingIndex) {
  TQuillexQRCode code;
  code.RegisterEncoder(7, &MakeOther);
  EXPECT_EQ(code.RegisteredCount(), 8u);
  code.RegisterEncoder(6, &MakeRecording);
  EXPECT_EQ(code.RegisteredCount(), 8u);
  code.RegisterEncoder(-1, &MakeRecording);  // no such entry
  EXPECT_EQ(code.RegisteredCount(), 8u);

  const struct {
    std::int32_t Encoding;
    bool Recording;
  } cases[] = {{6, true},  {0, false},    {5, false},  {7, false},
               {8, false}, {1000, false}, {-1, false}, {INT32_MIN, false}};
  for (const auto& c : cases) {
    code.SetEncoding(c.Encoding);
    const int before = Recording::Made;
    code.Update();
    EXPECT_EQ(Recording::Made - before, c.Recording ? 1 : 0) << "index " << c.Encoding;
    EXPECT_EQ(code.Rows(), 29) << "index " << c.Encoding;  // every index still gives a symbol
  }
  code.SetEncoding(7);
  EXPECT_EQ(code.GetEncoderClass(), &MakeOther);
}

TEST(QuillexQRCodeTest, FailedUpdateKeepsTheLastSymbol) {
  TQuillexQRCode code;
  bool after = false;
  code.SetOnAfterUpdate([&](TQuillexQRCode&) { after = true; });
  code.SetData(u"fits");
  ASSERT_TRUE(after);
  const std::int32_t rows = code.Rows();
  std::string before;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < rows; ++c) before += code.IsBlack(r, c) ? '#' : '.';
  }

  after = false;
  const std::u16string tooLong(3000, u'x');
  try {
    code.SetData(tooLong);
    ADD_FAILURE() << "no exception";
  } catch (const EQRMatrixTooLarge& e) {
    EXPECT_STREQ(e.what(), "Trying to store too many bytes");
  }
  EXPECT_FALSE(after);
  EXPECT_EQ(code.Data(), tooLong);
  EXPECT_EQ(code.FilteredText(), u"");
  EXPECT_EQ(code.Rows(), rows);
  EXPECT_EQ(code.Columns(), rows);
  std::string now;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < rows; ++c) now += code.IsBlack(r, c) ? '#' : '.';
  }
  EXPECT_EQ(now, before);

  // A quiet zone changed in the same failing update: the old counts stay,
  // and no position reads outside the stored grid. The stored matrix is now
  // read without its margin of 4: the same modules, four places up and to
  // the left, and light everywhere else.
  code.BeginUpdate();
  code.SetQuietZone(0);
  EXPECT_THROW(code.EndUpdate(true), EQRMatrixTooLarge);
  EXPECT_EQ(code.Rows(), rows);
  std::string shifted;
  std::string expected;
  for (int r = -2; r < rows + 2; ++r) {
    for (int c = -2; c < rows + 2; ++c) {
      shifted += code.IsBlack(r, c) ? '#' : '.';
      const bool stored = r >= 0 && c >= 0 && r < rows - 8 && c < rows - 8;
      expected += stored ? before[static_cast<std::size_t>((r + 4) * rows + c + 4)] : '.';
    }
  }
  EXPECT_EQ(shifted, expected);
  code.SetData(u"fits");
  EXPECT_EQ(code.Rows(), 21);
  EXPECT_TRUE(after);
}

TEST(QuillexQRCodeTest, BeforeUpdateHandlerSettingsAreEncodedWithoutNesting) {
  TQuillexQRCode code;
  int calls = 0;
  code.SetOnBeforeUpdate([&](TQuillexQRCode& sender) {
    ++calls;
    sender.SetQuietZone(1);
    sender.SetEncoding(1);
  });
  code.SetData(u"a1b2");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(code.FilteredText(), u"12");
  EXPECT_EQ(code.Rows(), 23);
}

}  // namespace
}  // namespace korvane
