#include "PictureText.h"

#include "Messages.h"
#include "PictureOpener.h"

#include "readback/PictureReader.h"
#include "readback/QrDecoder.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <string_view>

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

// At most Limit bytes from the start of a regular file (PictureOpener.h:
// a pipe or a device is refused before anything is read from it).
std::vector<char> RegularFilePrefix(const QString& Name, qsizetype Limit) {
  const std::vector<std::uint8_t> bytes = ReadRegularFile(Name.toStdString(), Limit, TBeyondLimit::Cut, nullptr);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

QString TPictureReading::NoneFound() { return tr("No QR Code was found in the picture."); }

QString TPictureReading::DialogFilter() { return tr("Pictures (*.png *.bmp *.jpg *.jpeg)"); }

TPictureText TPictureReading::FromFile(const QString& FileName, const std::atomic<bool>* Cancelled) {
  const QString shown = QFileInfo(FileName).fileName();
  try {
    const TGreyImage image =
        ReadPicture(ReadRegularFile(FileName.toStdString(), MaxPictureFileBytes(), TBeyondLimit::Refuse, Cancelled));
    if (Cancelled != nullptr && *Cancelled) throw EOpenCancelled();
    return {JoinedTexts(DecodeQrSymbols(image, TQrPayload::Text)), QString()};
  } catch (const std::system_error& e) {
    return {QString(), tr("Cannot open \"%1\": %2").arg(shown, TMessages::Reason(e.code()))};
  } catch (const ENotRegularFile&) {
    return {QString(), tr("Cannot open \"%1\": it is not a regular file").arg(shown)};
  } catch (const EPictureReadError&) {
    return {QString(),
            tr("Cannot read \"%1\": it is not a PNG, BMP or JPEG picture, or it is damaged or too large").arg(shown)};
  } catch (const EQrDecoderMissing&) {
    return {QString(), tr("The QR Code reader (libzbar0) is not installed")};
  }
}

bool TPictureReading::IsPictureFile(const QString& FileName) {
  try {
    const std::vector<char> start = RegularFilePrefix(FileName, 4);
    const std::string_view magic(start.data(), start.size());
    return magic.starts_with("\x89PNG") || magic.starts_with("\xFF\xD8\xFF") || magic.starts_with("BM");
  } catch (...) {
    return false;
  }
}

TPictureText TPictureReading::FromTextFile(const QString& FileName) {
  const QString shown = QFileInfo(FileName).fileName();
  std::vector<char> bytes;
  try {
    bytes = RegularFilePrefix(FileName, kTextFileBytes);
  } catch (const std::system_error& e) {
    return {QString(), tr("Cannot open \"%1\": %2").arg(shown, TMessages::Reason(e.code()))};
  } catch (const ENotRegularFile&) {
    return {QString(), tr("Cannot open \"%1\": it is not a regular file").arg(shown)};
  }
  // A last character cut off by the end of what was read is left out.
  std::size_t end = bytes.size();
  if (static_cast<qsizetype>(end) == kTextFileBytes) {
    std::size_t lead = end;
    while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
      const auto first = static_cast<unsigned char>(bytes[lead - 1]);
      const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (end - (lead - 1) < length) end = lead - 1;
    }
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(end)));
  const bool control = std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f';
  });
  if (utf8.hasError() || control) {
    return {QString(),
            tr("Cannot open \"%1\": it is neither a PNG, BMP or JPEG picture nor a text file in UTF-8").arg(shown)};
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  if (text.isEmpty()) return {QString(), tr("\"%1\" is empty").arg(shown)};
  return {text, QString()};
}

TPictureText TPictureReading::FromAnyFile(const QString& FileName) {
  return IsPictureFile(FileName) ? FromFile(FileName) : FromTextFile(FileName);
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

std::optional<QString> TPictureReading::LocalFile(const QMimeData& Data) {
  for (const QUrl& url : Data.urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return std::nullopt;
}

std::optional<TPictureText> TPictureReading::FromMimeData(const QMimeData& Data) {
  // The offer's formats are asked for once: with an X clipboard every
  // question is a round trip to its owner.
  const QStringList formats = Data.formats();
  if (formats.contains(QStringLiteral("text/uri-list"))) {
    if (const auto file = LocalFile(Data)) return FromAnyFile(*file);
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
