// The settings kept between runs, through the window.

#include "KeptSettings.h"
#include "WindowTestSupport.h"

#include <QCheckBox>

namespace korvane {

// The first three tests close and reopen the window around the settings file, which shows what is
// written and what is read back. The last one drives TKeptSettings directly, with controls of its
// own.
class TKeptSettingsTest : public TWindowTest {
  Q_OBJECT

private slots:
  // Settings that cannot be written are told about once, not at every
  // change.
  void unwritableSettingsAreToldOnce() {
    // The window goes first, so that the next one is opened with the changed XDG_CONFIG_HOME.
    Window.reset();
    // The settings file cannot be written where a folder of its name is.
    QTemporaryDir dir;
    // This makes a folder called korvane.ini. Unlike missing write permission, it stops even root
    // from writing a file there.
    QVERIFY(QDir(dir.path()).mkpath("korvane/korvane.ini"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    QStringList told;
    // Three settings change in one window, and each change is a reason to write; still only one
    // box may appear.
    told = AnsweringBoxes([this] {
      OpenWindow();
      Box("edtScaleToSave")->setValue(6);
      Box("edtQuietZone")->setValue(3);
      Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(1);
    });
    // Put back before the checks: a failed QCOMPARE leaves the method at once, and later tests
    // would inherit the blocked folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains("korvane.ini"), qPrintable(told[0]));
    QCOMPARE(Window->Symbol().QuietZone(), 3);  // the window goes on
  }

  // Nothing is stored while nothing is changed; what is changed is there
  // in the next window, and restoring the defaults forgets it all.
  void settingsAreKeptBetweenRuns() {
    const QString file = TfrmMain::SettingsFileName();
    // Opening and closing a window without a change must not create the file.
    Window.reset();
    QVERIFY(!QFile::exists(file));

    OpenWindow();
    QTemporaryDir dir;
    // Each value set from here on differs from the default checked at the end, so a setting that
    // was not kept, or not restored, shows.
    Box("edtScaleToSave")->setValue(7);
    Box("edtQuietZone")->setValue(2);
    Box("edtCornerThickness")->setValue(3);
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(2);
    Window->findChild<QComboBox*>("cbxEncoding")->setCurrentIndex(5);
    Window->SetPrintSize(55);
    Window->SetColours(QColor(0x12, 0x34, 0x56), QColor(0xFF, 0xEE, 0xDD, 0x80));
    Dialog->NextName = dir.filePath("qr.png");
    Dialog->Filter = 4;
    ClickSave();
    // Set after the save, so this text was never made into a file and must not turn up under any
    // key.
    Memo()->setPlainText(QStringLiteral("не хранится"));
    Window.reset();
    {
      const QSettings kept(file, QSettings::IniFormat);
      // An empty file would let the loop below pass without checking anything.
      QVERIFY(!kept.allKeys().isEmpty());
      for (const QString& key : kept.allKeys())
        QVERIFY2(!kept.value(key).toString().contains("хранится"), qPrintable(key));
    }

    OpenWindow();
    QCOMPARE(Box("edtScaleToSave")->value(), 7);
    QCOMPARE(Box("edtQuietZone")->value(), 2);
    QCOMPARE(Box("edtCornerThickness")->value(), 3);
    QCOMPARE(Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->currentIndex(), 2);
    QCOMPARE(Window->findChild<QComboBox*>("cbxEncoding")->currentIndex(), 5);
    QCOMPARE(Window->PrintSize(), 55.0);
    QCOMPARE(Window->Foreground(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(Window->Background(), QColor(0xFF, 0xEE, 0xDD, 0x80));
    QCOMPARE(Dialog->ShownFolder, dir.path());
    QCOMPARE(Dialog->Filter, 4);
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Коронавирус\n"));
    QCOMPARE(Window->Symbol().ErrorCorrectionLevel(), 2);
    QCOMPARE(Window->Symbol().QuietZone(), 2);
    // With encoding 5 the text reads back without the byte-order mark; after the defaults are
    // restored, the same text has it again.
    QCOMPARE(DecodePreview(*Window), korvane::ToUtf8(u"Коронавирус\r\n"));

    // Restoring asks first; declined, nothing changes.
    QStringList asked = AnsweringBoxes(
        [this] { QVERIFY(ChooseFromContextMenu(QStringLiteral("Восстановить настройки по умолчанию"))); });
    // No button is named in this call, and the question must leave the settings as they were; the
    // next call names the button that restores.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains("по умолчанию"), qPrintable(asked[0]));
    QCOMPARE(Box("edtScaleToSave")->value(), 7);
    QCOMPARE(Window->Background(), QColor(0xFF, 0xEE, 0xDD, 0x80));
    asked = AnsweringBoxes(
        [this] { QVERIFY(ChooseFromContextMenu(QStringLiteral("Восстановить настройки по умолчанию"))); },
        QStringLiteral("Восстановить"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(Box("edtScaleToSave")->value(), 1);
    QCOMPARE(Box("edtQuietZone")->value(), 4);
    QCOMPARE(Box("edtCornerThickness")->value(), 1);
    QCOMPARE(Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->currentIndex(), 0);
    QCOMPARE(Window->findChild<QComboBox*>("cbxEncoding")->currentIndex(), 0);
    QCOMPARE(Window->PrintSize(), TfrmMain::kDefaultPrintSize);
    QCOMPARE(Window->Foreground(), QColor(Qt::black));
    QCOMPARE(Window->Background(), QColor(Qt::white));
    QCOMPARE(Dialog->Filter, 1);
    // 25 modules and a quiet zone of 4 on both sides: 25 + 2 * 4 = 33. The symbol itself has gone
    // back to the defaults, not just the controls.
    QCOMPARE(Window->Symbol().Rows(), 33);
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    QVERIFY(Errors.isEmpty());
    // The file is read after the window is gone, so anything written on closing would be seen too.
    Window.reset();
    // The history of the saved text is no setting: it stays.
    QCOMPARE(QSettings(file, QSettings::IniFormat).allKeys(), QStringList{QStringLiteral("History/Texts")});
  }

  // Values the window could not have written leave the defaults.
  void strayStoredValuesLeaveTheDefaults() {
    Window.reset();
    {
      // The braces matter: QSettings writes its values out at the latest when it is destroyed, and
      // the file must be complete before the window opens.
      QSettings stored(TfrmMain::SettingsFileName(), QSettings::IniFormat);
      stored.setValue("Symbol/DotSize", "много");
      // One past the range, as 100 is still accepted.
      stored.setValue("Symbol/QuietZone", 101);
      stored.setValue("Symbol/CornerThickness", -1);
      stored.setValue("Symbol/ErrorCorrectionLevel", 4);
      stored.setValue("Symbol/Encoding", 11);
      stored.setValue("Save/Filter", 8);
      stored.setValue("Save/Folder", "/no/such/folder");
      // A proper number, but far too large: being readable is not enough.
      stored.setValue("Print/Size", 1e9);
      // Qt knows "red" as a colour name, yet the default must stay; the value below has five
      // digits, which is no form of #RGB that QColor reads.
      stored.setValue("Colours/Foreground", "red");
      stored.setValue("Colours/Background", "#12345");
    }
    OpenWindow();
    QCOMPARE(Box("edtScaleToSave")->value(), 1);
    QCOMPARE(Box("edtQuietZone")->value(), 4);
    QCOMPARE(Box("edtCornerThickness")->value(), 1);
    QCOMPARE(Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->currentIndex(), 0);
    QCOMPARE(Window->findChild<QComboBox*>("cbxEncoding")->currentIndex(), 0);
    QCOMPARE(Dialog->Filter, 1);
    QCOMPARE(Window->PrintSize(), TfrmMain::kDefaultPrintSize);
    QCOMPARE(Window->Foreground(), QColor(Qt::black));
    QCOMPARE(Window->Background(), QColor(Qt::white));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
  }

  // The table alone: a row's default is what its control shows when the row
  // is added; a stored value the row would not take leaves it; a change is
  // kept at once; restoring puts every default back and empties the file.
  void tableKeepsLoadsAndRestoresItsRows() {
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.ini");
    {
      QSettings stored(file, QSettings::IniFormat);
      // The only control value here that fits its row: 7 lies within the box's 1 to 10.
      stored.setValue("Box", 7);
      stored.setValue("Chooser", 5);    // beyond its entries
      stored.setValue("Check", "yes");  // not a truth value QSettings writes
      stored.setValue("Held", 4.5);
    }
    QWidget form;
    auto* box = new QSpinBox(&form);
    box->setRange(1, 10);
    box->setValue(3);
    auto* chooser = new QComboBox(&form);
    chooser->addItems({"a", "b", "c"});
    chooser->setCurrentIndex(1);
    auto* check = new QCheckBox(&form);
    check->setChecked(true);
    double held = 2.5;

    // Declared after the form and the variable, so it is destroyed before the things its rows
    // refer to.
    TKeptSettings kept(file);
    kept.Add("Box", box);
    kept.Add("Chooser", chooser);
    kept.Add("Check", check);
    // A row need not have a control: Value reads the variable and Apply sets it, returning true
    // when it takes the value. Default is left empty here and is filled from Value when the row is
    // added.
    kept.Add({.Key = "Held",
              .Value = [&held] { return QVariant(held); },
              .Apply =
                  [&held](const QVariant& value) {
                    held = value.toDouble();
                    return true;
                  },
              .Restore = {},
              .Default = {}});
    QCOMPARE(kept.Default("Box"), QVariant(3));
    QCOMPARE(kept.Default("Chooser"), QVariant(1));
    QCOMPARE(kept.Default("Check"), QVariant(true));
    QCOMPARE(kept.Default("Held"), QVariant(2.5));
    // An unknown key gives an invalid QVariant, not an error.
    QVERIFY(!kept.Default("None").isValid());

    kept.Load();
    QCOMPARE(box->value(), 7);
    // Index 5 is beyond the three entries, so the chooser stays at 1.
    QCOMPARE(chooser->currentIndex(), 1);
    QCOMPARE(check->isChecked(), true);
    QCOMPARE(held, 4.5);

    // A control's change is stored without a further call. A plain variable can't announce a
    // change, so Keep has to be called for it.
    check->setChecked(false);
    held = 9;
    kept.Keep("Held");
    // A second QSettings reads the file while the table is still alive, which shows that the
    // change was not held back until the end.
    QCOMPARE(QSettings(file, QSettings::IniFormat).value("Check").toString(), QStringLiteral("false"));
    QCOMPARE(QSettings(file, QSettings::IniFormat).value("Held").toDouble(), 9.0);

    kept.RestoreDefaults();
    QCOMPARE(box->value(), 3);
    QCOMPARE(chooser->currentIndex(), 1);
    QCOMPARE(check->isChecked(), true);
    QCOMPARE(held, 2.5);
    // Setting the controls back changes them, and changes are stored; none of those values may
    // remain in the file.
    QVERIFY(QSettings(file, QSettings::IniFormat).allKeys().isEmpty());
  }
};

}  // namespace korvane

// QTEST_MAIN supplies the main function that runs the private slots as tests; the moc file
// included next makes them known to Qt.
QTEST_MAIN(korvane::TKeptSettingsTest)
#include "KeptSettingsTest.moc"
