/*
 * Gets the text of QR symbols out of picture files, images in memory and clipboard or drop data,
 * and turns the expected failures into sentences for the user. FromFile(), FromImage() and
 * FromOffer() differ in where the picture comes from, but the read itself runs as a callback
 * inside Reading(), which catches its exceptions in one place. A check that refuses a picture
 * therefore has to throw inside the callback. A cancel is not worded but passed on to the caller
 * as an exception. FromTextFile() stands apart and reads plain UTF-8.
 */
#include "PictureText.h"

#include "Messages.h"
#include "PictureOpener.h"

#include "readback/PictureReader.h"
#include "readback/PictureSymbols.h"
#include "readback/QrDecoder.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace korvane {

namespace {

// At most Limit bytes from the start of a regular file (PictureOpener.h:
// a pipe or a device is refused before anything is read from it).
std::vector<char> RegularFilePrefix(const QString& Name, qsizetype Limit) {
  const std::vector<std::uint8_t> bytes = ReadRegularFile(Name.toStdString(), Limit, TBeyondLimit::Cut, nullptr);
  return {bytes.begin(), bytes.end()};
}

// Rounded up to whole MiB: 16777216 bytes give 16, one byte more gives 17.
QString Mib(std::int64_t Bytes) { return QString::number((Bytes + (std::int64_t{1} << 20) - 1) >> 20); }

}  // namespace

QString TPictureReading::NoneFound() { return tr("No QR Code was found in the picture."); }

QString TPictureReading::DialogFilter() { return tr("Pictures (*.png *.bmp *.jpg *.jpeg)"); }

QString TPictureReading::TooManyPixels(const TReadBudget& Budget) {
  // The side of the largest square within the pixel limit, rounded down: 40000000 pixels would
  // give 6324. One arg(side) fills both places of %2.
  const auto side = static_cast<std::int64_t>(std::sqrt(static_cast<double>(Budget.MaxPixels)));
  return tr("it has more than %1 pixels (%2 × %2) or a side of more than %3, the most read")
      .arg(Budget.MaxPixels)
      .arg(side)
      .arg(kMaxReadSide);
}

QString TPictureReading::Unreadable(const EPictureReadError& Error, const TReadBudget& Budget) {
  // The readers' reasons (readback/PictureReader.cpp) in the window's words,
  // with the budget's figures.
  const std::string_view reason = Error.what();
  // The reasons are recognised by their English wording, so these strings must stay in step with
  // the messages that are thrown, among them the one in FromImage(). A reason that matches none is
  // shown in its own words by the last line.
  if (reason.starts_with("not a ")) return tr("it is not a PNG, BMP or JPEG picture");
  if (reason.find("the picture is too large") != std::string_view::npos) return TooManyPixels(Budget);
  if (reason.find("the picture has no pixels") != std::string_view::npos) return tr("the picture has no pixels");
  if (reason.find("the JPEG picture needs") != std::string_view::npos) {
    return tr("decoding the JPEG picture would take more than the %1 MiB of memory allowed")
        .arg(Mib(static_cast<std::int64_t>(Budget.MaxDecoderMemory)));
  }
  if (reason.find("the JPEG picture has more than") != std::string_view::npos) {
    return tr("the JPEG picture has more than %1 scans, the most read").arg(Budget.MaxJpegScans);
  }
  return tr("it is damaged or of a kind that cannot be read (%1)").arg(QString::fromUtf8(reason.data()));
}

