#pragma once

// The text of the QR symbols in a picture, for the window: a picture file
// opened or dropped, or a picture pasted. The picture is read by the
// programs' own reader (readback/): PNG, BMP and JPEG files, and any
// picture Qt can hand over from the clipboard. Several symbols give their
// texts one a line.

#include <QCoreApplication>
#include <QString>

#include <optional>

class QImage;
class QMimeData;

namespace korvane {

struct TPictureText {
  QString Text;   // the symbols' texts; empty when none was found
  QString Error;  // why the picture could not be read, in the window's words
};

class TPictureReading final {
  Q_DECLARE_TR_FUNCTIONS(TPictureReading)

public:
  static TPictureText FromFile(const QString& FileName);
  static TPictureText FromImage(const QImage& Image);
  // From what a paste or a drop offers: a picture file (the first local
  // file among its links), the bytes of a PNG, BMP or JPEG, or an image;
  // nothing when it offers no picture.
  static std::optional<TPictureText> FromMimeData(const QMimeData& Data);

  // The message when a picture holds no symbol.
  static QString NoneFound();
  // The file dialog's filter for the pictures that can be read.
  static QString DialogFilter();
};

}  // namespace korvane
