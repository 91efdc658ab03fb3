// The history: the texts saved, copied or printed, found again, cleared,
// and off when switched off, in a settings file of the user's alone.

#include "WindowTestSupport.h"

#include "History.h"

#include <QCheckBox>
#include <QListWidget>

namespace korvane {

class THistoryTest : public TWindowTest {
  Q_OBJECT

  QTemporaryDir Dir;

  void Save(const QString& Name) {
    Dialog->NextName = Dir.filePath(Name);
    ClickSave();
  }

  // Opens the history from the context menu and hands its dialog to Use
  // while it is open.
  void WithHistoryDialog(const std::function<void(THistoryDialog&)>& Use) {
    bool opened = false;
    QTimer whileOpen;
    connect(&whileOpen, &QTimer::timeout, this, [&opened, &Use, &whileOpen] {
      auto* dialog = qobject_cast<THistoryDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      whileOpen.stop();
      opened = true;
      Use(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    whileOpen.start(10);
    QVERIFY(ChooseFromContextMenu(QStringLiteral("История…")));
    QVERIFY(opened);
  }

  static QStringList Listed(THistoryDialog& Dialog) {
    QStringList texts;
    auto* list = Dialog.findChild<QListWidget*>();
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->data(Qt::UserRole).toString();
    return texts;
  }

private slots:
  // Typing keeps nothing; saving, copying (the picture or the command) and
  // printing keep the text, newest first and once.
  void keepsWhatWasMadeIntoASymbol() {
    QVERIFY(Window->History().Texts().isEmpty());
    QTest::keyClicks(Memo(), QStringLiteral(" typed"));
    QVERIFY(Window->History().Texts().isEmpty());
    Save(QStringLiteral("a.png"));
    const QString start = Memo()->toPlainText();
    QCOMPARE(Window->History().Texts(), QStringList{start});

    Memo()->setPlainText(QStringLiteral("copied\nin two lines"));
    QVERIFY(WithContextMenu([](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        if (QString(action->text()).remove(u'&') == QStringLiteral("Копировать")) action->trigger();
      }
    }));
    Memo()->setPlainText(QStringLiteral("as a command"));
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Копировать как команду")));
    Memo()->setPlainText(QStringLiteral("printed"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Dir.filePath(QStringLiteral("printed.pdf")));
    QVERIFY(Window->Print(printer));
    // Saved again: it moves to the front, once.
    Memo()->setPlainText(start);
    Save(QStringLiteral("b.png"));
    QCOMPARE(Window->History().Texts(), (QStringList{start, QStringLiteral("printed"), QStringLiteral("as a command"),
                                                     QStringLiteral("copied\nin two lines")}));
    QVERIFY(Errors.isEmpty());

    // Kept between runs, in a file that is the user's alone.
    OpenWindow();
    QCOMPARE(Window->History().Texts().size(), 4);
    const auto mode = [](const QString& path) {
      struct stat status {};
      return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0U;
    };
    QCOMPARE(mode(TfrmMain::SettingsFileName()), 0600U);
    QCOMPARE(mode(QFileInfo(TfrmMain::SettingsFileName()).absolutePath()), 0700U);
    // The start text stays the window's own.
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Коронавирус\n"));
  }

  // At most kMaxTexts, the oldest go first.
  void keepsTheLastFifty() {
    THistory& history = Window->History();
    for (int i = 1; i <= THistory::kMaxTexts + 5; ++i) history.Keep(QStringLiteral("text %1").arg(i));
    QCOMPARE(history.Texts().size(), THistory::kMaxTexts);
    QCOMPARE(history.Texts().front(), QStringLiteral("text 55"));
    QCOMPARE(history.Texts().back(), QStringLiteral("text 6"));
  }

  // The search box finds by words in any case; choosing one puts it into
  // the memo as one edit.
  void findsAndPutsBack() {
    for (const char* text : {"Wi-Fi at home", "the office printer", "Home page", "Привет, ДОМ"})
      Window->History().Keep(QString::fromUtf8(text));
    const QString before = Memo()->toPlainText();
    WithHistoryDialog([](THistoryDialog& dialog) {
      QCOMPARE(Listed(dialog).size(), 4);
      auto* search = dialog.findChild<QLineEdit*>();
      QTest::keyClicks(search, QStringLiteral("HOME"));
      QCOMPARE(Listed(dialog), (QStringList{QStringLiteral("Home page"), QStringLiteral("Wi-Fi at home")}));
      search->setText(QStringLiteral("дом привет"));
      QCOMPARE(Listed(dialog), QStringList{QStringLiteral("Привет, ДОМ")});
      search->setText(QStringLiteral("page home"));
      QTest::keyClick(search, Qt::Key_Return);
      QVERIFY(!dialog.isVisible());
    });
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Home page"));
    QTRY_COMPARE(Window->Symbol().Data(), u"Home page");
    Memo()->undo();
    QCOMPARE(Memo()->toPlainText(), before);
  }

  // Cleared, it is empty; switched off, nothing is kept, also after a
  // restart, and nothing of the texts stays in the file.
  void clearsAndStaysOff() {
    Window->History().Keep(QStringLiteral("secret one"));
    WithHistoryDialog([](THistoryDialog& dialog) {
      QCOMPARE(Listed(dialog).size(), 1);
      for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("О&чистить историю")) QTest::mouseClick(button, Qt::LeftButton);
      }
      QVERIFY(Listed(dialog).isEmpty());
    });
    QVERIFY(Window->History().Texts().isEmpty());

    Window->History().Keep(QStringLiteral("secret two"));
    WithHistoryDialog([](THistoryDialog& dialog) {
      for (auto* box : dialog.findChildren<QCheckBox*>()) {
        if (box->text().startsWith(QStringLiteral("&Хранить"))) box->click();
      }
      QVERIFY(Listed(dialog).isEmpty());
    });
    QVERIFY(!Window->History().Enabled());
    Save(QStringLiteral("off.png"));
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Копировать как команду")));
    QVERIFY(Window->History().Texts().isEmpty());
    OpenWindow();
    QVERIFY(!Window->History().Enabled());
    Save(QStringLiteral("off-again.png"));
    QVERIFY(Window->History().Texts().isEmpty());
    QVERIFY(!ReadFile(TfrmMain::SettingsFileName()).contains("secret"));
    QVERIFY(!ReadFile(TfrmMain::SettingsFileName()).contains("Texts"));
  }

  // Asked for, the window starts with the newest text instead of its own.
  void startsWithTheLastWhenAsked() {
    Window->History().Keep(QStringLiteral("older"));
    Window->History().Keep(QStringLiteral("the last one"));
    OpenWindow();
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Коронавирус\n"));
    Window->History().SetRestoresLast(true);
    OpenWindow();
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("the last one"));
    QCOMPARE(DecodePreview(*Window), std::string("the last one"));
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::THistoryTest)
#include "HistoryTest.moc"
