#include "ReedSolomonEncoder.h"

namespace korvane {

TReedSolomonEncoder::TReedSolomonEncoder(TGenericGF& field)
    : FGaloisField(field), FGeneratorCache{TGenericGFPoly::Create(field, {1})} {}

const TGenericGFPoly* TReedSolomonEncoder::GeneratorOfDegree(std::int32_t d) {
  if (d < 0) return nullptr;
  const auto wanted = static_cast<std::size_t>(d);
  for (std::size_t k = FGeneratorCache.size(); k <= wanted; ++k) {
    const std::int32_t root =
        FGaloisField.Power(static_cast<std::int32_t>(k) - 1 + FGaloisField.FirstRootPower());
    const TGenericGFPoly* factor = TGenericGFPoly::Create(FGaloisField, {1, root});
    FGeneratorCache.push_back(FGeneratorCache.back()->MultiplyPoly(factor));
  }
  return FGeneratorCache[wanted];
}

void TReedSolomonEncoder::FillECCodewords(TIntegerArray& values, std::int32_t ecCount) {
  if (ecCount <= 0) return;
  const std::int32_t dataCount = static_cast<std::int32_t>(values.size()) - ecCount;
  if (dataCount <= 0) return;
  const TGenericGFPoly* generator = GeneratorOfDegree(ecCount);
  const TGenericGFPoly* info = TGenericGFPoly::Create(
      FGaloisField, TIntegerArray(values.begin(), values.begin() + dataCount));
  info = info->MultiplyByTerm(ecCount, 1);
  const TIntegerArray& r = info->DivideBy(generator)[1]->Terms();
  const std::size_t start = static_cast<std::size_t>(dataCount);
  const std::size_t zeros = static_cast<std::size_t>(ecCount) - r.size();
  for (std::size_t i = 0; i < zeros; ++i) values[start + i] = 0;
  for (std::size_t i = 0; i < r.size(); ++i) values[start + zeros + i] = r[i];
}

}  // namespace korvane
