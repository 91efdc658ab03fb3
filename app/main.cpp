// Korvane: the window. Starts the application, loads the program's texts
// and Qt's (Russian unless the program has the system's language), so that
// the window's messages and Qt's own dialogs and buttons speak one language,
// and runs until the window closes. A file named on the command line (as
// the desktop entry's "Open With" passes it) is opened in the window. With
// KORVANE_FIRST_FRAME set it quits at the window's first frame, saying
// when (FirstFrame.h): bench/window_start.py times the start so.

#include "ErrorBox.h"
#include "FirstFrame.h"
#include "MainForm.h"
#include "Messages.h"
#include "ProgramIcon.h"
#include "VersionNotice.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kNoDisplay = "Start it from a graphical session, or use korvane-cli on a terminal.\n";

// While the application object starts: a platform that cannot start is a
// fatal message of Qt's, which would abort the program; it ends with exit
// status 1 instead, as having no display does.
void StartMessages(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
  std::fprintf(stderr, "%s\n", qFormatLogMessage(Type, Context, Message).toLocal8Bit().constData());
  if (Type == QtFatalMsg) {
    std::fprintf(stderr,
                 "korvane: no Qt platform could start to show the window on (under Wayland, Qt's Wayland platform, "
                 "the package qt6-wayland, is needed).\n%s",
                 kNoDisplay);
    std::fflush(stderr);
    std::_Exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything else, and without a display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("korvane " KORVANE_VERSION "\n" KORVANE_VERSION_NOTICE, stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    std::fprintf(stderr, "korvane: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n%s",
                 kNoDisplay);
    return 1;
  }
  const QtMessageHandler qtMessages = qInstallMessageHandler(&StartMessages);
  korvane::TApplication app(argc, argv);
  qInstallMessageHandler(qtMessages);
  // What is left once Qt has taken its own options: at most one file.
  QStringList files = QCoreApplication::arguments().mid(1);
  if (files.size() > 1 || (!files.isEmpty() && files.front().startsWith(u'-'))) {
    std::fputs("usage: korvane [QT-OPTIONS] [FILE]\n       korvane --version\n", stderr);
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Korvane"));
  // The installed desktop entry and icons carry the application's id: a
  // desktop that goes by the entry shows the icon theme's. The windows'
  // own icon is the program's drawing, the very pictures installed into
  // the theme, read at the sizes asked for (ProgramIcon.h); looking it up
  // in the icon theme would read the theme's index, hundreds of folders,
  // before the first frame.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));
  QApplication::setWindowIcon(korvane::ProgramIcon());
  // The window speaks the system's language when it has a translation into
  // it, and Russian otherwise.
  if (!korvane::InstallTranslations(QLocale::system())) {
    std::fputs("korvane: the program's Russian texts are missing from this build.\n", stderr);
  }

  korvane::TfrmMain window;
  korvane::TFirstFrameWatch::Install(window);
  window.show();
  if (!files.isEmpty()) {
    // Once the window is on the screen, so that a message has it as parent.
    QTimer::singleShot(
        0, &window, [&window, name = files.front()] { korvane::Guarded([&window, &name] { window.OpenFile(name); }); });
  }
  return QApplication::exec();
}
