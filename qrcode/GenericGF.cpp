/*
 * Multiplies and inverts field elements through tables of powers and logarithms, and builds
 * polynomial sums, products and quotients on top of them. The tables are made on first use through
 * EnsureTables, so callers need no set-up call. New polynomials pass through
 * TGenericGFPoly::Create, which normalizes the terms and hands the object to the field, so the
 * field must outlive the pointers returned here. DivideBy ties the operations together: it repeats
 * MultiplyByTerm and AddPoly until the remainder is zero or of lower degree than the divisor.
 */
#include "GenericGF.h"

#include <algorithm>
#include <utility>

namespace korvane {

TGenericGF::TGenericGF(std::int32_t reductionPoly, std::int32_t fieldSize, std::int32_t firstRootPower)
    : FFieldSize(fieldSize), FReductionPoly(reductionPoly), FFirstRootPower(firstRootPower) {}

TGenericGF::~TGenericGF() = default;

std::unique_ptr<TGenericGF> TGenericGF::CreateQRField() { return std::make_unique<TGenericGF>(0x11D, 256, 0); }

void TGenericGF::BuildTables() {
  const auto size = static_cast<std::size_t>(std::max(FFieldSize, 1));
  // The powers of alpha repeat with the field's order, size - 1: the table
  // runs on through a second period for Multiply's sums of two logarithms.
  FAntilogs.assign(std::max(size, 2 * (size - 1)), 0);
  FLogarithms.assign(size, 0);
  std::int32_t x = 1;
  for (std::size_t i = 0; i < FAntilogs.size(); ++i) {
    FAntilogs[i] = x;
    x *= 2;
    // Doubling past the field size is reduced by the polynomial: in the QR field 128 doubles to
    // 256, and 256 ^ 0x11D = 29.
    if (x >= FFieldSize) x = (x ^ FReductionPoly) & (FFieldSize - 1);
  }
  // Stops before the second period: alpha^255 is 1 again in the QR field and would overwrite the
  // logarithm 0 of 1 with 255. Entry 0 is no logarithm, which is why Multiply and Inverse test for
  // zero first.
  for (std::size_t i = 0; i + 1 < size; ++i) {
    FLogarithms[static_cast<std::size_t>(FAntilogs[i])] = static_cast<std::int32_t>(i);
  }
  FTablesReady = true;  // before the zero polynomial, whose making may ask for it
  FZeroPoly = TGenericGFPoly::Create(*this, {0});
}

std::int32_t TGenericGF::Inverse(std::int32_t a) {
  EnsureTables();
  if (a == 0) return 0;
  // alpha^(255 - log a) times a is alpha^255 = 1 in the QR field. For a = 1 the index is 255
  // itself, which only the table's second period holds; for a = 2 it is 254, giving 142.
  return FAntilogs[static_cast<std::size_t>(FFieldSize - 1 - FLogarithms[static_cast<std::size_t>(a)])];
}

const TGenericGFPoly* TGenericGF::Monomial(std::int32_t degree, std::int32_t coefficient) {
  EnsureTables();
  if (degree < 0) return nullptr;
  if (coefficient == 0) return FZeroPoly;
  // The highest degree comes first, so degree 2 with coefficient 5 becomes {5, 0, 0}.
  TIntegerArray terms(static_cast<std::size_t>(degree) + 1, 0);
  terms[0] = coefficient;
  return TGenericGFPoly::Create(*this, std::move(terms));
}

const TGenericGFPoly* TGenericGF::ZeroPoly() {
  EnsureTables();
  return FZeroPoly;
}

const TGenericGFPoly* TGenericGFPoly::Create(TGenericGF& field, TIntegerArray coefficients) {
  if (coefficients.empty()) coefficients.push_back(0);
  if (coefficients.size() >= 2 && coefficients[0] == 0) {
    const auto firstNonZero =
        std::find_if(coefficients.begin(), coefficients.end(), [](std::int32_t c) { return c != 0; });
    if (firstNonZero == coefficients.end()) {
      field.EnsureTables();
      coefficients.assign(1, 0);
    } else {
      // {0, 0, 3, 1} becomes {3, 1}; without this Degree and IsZeroPoly, which trust the first
      // term, would be wrong.
      coefficients.erase(coefficients.begin(), firstNonZero);
    }
  }
  // The constructor is private, so make_unique cannot call it. Growth of FPolys moves only the
  // owning pointers, so polynomials handed out earlier stay where they are.
  field.FPolys.push_back(std::unique_ptr<TGenericGFPoly>(new TGenericGFPoly(&field, std::move(coefficients))));
  return field.FPolys.back().get();
}

const TGenericGFPoly* TGenericGFPoly::AddPoly(const TGenericGFPoly* other) const {
  if (other == nullptr || other->FOwnerField != FOwnerField) return nullptr;
  if (IsZeroPoly()) return other;
  if (other->IsZeroPoly()) return this;
  const TIntegerArray* larger = &FTerms;
  const TIntegerArray* smaller = &other->FTerms;
  if (larger->size() <= smaller->size()) std::swap(larger, smaller);
  // Constant terms stand last, so the shorter operand is lined up at the end: {1, 2, 3} + {5, 6}
  // has diff 1 and gives {1, 7, 5}.
  const std::size_t diff = larger->size() - smaller->size();
  TIntegerArray sum(larger->size());
  for (std::size_t i = 0; i < diff; ++i) sum[i] = (*larger)[i];
  for (std::size_t i = diff; i < larger->size(); ++i) sum[i] = (*smaller)[i - diff] ^ (*larger)[i];
  return Create(*FOwnerField, std::move(sum));
}

const TGenericGFPoly* TGenericGFPoly::MultiplyPoly(const TGenericGFPoly* other) const {
  if (other == nullptr || other->FOwnerField != FOwnerField) return nullptr;
  if (IsZeroPoly() || other->IsZeroPoly()) return FOwnerField->ZeroPoly();
  const TIntegerArray& a = FTerms;
  const TIntegerArray& b = other->FTerms;
  TIntegerArray product(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) product[i + j] ^= FOwnerField->Multiply(a[i], b[j]);
  }
  return Create(*FOwnerField, std::move(product));
}

