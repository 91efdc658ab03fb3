/*
 * Checks Reed-Solomon error correction in three ways: generator coefficients and known blocks
 * against fixed numbers, and random blocks by algebra. A block is one array with the data first
 * and the error correction codewords in the tail, which the encoder fills in place. The last test
 * gathers its block shapes from the version tables, so a change there changes what is tested here.
 */
#include "qrcode/ReedSolomonEncoder.h"
#include "qrcode/Version.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace korvane {
namespace {

TEST(ReedSolomonTest, GeneratorPolynomialsOfAnnexA) {
  const auto f = TGenericGF::CreateQRField();
  TReedSolomonEncoder rs(*f);
  // Coefficients run from the highest power down, so degree 7 has 8 terms, starting with 1 and
  // ending with the product of the roots: alpha^(0+1+...+6) = alpha^21 = 117.
  EXPECT_EQ(rs.GeneratorOfDegree(7)->Terms(), (TIntegerArray{1, 127, 122, 154, 164, 11, 68, 117}));
  EXPECT_EQ(rs.GeneratorOfDegree(10)->Terms(), (TIntegerArray{1, 216, 194, 159, 111, 199, 94, 95, 113, 157, 193}));
  // Compares the returned pointers, not the coefficients.
  EXPECT_EQ(rs.GeneratorOfDegree(7), rs.GeneratorOfDegree(7));  // built once
}

TEST(ReedSolomonTest, FillsTheECCodewordsOfKnownBlocks) {
  const struct {
    const char* Name;
    TIntegerArray Data, Ec;
  } cases[] = {
      {"16 data codewords",
       {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17},
       {196, 35, 39, 119, 235, 215, 231, 226, 93, 23}},
      {"01234567 at 1-M",  // the standard's worked example
       {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11},
       {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto f = TGenericGF::CreateQRField();
    TReedSolomonEncoder rs(*f);
    TIntegerArray values = c.Data;
    // The tail must exist before the call: 16 data + 10 error correction codewords make 26 values.
    values.resize(c.Data.size() + c.Ec.size(), 0);
    rs.FillECCodewords(values, static_cast<std::int32_t>(c.Ec.size()));
    // The literal 16 is the data length of both cases; a case of another length needs it replaced
    // by the size of its data.
    EXPECT_EQ(TIntegerArray(values.begin(), values.begin() + 16), c.Data);
    EXPECT_EQ(TIntegerArray(values.begin() + 16, values.end()), c.Ec);
  }
}

TEST(ReedSolomonTest, NothingToDoLeavesValuesUnchanged) {
  const auto f = TGenericGF::CreateQRField();
  TReedSolomonEncoder rs(*f);
  const TIntegerArray original{1, 2, 3};
  // With three values, a count of 3 or 4 leaves no room for data.
  for (std::int32_t ec : {0, -1, 3, 4}) {
    TIntegerArray values = original;
    rs.FillECCodewords(values, ec);
    EXPECT_EQ(values, original) << ec;
  }
}

// Every codeword (data followed by EC) is a multiple of the generator, so it
// vanishes at the generator's roots alpha^0 .. alpha^(ec-1). Checked for
// every block shape the symbol tables use, on random data.
TEST(ReedSolomonTest, CodewordsVanishAtTheGeneratorRootsForEveryBlockShape) {
  // The set keeps a shape shared by several versions or levels from being tested twice.
  std::set<std::pair<std::int32_t, std::int32_t>> shapes;  // (data, ec)
  for (std::int32_t n = 1; n <= 40; ++n) {
    const auto v = TVersion::VersionByNumber(n);
    for (std::uint8_t l = 0; l < 4; ++l) {
      TErrorCorrectionLevel level;
      level.AssignIndex(l);
      const TECBlocks& b = v->ECBlocksFor(level);
      for (const auto& g : b.Groups()) shapes.insert({g.DataPerBlock, b.ECCodewordsPerBlock()});
    }
  }
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(20261215);
  const auto f = TGenericGF::CreateQRField();
  for (const auto& [data, ec] : shapes) {
    TIntegerArray values(static_cast<std::size_t>(data + ec), 0);
    for (std::int32_t i = 0; i < data; ++i)
      values[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(rng() % 256);
    TReedSolomonEncoder rs(*f);
    rs.FillECCodewords(values, ec);
    for (std::int32_t r = 0; r < ec; ++r) {
      std::int32_t acc = 0;  // Horner's rule at alpha^r
      // Addition in this field is XOR. At r = 0 the factor is 1, so the XOR of all codewords must
      // be 0.
      for (std::int32_t c : values) acc = f->Multiply(acc, f->Power(r)) ^ c;
      ASSERT_EQ(acc, 0) << "data " << data << " ec " << ec << " root " << r;
    }
  }
}

}  // namespace
}  // namespace korvane
