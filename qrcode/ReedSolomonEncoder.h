#pragma once

#include "GenericGF.h"
#include "Types.h"

#include <cstdint>
#include <vector>

namespace korvane {

// Reed-Solomon encoding over a field: the EC codewords of a block are the
// coefficients of (data polynomial * x^ecCount) mod the generator polynomial
// (alpha^b + x)(alpha^(b+1) + x)...(alpha^(b+ecCount-1) + x), ISO/IEC 18004
// Annex A. The field must outlive the encoder; it owns every polynomial.
class TReedSolomonEncoder final {
public:
  explicit TReedSolomonEncoder(TGenericGF& field);

  // The generator polynomial of degree d; each degree is built once per
  // encoder, from the one below it.
  const TGenericGFPoly* GeneratorOfDegree(std::int32_t d);

  // values holds the data codewords followed by ecCount more entries; those
  // last ecCount entries receive the EC codewords, highest degree first.
  // Does nothing when ecCount or the number of data codewords is not positive.
  void FillECCodewords(TIntegerArray& values, std::int32_t ecCount);

  TGenericGF& Field() { return FGaloisField; }

private:
  TGenericGF& FGaloisField;
  std::vector<const TGenericGFPoly*> FGeneratorCache;  // entry d has degree d
};

}  // namespace korvane
