// Korvane: the window. Starts the application, loads Qt's Russian texts so
// that Qt's own dialogs and buttons speak the same language as the window,
// and runs until the window closes.

#include "ErrorBox.h"
#include "MainForm.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  // Answered before anything else, and without a display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("korvane " KORVANE_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    std::fputs("korvane: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
               "Start it from a graphical session, or use korvane-cli on a terminal.\n",
               stderr);
    return 1;
  }
  TApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Korvane"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("korvane"), QIcon(QStringLiteral(":/korvane.svg"))));

  QTranslator qtTranslations;
  if (qtTranslations.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslations);
  }

  TfrmMain window;
  window.show();
  return QApplication::exec();
}