const TGenericGFPoly* TGenericGFPoly::MultiplyByTerm(std::int32_t degree, std::int32_t coefficient) const {
  if (degree < 0) return nullptr;
  if (coefficient == 0) return FOwnerField->ZeroPoly();
  // The zeros left at the end are the multiplication by x^degree.
  TIntegerArray product(FTerms.size() + static_cast<std::size_t>(degree), 0);
  for (std::size_t i = 0; i < FTerms.size(); ++i) product[i] = FOwnerField->Multiply(FTerms[i], coefficient);
  return Create(*FOwnerField, std::move(product));
}

TGenericGFPolyArray TGenericGFPoly::DivideBy(const TGenericGFPoly* other) const {
  if (other == nullptr || other->FOwnerField != FOwnerField || other->IsZeroPoly()) return {};
  TGenericGF& field = *FOwnerField;
  const TGenericGFPoly* quotient = field.ZeroPoly();
  const TGenericGFPoly* remainder = this;
  const std::int32_t inverseLead = field.Inverse(other->TermOfDegree(other->Degree()));
  // The zero test matters for a constant divisor: a zero remainder also has degree 0, and the loop
  // would never end.
  while (remainder->Degree() >= other->Degree() && !remainder->IsZeroPoly()) {
    const std::int32_t dd = remainder->Degree() - other->Degree();
    const std::int32_t scale = field.Multiply(remainder->TermOfDegree(remainder->Degree()), inverseLead);
    const TGenericGFPoly* term = other->MultiplyByTerm(dd, scale);
    quotient = quotient->AddPoly(field.Monomial(dd, scale));
    // The scaled divisor has the same leading term as the remainder, so the sum cancels it and
    // Create drops it; the degree falls each round until the loop ends.
    remainder = remainder->AddPoly(term);
  }
  return {quotient, remainder};
}

}  // namespace korvane
