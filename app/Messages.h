#pragma once

// The window's words for what went wrong. A failed save raises an
// ESaveError (render/files/SaveError.h): a kind with its parts (the path,
// the system's error number or the save's own reason), and an English
// message that the command-line tool shows as it is. The window makes its
// own text from the kind and the parts, through Qt's translations
// (translations/korvane_<language>.ts), so that the user reads it in the
// window's language. The encoder's message
// "Trying to store too many bytes" is shown exactly as it is.

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <exception>
#include <system_error>

namespace korvane {

class TMessages final {
  Q_DECLARE_TR_FUNCTIONS(TMessages)

public:
  // The text for Error, before the error box adds its full stop.
  static QString Text(const std::exception& Error);
  // The system's reason for a failed file operation, in the window's words.
  static QString Reason(const std::error_code& Code);
  // A path (or a file's name) as messages show it: «name».
  static QString Quoted(const QString& Path);
};

// Installs the program's own texts and Qt's in the language of Preferred
// when the program has that language, and in Russian, the window's own
// language, otherwise; false when not even the Russian texts could be loaded.
bool InstallTranslations(const QLocale& Preferred);

}  // namespace korvane
