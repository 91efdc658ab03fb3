// Korvane: the window. Starts the application, loads the program's texts
// and Qt's (Russian unless the program has the system's language), so that
// the window's messages and Qt's own dialogs and buttons speak one language,
// and runs until the window closes.

#include "ErrorBox.h"
#include "MainForm.h"
#include "Messages.h"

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
    std::fputs(
        "korvane: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
        "Start it from a graphical session, or use korvane-cli on a terminal.\n",
        stderr);
    return 1;
  }
  korvane::TApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Korvane"));
  // The installed desktop entry and icons carry the application's id.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("org.korvane.Korvane"), korvane::TfrmMain::ProgramIcon()));
  // The window speaks the system's language when it has a translation into
  // it, and Russian otherwise.
  if (!korvane::InstallTranslations(QLocale::system())) {
    std::fputs("korvane: the program's Russian texts are missing from this build.\n", stderr);
  }

  korvane::TfrmMain window;
  window.show();
  return QApplication::exec();
}
