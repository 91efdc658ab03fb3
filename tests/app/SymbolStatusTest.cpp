// The status line under the preview.

#include "WindowTestSupport.h"

#include <QCheckBox>

namespace korvane {

class TSymbolStatusTest : public TWindowTest {
  Q_OBJECT

private slots:
  // The status line against the capacities of ISO/IEC 18004, Table 7.
  void statusLineTellsWhatTheSymbolHolds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("expected");  // %1 is the mask
    QTest::newRow("start") << "Коронавирус\n" << 0 << 0 << "версия 2 · 25×25 · маска %1 · байт 27 из 32";
    QTest::newRow("digits, M") << "12345" << 1 << 0 << "версия 1 · 21×21 · маска %1 · цифр 5 из 34";
    QTest::newRow("letters and digits, H") << "HELLO" << 3 << 0 << "версия 1 · 21×21 · маска %1 · букв и цифр 5 из 10";
    QTest::newRow("bytes, Q") << "hello" << 2 << 0 << "версия 1 · 21×21 · маска %1 · байт 5 из 11";
    QTest::newRow("digits as UTF-8, L") << "12345" << 0 << 5 << "версия 1 · 21×21 · маска %1 · байт 5 из 17";
    QTest::newRow("version 40 full, L") << QString(1475, u'ж') << 0 << 0
                                        << "версия 40 · 177×177 · маска %1 · байт 2953 из 2953";
    QTest::newRow("too long, L") << QString(1476, u'ж') << 0 << 0 << "не помещается: байт 2955, версия 40 вмещает 2953";
    // Past the most data bits of any symbol (2956 codewords) the encoder
    // stops counting.
    QTest::newRow("far too long, L") << QString(1480, u'ж') << 0 << 0
                                     << "не помещается: байт больше 2956, версия 40 вмещает 2953";
    QTest::newRow("too long, H") << QString(1000, u'ж') << 3 << 0 << "не помещается: байт 2003, версия 40 вмещает 1273";
    // Several segments, or an ECI designator: bits, and the segments named.
    QTest::newRow("smallest, mixed, M") << "Order " + QString(40, u'7') << 1 << 8
                                        << "версия 2 · 25×25 · маска %1 · бит 208 из 224 · сегменты: байт 6, цифры 40";
    QTest::newRow("UTF-8 with ECI") << "Жук" << 0 << 9
                                    << "версия 1 · 21×21 · маска %1 · бит 72 из 152 · сегменты: ECI 26, байт 6";
    QTest::newRow("smallest, too long") << QString(1200, u'ў') + "1" << 1 << 8
                                        << "не помещается: бит 19240, версия 40 вмещает 18672 · сегменты: ECI 26, "
                                           "байт 2401";
    // The encoding leaves characters out: said after the line, in the
    // colour of a warning.
    QTest::newRow("letters as digits")
        << "tel: 12 34" << 0 << 1
        << "версия 1 · 21×21 · маска %1 · цифр 4 из 41 · <span style=\"color:#b00020\">6 "
           "символов пропущены или заменены</span>";
    QTest::newRow("Chinese in Windows-1251")
        << "中文 ok" << 0 << 10
        << "версия 1 · 21×21 · маска %1 · бит 48 из 152 · сегменты: ECI 22, байт 3 · <span "
           "style=\"color:#b00020\">2 символа пропущены или заменены</span>";
  }

