// GF(256) and polynomials over it.

#include "qrcode/GenericGF.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(GenericGFTest, QRFieldArithmetic) {
  // One field serves the whole test; the tables behind Power, Log and Multiply are read through
  // it.
  const auto f = TGenericGF::CreateQRField();
  // Doubling 128 gives 256, which reaches degree 8, so 0x11D is taken off: 256 ^ 285 = 29.
  const std::int32_t powers[] = {1, 2, 4, 8, 16, 32, 64, 128, 29, 58};
  for (std::int32_t i = 0; i < 10; ++i) EXPECT_EQ(f->Power(i), powers[i]) << i;
  EXPECT_EQ(f->Power(255), 1);
  // 2 * 142 is 284, and 284 ^ 285 = 1, so 142 undoes a doubling.
  EXPECT_EQ(f->Inverse(2), 142);
  EXPECT_EQ(f->Multiply(2, 142), 1);
  // Zero has no inverse; the call answers 0 instead of failing, so a caller must rule out zero
  // itself.
  EXPECT_EQ(f->Inverse(0), 0);
  // Addition is XOR here: 3 * 7 is 7 ^ 14 = 9, not 21.
  EXPECT_EQ(f->Multiply(3, 7), 9);
  EXPECT_EQ(f->Multiply(255, 255), 226);
  EXPECT_EQ(f->Multiply(0, 5), 0);
  for (std::int32_t a = 1; a < 256; ++a) ASSERT_EQ(f->Multiply(a, f->Inverse(a)), 1) << a;
}

// Multiplication by shifting and adding, reducing by x^8 + x^4 + x^3 + x^2 + 1
// whenever the product reaches degree 8: no tables.
std::int32_t ShiftAndAddMultiply(std::int32_t a, std::int32_t b) {
  std::int32_t product = 0;
  for (; b != 0; b >>= 1) {
    if (b & 1) product ^= a;
    a <<= 1;
    // With a below 256 on entry, one shift can set bit 8 at most, so a single reduction brings it
    // back into range.
    if (a & 0x100) a ^= 0x11D;
  }
  return product;
}

TEST(GenericGFTest, TablesAgreeWithMultiplicationWithoutTables) {
  const auto f = TGenericGF::CreateQRField();
  for (std::int32_t a = 0; a < 256; ++a) {
    for (std::int32_t b = 0; b < 256; ++b) ASSERT_EQ(f->Multiply(a, b), ShiftAndAddMultiply(a, b)) << a << " * " << b;
  }
  // The antilog table runs on through a second period of the powers.
  std::int32_t power = 1;
  // Two logs add up to at most 254 + 254 = 508, so 510 entries let such a sum index the powers
  // without a modulo.
  for (std::int32_t i = 0; i < 2 * 255; ++i) {
    ASSERT_EQ(f->Power(i), power) << "alpha^" << i;
    // Past the first period the powers repeat: alpha^255 is 1 again, whose log is 0 and not 255.
    if (i < 255) {
      ASSERT_EQ(f->Log(power), i);
    }
    power = ShiftAndAddMultiply(power, 2);
  }
}

TEST(GenericGFTest, PolynomialsDropLeadingZeros) {
  const auto f = TGenericGF::CreateQRField();
  // Terms run from the highest degree down. Only leading zeros go: {3, 0, 1} keeps its middle one,
  // and an all-zero list keeps a single 0, so the zero polynomial has degree 0.
  const struct {
    TIntegerArray In, Terms;
  } cases[] = {{{0, 0, 5, 1}, {5, 1}}, {{0, 0, 0}, {0}}, {{0}, {0}}, {{7}, {7}}, {{3, 0, 1}, {3, 0, 1}}};
  for (const auto& c : cases) {
    const TGenericGFPoly* p = TGenericGFPoly::Create(*f, c.In);
    EXPECT_EQ(p->Terms(), c.Terms);
    EXPECT_EQ(p->Degree(), static_cast<std::int32_t>(c.Terms.size()) - 1);
    EXPECT_EQ(p->IsZeroPoly(), c.Terms[0] == 0);
  }
}

TEST(GenericGFTest, DegenerateOperationsGiveQuietResults) {
  const auto f = TGenericGF::CreateQRField();
  // Same field parameters but another object: operands are matched by field identity, so mixing
  // the two is refused.
  const auto other = TGenericGF::CreateQRField();
  const TGenericGFPoly* p = TGenericGFPoly::Create(*f, {3, 1});
  const TGenericGFPoly* foreign = TGenericGFPoly::Create(*other, {1, 1});
  EXPECT_EQ(p->AddPoly(f->ZeroPoly()), p);  // the operand itself, not a copy
  EXPECT_EQ(f->ZeroPoly()->AddPoly(p), p);
  EXPECT_EQ(p->AddPoly(nullptr), nullptr);
  EXPECT_EQ(p->AddPoly(foreign), nullptr);
  EXPECT_EQ(p->MultiplyPoly(foreign), nullptr);
  EXPECT_EQ(p->MultiplyPoly(f->ZeroPoly()), f->ZeroPoly());
  EXPECT_EQ(p->MultiplyByTerm(-1, 5), nullptr);
  EXPECT_EQ(p->MultiplyByTerm(2, 0), f->ZeroPoly());
  EXPECT_TRUE(p->DivideBy(f->ZeroPoly()).empty());
  EXPECT_TRUE(p->DivideBy(foreign).empty());
  EXPECT_EQ(f->Monomial(-1, 3), nullptr);
  EXPECT_EQ(f->Monomial(4, 0), f->ZeroPoly());
  EXPECT_EQ(f->Monomial(2, 9)->Terms(), (TIntegerArray{9, 0, 0}));
}

TEST(GenericGFTest, DivisionGivesQuotientAndRemainder) {
  const auto f = TGenericGF::CreateQRField();
  const TGenericGFPoly* a = TGenericGFPoly::Create(*f, {5, 0, 17, 200, 3});
  const TGenericGFPoly* b = TGenericGFPoly::Create(*f, {7, 1, 9});
  const auto qr = a->DivideBy(b);
  // A refused division gives an empty result, so the size has to be checked before indexing.
  ASSERT_EQ(qr.size(), 2u);
  EXPECT_LT(qr[1]->Degree(), b->Degree());
  // Quotient times divisor plus remainder must restore the dividend.
  EXPECT_EQ(qr[0]->MultiplyPoly(b)->AddPoly(qr[1])->Terms(), a->Terms());
}

}  // namespace
}  // namespace korvane
