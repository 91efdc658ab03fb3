// The window's language: Russian, but English on an English system.

#include "WindowTestSupport.h"

#include <QMenuBar>
#include <QTranslator>

#include <cstdio>
#include <functional>

namespace korvane {

class TTranslationsTest : public TWindowTest {
  Q_OBJECT

private slots:
  // The window speaks Russian: the texts of its form and those of its own
  // code come through one translation context, the class's.
  void windowShowsRussianTexts_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");
    QTest::newRow("form: label") << "lblErrorCorrectionLevel" << QByteArray("text") << "&Коррекция ошибок";
    QTest::newRow("form: chooser's entry") << "cbxEncoding" << QByteArray("currentText") << "Автоматически";
    QTest::newRow("form: button") << "btnForeground" << QByteArray("text") << "&Точки";
    QTest::newRow("form: tool tip") << "btnBackground" << QByteArray("toolTip")
                                    << "Цвет фона (в PNG и SVG может быть прозрачным)";
    QTest::newRow("form: save button") << "btnSaveToFile" << QByteArray("text") << "Со&хранить...";
    QTest::newRow("form: dot size") << "lblScaleToSave" << QByteArray("text") << "&Размер точки";
    QTest::newRow("form: quiet zone") << "lblQuietZone" << QByteArray("text") << "Тихая &зона";
    QTest::newRow("form: corner line") << "lblCorner" << QByteArray("text") << "Толщина &линии";
    QTest::newRow("form: the memo's text") << "mmoText" << QByteArray("plainText") << "Коронавирус\n";
    QTest::newRow("code: preview's name") << "pbPreview" << QByteArray("accessibleName") << "Изображение QR-кода";
  }

  void windowShowsRussianTexts() {
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QString, text);
    const QObject* found = Window->findChild<QObject*>(object);
    QVERIFY(found != nullptr);
    QCOMPARE(found->property(property.constData()).toString(), text);
  }

  // The language follows the system's (LANG) when the program has it, and
  // is Russian otherwise; the memo's text is the default symbol's data, the
  // same in every language. Each language is tried in a program of its own
  // (this one, running languageOfTheSystem), as the locale is read at start.
  void languageFollowsTheSystem_data() {
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("shown");
    const QString russian = QStringLiteral("Со&хранить...|&Размер точки|Изображение QR-кода|Коронавирус\\n");
    QTest::newRow("English") << QByteArray("en_US.UTF-8")
                             << QStringLiteral("&Save...|Dot si&ze|QR Code preview|Коронавирус\\n");
    QTest::newRow("British English") << QByteArray("en_GB.UTF-8")
                                     << QStringLiteral("&Save...|Dot si&ze|QR Code preview|Коронавирус\\n");
    QTest::newRow("Russian") << QByteArray("ru_RU.UTF-8") << russian;
    QTest::newRow("German: none, so Russian") << QByteArray("de_DE.UTF-8") << russian;
    QTest::newRow("C: none, so Russian") << QByteArray("C") << russian;
  }

  void languageFollowsTheSystem() {
    QFETCH(QByteArray, lang);
    QFETCH(QString, shown);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    environment.insert(QStringLiteral("KORVANE_LANGUAGE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("languageOfTheSystem")});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const auto match =
        QRegularExpression(QStringLiteral("shown: (.*)\\.$"), QRegularExpression::MultilineOption).match(output);
    QVERIFY2(match.hasMatch(), qPrintable(output));
    QCOMPARE(match.captured(1), shown);
  }

  // In every language the program has: every label, button and check box
  // of the window and every menu of its menu bar has an Alt key of its own
  // (its underlined letter), none shared; within each menu, no two entries
  // share one, and every command of the menu bar's menus has one.
  void everyAcceleratorIsUniqueInEveryLanguage() {
    const QStringList languages = QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("korvane_*.qm")});
    QVERIFY(languages.contains(QStringLiteral("korvane_ru.qm")));
    QVERIFY(languages.contains(QStringLiteral("korvane_en.qm")));
    for (const QString& language : languages) {
      QTranslator texts;
      QVERIFY(texts.load(QStringLiteral(":/i18n/") + language));
      QCoreApplication::installTranslator(&texts);
      Window.reset();
      OpenWindow();
      // Where the same key reaches two things, by the key.
      QStringList clashes;
      QStringList missing;
      QHash<QKeySequence, QString> windowKeys;
      const auto claim = [&clashes](QHash<QKeySequence, QString>& keys, const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty()) return false;
        if (keys.contains(key)) clashes << keys.value(key) + u'/' + text;
        keys.insert(key, text);
        return true;
      };
      for (QWidget* control : Window->ClientArea()->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && label->buddy() != nullptr) {
          text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control);
                   button != nullptr && !button->text().isEmpty()) {
          text = button->text();
        } else {
          continue;
        }
        if (!claim(windowKeys, text)) missing << text;
      }
      for (QAction* top : Window->MenuBar()->actions()) {
        if (!claim(windowKeys, top->text())) missing << top->text();
        std::function<void(QMenu*, bool)> inMenu = [&](QMenu* menu, bool required) {
          QHash<QKeySequence, QString> menuKeys;
          for (QAction* entry : menu->actions()) {
            if (entry->isSeparator()) continue;
            if (!claim(menuKeys, entry->text()) && required) missing << entry->text();
            if (entry->menu() != nullptr) inMenu(entry->menu(), false);
          }
        };
        inMenu(top->menu(), true);
      }
      QCoreApplication::removeTranslator(&texts);
      QVERIFY2(clashes.isEmpty(), qPrintable(language + QStringLiteral(": ") + clashes.join(QStringLiteral(", "))));
      QVERIFY2(missing.isEmpty(),
               qPrintable(language + QStringLiteral(": no key for ") + missing.join(QStringLiteral(", "))));
    }
  }

  // The child of languageFollowsTheSystem: the texts as main() loads them,
  // over the Russian the fixture has loaded, in a new window.
  void languageOfTheSystem() {
    if (qEnvironmentVariableIsEmpty("KORVANE_LANGUAGE_CHILD")) QSKIP("run by languageFollowsTheSystem");
    QVERIFY(InstallTranslations(QLocale::system()));
    Window.reset();
    OpenWindow();
    const QString shown = QStringList{Window->findChild<QPushButton*>("btnSaveToFile")->text(),
                                      Window->findChild<QLabel*>("lblScaleToSave")->text(),
                                      Window->findChild<QWidget*>("pbPreview")->accessibleName(), Memo()->toPlainText()}
                              .join(u'|')
                              .replace(u'\n', QStringLiteral("\\n"));
    std::printf("shown: %s.\n", shown.toUtf8().constData());
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TTranslationsTest)
#include "TranslationsTest.moc"
