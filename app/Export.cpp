/*
 * Renders a symbol and its look into encoded bytes or an image, and bundles these as the data that
 * a copy or a drag offers. Both bundles first derive a look with a bounded dot size and use it for
 * the PNG and the image alike, so that the two agree in size. The SVG keeps the look as given, and
 * a drag also writes its PNG to a file in the caller's folder.
 */
#include "Export.h"

#include "Colour.h"
#include "SymbolStatus.h"

#include "render/drawing/QRGraphics.h"
#include "render/writers/PictureFile.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace korvane {

namespace {

// A format's MIME type, as the clipboard and drags name it.
QString MimeType(TPictureFormat format) {
  const std::string_view type = PictureFormatInfo(format).MimeType;
  return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size()));
}

// Look at PasteScale's dot size and corner line for Symbol.
TSymbolLook PasteLook(const TQuillexQRCode& symbol, const TSymbolLook& look) {
  TSymbolLook paste = look;
  std::tie(paste.Scale, paste.CornerThickness) =
      PasteScale(look.Scale, look.CornerThickness, std::max(symbol.Columns(), symbol.Rows()));
  return paste;
}

}  // namespace

TPictureSettings PictureSettings(const TSymbolLook& Look, bool KeepsOpacity) {
  TPictureSettings settings;
  settings.Scale = Look.Scale;
  settings.CornerThickness = Look.CornerThickness;
  settings.Foreground = ToColor(OverWhite(Look.Foreground));
  settings.Background = ToColor(KeepsOpacity ? Look.Background : OverWhite(Look.Background));
  return settings;
}

std::pair<std::int32_t, std::int32_t> PasteScale(std::int32_t Scale, std::int32_t CornerThickness,
                                                 std::int32_t Modules) {
  // The size is raised first and then lowered step by step, never below 1. With 177 modules, Scale
  // 30 and no corner line, 24 still gives 4248 pixels, so the result is 23 with 4071.
  std::int32_t pasteScale = std::max(Scale, kMinPasteScale);
  // The corner line grows with the dot size, rounded to the nearest whole number and at least 1 if
  // there is a line: thickness 3 at Scale 2, raised to 4, gives (3 * 4 + 1) / 2 = 6. Scale is the
  // divisor and must not be 0 here.
  const auto cornerAt = [Scale, CornerThickness](std::int32_t at) {
    return CornerThickness == 0 ? 0 : std::max(1, (CornerThickness * at + Scale / 2) / Scale);
  };
  while (pasteScale > 1 && Modules * pasteScale + 2 * cornerAt(pasteScale) > kClipboardSide) --pasteScale;
  return {pasteScale, cornerAt(pasteScale)};
}

QByteArray PictureBytes(const TQuillexQRCode& Symbol, TPictureFormat Format, const TPictureSettings& Settings) {
  std::vector<std::uint8_t> bytes;
  TVectorSink sink(bytes);
  WriteSymbolPicture(sink, Symbol, Format, Settings);
  // QByteArray copies the bytes, so the result does not depend on the local vector.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QImage SymbolImage(const TQuillexQRCode& Symbol, const TSymbolLook& Look) {
  TBitmap bitmap;
  SymbolToBitmap(bitmap, Look.Scale, Symbol, clWhite, clBlack, Look.CornerThickness);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_Mono);
  image.setColorTable({Look.Foreground.rgba(), Look.Background.rgba()});  // bit 1 is light, as in the bitmap
  // Only the bytes that hold pixels are copied, row by row, since a QImage pads its rows to 4
  // bytes: a width of 33 needs (33 + 7) / 8 = 5 bytes in a row of 8.
  const auto rowBytes = static_cast<std::size_t>((bitmap.Width() + 7) / 8);
  for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(image.scanLine(y), bitmap.ScanLine(y), rowBytes);
  return image;
}

std::unique_ptr<QMimeData> ClipboardOffer(const TQuillexQRCode& Symbol, const TSymbolLook& Look) {
  // Programs that take pictures get the PNG; programs that take vectors get
  // the SVG at the dot size itself.
  const TSymbolLook paste = PasteLook(Symbol, Look);
  auto offer = std::make_unique<QMimeData>();
  offer->setData(MimeType(TPictureFormat::pfPng),
                 PictureBytes(Symbol, TPictureFormat::pfPng, PictureSettings(paste, true)));
  offer->setData(MimeType(TPictureFormat::pfSvg),
                 PictureBytes(Symbol, TPictureFormat::pfSvg, PictureSettings(Look, true)));
  offer->setImageData(SymbolImage(Symbol, paste));
  return offer;
}

std::unique_ptr<QMimeData> DragOffer(const TQuillexQRCode& Symbol, const TSymbolLook& Look,
                                     const QTemporaryDir& Folder) {
  const TSymbolLook paste = PasteLook(Symbol, Look);
  auto offer = std::make_unique<QMimeData>();
  const QByteArray png = PictureBytes(Symbol, TPictureFormat::pfPng, PictureSettings(paste, true));
  offer->setData(MimeType(TPictureFormat::pfPng), png);
  offer->setImageData(SymbolImage(Symbol, paste));
  // File managers and editors that take files get one.
  if (Folder.isValid()) {
    // Folder has to outlive the drag, as a QTemporaryDir by default deletes its files when it is
    // destroyed.
    const QString name = Folder.filePath(QStringLiteral("qrcode.png"));
    QFile file(name);
    // The file is offered only once the whole PNG is written and flushed; on a failure the drag
    // still carries the data and the image.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size() && file.flush()) {
      offer->setUrls({QUrl::fromLocalFile(name)});
    }
  }
  offer->setData(QString::fromLatin1(kOwnDragFormat), QByteArray());
  return offer;
}

}  // namespace korvane
