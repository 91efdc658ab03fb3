#pragma once

// Test helper: reads the data codewords back out of an encoded symbol, the
// way a reader would (unmask, walk the column pairs, undo the interleaving),
// so that tests can check the stream the encoder wrote.

#include "qrcode/MatrixUtil.h"
#include "qrcode/QRCode.h"
#include "qrcode/Version.h"

#include <vector>

namespace korvane::test {

inline TByteArray ReadDataCodewords(const TQRCode& code) {
  const auto version = TVersion::VersionByNumber(code.FSymbolVersion);
  const TByteMatrix& m = *code.FModules;
  const std::int32_t n = m.ColumnCount();

  // Data cells are the ones no function pattern or information word takes.
  TByteMatrix function(n, n);
  TMatrixUtil util;
  util.ClearToEmpty(function);
  util.PlaceFunctionPatterns(code.FSymbolVersion, function);
  util.PlaceFormatInfo(*code.FCorrectionLevel, code.FMask, function);
  util.PlaceVersionInfo(code.FSymbolVersion, function);

  std::vector<bool> bits;
  bool upward = true;
  for (std::int32_t right = n - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t y = upward ? n - 1 - i : i;
      for (std::int32_t x : {right, right - 1}) {
        if (function.GetCell(x, y) != -1) continue;
        bits.push_back((m.GetCell(x, y) == 1) != TMatrixUtil::MaskCondition(code.FMask, x, y));
      }
    }
    upward = !upward;
  }
  TByteArray codewords(static_cast<std::size_t>(version->TotalCodewords()), 0);
  for (std::size_t i = 0; i < codewords.size() * 8; ++i) {
    if (bits[i]) codewords[i / 8] = static_cast<std::uint8_t>(codewords[i / 8] | (0x80 >> (i % 8)));
  }

  // Undo the interleaving of the data codewords.
  const TECBlocks& layout = version->ECBlocksFor(*code.FCorrectionLevel);
  std::vector<std::size_t> sizes;
  for (const auto& g : layout.Groups()) {
    for (std::int32_t b = 0; b < g.Count; ++b) sizes.push_back(static_cast<std::size_t>(g.DataPerBlock));
  }
  std::vector<TByteArray> blocks(sizes.size());
  std::size_t next = 0;
  for (std::size_t p = 0; p < sizes.back(); ++p) {
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      if (p < sizes[b]) blocks[b].push_back(codewords[next++]);
    }
  }
  TByteArray data;
  for (const auto& block : blocks) data.insert(data.end(), block.begin(), block.end());
  return data;
}

}  // namespace korvane::test