TPictureText TPictureReading::Reading(const QString& Shown, const TReadBudget& Budget,
                                      const std::function<TPictureSymbols()>& Read) {
  try {
    const TPictureSymbols found = Read();
    QStringList lines;
    for (const std::string& text : found.Texts) {
      lines << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    TPictureText result{lines.join(u'\n'), QString(), QString()};
    // Found counts the symbols in the picture, Texts holds those taken. With 12 found and 10
    // taken, left is 2, which also picks the plural form for %n.
    if (found.Found > found.Texts.size()) {
      const auto left = static_cast<int>(found.Found - found.Texts.size());
      result.Note = tr("The picture holds %1 QR Code symbols: the first %2 were taken, %n left out.", nullptr, left)
                        .arg(found.Found)
                        .arg(found.Texts.size());
    }
    return result;
  } catch (const EReadStopped& e) {
    if (e.Cancelled()) throw;
    // Rounded up: a limit of 1500 ms is shown as 2 s.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(Budget.TimeLimit).count();
    return {QString(),
            tr("Cannot read %1: reading took longer than %2 s, the most a picture may take").arg(Shown).arg(seconds)};
  } catch (const EPictureReadError& e) {
    return {QString(), tr("Cannot read %1: %2").arg(Shown, Unreadable(e, Budget))};
  } catch (const EFileTooLarge& e) {
    return {QString(),
            tr("Cannot read %1: it is larger than %2 MiB, the most read as a picture").arg(Shown, Mib(e.Limit))};
  } catch (const EQrDecoderMissing&) {
    return {QString(), tr("The QR Code reader (libzbar0) is not installed")};
  } catch (const std::bad_alloc&) {
    return {QString(), tr("Cannot read %1: there is not enough memory").arg(Shown)};
  }
}

TPictureText TPictureReading::FromFile(const QString& FileName, const TReadBudget& Budget) {
  const QString shown = QFileInfo(FileName).fileName();
  // Reading() lets the failures of opening the file through. They are caught here, to be worded as
  // "Cannot open" rather than "Cannot read".
  try {
    return Reading(TMessages::Quoted(shown), Budget, [&FileName, &Budget] {
      return ReadPictureSymbols(ReadRegularFile(FileName.toStdString(), static_cast<std::int64_t>(Budget.MaxFileBytes),
                                                TBeyondLimit::Refuse, &Budget),
                                Budget);
    });
  } catch (const std::system_error& e) {
    return {QString(), tr("Cannot open \"%1\": %2").arg(shown, TMessages::Reason(e.code())), QString()};
  } catch (const ENotRegularFile&) {
    return {QString(), tr("Cannot open \"%1\": it is not a regular file").arg(shown), QString()};
  }
}

bool TPictureReading::IsPictureFile(const QString& FileName) {
  try {
    // Eight bytes take in a whole PNG signature; those of BMP and JPEG are shorter. A file that
    // cannot be read counts as no picture.
    const std::vector<char> start = RegularFilePrefix(FileName, 8);
    return SniffPictureFormat(std::vector<std::uint8_t>(start.begin(), start.end())).has_value();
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
  // Only a read that filled the limit can have split a character. The loop steps back over
  // continuation bytes (10xxxxxx) to the lead byte, whose value gives the length. For E2 82 at the
  // end, lead stops just after E2, length is 3 but only 2 bytes are there, so both are dropped;
  // with E2 82 AC all 3 are there and end stays.
  if (static_cast<qsizetype>(end) == kTextFileBytes) {
    std::size_t lead = end;
    while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
      const auto first = static_cast<unsigned char>(bytes[lead - 1]);
      const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (end - (lead - 1) < length) end = lead - 1;
    }
  }
  // Stateless makes an incomplete character at the end count as an error instead of waiting for
  // more input. hasError() has to be asked after the decoded text has been put into the QString.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(end)));
  // Control characters other than these four are taken as a sign of binary data, even where the
  // bytes are valid UTF-8, as zero bytes are.
  const bool control = std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f';
  });
  if (utf8.hasError() || control) {
    return {QString(),
            tr("Cannot open \"%1\": it is neither a PNG, BMP or JPEG picture nor a text file in UTF-8").arg(shown)};
  }
  // A byte order mark is not text: a file that holds nothing else is reported as empty.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  if (text.isEmpty()) return {QString(), tr("\"%1\" is empty").arg(shown)};
  return {text, QString()};
}

TPictureText TPictureReading::FromImage(const QImage& Image, const TReadBudget& Budget) {
  if (Image.isNull()) return {QString(), NoneFound(), QString()};
  return Reading(tr("the picture"), Budget, [&Image, &Budget] {
    // Within the readers' pixels before a copy is made.
    const std::int64_t width = Image.width();
    const std::int64_t height = Image.height();
    if (width > kMaxReadSide || height > kMaxReadSide || width * height > Budget.MaxPixels) {
      throw EPictureReadError("the picture is too large");
    }
    // Transparent parts over white, as on paper.
    QImage grey(Image.size(), QImage::Format_RGB32);
    grey.fill(Qt::white);
    {
      // The inner block ends the painter before grey is replaced below; an image must not be
      // exchanged while it is being painted on.
      QPainter painter(&grey);
      painter.drawImage(0, 0, Image);
    }
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    Budget.Check();
    TGreyImage image;
    image.Width = grey.width();
    image.Height = grey.height();
    image.Pixels.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
    for (int y = 0; y < image.Height; ++y) {
      // QImage pads each row to a multiple of 4 bytes while Pixels has no gaps, so the rows are
      // copied one by one. At a width of 5, rows start 8 bytes apart in grey and 5 apart in
      // Pixels.
      std::memcpy(image.Pixels.data() + static_cast<std::size_t>(y) * image.Width, grey.constScanLine(y),
                  static_cast<std::size_t>(image.Width));
    }
    return FindPictureSymbols(image, Budget);
  });
}

std::optional<QString> TPictureReading::LocalFile(const QMimeData& Data) {
  for (const QUrl& url : Data.urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return std::nullopt;
}

std::optional<TOfferedPicture> TPictureReading::OfferedPicture(const QMimeData& Data, const QStringList& Formats) {
  // Encoded bytes come before Qt's ready-made image, and PNG before the other two. They are only
  // copied here; the size check and the decoding wait for FromOffer(), where the budget applies.
  for (const char* type : {"image/png", "image/bmp", "image/jpeg"}) {
    const QString name = QString::fromLatin1(type);
    if (!Formats.contains(name)) continue;
    const QByteArray bytes = Data.data(name);
    return TOfferedPicture{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), QImage()};
  }
  if (Formats.contains(QStringLiteral("application/x-qt-image"))) {
    return TOfferedPicture{{}, qvariant_cast<QImage>(Data.imageData())};
  }
  return std::nullopt;
}

TPictureText TPictureReading::FromOffer(const TOfferedPicture& Picture, const TReadBudget& Budget) {
  // Empty bytes mean that the picture, if any, is in Image. An offer that named an encoded format
  // but gave no data also ends up here, with a null image, and is answered with NoneFound().
  if (Picture.Bytes.empty()) return FromImage(Picture.Image, Budget);
  return Reading(tr("the picture"), Budget, [&Picture, &Budget] {
    if (Picture.Bytes.size() > Budget.MaxFileBytes) throw EFileTooLarge(static_cast<std::int64_t>(Budget.MaxFileBytes));
    return ReadPictureSymbols(Picture.Bytes, Budget);
  });
}

}  // namespace korvane
