#pragma once

// The text of the QR symbols in a picture, for the window: a picture file
// opened or dropped, or a picture pasted. The picture is read by the
// programs' own reader (readback/): PNG, BMP and JPEG files, and any
// picture Qt can hand over from the clipboard, within a budget
// (readback/ReadBudget.h), searched dark on light and light on dark.
// Several symbols give their texts one a line, in reading order. A file
// that is not a picture may be a text file in UTF-8, whose text is taken as
// it is (FromTextFile).

#include "readback/PictureSymbols.h"
#include "readback/ReadBudget.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QMimeData;

namespace korvane {

struct TPictureText {
  QString Text;    // the symbols' texts; empty when none was found
  QString Error;   // why the picture could not be read, in the window's words
  QString Note{};  // what to say besides the text: symbols left out
};

// The picture a paste or a drop offers: the bytes of a PNG, BMP or JPEG, or
// an image (when it offers none of these).
struct TOfferedPicture {
  std::vector<std::uint8_t> Bytes;
  QImage Image;
};

class TPictureReading final {
  Q_DECLARE_TR_FUNCTIONS(TPictureReading)

public:
  // A regular file only (PictureOpener.h), read within Budget; raises
  // EReadStopped when the stop is requested (a time-out is a message).
  static TPictureText FromFile(const QString& FileName, const TReadBudget& Budget = {});
  // Whether FileName is a regular file that starts as a PNG, BMP or JPEG
  // picture does (the name does not matter).
  static bool IsPictureFile(const QString& FileName);
  // The text of a regular file in UTF-8 (a byte-order mark left out), as
  // much of it as a paste could keep (kTextFileBytes); an error when it is
  // no such file (a picture, a binary file, a pipe).
  static TPictureText FromTextFile(const QString& FileName);
  static constexpr qsizetype kTextFileBytes = 16384;
  // A picture handed over whole (the screen, a paste), within Budget (its
  // pixels too); raises EReadStopped as FromFile.
  static TPictureText FromImage(const QImage& Image, const TReadBudget& Budget = {});
  // The picture a paste or a drop offers in its data (not as a file), of
  // Data's Formats (asked for once by the caller); nothing when it offers
  // none. Only the data is taken here, on the window's thread: reading it
  // (FromOffer) is done off it.
  static std::optional<TOfferedPicture> OfferedPicture(const QMimeData& Data, const QStringList& Formats);
  static TPictureText FromOffer(const TOfferedPicture& Picture, const TReadBudget& Budget = {});

  // The first local file among the links Data offers, if any.
  static std::optional<QString> LocalFile(const QMimeData& Data);

  // The message when a picture holds no symbol.
  static QString NoneFound();
  // The file dialog's filter for the pictures that can be read.
  static QString DialogFilter();

private:
  // Why a picture cannot be read, in the window's words with Budget's
  // figures: the readers' reasons (readback/PictureReader.cpp) it knows,
  // the others as the reader gives them.
  static QString Unreadable(const EPictureReadError& Error, const TReadBudget& Budget);
  static QString TooManyPixels(const TReadBudget& Budget);
  // The text of what Read finds, or why there is none, naming the picture
  // Shown; EReadStopped for a cancel goes on.
  static TPictureText Reading(const QString& Shown, const TReadBudget& Budget,
                              const std::function<TPictureSymbols()>& Read);
};

}  // namespace korvane
