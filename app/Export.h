#pragma once

// The symbol as other programs take it: the pictures the clipboard gets
// (Copy) and what dragging the preview out carries. Both are made from the
// symbol and the window's look (dot size, corner line, colours) without the
// window, the same way the saves make their pictures.
//
//   clipboard: a PNG at PasteScale's dot size (as PNG data and as an image)
//              and the SVG at the window's own dot size
//   drag:      the same PNG, as data, as an image and as a file of it, and
//              a marker of the window's own (kOwnDragFormat)

#include "qrcode/QuillexQRCode.h"
#include "render/drawing/PictureSettings.h"
#include "render/writers/PictureFormats.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

class QMimeData;
class QTemporaryDir;

namespace korvane {

// How the window draws its pictures.
struct TSymbolLook {
  std::int32_t Scale = 1;            // the dot size
  std::int32_t CornerThickness = 1;  // 0: no corner line
  QColor Foreground = Qt::black;
  QColor Background = Qt::white;  // may be transparent
};

// The largest side of the picture the clipboard gets.
inline constexpr std::int32_t kClipboardSide = 4096;
// The smallest dot size of a copied or dragged picture, so that what it is
// dropped into gets modules it can see.
inline constexpr std::int32_t kMinPasteScale = 4;
// The marker format of the preview's own drags, which the window does not
// take back.
inline constexpr char kOwnDragFormat[] = "application/x-korvane-symbol";

// The settings of a picture in Look's colours: the foreground opaque; the
// background with its opacity when KeepsOpacity (PNG and SVG), over white
// otherwise.
TPictureSettings PictureSettings(const TSymbolLook& Look, bool KeepsOpacity);

// The dot size and corner thickness of a copied or dragged PNG: the dot
// size, raised to kMinPasteScale and lowered to the largest whole size whose
// picture is at most kClipboardSide pixels a side, the corner line in
// proportion. Modules is the symbol's larger side.
std::pair<std::int32_t, std::int32_t> PasteScale(std::int32_t Scale, std::int32_t CornerThickness,
                                                 std::int32_t Modules);

// The bytes of the picture of Symbol in Format.
QByteArray PictureBytes(const TQuillexQRCode& Symbol, TPictureFormat Format, const TPictureSettings& Settings);

// The picture a saved file would hold at Look, as an image.
QImage SymbolImage(const TQuillexQRCode& Symbol, const TSymbolLook& Look);

// What Copy puts on the clipboard.
std::unique_ptr<QMimeData> ClipboardOffer(const TQuillexQRCode& Symbol, const TSymbolLook& Look);

// What a drag of the preview carries; the file goes into Folder (none when
// Folder is not valid or the file cannot be written).
std::unique_ptr<QMimeData> DragOffer(const TQuillexQRCode& Symbol, const TSymbolLook& Look,
                                     const QTemporaryDir& Folder);

}  // namespace korvane