  void statusLineTellsWhatTheSymbolHolds() {
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(int, encoding);
    QFETCH(QString, expected);
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(level);
    Window->findChild<QComboBox*>("cbxEncoding")->setCurrentIndex(encoding);
    Memo()->setPlainText(text);
    const auto* status = Window->findChild<QLabel*>("lblStatus");
    if (expected.contains("%1")) expected = expected.arg(Window->Symbol().SymbolInfo().Mask);
    // A text that fits no symbol: the encoder's message first, as a
    // warning, and no box.
    if (expected.startsWith("не")) {
      expected = "<span style=\"color:#b00020\">Trying to store too many bytes</span> · " + expected;
    }
    QCOMPARE(status->text(), expected);
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join(u'\n')));
    QVERIFY(status->isVisible());
  }

  // Micro QR offers the levels it has (L, M and Q; H chosen before becomes
  // Q), and a text it cannot take is told in its own terms: the largest
  // Micro version, or the version that lacks the level.
  void microSaysWhyATextDoesNotFit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("version");  // 0: auto
    QTest::addColumn<QString>("expected");
    QTest::newRow("H becomes Q, fits") << "12345" << 3 << 0 << "версия M4 · 17×17 · маска %1 · бит";
    QTest::newRow("too long for M4") << QString(40, u'z') << 0 << 0 << "не помещается: бит 328, M4 вмещает 128";
    QTest::newRow("far too long for M4") << QString(1500, u'z') << 2 << 0 << "не помещается: бит";
    QTest::newRow("M2 has no Q") << "1" << 2 << 2 << "у M2 нет уровня Q";
    QTest::newRow("M1 has no M") << "1" << 1 << 1 << "у M1 нет уровня M";
    QTest::newRow("M3 holds it at M") << "HELLO" << 1 << 3 << "версия M3 · 15×15 · маска %1 · бит";
  }

  void microSaysWhyATextDoesNotFit() {
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(int, version);
    QFETCH(QString, expected);
    auto* levels = Window->findChild<QComboBox*>("cbxErrorCorrectionLevel");
    levels->setCurrentIndex(level);
    Window->findChild<QCheckBox*>("chkMicro")->setChecked(true);
    QCOMPARE(levels->count(), 3);
    QCOMPARE(levels->currentIndex(), std::min(level, 2));
    Window->findChild<QComboBox*>("cbxSymbolVersion")->setCurrentIndex(version);
    Memo()->setPlainText(text);
    const QString shown = Window->findChild<QLabel*>("lblStatus")->text();
    if (expected.contains("%1")) expected = expected.arg(Window->Symbol().SymbolInfo().Mask);
    QVERIFY2(shown.contains(expected), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("версия 40")), qPrintable(shown));
    QVERIFY(Errors.isEmpty());
    // QR Code again: H is offered again, the level as it was left.
    Window->findChild<QCheckBox*>("chkMicro")->setChecked(false);
    QCOMPARE(levels->count(), 4);
    QCOMPARE(levels->itemText(3), QStringLiteral("H (30 %)"));
  }

  // Every state's whole status line shows in its label (two lines at most,
  // with room left for one more short mark), and in its tool tip and
  // accessible name.
  void statusLineIsWhollyReadable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("starts");
    QTest::newRow("start") << "Коронавирус\n" << 0 << 0 << "версия 2 ";
    QTest::newRow("letters and digits") << "HELLO WORLD 123" << 0 << 0 << "версия 1 ";
    QTest::newRow("digits") << QString(1500, u'9') << 0 << 1 << "версия 17 ";
    QTest::newRow("version 27") << QString(1400, u'a') << 0 << 0 << "версия 27 ";
    QTest::newRow("version 40") << QString(1475, u'ж') << 0 << 0 << "версия 40 ";
    QTest::newRow("does not fit, L") << QString(1476, u'ж') << 0 << 0 << "не помещается";
    QTest::newRow("does not fit, H") << QString(1400, u'ж') << 3 << 0 << "не помещается";
    QTest::newRow("far over") << QString(1500, u'ж') << 3 << 0 << "не помещается";
  }

  void statusLineIsWhollyReadable() {
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(int, encoding);
    QFETCH(QString, starts);
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(level);
    Window->findChild<QComboBox*>("cbxEncoding")->setCurrentIndex(encoding);
    Memo()->setPlainText(text);
    auto* status = Window->findChild<QLabel*>("lblStatus");
    // The line as it reads (a warning's colour aside), which the tool tip
    // and the accessible name say too.
    const QString shown = QString(status->text()).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    QVERIFY2(shown.startsWith(starts) || shown.contains(QStringLiteral(" · ") + starts), qPrintable(shown));
    QCOMPARE(status->toolTip(), shown);
    QCOMPARE(status->accessibleName(), shown);
    const auto fits = [status](const QString& line) {
      const QFontMetrics metrics(status->font());
      const QRect needed = metrics.boundingRect(QRect(0, 0, status->width(), 1000), Qt::TextWordWrap, line);
      return needed.width() <= status->width() && needed.height() <= status->height() &&
             status->heightForWidth(status->width()) <= status->height();
    };
    QVERIFY2(fits(shown), qPrintable(QStringLiteral("%1: %2 px high at %3 px wide, label %4")
                                         .arg(shown)
                                         .arg(status->heightForWidth(status->width()))
                                         .arg(status->width())
                                         .arg(status->height())));
    // The label lies within the client area, clear of every other control.
    QVERIFY(Window->ClientArea()->rect().contains(status->geometry()));
    for (const QWidget* other : Window->ClientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other != status && other->isVisible())
        QVERIFY2(!other->geometry().intersects(status->geometry()), qPrintable(other->objectName()));
    }
    // One more short mark still fits.
    QVERIFY(fits(shown + QStringLiteral(" · не читается")));
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TSymbolStatusTest)
#include "SymbolStatusTest.moc"
