#pragma once

// The text of the QR symbols in a picture, for the window: a picture file
// opened or dropped, or a picture pasted. The picture is read by the
// programs' own reader (readback/): PNG, BMP and JPEG files, and any
// picture Qt can hand over from the clipboard. Several symbols give their
// texts one a line. A file that is not a picture may be a text file in
// UTF-8, whose text is taken as it is (FromTextFile).

#include <QCoreApplication>
#include <QString>

#include <atomic>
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
  // A regular file only (PictureOpener.h), read while Cancelled (when
  // given) is not set; raises EOpenCancelled when it is.
  static TPictureText FromFile(const QString& FileName, const std::atomic<bool>* Cancelled = nullptr);
  // Whether FileName is a regular file that starts as a PNG, BMP or JPEG
  // picture does (the name does not matter).
  static bool IsPictureFile(const QString& FileName);
  // The text of a regular file in UTF-8 (a byte-order mark left out), as
  // much of it as a paste could keep (kTextFileBytes); an error when it is
  // no such file (a picture, a binary file, a pipe).
  static TPictureText FromTextFile(const QString& FileName);
  // A local file given to the window: its symbols' text when it is a
  // picture, else its text.
  static TPictureText FromAnyFile(const QString& FileName);
  static constexpr qsizetype kTextFileBytes = 16384;
  static TPictureText FromImage(const QImage& Image);
  // From what a paste or a drop offers: a file (the first local file among
  // its links, FromAnyFile), the bytes of a PNG, BMP or JPEG, or an image;
  // nothing when it offers no picture.
  static std::optional<TPictureText> FromMimeData(const QMimeData& Data);

  // The first local file among the links Data offers, if any.
  static std::optional<QString> LocalFile(const QMimeData& Data);

  // The message when a picture holds no symbol.
  static QString NoneFound();
  // The file dialog's filter for the pictures that can be read.
  static QString DialogFilter();
};

}  // namespace korvane
