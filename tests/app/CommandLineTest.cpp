// «Копировать как команду»: the korvane-cli command copied from the window
// writes the very bytes the window saves, run by the shells people use.

#include "WindowTestSupport.h"

#include "CommandLine.h"

#include <QCheckBox>
#include <QStandardPaths>

namespace korvane {

namespace {

// The save dialog's filter of the extension Extension (".png").
int FilterOf(const QString& Extension) {
  // Filters count from 1, which leaves 0 free to say that no filter has the extension; the test
  // checks for that before it saves.
  for (int i = 1; i <= static_cast<int>(SaveFilters().size()); ++i) {
    if (ExtensionForFilter(i) == Extension) return i;
  }
  return 0;
}

}  // namespace

// How a case sets the window up.
class TCommandLineTest;
using TSetUp = std::function<void(TCommandLineTest&)>;

}  // namespace korvane

// A std::function travels through a test table as a QVariant, so the type has to be known to Qt's
// metatype system before addColumn and QFETCH name it. The macro must stand at global scope, hence
// the closed namespace and the class declared ahead of its definition.
Q_DECLARE_METATYPE(korvane::TSetUp)

namespace korvane {

// Runs the copied command for real and compares files, so quoting, options and drawing are checked
// together. Each table row gives a text and a function that sets the window up; the second test
// looks at the quoting without a shell.
class TCommandLineTest : public TWindowTest {
  Q_OBJECT

private slots:
  void copiedCommandWritesTheSavedBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TSetUp>("setUp");
    // Changes nothing, so these rows run with the settings the window opened with.
    const TSetUp defaults = [](TCommandLineTest&) {};
    const TSetUp everything = [](TCommandLineTest& t) {
      t.Box("edtScaleToSave")->setValue(3);
      t.Box("edtQuietZone")->setValue(0);
      t.Box("edtCornerThickness")->setValue(0);
      t.Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(3);
      t.Window->findChild<QComboBox*>("cbxEncoding")->setCurrentIndex(4);
      t.Window->findChild<QComboBox*>("cbxSymbolVersion")->setCurrentIndex(7);
      t.Window->findChild<QComboBox*>("cbxMask")->setCurrentIndex(8);
    };
    const TSetUp colours = [](TCommandLineTest& t) {
      t.Box("edtScaleToSave")->setValue(2);
      t.Box("edtCornerThickness")->setValue(5);
      t.Window->SetColours(QColor(0x12, 0x34, 0x56), QColor(0xFF, 0xEE, 0xDD, 0x80));
    };
    const TSetUp micro = [](TCommandLineTest& t) {
      t.Box("edtQuietZone")->setValue(2);
      t.Window->findChild<QCheckBox*>("chkMicro")->setChecked(true);
      t.Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(1);
      t.Window->findChild<QComboBox*>("cbxSymbolVersion")->setCurrentIndex(4);
      t.Window->findChild<QComboBox*>("cbxMask")->setCurrentIndex(3);
    };
    const TSetUp windows1251 = [](TCommandLineTest& t) {
      t.Window->findChild<QComboBox*>("cbxEncoding")->setCurrentIndex(7);
    };
    // Each text in each format the case names.
    const std::pair<const char*, QString> texts[] = {
        {"start text", QStringLiteral("Коронавирус\n")},
        {"quotes and shell words", QStringLiteral("it's \"quoted\" $HOME `date` $(id) \\ %d %% * ~ ! ; & | > <")},
        {"leading dash", QStringLiteral("-o evil.png")},
        {"an option's name", QStringLiteral("--help")},
        {"empty", QString()},
        {"lines", QStringLiteral("first\nsecond\n\nlast\n")},
        {"tab and escape", QStringLiteral("tab\there \x1B]0;title\x07 end")},
        {"format characters", QStringLiteral("\u202Eabc\u200B \u2028 x")},
        {"lone quote", QStringLiteral("'")},
    };
    // The awkward texts all run with the default settings; the rows after them vary the settings
    // instead.
    for (const auto& [name, text] : texts) {
      QTest::newRow(name) << text << defaults;
    }
    QTest::newRow("every setting") << QStringLiteral("Order 0123456789\nit's done") << everything;
    QTest::newRow("colours, transparent background") << QStringLiteral("a\tb 'c'") << colours;
    QTest::newRow("Micro QR") << QStringLiteral("12345") << micro;
    QTest::newRow("Windows-1251, lines") << QStringLiteral("Привет,\nмир 'да'") << windows1251;
  }

