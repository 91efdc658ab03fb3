// The main window, driven as a user drives it (offscreen platform): what it
// shows, its boxes and choosers, its keys and menu, its colours.

#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QMenuBar>

namespace korvane {

class TMainFormTest : public TWindowTest {
  Q_OBJECT

private slots:
  void startShowsTheInitialSymbol() {
    QCOMPARE(Window->windowTitle(), QStringLiteral("  Korvane"));
    // The form's controls at their places in the client area, under the
    // menu bar: the window is taller by the menu's height.
    const int menu = Window->MenuBar()->height();
    QVERIFY(menu > 0);
    QCOMPARE(Window->MenuBar()->geometry(), QRect(0, 0, 713, menu));
    QCOMPARE(Window->ClientArea()->geometry(), QRect(0, menu, 713, 414));
    QCOMPARE(Window->size(), QSize(713, 414 + menu));
    QCOMPARE(Window->findChild<TPreviewBox*>("pbPreview")->geometry(), QRect(4, 4, 300, 300));
    QCOMPARE(Memo()->geometry(), QRect(308, 4, 390, 301));
    QCOMPARE(Window->findChild<QPushButton*>("btnSaveToFile")->geometry(), QRect(444, 328, 93, 21));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Коронавирус\n"));
    QCOMPARE(Window->Symbol().Data(), u"Коронавирус\r\n");
    QCOMPARE(Window->Symbol().Rows(), 33);
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    // Black on white, with the corner line in the bottom-right corner.
    QCOMPARE(PreviewPixel(*Window, 0, 0), qRgb(255, 255, 255));
    QCOMPARE(PreviewPixel(*Window, 299, 299), qRgb(0, 0, 0));
  }

  // The sizes there are renderings of are those renderings; any other
  // size is drawn at that size.
  void windowHasItsIconInEverySize() {
    const QIcon icon = Window->windowIcon();
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
      QVERIFY2(icon.availableSizes().contains(QSize(side, side)), qPrintable(QString::number(side)));
      const QImage shown = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
      QCOMPARE(shown,
               QImage(QStringLiteral(":/icons/korvane-%1.png").arg(side)).convertToFormat(QImage::Format_ARGB32));
    }
    for (const int side : {20, 40, 512}) {
      const QImage drawn = icon.pixmap(QSize(side, side)).toImage();
      QCOMPARE(drawn.size(), QSize(side, side));
      // A white margin round the dark modules.
      QCOMPARE(drawn.pixel(side / 2, 0), qRgb(255, 255, 255));
      QVERIFY(std::any_of(drawn.bits(), drawn.bits() + drawn.sizeInBytes(), [](uchar b) { return b < 64; }));
    }
  }

