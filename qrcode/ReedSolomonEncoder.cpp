#include "ReedSolomonEncoder.h"

#include <algorithm>

namespace korvane {

TReedSolomonEncoder::TReedSolomonEncoder(TGenericGF& field)
    : FGaloisField(field), FGeneratorCache{TGenericGFPoly::Create(field, {1})} {}

const TGenericGFPoly* TReedSolomonEncoder::GeneratorOfDegree(std::int32_t d) {
  if (d < 0) return nullptr;
  const auto wanted = static_cast<std::size_t>(d);
  for (std::size_t k = FGeneratorCache.size(); k <= wanted; ++k) {
    const std::int32_t root = FGaloisField.Power(static_cast<std::int32_t>(k) - 1 + FGaloisField.FirstRootPower());
    const TGenericGFPoly* factor = TGenericGFPoly::Create(FGaloisField, {1, root});
    FGeneratorCache.push_back(FGeneratorCache.back()->MultiplyPoly(factor));
  }
  return FGeneratorCache[wanted];
}

void TReedSolomonEncoder::FillECCodewords(TIntegerArray& values, std::int32_t ecCount) {
  if (ecCount <= 0) return;
  const std::int32_t dataCount = static_cast<std::int32_t>(values.size()) - ecCount;
  if (dataCount <= 0) return;
  // The remainder of data(x) * x^ecCount divided by the generator, by long
  // division in place: each codeword from the highest degree down takes away
  // its multiple of the generator from the codewords after it, and the last
  // ecCount codewords are what remains.
  const TIntegerArray& g = GeneratorOfDegree(ecCount)->Terms();  // g[0] = 1
  const auto ec = static_cast<std::size_t>(ecCount);
  const auto data = static_cast<std::size_t>(dataCount);
  // Products by the generator's coefficients are taken as sums of
  // logarithms, which the field's antilog table takes without a modulo.
  const TIntegerArray& antilogs = FGaloisField.Antilogs();
  TIntegerArray gLog(ec);  // -1 for a zero coefficient
  for (std::size_t j = 0; j < ec; ++j) gLog[j] = g[j + 1] == 0 ? -1 : FGaloisField.Log(g[j + 1]);
  std::fill(values.begin() + dataCount, values.end(), 0);
  TIntegerArray dividend = values;
  for (std::size_t i = 0; i < data; ++i) {
    const std::int32_t factor = dividend[i];
    if (factor == 0) continue;
    const std::int32_t factorLog = FGaloisField.Log(factor);
    std::int32_t* const rest = dividend.data() + i + 1;
    for (std::size_t j = 0; j < ec; ++j) {
      if (gLog[j] >= 0) rest[j] ^= antilogs[static_cast<std::size_t>(gLog[j] + factorLog)];
    }
  }
  std::copy(dividend.begin() + dataCount, dividend.end(), values.begin() + dataCount);
}

}  // namespace korvane
