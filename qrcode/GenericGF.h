#pragma once

// Arithmetic in GF(256) and polynomials over it, for Reed-Solomon coding.
//
// Ownership: every polynomial made over a field is registered with that field
// when it is made and lives until the field is destroyed. Polynomial
// operations never change or free a polynomial; they return a new one, one
// of their operands, or the field's zero polynomial, as non-owning pointers.

#include "Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvane {

class TGenericGFPoly;
using TGenericGFPolyArray = std::vector<const TGenericGFPoly*>;

class TGenericGF final {
public:
  // No table is built until the first operation that needs one.
  TGenericGF(std::int32_t reductionPoly, std::int32_t fieldSize, std::int32_t firstRootPower);
  ~TGenericGF();
  TGenericGF(const TGenericGF&) = delete;
  TGenericGF& operator=(const TGenericGF&) = delete;

  // The QR Code field: x^8 + x^4 + x^3 + x^2 + 1 (0x11D), 256 elements,
  // generator roots from alpha^0 (ISO/IEC 18004, 7.5.2).
  static std::unique_ptr<TGenericGF> CreateQRField();

  // alpha^i for 0 <= i < 2 * (fieldSize - 1) (unchecked); the powers repeat
  // every fieldSize - 1.
  std::int32_t Power(std::int32_t i) { return Antilogs()[static_cast<std::size_t>(i)]; }
  // The antilog table itself, entry i being alpha^i for the same i: long
  // enough for the sum of two logarithms to index it without a modulo.
  // Lives as long as the field.
  const TIntegerArray& Antilogs() {
    EnsureTables();
    return FAntilogs;
  }
  std::int32_t Multiply(std::int32_t a, std::int32_t b) {
    EnsureTables();
    if (a == 0 || b == 0) return 0;
    const auto la = FLogarithms[static_cast<std::size_t>(a)];
    const auto lb = FLogarithms[static_cast<std::size_t>(b)];
    return FAntilogs[static_cast<std::size_t>(la + lb)];
  }
  std::int32_t Inverse(std::int32_t a);  // 0 for 0
  // The i with alpha^i = a, for a non-zero element a (unchecked).
  std::int32_t Log(std::int32_t a) {
    EnsureTables();
    return FLogarithms[static_cast<std::size_t>(a)];
  }
  static std::int32_t Add(std::int32_t a, std::int32_t b) { return a ^ b; }

  // coefficient * x^degree; null for a negative degree, the zero polynomial
  // for a zero coefficient.
  const TGenericGFPoly* Monomial(std::int32_t degree, std::int32_t coefficient);
  const TGenericGFPoly* ZeroPoly();
  std::int32_t FirstRootPower() const { return FFirstRootPower; }

private:
  friend class TGenericGFPoly;

  void EnsureTables() {
    if (!FTablesReady) BuildTables();
  }
  void BuildTables();

  TIntegerArray FAntilogs;
  TIntegerArray FLogarithms;
  const TGenericGFPoly* FZeroPoly = nullptr;
  std::int32_t FFieldSize;
  std::int32_t FReductionPoly;
  std::int32_t FFirstRootPower;
  bool FTablesReady = false;
  std::vector<std::unique_ptr<TGenericGFPoly>> FPolys;
};

// A polynomial over a TGenericGF, coefficients highest degree first. Either
// it has a single term, or its first term is not 0; it is the zero
// polynomial exactly when its first term is 0.
class TGenericGFPoly final {
public:
  // Makes a polynomial owned by field. Leading zeros are dropped; all zeros
  // give the terms [0]; a single entry, even 0, is kept as it is.
  static const TGenericGFPoly* Create(TGenericGF& field, TIntegerArray coefficients);

  const TIntegerArray& Terms() const { return FTerms; }
  std::int32_t Degree() const { return static_cast<std::int32_t>(FTerms.size()) - 1; }
  bool IsZeroPoly() const { return FTerms[0] == 0; }
  std::int32_t TermOfDegree(std::int32_t d) const { return FTerms[FTerms.size() - 1 - static_cast<std::size_t>(d)]; }
  const TGenericGF* Field() const { return FOwnerField; }

  // Sum (also the difference); null when other is null or over another
  // field; returns an operand itself when the other is zero.
  const TGenericGFPoly* AddPoly(const TGenericGFPoly* other) const;
  const TGenericGFPoly* MultiplyPoly(const TGenericGFPoly* other) const;
  // this * coefficient * x^degree; null for a negative degree.
  const TGenericGFPoly* MultiplyByTerm(std::int32_t degree, std::int32_t coefficient) const;
  // [quotient, remainder]; empty for another field or a zero divisor.
  TGenericGFPolyArray DivideBy(const TGenericGFPoly* other) const;

private:
  TGenericGFPoly(TGenericGF* field, TIntegerArray terms) : FOwnerField(field), FTerms(std::move(terms)) {}

  TGenericGF* FOwnerField;  // not owned: the field owns this polynomial
  TIntegerArray FTerms;
};

}  // namespace korvane
