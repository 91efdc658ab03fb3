#pragma once

#include "Types.h"

#include <utility>

namespace korvane {

// One Reed-Solomon block: its data codewords in stream order and its EC
// codewords, highest-degree coefficient of the remainder first.
class TBlockPair final {
public:
  TBlockPair(TByteArray dataCodewords, TByteArray ecCodewords)
      : FDataCodewords(std::move(dataCodewords)), FECCodewords(std::move(ecCodewords)) {}

  const TByteArray& DataCodewords() const { return FDataCodewords; }
  const TByteArray& ECCodewords() const { return FECCodewords; }

private:
  TByteArray FDataCodewords;
  TByteArray FECCodewords;
};

}  // namespace korvane