  void copiedCommandWritesTheSavedBytes() {
    QFETCH(QString, text);
    QFETCH(TSetUp, setUp);
    Memo()->setPlainText(text);
    setUp(*this);
    // Text and settings must be accepted here, or the comparison further down would say nothing
    // about the command.
    QVERIFY(Errors.isEmpty());
    QTemporaryDir dir;
    // The tool found by its name, as in a user's shell.
    const QString tools = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(tools));
    // A link under the bare name, in a folder put at the front of PATH below, makes the shell run
    // the tool just built and not an installed one.
    QVERIFY(QFile::link(QStringLiteral(KORVANE_CLI_PATH), tools + QStringLiteral("/korvane-cli")));
    QStringList shells;
    for (const char* shell : {"sh", "bash", "zsh"}) {
      if (!QStandardPaths::findExecutable(QString::fromLatin1(shell)).isEmpty()) shells << QString::fromLatin1(shell);
    }
    // Shells that are not installed are left out, but sh is required, so the loop over the shells
    // can't pass by running nothing.
    QVERIFY(shells.contains(QStringLiteral("sh")));
    for (const QString& extension : {QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".bmp")}) {
      Dialog->Filter = FilterOf(extension);
      QVERIFY(Dialog->Filter > 0);
      const QString saved = dir.filePath(QStringLiteral("window") + extension);
      Dialog->NextName = saved;
      AnsweringBoxes([this] { ClickSave(); }, QStringLiteral("Сохранить"));
      QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join(u'\n')));
      QVERIFY(QFileInfo(saved).size() > 0);
      // Without this, a copy that did nothing could leave the previous format's command to be
      // tested again.
      QGuiApplication::clipboard()->clear();
      QVERIFY(ChooseFromContextMenu(QStringLiteral("Копировать как команду")));
      const QString command = QGuiApplication::clipboard()->text();
      QCOMPARE(command, Window->PictureCommandLine());
      // Nothing a terminal would take as a key or a control.
      for (const QChar c : command) QVERIFY2(c.isPrint(), qPrintable(command));
      for (const QString& shell : shells) {
        const QString made = dir.filePath(QStringLiteral("qr") + extension);
        // All shells write the same file name. A file left by the one before would hide a command
        // that wrote nothing.
        QFile::remove(made);
        QProcess run;
        // The command names its output without a folder, as in "-o qr.png", so it lands wherever
        // the shell runs.
        run.setWorkingDirectory(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), tools + u':' + environment.value(QStringLiteral("PATH")));
        run.setProcessEnvironment(environment);
        // The command goes to the shell as one argument after -c, so the shell alone undoes the
        // quoting.
        run.start(shell, {QStringLiteral("-c"), command});
        QVERIFY(run.waitForFinished(30000));
        QVERIFY2(run.exitCode() == 0, qPrintable(shell + u' ' + command + u'\n' + run.readAllStandardError()));
        QVERIFY(QFileInfo::exists(made));
        QVERIFY2(ReadFile(made) == ReadFile(saved), qPrintable(shell + u' ' + command));
        // One command is spelled out: tab, escape and bell become \011, \033 and \007 in a printf
        // format, and the text reaches the tool through a pipe. The command is the same for every
        // shell, so one of them is enough.
        if (QTest::currentDataTag() == QByteArray("tab and escape") && extension == u".png" && shell == u"sh") {
          QCOMPARE(command, QStringLiteral("printf 'tab\\011here \\033]0;title\\007 end' | korvane-cli -s 1 -c 1 -o "
                                           "qr.png"));
        }
      }
    }
  }

  // The quoting itself: words that need none stay bare.
  void wordsAreQuotedOnlyWhenNeeded() {
    QCOMPARE(ShellQuoted(u"qr.png"), QStringLiteral("qr.png"));
    QCOMPARE(ShellQuoted(u"my qr.png"), QStringLiteral("'my qr.png'"));
    QCOMPARE(ShellQuoted(u""), QStringLiteral("''"));
    // A quote can't stand inside single quotes, so the word is closed, an escaped quote added and
    // the word opened again: 'it'\''s'.
    QCOMPARE(ShellQuoted(u"it's"), QStringLiteral("'it'\\''s'"));
    Memo()->setPlainText(QStringLiteral("Hello"));
    // Plain text goes on the command line after "--", which keeps a text such as "--help" from
    // being read as an option. Nothing has been saved in this test, and the file name ends in
    // .bmp.
    QCOMPARE(Window->PictureCommandLine(), QStringLiteral("korvane-cli -s 1 -c 1 -o qr.bmp -- Hello"));
  }
};

}  // namespace korvane

// The class is defined in a .cpp file, so the moc output has to be included after it for its slots
// to be known.
QTEST_MAIN(korvane::TCommandLineTest)
#include "CommandLineTest.moc"
