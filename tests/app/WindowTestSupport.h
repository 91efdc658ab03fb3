#pragma once

// Helpers shared by the window tests.

#include "MainForm.h"
#include "PreviewBox.h"

#include "support/ZbarDecode.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane::test {

// What zbar reads in the window's preview: the payload's bytes, or "" when
// it finds no symbol or more than one.
inline std::string DecodePreview(TfrmMain& window) {
  const QImage image =
      window.findChild<TPreviewBox*>("pbPreview")->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  std::vector<std::uint8_t> grey;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    grey.insert(grey.end(), line, line + image.width());
  }
  // A light border round the preview, as paper would give it.
  const int border = 20;
  const int w = image.width() + 2 * border;
  std::vector<std::uint8_t> framed(static_cast<std::size_t>(w * (image.height() + 2 * border)), 255);
  for (int y = 0; y < image.height(); ++y) {
    std::copy_n(grey.begin() + y * image.width(), image.width(), framed.begin() + (y + border) * w + border);
  }
  const auto found = DecodeWithZbar(framed, w, image.height() + 2 * border);
  return found.size() == 1 ? found[0] : std::string();
}

}  // namespace korvane::test
