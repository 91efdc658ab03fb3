#include "PictureText.h"

#include "Messages.h"

#include "readback/PictureReader.h"
#include "readback/QrDecoder.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

namespace korvane {

namespace {

QString JoinedTexts(const std::vector<std::string>& Texts) {
  QStringList lines;
  for (const std::string& text : Texts) lines << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return lines.join(u'\n');
}

// A picture file's extension is one the reader takes.
bool IsPictureName(const QString& Name) {
  const QString suffix = QFileInfo(Name).suffix().toLower();
  return suffix == u"png" || suffix == u"bmp" || suffix == u"jpg" || suffix == u"jpeg";
}

}  // namespace

QString TPictureReading::NoneFound() { return tr("No QR Code was found in the picture."); }

QString TPictureReading::DialogFilter() { return tr("Pictures (*.png *.bmp *.jpg *.jpeg)"); }

TPictureText TPictureReading::FromFile(const QString& FileName) {
  const QString shown = QFileInfo(FileName).fileName();
  try {
    const TGreyImage image = ReadPicture(ReadFileBytes(FileName.toStdString()));
    return {JoinedTexts(DecodeQrSymbols(image, TQrPayload::Text)), QString()};
  } catch (const std::system_error& e) {
    return {QString(), tr("Cannot open \"%1\": %2").arg(shown, TMessages::Reason(e.code()))};
  } catch (const EPictureReadError&) {
    return {QString(),
            tr("Cannot read \"%1\": it is not a PNG, BMP or JPEG picture, or it is damaged or too large").arg(shown)};
  } catch (const EQrDecoderMissing&) {
    return {QString(), tr("The QR Code reader (libzbar0) is not installed")};
  }
}

TPictureText TPictureReading::FromImage(const QImage& Image) {
  if (Image.isNull()) return {QString(), NoneFound()};
  // Transparent parts over white, as on paper.
  QImage grey(Image.size(), QImage::Format_RGB32);
  grey.fill(Qt::white);
  {
    QPainter painter(&grey);
    painter.drawImage(0, 0, Image);
  }
  grey = grey.convertToFormat(QImage::Format_Grayscale8);
  TGreyImage image;
  image.Width = grey.width();
  image.Height = grey.height();
  image.Pixels.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
  for (int y = 0; y < image.Height; ++y) {
    std::memcpy(image.Pixels.data() + static_cast<std::size_t>(y) * image.Width, grey.constScanLine(y),
                static_cast<std::size_t>(image.Width));
  }
  try {
    return {JoinedTexts(DecodeQrSymbols(image, TQrPayload::Text)), QString()};
  } catch (const EQrDecoderMissing&) {
    return {QString(), tr("The QR Code reader (libzbar0) is not installed")};
  }
}

std::optional<TPictureText> TPictureReading::FromMimeData(const QMimeData& Data) {
  // The offer's formats are asked for once: with an X clipboard every
  // question is a round trip to its owner.
  const QStringList formats = Data.formats();
  if (formats.contains(QStringLiteral("text/uri-list"))) {
    for (const QUrl& url : Data.urls()) {
      if (url.isLocalFile() && IsPictureName(url.toLocalFile())) return FromFile(url.toLocalFile());
    }
  }
  for (const char* type : {"image/png", "image/bmp", "image/jpeg"}) {
    const QString name = QString::fromLatin1(type);
    if (!formats.contains(name)) continue;
    const QByteArray bytes = Data.data(name);
    try {
      const TGreyImage image = ReadPicture(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      return TPictureText{JoinedTexts(DecodeQrSymbols(image, TQrPayload::Text)), QString()};
    } catch (const EQrDecoderMissing&) {
      return TPictureText{QString(), tr("The QR Code reader (libzbar0) is not installed")};
    } catch (const std::exception&) {
      // Left to Qt's own readers below.
    }
  }
  if (formats.contains(QStringLiteral("application/x-qt-image"))) {
    return FromImage(qvariant_cast<QImage>(Data.imageData()));
  }
  return std::nullopt;
}

}  // namespace korvane
