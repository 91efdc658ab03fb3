// «Сканировать экран»: the symbols another program shows on the screen go
// into the memo. The test starts a display of its own (Xvfb) before the
// application, so that the window reads a real X screen; without Xvfb the
// tests that need a screen are skipped. The Wayland way goes through a
// screenshot portal of the test's own on a session bus of its own
// (dbus-daemon), answering as the desktop's does.

#include "WindowTestSupport.h"

#include "PictureText.h"
#include "ScreenScan.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>

extern char** environ;

namespace korvane {

namespace {

// A program started before the application that says on a descriptor
// when it is ready (Xvfb's -displayfd, dbus-daemon's --print-address), and
// is ended with the test.
class TReadyProgram final {
public:
  // Arguments name the program first; "{fd}" in one stands for the descriptor it
  // writes its first line to. False when it cannot be started or says
  // nothing.
  bool Start(std::vector<std::string> Arguments) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : Arguments) {
      if (const auto at = argument.find("{fd}"); at != std::string::npos)
        argument = argument.substr(0, at) + "3" + argument.substr(at + 4);
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&FPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (spawned != 0) {
      FPid = -1;
      ::close(ready[0]);
      return false;
    }
    pollfd wait{ready[0], POLLIN, 0};
    while (::poll(&wait, 1, 20000) == 1) {
      char c = 0;
      if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
      FLine += c;
    }
    ::close(ready[0]);
    return !FLine.empty();
  }
  // What it said.
  const std::string& Line() const { return FLine; }
  ~TReadyProgram() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }

private:
  pid_t FPid = -1;
  std::string FLine;
};

// The desktop's screenshot portal as the window sees it: the call returns
// the request's object, and the request answers with Response once the
// "user" is done: the picture file, a refusal or a failure.
class TFakePortal final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
  explicit TFakePortal(QDBusConnection Bus) : FBus(std::move(Bus)) {}
  uint Answer = 0;
  QString Uri;
  int Calls = 0;
  QVariantMap Options;

public slots:
  QDBusObjectPath Screenshot(const QString&, const QVariantMap& options, const QDBusMessage& call) {
    ++Calls;
    Options = options;
    QString sender = call.service().mid(1);
    sender.replace(u'.', u'_');
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' +
                         options.value(QStringLiteral("handle_token")).toString();
    QTimer::singleShot(50, this, [this, path] {
      QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
      response << Answer << QVariantMap{{QStringLiteral("uri"), Uri}};
      FBus.send(response);
    });
    return QDBusObjectPath(path);
  }

private:
  QDBusConnection FBus;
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

  // Under Wayland the portal is asked: its picture file is read; the user
  // giving up there changes nothing; a portal that fails or is missing is
  // reported.
  void portalIsAsked() {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                                        QStringLiteral("portal"));
    // Closed whatever the test's end.
    struct TClose {
      ~TClose() { QDBusConnection::disconnectFromBus(QStringLiteral("portal")); }
    } close;
    if (!bus.isConnected()) QSKIP("no session bus of the test's own (dbus-daemon)");
    Window->ScreenScan().SetSource(TScreenSource::Portal);
    const QString before = Memo()->toPlainText();
    // None there yet.
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Сканировать экран")));
    QTRY_COMPARE(Errors.size(), 1);
    QVERIFY2(Errors[0].startsWith(TScreenScan::Unavailable()), qPrintable(Errors[0]));
    QVERIFY(!Window->ScreenScan().Running());

    TFakePortal portal(bus);
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    const QString png = Pictures.filePath(QStringLiteral("portal.png"));
    QProcess cli;
    cli.start(QStringLiteral(KORVANE_CLI_PATH), {QStringLiteral("-o"), png, QStringLiteral("Снимок портала")});
    QVERIFY(cli.waitForFinished(30000));
    portal.Uri = QUrl::fromLocalFile(png).toString();
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Сканировать экран")));
    QTRY_COMPARE(Memo()->toPlainText(), QStringLiteral("Снимок портала"));
    QCOMPARE(portal.Options.value(QStringLiteral("interactive")).toBool(), true);
    QVERIFY(Window->isVisible());

    portal.Answer = 1;  // the user gave up
    Memo()->setPlainText(before);
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Сканировать экран")));
    QTRY_VERIFY(!Window->ScreenScan().Running());
    QCOMPARE(Memo()->toPlainText(), before);
    QCOMPARE(Errors.size(), 1);
    portal.Answer = 2;  // the portal failed
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Сканировать экран")));
    QTRY_COMPARE(Errors.size(), 2);
    QCOMPARE(Errors[1], QStringLiteral("Портал снимков экрана не сделал снимок."));
    QCOMPARE(portal.Calls, 3);
    bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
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
  // The display first: the application connects to it as it starts. It
  // ends when its last client goes, should the test end without its
  // destructors.
  korvane::TReadyProgram display;
  if (display.Start({"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-terminate"})) {
    qputenv("DISPLAY", QByteArray::fromStdString(":" + display.Line()));
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  // A session bus of the test's own, never the user's, that starts no
  // service of the system's on demand (a real portal among them).
  char folder[] = "/tmp/korvane-bus-XXXXXX";
  const std::string busFolder = ::mkdtemp(folder) != nullptr ? folder : "";
  const std::string config = busFolder + "/bus.conf";
  std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << busFolder
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  korvane::TReadyProgram bus;
  if (!busFolder.empty() &&
      bus.Start({"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile", "--print-address={fd}"})) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(bus.Line()));
  } else {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  }
  int status = 0;
  {
    QApplication application(argc, argv);
    korvane::TScreenScanTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  if (!busFolder.empty()) std::filesystem::remove_all(busFolder);
  return status;
}

#include "ScreenScanTest.moc"
