// Korvane: the window. Starts the application, loads the program's texts
// and Qt's (Russian unless the program has the system's language), so that
// the window's messages and Qt's own dialogs and buttons speak one language,
// and runs until the window closes.

#include "ErrorBox.h"
#include "MainForm.h"
#include "Messages.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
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
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("korvane"), TfrmMain::ProgramIcon()));
  // The window speaks the system's language when it has a translation into
  // it, and Russian otherwise.
  if (!InstallTranslations(QLocale::system())) {
    std::fputs("korvane: the program's Russian texts are missing from this build.\n", stderr);
  }

  TfrmMain window;
  window.show();
  return QApplication::exec();
}
