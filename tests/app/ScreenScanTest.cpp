// «Сканировать экран»: the symbols another program shows on the screen go
// into the memo. The test starts a display of its own (Xvfb) before the
// application, so that the window reads a real X screen; without Xvfb the
// tests that need a screen are skipped.

#include "WindowTestSupport.h"

#include "PictureText.h"
#include "ScreenScan.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

extern char** environ;

namespace korvane {

namespace {

// An X server of the test's own, on a display number it picks itself.
class TVirtualDisplay final {
public:
  // False when there is no Xvfb or it does not start.
  bool Start() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char name[] = "Xvfb";
    char displayFd[] = "-displayfd";
    char three[] = "3";
    char screen[] = "-screen";
    char zero[] = "0";
    char size[] = "1280x1024x24";
    char noListen[] = "-nolisten";
    char tcp[] = "tcp";
    char* arguments[] = {name, displayFd, three, screen, zero, size, noListen, tcp, nullptr};
    const int spawned = posix_spawnp(&FPid, name, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (spawned != 0) {
      FPid = -1;
      ::close(ready[0]);
      return false;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    while (::poll(&wait, 1, 20000) == 1) {
      char c = 0;
      if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(ready[0]);
    if (number.empty()) return false;
    FName = ":" + number;
    return true;
  }
  const std::string& Name() const { return FName; }
  ~TVirtualDisplay() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }

private:
  pid_t FPid = -1;
  std::string FName;
};

const QString kShownText = QStringLiteral("Scanned from the screen");

}  // namespace

class TScreenScanTest : public TWindowTest {
  Q_OBJECT

  QTemporaryDir Pictures;
  QProcess Shower;

  // A symbol of Text written by korvane-cli, shown by another program at
  // X, Y.
  void ShowSymbol(const QString& Text, int X, int Y) {
    const QString png = Pictures.filePath(QStringLiteral("shown.png"));
    QProcess cli;
    cli.start(QStringLiteral(KORVANE_CLI_PATH),
              {QStringLiteral("-s"), QStringLiteral("4"), QStringLiteral("-o"), png, QStringLiteral("--"), Text});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    Shower.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Shower.start(QStringLiteral(KORVANE_SHOW_PICTURE), {png, QString::number(X), QString::number(Y)});
    QVERIFY(Shower.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += Shower.readAllStandardOutput()).contains("shown") || Shower.state() == QProcess::NotRunning, 20000);
    QVERIFY2(said.contains("shown"),
             qPrintable(QStringLiteral("%1 %2").arg(Shower.exitCode()).arg(Shower.exitStatus())));
  }

  static bool HasScreen() { return QGuiApplication::platformName() == u"xcb"; }

  // Starts a scan from the context menu and waits for the area to choose
  // in; the window is out of the way meanwhile.
  TScreenArea* StartScan() {
    Window->ScreenScan().SetGrabDelay(std::chrono::milliseconds(200));
    if (!ChooseFromContextMenu(QStringLiteral("Сканировать экран"))) return nullptr;
    if (!QTest::qWaitFor([this] { return Window->ScreenScan().Area() != nullptr; }, 10000)) return nullptr;
    TScreenArea* area = Window->ScreenScan().Area();
    return QTest::qWaitForWindowExposed(area) && !Window->isVisible() ? area : nullptr;
  }

private slots:
  void cleanup() {
    if (Shower.state() != QProcess::NotRunning) {
      Shower.terminate();
      Shower.waitForFinished(5000);
    }
    TWindowTest::cleanup();
  }

  // A rectangle dragged round the symbol: its text in the memo as one edit.
  void draggedRectangleIsRead() {
    if (!HasScreen()) QSKIP("no X display of the test's own (Xvfb is not installed)");
    Window->move(0, 0);
    ShowSymbol(kShownText, 700, 400);
    const QString before = Memo()->toPlainText();
    TScreenArea* area = StartScan();
    QVERIFY(area != nullptr);
    QCOMPARE(area->geometry(), Window->screen()->geometry());
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(680, 380));
    QTest::mouseMove(area, QPoint(760, 460));
    QTest::mouseMove(area, QPoint(860, 560));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(860, 560));
    QTRY_COMPARE(Memo()->toPlainText(), kShownText);
    QVERIFY(Window->isVisible());
    QVERIFY(Window->ScreenScan().Area() == nullptr);
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join(u'\n')));
    Memo()->undo();
    QCOMPARE(Memo()->toPlainText(), before);
  }

  // A rectangle beside the symbol finds none and says so; Enter takes the
  // whole screen.
  void wholeScreenOrNone() {
    if (!HasScreen()) QSKIP("no X display of the test's own (Xvfb is not installed)");
    Window->move(0, 0);
    ShowSymbol(QStringLiteral("Всё на экране"), 900, 600);
    TScreenArea* area = StartScan();
    QVERIFY(area != nullptr);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 600));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(300, 800));
    QTRY_COMPARE(Errors, QStringList{TPictureReading::NoneFound()});
    area = StartScan();
    QVERIFY(area != nullptr);
    // A click without a drag chooses nothing yet.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(Window->ScreenScan().Area() != nullptr);
    QTest::keyClick(area, Qt::Key_Return);
    QTRY_COMPARE(Memo()->toPlainText(), QStringLiteral("Всё на экране"));
    QCOMPARE(Errors.size(), 1);
  }

  // Esc gives up: the window comes back, nothing changes, nothing is said.
  void escapeGivesUp() {
    if (!HasScreen()) QSKIP("no X display of the test's own (Xvfb is not installed)");
    const QString before = Memo()->toPlainText();
    TScreenArea* area = StartScan();
    QVERIFY(area != nullptr);
    QTest::keyClick(area, Qt::Key_Escape);
    QTRY_VERIFY(Window->isVisible());
    QVERIFY(Window->ScreenScan().Area() == nullptr);
    QCOMPARE(Memo()->toPlainText(), before);
    QVERIFY(Errors.isEmpty());
  }

  // Where neither way of reading the screen is at hand, the scan says so.
  void withoutAWaySaysSo() {
    Window->ScreenScan().SetSource(TScreenSource::None);
    const QString before = Memo()->toPlainText();
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Сканировать экран")));
    QCOMPARE(Errors.size(), 1);
    QVERIFY2(Errors[0].contains(QStringLiteral("X11")) && Errors[0].contains(QStringLiteral("Wayland")),
             qPrintable(Errors[0]));
    QVERIFY(Window->isVisible());
    QCOMPARE(Memo()->toPlainText(), before);
  }

  void sourceFollowsThePlatform() {
    QCOMPARE(ScreenSourceFor(QStringLiteral("xcb"), false), TScreenSource::Grab);
    QCOMPARE(ScreenSourceFor(QStringLiteral("xcb"), true), TScreenSource::Grab);
    QCOMPARE(ScreenSourceFor(QStringLiteral("wayland"), true), TScreenSource::Portal);
    QCOMPARE(ScreenSourceFor(QStringLiteral("wayland"), false), TScreenSource::None);
    QCOMPARE(ScreenSourceFor(QStringLiteral("offscreen"), false), TScreenSource::None);
  }
};

}  // namespace korvane

int main(int argc, char** argv) {
  // The display first: the application connects to it as it starts.
  korvane::TVirtualDisplay display;
  if (display.Start()) {
    qputenv("DISPLAY", QByteArray::fromStdString(display.Name()));
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  QApplication application(argc, argv);
  korvane::TScreenScanTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ScreenScanTest.moc"