  // A right click on the preview opens its menu, in Russian.
  void previewHasAContextMenu() {
    QStringList entries;
    QVERIFY(WithContextMenu([&entries](QMenu& menu) {
      for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) entries << QString(action->text()).remove(u'&');
      }
    }));
    QCOMPARE(entries, (QStringList{"Копировать", "Сохранить...", "Открыть картинку…", "Сканировать экран",
                                   "Копировать как команду", "История…", "Печать...", "Предварительный просмотр...",
                                   "Восстановить настройки по умолчанию", "О программе Korvane"}));
  }

  // The menu bar has every command: the very actions of the preview's
  // context menu (enabled alike), with their keys, and Alt and the
  // underlined letter opens a menu from the keyboard.
  void menuBarHasEveryCommand() {
    QStringList titles;
    QStringList entries;
    QList<QAction*> inMenus;
    for (QAction* top : Window->MenuBar()->actions()) {
      titles << top->text();
      for (QAction* entry : top->menu()->actions()) {
        if (entry->isSeparator()) continue;
        inMenus << entry;
        const QString keys = entry->shortcut().toString(QKeySequence::PortableText);
        entries << QString(entry->text()).remove(u'&') + (keys.isEmpty() ? QString() : u' ' + keys);
      }
    }
    QCOMPARE(titles, (QStringList{"&Файл", "&Правка", "&Справка"}));
    QCOMPARE(entries, (QStringList{"Открыть картинку… Ctrl+O", "Сканировать экран Ctrl+Shift+O", "Сохранить... Ctrl+S",
                                   "Печать... Ctrl+P", "Предварительный просмотр... Ctrl+Shift+P", "Выход Ctrl+Q",
                                   "Копировать Ctrl+C", "Копировать как команду Ctrl+Shift+C",
                                   "Вставить картинку Ctrl+Shift+V", "Шаблон", "История… Ctrl+H",
                                   "Восстановить настройки по умолчанию Ctrl+Shift+R", "О программе Korvane F1"}));
    QList<QAction*> inContextMenu;
    QVERIFY(WithContextMenu([&inContextMenu](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        if (!action->isSeparator()) inContextMenu << action;
      }
    }));
    QCOMPARE(inContextMenu.size(), 10);
    for (QAction* action : inContextMenu) {
      QVERIFY2(inMenus.contains(action), qPrintable(action->text()));
      QVERIFY(action->isEnabled());
    }
    for (QAction* action : inMenus) QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    // The template menu is the memo's own.
    QCOMPARE(inMenus.at(9)->menu(), Memo()->findChild<QMenu*>("mnuTemplate"));

    // Alt+Ф opens the file menu; its Save runs the save dialog.
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    Memo()->setFocus();
    PressAlt(u'Ф');
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QCOMPARE(file, Window->MenuBar()->actions().at(0)->menu());
    file->setActiveAction(Window->Command("actSave"));
    QTest::keyClick(file, Qt::Key_Return);
    QTRY_COMPARE(Dialog->Runs, 1);
    QVERIFY(Errors.isEmpty());
    Window->Command("actQuit")->trigger();
    QTRY_VERIFY(!Window->isVisible());
  }

  void quietZone_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::newRow("0") << "0" << 25;
    QTest::newRow("empty means 4") << "" << 33;
    QTest::newRow("100") << "100" << 225;
  }

  void quietZone() {
    QFETCH(QString, text);
    QFETCH(int, rows);
    QSpinBox* box = Box("edtQuietZone");
    box->setValue(7);
    box->findChild<QLineEdit*>()->setText(text);
    QCOMPARE(Window->Symbol().Rows(), rows);
    QCOMPARE(Encodes, 2);  // one for each change of the text
  }

  void quietZoneStepsWithTheArrowKeys() {
    QSpinBox* box = Box("edtQuietZone");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(Window->Symbol().QuietZone(), 5);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(Window->Symbol().QuietZone(), 3);
    box->setValue(100);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(Window->Symbol().QuietZone(), 100);
  }

  // A box emptied and left (by Tab or a click elsewhere) shows its last
  // valid value again; whatever the three boxes show then is what the
  // symbol and a saved picture use.
  void boxLeftEmptyShowsWhatIsUsed_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("byClick");
    for (const char* box : {"edtQuietZone", "edtCornerThickness", "edtScaleToSave"}) {
      QTest::addRow("%s, Tab", box) << box << false;
      QTest::addRow("%s, click in the memo", box) << box << true;
    }
  }

  void boxLeftEmptyShowsWhatIsUsed() {
    QFETCH(QString, box);
    QFETCH(bool, byClick);
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QSpinBox* edited = Box(qPrintable(box));
    edited->setValue(10);
    edited->setFocus();
    QTRY_VERIFY(edited->hasFocus());
    edited->selectAll();
    QTest::keyClick(edited, Qt::Key_Backspace);
    QCOMPARE(edited->findChild<QLineEdit*>()->text(), QString());
    if (byClick) {
      QTest::mouseClick(Memo()->viewport(), Qt::LeftButton);
    } else {
      QTest::keyClick(edited, Qt::Key_Tab);
    }
    QTRY_VERIFY(!edited->hasFocus());

    const auto shown = [this](const char* name) {
      bool ok = false;
      const int value = Box(name)->findChild<QLineEdit*>()->text().toInt(&ok);
      return ok ? value : -1;
    };
    const int quietZone = shown("edtQuietZone");
    const int corner = shown("edtCornerThickness");
    const int dot = shown("edtScaleToSave");
    QCOMPARE(Box(qPrintable(box))->findChild<QLineEdit*>()->text(), QStringLiteral("10"));
    QCOMPARE(Window->Symbol().QuietZone(), quietZone);

    QTemporaryDir dir;
    Dialog->NextName = dir.filePath("qr.bmp");
    ClickSave();
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    const int side = (25 + 2 * quietZone) * dot + 2 * corner;  // 25 modules: the initial text
    QCOMPARE(QImage(dir.filePath("qr.bmp")).size(), QSize(side, side));
  }

  // Leaving a box also happens when the window goes away with the focus in
  // it.
  void windowClosesWithTheFocusInABox() {
    for (const char* box : {"edtQuietZone", "edtCornerThickness", "edtScaleToSave"}) {
      init();
      Window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Window.get()));
      Box(box)->setFocus();
      QTRY_VERIFY(Box(box)->hasFocus());
      Box(box)->selectAll();
      QTest::keyClick(Box(box), Qt::Key_Backspace);
      Window.reset();
    }
  }

  void cornerThicknessMovesTheSymbolArea() {
    Box("edtCornerThickness")->setValue(0);
    QCOMPARE(Encodes, 0);  // repainted, not encoded
    QCOMPARE(PreviewPixel(*Window, 299, 299), qRgb(255, 255, 255));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));

    Box("edtCornerThickness")->setValue(100);
    // The symbol in the middle 100 x 100, the bars 100 thick outside the
    // lower half of its right edge and the right half of its bottom edge.
    QCOMPARE(PreviewPixel(*Window, 250, 250), qRgb(0, 0, 0));
    QCOMPARE(PreviewPixel(*Window, 250, 160), qRgb(0, 0, 0));
    QCOMPARE(PreviewPixel(*Window, 250, 120), qRgb(255, 255, 255));
    QCOMPARE(PreviewPixel(*Window, 120, 250), qRgb(255, 255, 255));
    QCOMPARE(PreviewPixel(*Window, 50, 50), qRgb(255, 255, 255));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));

    Box("edtScaleToSave")->setValue(9);
    QCOMPARE(Encodes, 0);
  }

  // A text that fits no symbol is told in the status line, with the
  // encoder's message, and no box opens.
  void textTooLongShowsTheErrorAndKeepsTheSymbol() {
    const auto* status = Window->findChild<QLabel*>("lblStatus");
    Memo()->setPlainText(QString(1480, u'ж'));
    QVERIFY(Errors.isEmpty());
    QVERIFY2(status->text().contains(QStringLiteral("Trying to store too many bytes")), qPrintable(status->text()));
    QCOMPARE(Window->Symbol().Rows(), 33);
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    Memo()->setPlainText(QStringLiteral("снова"));
    QVERIFY(Errors.isEmpty());
    QVERIFY(!status->text().contains(QStringLiteral("Trying")));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"снова"));
  }

  // Typing on past what the chosen version holds: every key goes into the
  // memo (no box takes the next ones), the preview stays greyed, the status
  // line tells why; the commands that need the symbol still refuse with
  // the box.
  void typingPastTheCapacityLosesNoKeystroke() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    Window->findChild<QComboBox*>("cbxSymbolVersion")->setCurrentIndex(1);
    Memo()->setPlainText(QStringLiteral("Hello, world"));
    Memo()->moveCursor(QTextCursor::End);
    Memo()->setFocus();
    QVERIFY(Errors.isEmpty());
    SetErrorSink(nullptr);  // the real box, which would take the keys
    QTest::keyClicks(Memo(), QStringLiteral(" and more text"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Hello, world and more text"));
    QCOMPARE(Window->Symbol().Data(), u"Hello, world and more text");
    QVERIFY(qGray(PreviewPixel(*Window, 0, 0)) < 255);  // greyed
    const QString status = Window->findChild<QLabel*>("lblStatus")->text();
    QVERIFY2(status.contains(QStringLiteral("Trying to store too many bytes")), qPrintable(status));
    SetErrorSink([this](const QString& text) { Errors << text; });
    QTest::keyClick(Memo(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(Errors, QStringList{QStringLiteral("Trying to store too many bytes.")});
    QCOMPARE(Dialog->Runs, 0);
  }

  // A paste cut to the memo's 1500 characters says so in the status line,
  // until the next edit.
  void cutPasteIsToldInTheStatusLine() {
    const auto* status = Window->findChild<QLabel*>("lblStatus");
    const QString told = QStringLiteral("текст обрезан до 1500 символов");
    Memo()->selectAll();
    QGuiApplication::clipboard()->setText(QString(1499, u'7'));
    Memo()->paste();
    QVERIFY(!status->text().contains(told));
    QGuiApplication::clipboard()->setText(QStringLiteral("789"));
    Memo()->paste();
    QCOMPARE(Memo()->toPlainText(), QString(1499, u'7') + u'7');
    QVERIFY2(status->text().contains(told), qPrintable(status->text()));
    // A paste of which nothing fits is told too.
    Memo()->paste();
    QVERIFY(status->text().contains(told));
    QTest::keyClick(Memo(), Qt::Key_Backspace);
    QVERIFY(!status->text().contains(told));
  }

  // No quiet zone is warned about in the status line, in the words of the
  // colours' warning.
  void quietZoneZeroIsWarnedAbout() {
    const auto* status = Window->findChild<QLabel*>("lblStatus");
    Box("edtQuietZone")->setValue(0);
    QVERIFY2(status->text().contains(QStringLiteral("нет тихой зоны")), qPrintable(status->text()));
    QVERIFY(status->text().contains(TSymbolStatus::LookWarning(Qt::black, Qt::white, 0)));
    Box("edtQuietZone")->setValue(1);
    QVERIFY(!status->text().contains(QStringLiteral("тихой")));
    QVERIFY(Errors.isEmpty());
  }

  // Tab goes round the controls as they stand on the screen.
  void tabOrderFollowsTheScreen() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    Memo()->setFocus();
    QTRY_VERIFY(Memo()->hasFocus());
    QStringList visited;
    for (int i = 0; i < 13; ++i) {
      QWidget* focus = QApplication::focusWidget();
      // A spin box's line edit stands for its box.
      while (focus != nullptr && focus->objectName().isEmpty()) focus = focus->parentWidget();
      visited << (focus != nullptr ? focus->objectName() : QString());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"mmoText", "edtScaleToSave", "edtQuietZone", "edtCornerThickness", "btnSaveToFile",
                                   "btnForeground", "btnBackground", "cbxErrorCorrectionLevel", "cbxEncoding",
                                   "chkMicro", "cbxSymbolVersion", "cbxMask", "pbPreview"}));
    QTRY_VERIFY(Memo()->hasFocus());  // and round again
  }

  // The level and the encoding, every pair: one change encodes once, zbar
  // reads back the bytes the encoding makes of the text, and the symbol's
  // format information (ISO/IEC 18004, 7.9: its two top bits, masked with
  // 10, in row 8 at columns 0 and 1) names the chosen level.
  void choosersReencodeAtOnce_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("payload");
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray privet = QStringLiteral("Привет").toUtf8();
    for (int level = 0; level < 4; ++level) {
      const char* name = &"LMQH"[level];
      const auto row = [&](const char* encodingName, int encoding, const QString& text, const QByteArray& payload) {
        QTest::addRow("%.1s, %s", name, encodingName) << level << encoding << text << payload;
      };
      row("automatic", 0, QStringLiteral("Привет"), mark + privet);
      row("digits", 1, QStringLiteral("0123456789"), "0123456789");
      row("letters and digits", 2, QStringLiteral("HELLO WORLD 42"), "HELLO WORLD 42");
      row("ISO-8859-1", 3, QStringLiteral("Grüße"),
          "Gr\xFC\xDF"
          "e");
      row("UTF-8 with mark", 4, QStringLiteral("Grüße"), mark + QStringLiteral("Grüße").toUtf8());
      row("UTF-8", 5, QStringLiteral("Привет"), privet);
      row("URL form", 6, QStringLiteral("x://ж д"), "x://%D0%B6+%D0%B4");
      row("Windows-1251", 7, QStringLiteral("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
      row("smallest", 8, QStringLiteral("Order 0123456789012345678901234567890123456789"),
          "Order 0123456789012345678901234567890123456789");
      row("UTF-8 with ECI", 9, QStringLiteral("Привет"), privet);
      row("Windows-1251 with ECI", 10, QStringLiteral("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
    }
  }

  void choosersReencodeAtOnce() {
    QFETCH(int, level);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, payload);
    Memo()->setPlainText(text);
    auto* levels = Window->findChild<QComboBox*>("cbxErrorCorrectionLevel");
    auto* encodings = Window->findChild<QComboBox*>("cbxEncoding");
    QCOMPARE(levels->count(), 4);
    QCOMPARE(encodings->count(), 11);
    Encodes = 0;
    levels->setCurrentIndex(level);
    QCOMPARE(Encodes, level == 0 ? 0 : 1);
    encodings->setCurrentIndex(encoding);
    QCOMPARE(Encodes, (level == 0 ? 0 : 1) + (encoding == 0 ? 0 : 1));
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    QCOMPARE(DecodePreview(*Window), payload.toStdString());
    const korvane::TQuillexQRCode& symbol = Window->Symbol();
    const int q = symbol.QuietZone();
    const int bits = (symbol.IsBlack(q + 8, q) ? 2 : 0) + (symbol.IsBlack(q + 8, q + 1) ? 1 : 0);
    constexpr int kLevelBits[] = {0b01, 0b00, 0b11, 0b10};  // L, M, Q, H
    QCOMPARE(bits ^ 0b10, kLevelBits[level]);
  }

  // While the text and settings fit no symbol, the saves, the copy, the
  // drag and printing refuse with the error box's message; the preview
  // keeps the last symbol, greyed. Once the text fits again they work.
  void staleSymbolIsNotSavedCopiedDraggedOrPrinted() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    Memo()->setPlainText(QString(1400, u'ж'));
    QVERIFY(Errors.isEmpty());
    const QRgb darkBefore = PreviewPixel(*Window, 299, 299);  // the corner line
    QCOMPARE(darkBefore, qRgb(0, 0, 0));
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(3);
    const QString message = QStringLiteral("Trying to store too many bytes.");
    QVERIFY(Errors.isEmpty());
    QVERIFY(Window->findChild<QLabel*>("lblStatus")->text().contains("не помещается"));
    QVERIFY(qGray(PreviewPixel(*Window, 299, 299)) > 100);  // greyed

    QTemporaryDir dir;
    Dialog->NextName = dir.filePath("qr.png");
    ClickSave();
    QTest::keyClick(Memo(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(Dialog->Runs, 0);
    QCOMPARE(Errors.size(), 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Копировать")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    Window->activateWindow();  // after the menu
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QCOMPARE(Errors.size(), 3);
    QTest::keyClick(Memo(), Qt::Key_P, Qt::ControlModifier);  // no print dialog opens
    QCOMPARE(Errors.size(), 4);
    QTest::keyClick(Memo(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Errors, QStringList(5, message));
    QVERIFY_THROWS_EXCEPTION(korvane::EQRMatrixTooLarge, Window->DragData());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("qr.pdf"));
    QVERIFY_THROWS_EXCEPTION(korvane::EQRMatrixTooLarge, Window->Print(printer));
    QVERIFY(QDir(dir.path()).isEmpty());

    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(0);
    QCOMPARE(PreviewPixel(*Window, 299, 299), darkBefore);
    ClickSave();
    QCOMPARE(Errors.size(), 5);
    QCOMPARE(DecodeImage(QImage(dir.filePath("qr.png"))), Utf8WithMark(std::u16string(1400, u'ж')));
    QVERIFY(Window->Print(printer));
    QVERIFY(QFile::exists(dir.filePath("qr.pdf")));
  }

  // The preview's picture dragged onto the memo is not taken; other drops
  // still are.
  void previewDroppedOnTheMemoIsIgnored() {
    QWidget* target = Memo()->viewport();
    const auto drop = [target](const QMimeData* data) {
      const QPoint at(20, 20);
      QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &dropped);
      return enter.isAccepted() || dropped.isAccepted();
    };
    const std::unique_ptr<QMimeData> own = Window->DragData();
    QVERIFY(own->hasUrls() && own->hasImage());
    QVERIFY(!drop(own.get()));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Коронавирус\n"));
    QCOMPARE(Encodes, 0);
    QMimeData text;
    text.setText(QStringLiteral("x"));
    QVERIFY(drop(&text));
    QVERIFY(Memo()->toPlainText().contains('x'));
  }

  // Shift+F10 opens the focused control's context menu as the Menu key
  // does; every entry of the preview's menu has keys of its own.
  void shiftF10OpensTheContextMenu() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    auto* preview = Window->findChild<TPreviewBox*>("pbPreview");
    preview->setFocus();
    QStringList entries;
    QTimer::singleShot(0, this, [&entries] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        entries << QString(action->text()).remove(u'&');
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
      }
      menu->close();
    });
    QTest::keyClick(preview, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(entries, (QStringList{"Копировать", "Сохранить...", "Открыть картинку…", "Сканировать экран",
                                   "Копировать как команду", "История…", "Печать...", "Предварительный просмотр...",
                                   "Восстановить настройки по умолчанию", "О программе Korvane"}));
    // The memo's own menu, on the memo.
    Memo()->setFocus();
    bool memoMenu = false;
    QTimer::singleShot(0, this, [&memoMenu] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      memoMenu = !menu->actions().isEmpty() && menu->actions().first()->text() != QStringLiteral("Копировать");
      menu->close();
    });
    QTest::keyClick(Memo(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(memoMenu);
    if (auto* menu = QApplication::activePopupWidget()) menu->close();
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    // Restoring the defaults by its keys (asking first).
    Box("edtScaleToSave")->setValue(5);
    const QStringList asked =
        AnsweringBoxes([this] { QTest::keyClick(Memo(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier); },
                       QStringLiteral("Восстановить"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(Box("edtScaleToSave")->value(), 1);
  }

  // F1 shows the About box (version, licence, libraries); Ctrl+Q closes.
  void f1ShowsAboutAndCtrlQQuits() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QString text;
    QTimer::singleShot(0, this, [&text] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      text = box->text();
      box->accept();
    });
    QTest::keyClick(Window.get(), Qt::Key_F1);
    QVERIFY2(text.contains("MIT") && text.contains("Qt") && text.contains(QRegularExpression("\\d+\\.\\d+\\.\\d+")),
             qPrintable(text));
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QTest::keyClick(Window.get(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!Window->isVisible());
  }

  // A transparent background shows as a checkerboard in the preview and on
  // the background's button; zbar still reads the preview.
  void transparencyShowsAsACheckerboard_data() {
    QTest::addColumn<int>("alpha");
    QTest::newRow("transparent") << 0;
    QTest::newRow("half") << 128;
    QTest::newRow("opaque") << 255;
  }

  void transparencyShowsAsACheckerboard() {
    QFETCH(int, alpha);
    const QColor background(255, 240, 160, alpha);
    Window->SetColours(QColor(0, 0, 128), background);
    const auto over = [&background](int under) {
      const auto mix = [&background, under](int channel) {
        return qRound(channel * background.alphaF() + under * (1 - background.alphaF()));
      };
      return qRgb(mix(background.red()), mix(background.green()), mix(background.blue()));
    };
    const auto near = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
             std::abs(qBlue(a) - qBlue(b)) <= 1;
    };
    // The quiet zone: a light square at the corner, a dark one beside it.
    QVERIFY(near(PreviewPixel(*Window, 2, 2), over(0xFF)));
    QVERIFY(near(PreviewPixel(*Window, 10, 2), over(0xCC)));
    QVERIFY(near(PreviewPixel(*Window, 2, 10), over(0xCC)));
    QCOMPARE(PreviewPixel(*Window, 299, 299), qRgb(0, 0, 128));  // the corner line
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    const QImage swatch = Window->findChild<QPushButton*>("btnBackground")->icon().pixmap(12, 12).toImage();
    QVERIFY(near(swatch.pixel(1, 1), over(0xFF)));
    QVERIFY(near(swatch.pixel(4, 1), over(0xCC)));
  }

  // Colours many readers fail on are warned about, the others not.
  void colourWarnings_data() {
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("lightOnDark");
    QTest::addColumn<bool>("lowContrast");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << false << false;
    QTest::newRow("navy on transparent") << QColor(0, 0, 128) << QColor(255, 255, 255, 0) << false << false;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << true << false;
    QTest::newRow("grey on grey") << QColor(0x77, 0x77, 0x77) << QColor(0x99, 0x99, 0x99) << false << true;
    QTest::newRow("yellow on white") << QColor(Qt::yellow) << QColor(Qt::white) << false << true;
    QTest::newRow("black, faint, on white") << QColor(0, 0, 0, 40) << QColor(Qt::white) << false << true;
    QTest::newRow("light grey on dark grey") << QColor(0x88, 0x88, 0x88) << QColor(0x66, 0x66, 0x66) << true << true;
  }

  void colourWarnings() {
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(bool, lightOnDark);
    QFETCH(bool, lowContrast);
    const QString warning = TSymbolStatus::LookWarning(foreground, background, 4);
    QCOMPARE(warning.contains("светлый символ на тёмном фоне"), lightOnDark);
    QCOMPARE(warning.contains("мало контраста"), lowContrast);
    QCOMPARE(warning.isEmpty(), !lightOnDark && !lowContrast);
  }

  // The colour buttons: Qt's colour dialog, the preview in the colours
  // chosen, and a warning box for colours that readers fail on.
  void colourButtonsChangeThePreviewAndWarn() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QString warning;
    const auto answer = [this, &warning](QColor colour) {
      QTimer::singleShot(0, this, [this, colour, &warning] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        dialog->setCurrentColor(colour);
        // A warning, if any, comes once the dialog is closed.
        QTimer::singleShot(0, this, [&warning] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
          }
        });
        dialog->accept();
      });
    };
    answer(QColor(0, 0, 160));
    QTest::mouseClick(Window->findChild<QPushButton*>("btnForeground"), Qt::LeftButton);
    QCOMPARE(Window->Foreground(), QColor(0, 0, 160));
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
    answer(QColor(255, 255, 200));
    QTest::mouseClick(Window->findChild<QPushButton*>("btnBackground"), Qt::LeftButton);
    QCOMPARE(Window->Background(), QColor(255, 255, 200));
    QCOMPARE(PreviewPixel(*Window, 0, 0), qRgb(255, 255, 200));
    QCOMPARE(PreviewPixel(*Window, 299, 299), qRgb(0, 0, 160));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    answer(QColor(0, 0, 60));
    QTest::mouseClick(Window->findChild<QPushButton*>("btnBackground"), Qt::LeftButton);
    QVERIFY2(warning.contains("мало контраста"), qPrintable(warning));
    QCOMPARE(Window->Background(), QColor(0, 0, 60));  // warned, not refused
  }

  // Micro QR, an exact version and an exact mask, chosen through the
  // window's own controls: the symbol, the status line and the saved picture
  // follow, the choices are kept for the next window, and a version too
  // small for the text is refused like a text too long.
  void microVersionAndMaskChoices() {
    auto* micro = Window->findChild<QCheckBox*>("chkMicro");
    auto* version = Window->findChild<QComboBox*>("cbxSymbolVersion");
    auto* mask = Window->findChild<QComboBox*>("cbxMask");
    QCOMPARE(micro->text(), QStringLiteral("&Микро QR"));
    QCOMPARE(version->count(), 41);
    QCOMPARE(version->itemText(0), QStringLiteral("авто"));
    QCOMPARE(version->itemText(40), QStringLiteral("40"));
    QCOMPARE(mask->count(), 9);
    QCOMPARE(Window->findChild<QLabel*>("lblSymbolVersion")->text(), QStringLiteral("&Версия:"));
    QCOMPARE(Window->findChild<QLabel*>("lblMask")->text(), QStringLiteral("М&аска:"));

    Memo()->setPlainText(QStringLiteral("12345"));
    QTest::mouseClick(micro, Qt::LeftButton);
    QVERIFY(micro->isChecked());
    QVERIFY(Window->Symbol().SymbolInfo().Micro);
    QCOMPARE(Window->Symbol().SymbolInfo().Version, 1);
    QCOMPARE(version->count(), 5);
    QCOMPARE(version->itemText(4), QStringLiteral("M4"));
    QCOMPARE(mask->count(), 5);
    version->setCurrentIndex(3);
    mask->setCurrentIndex(3);
    QCOMPARE(Window->Symbol().SymbolInfo().Version, 3);
    QCOMPARE(Window->Symbol().SymbolInfo().Mask, 2);
    const QString status = Window->findChild<QLabel*>("lblStatus")->text();
    QVERIFY2(status.startsWith(QStringLiteral("версия M3 · 15×15 · маска 2")), qPrintable(status));

    QTemporaryDir dir;
    Dialog->NextName = dir.filePath("micro.png");
    ClickSave();
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    // 15 modules and the quiet zone of 4 at 1 pixel, the corner line of 1.
    QCOMPARE(QImage(dir.filePath("micro.png")).size(), QSize(15 + 8 + 2, 15 + 8 + 2));

    Window.reset();
    OpenWindow();
    micro = Window->findChild<QCheckBox*>("chkMicro");
    version = Window->findChild<QComboBox*>("cbxSymbolVersion");
    mask = Window->findChild<QComboBox*>("cbxMask");
    QVERIFY(micro->isChecked());
    // The text the window starts with fits no Micro QR symbol: said in the
    // status line, without a box.
    QVERIFY(Errors.isEmpty());
    QVERIFY(Window->findChild<QLabel*>("lblStatus")->text().contains(QStringLiteral("Trying to store too many bytes")));
    QCOMPARE(version->currentText(), QStringLiteral("M3"));
    QCOMPARE(mask->currentText(), QStringLiteral("2"));

    // Back to QR Code: the choices keep their place where QR Code has it.
    QTest::mouseClick(micro, Qt::LeftButton);
    QVERIFY(!Window->Symbol().SymbolInfo().Micro);
    QCOMPARE(version->count(), 41);
    QCOMPARE(Window->Symbol().SymbolInfo().Version, 3);
    QCOMPARE(Window->Symbol().SymbolInfo().Mask, 2);
    version->setCurrentIndex(10);
    mask->setCurrentIndex(8);
    QCOMPARE(Window->Symbol().SymbolInfo().Version, 10);
    QCOMPARE(Window->Symbol().SymbolInfo().Mask, 7);
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));  // the text is not kept
    // ... and go back to «авто» where Micro QR lacks it.
    QTest::mouseClick(micro, Qt::LeftButton);
    QCOMPARE(version->currentText(), QStringLiteral("авто"));
    QCOMPARE(mask->currentText(), QStringLiteral("авто"));
    QVERIFY(Errors.isEmpty());
    QTest::mouseClick(micro, Qt::LeftButton);

    // A version too small for the text.
    Memo()->setPlainText(QString(30, u'x'));
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    version->setCurrentIndex(1);
    QVERIFY(Errors.isEmpty());
    const QString refused = Window->findChild<QLabel*>("lblStatus")->toolTip();
    QVERIFY2(
        refused.startsWith(QStringLiteral("Trying to store too many bytes · не помещается: байт 30, версия 1 вмещает")),
        qPrintable(refused));
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TMainFormTest)
#include "MainFormTest.moc"
