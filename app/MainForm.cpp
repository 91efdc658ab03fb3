#include "MainForm.h"

#include "Accessibility.h"
#include "Checkerboard.h"
#include "Colour.h"
#include "CommandLine.h"
#include "ErrorBox.h"
#include "History.h"
#include "KeptSettings.h"
#include "Messages.h"
#include "PictureText.h"
#include "Printing.h"
#include "ProgramIcon.h"
#include "ReadabilityMark.h"
#include "ScreenScan.h"
#include "SymbolStatus.h"
#include "Templates.h"
#include "ui_MainForm.h"

#include "encoders/TextEncoders.h"
#include "render/drawing/QRGraphics.h"
#include "render/writers/PictureFile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace korvane {

namespace {

// All widgets below Widget, children before their parent, then Widget.
void InvalidateTree(QWidget* widget) {
  for (QObject* child : widget->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) InvalidateTree(w);
  }
  widget->update();
}

// A small square of Color, for a button; a transparent colour over a
// checkerboard.
QIcon Swatch(const QColor& Color) {
  QPixmap square(12, 12);
  QPainter painter(&square);
  PaintCheckerboard(painter, square.rect(), 3);
  painter.fillRect(square.rect(), Color);
  painter.setPen(Qt::gray);
  painter.drawRect(square.rect().adjusted(0, 0, -1, -1));
  return QIcon(square);
}

// A caption without its mnemonic marks, as a screen reader says it.
QString PlainCaption(const QString& caption) {
  QString plain;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

// The format a file name's extension names, in capitals ("BMP").
QString FormatLabel(korvane::TPictureFormat format) {
  return format == korvane::TPictureFormat::pfJpeg ? QStringLiteral("JPEG")
                                                   : QString::fromLatin1(korvane::PictureFormatName(format)).toUpper();
}

// What greys the preview while it shows a symbol that is out of date.
constexpr QColor kOutOfDateWash(0xF0, 0xF0, 0xF0, 0xB0);

// The keys of the kept values that the window holds itself and keeps when
// they change; the controls' keys are only in their rows (AddKeptSettings).
constexpr QLatin1String kKeySaveFolder("Save/Folder");
constexpr QLatin1String kKeySaveFilter("Save/Filter");
constexpr QLatin1String kKeyPrintSize("Print/Size");
constexpr QLatin1String kKeyLevel("Symbol/ErrorCorrectionLevel");
constexpr QLatin1String kKeySymbolVersion("Symbol/Version");
constexpr QLatin1String kKeyMask("Symbol/Mask");
constexpr QLatin1String kKeyForeground("Colours/Foreground");
constexpr QLatin1String kKeyBackground("Colours/Background");

// The text a paste or a drop offers in a file or a picture (PictureText.h):
// nothing when it offers neither; "" after a message when it holds none.
std::optional<QString> OfferedText(const QMimeData& Offer, TPictureOpener& Opener) {
  // The offer's formats are asked for once: with an X clipboard every
  // question is a round trip to its owner. A picture, a file or one in the
  // offer's data, is read off the window's thread; nothing goes in when
  // that is cancelled.
  const QStringList formats = Offer.formats();
  const auto file =
      formats.contains(QStringLiteral("text/uri-list")) ? TPictureReading::LocalFile(Offer) : std::nullopt;
  std::optional<TPictureText> read;
  if (file) {
    read = TPictureReading::IsPictureFile(*file) ? Opener.Open(*file) : TPictureReading::FromTextFile(*file);
  } else if (auto picture = TPictureReading::OfferedPicture(Offer, formats)) {
    read = Opener.Run(TPictureOpener::tr("Reading the picture…"),
                      [picture = std::move(*picture)](const TReadBudget& Budget) {
                        return TPictureReading::FromOffer(picture, Budget);
                      });
  } else {
    return std::nullopt;
  }
  if (!read) return QString();
  if (!read->Error.isEmpty() || read->Text.isEmpty()) {
    ShowException(
        std::runtime_error((read->Error.isEmpty() ? TPictureReading::NoneFound() : read->Error).toStdString()));
    return QString();
  }
  if (!read->Note.isEmpty()) ShowException(std::runtime_error(read->Note.toStdString()));
  return read->Text;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent, std::unique_ptr<TSaveDialog> Dialog)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmMain>()) {
  // FormCreate. The accessibility factory comes first: Qt makes a
  // control's accessible interface as soon as its name is set.
  InstallAccessibility();
  setObjectName(QStringLiteral("frmMain"));
  // The form's controls in the client area, at their places; the menu bar
  // above it makes the window taller by its height.
  FClient = new QWidget(this);
  FClient->setObjectName(QStringLiteral("clientArea"));
  ui->setupUi(FClient);
  setWindowTitle(FClient->windowTitle());
  FMenuBar = new QMenuBar(this);
  FMenuBar->setObjectName(QStringLiteral("mnuMain"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(FMenuBar);
  layout->addWidget(FClient);
  ui->mmoText->SetMaxLength(kMaxMemoLength);
  FTemplateMenu = InstallTemplates(*this, *ui->mmoText, *ui->cbxEncoding);
  FLevelHText = ui->cbxErrorCorrectionLevel->itemText(3);
  setWindowIcon(ProgramIcon());
  dlgSaveToFile = Dialog ? std::move(Dialog) : std::make_unique<TQtSaveDialog>(this);
  korvane::RegisterTextEncoders(FSymbol);
  // The version and mask lists first, at their longest: the kept choices
  // are applied to them, then cut to the kept kind of symbol.
  FillSymbolChoices();
  AddKeptSettings();
  FKeptSettings->Load();
  FillSymbolChoices();
  FHistory = std::make_unique<THistory>(SettingsFileName());
  if (FHistory->RestoresLast() && !FHistory->Texts().isEmpty()) ui->mmoText->setPlainText(FHistory->Texts().front());
  FScreenScan = new TScreenScan(this);
  ShowColours();
  FReadability = std::make_unique<TReadabilityMark>(ui->lblStatus, [this] {
    return TReadabilityJob{
        {.Data = MemoText(),
         .Encoding = ui->cbxEncoding->currentIndex(),
         .ErrorCorrectionLevel = static_cast<std::uint8_t>(ui->cbxErrorCorrectionLevel->currentIndex()),
         .QuietZone = QuietZoneSetting(),
         .Micro = ui->chkMicro->isChecked(),
         .SymbolVersion = ui->cbxSymbolVersion->currentIndex(),
         .Mask = ui->cbxMask->currentIndex() - 1},
        PictureSettings(Look(), true)};
  });
  FReadability->SetOnShow([this] { ShowStatus(); });
  connect(ui->edtScaleToSave, &QSpinBox::valueChanged, this, [this] { FReadability->Changed(); });
  // Pictures pasted into the memo or dropped on it go in as their text.
  ui->mmoText->SetPictureReader([this](const QMimeData& offer) { return OfferedText(offer, FPictureOpener); });
  setAcceptDrops(true);

  ui->pbPreview->SetOnPaint([this](QPainter& painter) { pbPreviewPaint(painter); });
  connect(ui->mmoText, &QPlainTextEdit::textChanged, this, [this] { Guarded([this] { mmoTextChange(); }); });
  // The quiet-zone box changes by typing (its line edit, also when emptied)
  // and by stepping (the spin box): both reach the handler, which acts once
  // per change of the text.
  const auto quietZoneChange = [this] { Guarded([this] { edtQuietZoneChange(); }); };
  connect(ui->edtQuietZone, &QSpinBox::textChanged, this, quietZoneChange);
  connect(ui->edtQuietZone->findChild<QLineEdit*>(), &QLineEdit::textChanged, this, quietZoneChange);
  // When focus leaves a box (or Return is pressed in it), the box shows its
  // last valid value again, without a change signal: what it shows then is
  // what the symbol and the saves use.
  connect(ui->edtQuietZone, &QAbstractSpinBox::editingFinished, this, quietZoneChange);
  const auto cornerChange = [this] { Guarded([this] { edtCornerThicknessChange(); }); };
  connect(ui->edtCornerThickness, &QSpinBox::textChanged, this, cornerChange);
  connect(ui->edtCornerThickness, &QAbstractSpinBox::editingFinished, this, cornerChange);
  connect(ui->cbxErrorCorrectionLevel, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { cbxErrorCorrectionLevelChange(); }); });
  connect(ui->cbxEncoding, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { cbxEncodingChange(); }); });
  connect(ui->chkMicro, &QCheckBox::toggled, this, [this] { Guarded([this] { chkMicroChange(); }); });
  connect(ui->cbxSymbolVersion, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { cbxSymbolVersionChange(); }); });
  connect(ui->cbxMask, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { cbxMaskChange(); }); });
  connect(ui->btnForeground, &QPushButton::clicked, this, [this] { Guarded([this] { btnForegroundClick(); }); });
  connect(ui->btnBackground, &QPushButton::clicked, this, [this] { Guarded([this] { btnBackgroundClick(); }); });
  connect(ui->btnSaveToFile, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveToFileClick(); }); });
  // The preview takes the focus (by Tab or a click) and copies with Ctrl+C.
  ui->pbPreview->setFocusPolicy(Qt::StrongFocus);
  ui->pbPreview->setAccessibleName(tr("QR Code preview"));
  ui->pbPreview->setAccessibleDescription(tr("Ctrl+C copies the picture"));
  // Every control is announced by its label; the memo and the colour
  // buttons, which have none, by what they set.
  for (const QLabel* label : findChildren<QLabel*>()) {
    if (QWidget* buddy = label->buddy()) buddy->setAccessibleName(PlainCaption(label->text()));
  }
  ui->mmoText->setAccessibleName(tr("Text of the symbol"));
  ui->btnForeground->setAccessibleName(tr("Colour of the dark modules"));
  ui->btnBackground->setAccessibleName(tr("Colour of the background"));

  // The commands: each has its keys, which work in the whole window (Copy
  // only on the preview, where Ctrl+C does not copy text); the menu bar has
  // them all (BuildMenuBar) and the preview's context menu lists these, in
  // this order.
  FCommands = {
      AddCommand(QStringLiteral("actCopy"), tr("&Copy"), QKeySequence::Copy, &TfrmMain::pbPreviewCopy, ui->pbPreview),
      AddCommand(QStringLiteral("actSave"), tr("&Save..."), QKeySequence::Save, &TfrmMain::btnSaveToFileClick),
      AddCommand(QStringLiteral("actOpenPicture"), tr("&Open Picture..."), QKeySequence::Open, &TfrmMain::OpenPicture),
      AddCommand(QStringLiteral("actScanScreen"), tr("Sca&n Screen"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                 &TfrmMain::ScanScreen),
      AddCommand(QStringLiteral("actCopyCommand"), tr("Copy &as Command"),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TfrmMain::CopyCommand),
      AddCommand(QStringLiteral("actHistory"), tr("&History..."), QKeySequence(Qt::CTRL | Qt::Key_H),
                 &TfrmMain::ShowHistory),
      nullptr,
      AddCommand(QStringLiteral("actPrint"), tr("&Print..."), QKeySequence::Print, &TfrmMain::PrintSymbolDialog),
      AddCommand(QStringLiteral("actPrintPreview"), tr("Print P&review..."),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &TfrmMain::PrintPreviewDialog),
      nullptr,
      AddCommand(QStringLiteral("actRestoreDefaults"), tr("&Restore Defaults"),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &TfrmMain::RestoreDefaults),
      AddCommand(QStringLiteral("actAbout"), tr("&About Korvane"), QKeySequence::HelpContents, &TfrmMain::ShowAbout),
  };
  AddCommand(QStringLiteral("actPastePicture"), tr("Paste P&icture"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
             &TfrmMain::PastePicture);
  // Quitting closes the window as its close button does.
  connect(AddCommand(QStringLiteral("actQuit"), tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr),
          &QAction::triggered, this, &QWidget::close);
  BuildMenuBar();
  resize(FClient->width(), FClient->height() + FMenuBar->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  connect(ui->pbPreview, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    for (QAction* command : FCommands) {
      if (command != nullptr) {
        menu.addAction(command);
      } else {
        menu.addSeparator();
      }
    }
    menu.exec(ui->pbPreview->mapToGlobal(at));
  });
  ui->pbPreview->SetOnDragStart([this] { Guarded([this] { StartDrag(); }); });
  // Key preview: the window sees every key before its controls.
  qApp->installEventFilter(this);
}

QAction* TfrmMain::AddCommand(const QString& Name, const QString& Text, const QKeySequence& Keys,
                              void (TfrmMain::*Handler)(), QWidget* Scope) {
  auto* command = new QAction(Text, this);
  command->setObjectName(Name);
  command->setShortcut(Keys);
  command->setShortcutContext(Scope != nullptr ? Qt::WidgetShortcut : Qt::WindowShortcut);
  (Scope != nullptr ? Scope : this)->addAction(command);
  if (Handler != nullptr) {
    connect(command, &QAction::triggered, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
  }
  return command;
}

QAction* TfrmMain::Command(const QString& Name) const { return findChild<QAction*>(Name); }

void TfrmMain::BuildMenuBar() {
  // Each menu's commands by name; "" is a separator. A new command is one
  // AddCommand and one name here.
  struct TMenu {
    QString Title;
    QStringList Commands;
  };
  const std::vector<TMenu> menus{
      {tr("&File"), {"actOpenPicture", "actScanScreen", "actSave", "", "actPrint", "actPrintPreview", "", "actQuit"}},
      {tr("&Edit"),
       {"actCopy", "actCopyCommand", "actPastePicture", "mnuTemplate", "", "actHistory", "", "actRestoreDefaults"}},
      {tr("&Help"), {"actAbout"}},
  };
  for (const TMenu& entry : menus) {
    QMenu* menu = FMenuBar->addMenu(entry.Title);
    for (const QString& name : entry.Commands) {
      if (name.isEmpty()) {
        menu->addSeparator();
      } else if (name == FTemplateMenu->objectName()) {
        menu->addMenu(FTemplateMenu);
      } else {
        menu->addAction(Command(name));
      }
    }
  }
}

TfrmMain::~TfrmMain() {
  // The children outlive this object's members: what they report while
  // they go (a box losing the focus finishes its editing) is not handled.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

std::u16string TfrmMain::MemoText() const {
  const QString text = ui->mmoText->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  return text.toStdU16String();
}

void TfrmMain::mmoTextChange() {
  // The memo has already cut the text to its 1500 characters (Memo.h).
  RegenerateSymbol();
}

void TfrmMain::edtQuietZoneChange() {
  const QString text = ui->edtQuietZone->findChild<QLineEdit*>()->text();
  if (text == FQuietZoneText) return;
  FQuietZoneText = text;
  RegenerateSymbol();
}

void TfrmMain::edtCornerThicknessChange() {
  ui->pbPreview->repaint();
  FReadability->Changed();
}

std::int32_t TfrmMain::QuietZoneSetting() const {
  // The text as it stands, so that an emptied box counts as 4 at once.
  bool ok = false;
  const int value = ui->edtQuietZone->findChild<QLineEdit*>()->text().toInt(&ok);
  return ok ? value : 4;
}

std::int32_t TfrmMain::CornerThickness() const { return ui->edtCornerThickness->value(); }

std::int32_t TfrmMain::ScaleToSave() const { return ui->edtScaleToSave->value(); }

TSymbolLook TfrmMain::Look() const {
  return {.Scale = ScaleToSave(),
          .CornerThickness = CornerThickness(),
          .Foreground = FForeground,
          .Background = FBackground};
}

void TfrmMain::RegenerateSymbol() {
  if (FSaveRunner.Running()) {
    // The symbol is being saved from another thread: it changes once the
    // save is over.
    FRegenerateAfterSave = true;
    return;
  }
  FEncodedOnce = true;
  FReadability->Changed();
  try {
    FSymbol.Apply({.Data = MemoText(),
                   .Encoding = ui->cbxEncoding->currentIndex(),
                   .ErrorCorrectionLevel = static_cast<std::uint8_t>(ui->cbxErrorCorrectionLevel->currentIndex()),
                   .QuietZone = QuietZoneSetting(),
                   .Micro = ui->chkMicro->isChecked(),
                   .SymbolVersion = ui->cbxSymbolVersion->currentIndex(),
                   .Mask = ui->cbxMask->currentIndex() - 1});
  } catch (const std::exception&) {
    // The preview keeps showing the last symbol that fitted, greyed: it is
    // not what the text and settings make, and nothing takes it away. The
    // status line says why; the commands that need the symbol refuse with
    // the message (RefuseWhileOutOfDate), but typing goes on: no box takes
    // the keys that follow.
    FEncodeError = std::current_exception();
    ui->pbPreview->setAccessibleDescription(tr("Out of date: the text does not fit"));
    ui->pbPreview->repaint();
    ShowStatus();
    return;
  }
  FEncodeError = nullptr;
  ui->pbPreview->setAccessibleDescription(tr("Ctrl+C copies the picture"));
  ui->pbPreview->repaint();
  ShowStatus();
}

void TfrmMain::RefuseWhileOutOfDate() const {
  // The same error the last encoding raised, and so the same message.
  if (FEncodeError) std::rethrow_exception(FEncodeError);
}

void TfrmMain::ShowStatus() {
  // The encoding's error, as its message says it, before what the symbol
  // holds; after it, the characters the encoding could not carry, the
  // memo's cut-off and the look's dangers; the warnings in their colour. The
  // readability mark, once a check has given one, ends the line.
  QString error;
  if (FEncodeError) {
    try {
      std::rethrow_exception(FEncodeError);
    } catch (const std::exception& raised) {
      error = TMessages::Text(raised);
    }
  }
  QStringList warnings{TSymbolStatus::LostWarning(FSymbol), StatusWarnings()};
  warnings.removeAll(QString());
  const QString mark = FReadability ? FReadability->Label()->text() : QString();
  // Each part of the line, and whether it is a warning.
  const std::vector<std::pair<QString, bool>> parts{{error, true},
                                                    {TSymbolStatus::Text(FSymbol), false},
                                                    {warnings.join(QStringLiteral(" · ")), true},
                                                    {mark, false}};
  QStringList plain;
  QStringList rich;
  bool warned = false;
  for (const auto& [part, warning] : parts) {
    if (part.isEmpty()) continue;
    plain << part;
    rich << (warning ? QStringLiteral("<span style=\"color:%1\">%2</span>")
                           .arg(QColor(TSymbolStatus::kWarningColour).name(), part.toHtmlEscaped())
                     : part.toHtmlEscaped());
    warned = warned || warning;
  }
  // The whole line is also the tooltip and the accessible name.
  const QString whole = plain.join(QStringLiteral(" · "));
  ui->lblStatus->setToolTip(whole);
  ui->lblStatus->setAccessibleName(whole);
  ui->lblStatus->setTextFormat(warned ? Qt::RichText : Qt::PlainText);
  ui->lblStatus->setText(warned ? rich.join(QStringLiteral(" · ")) : whole);
}

QString TfrmMain::StatusWarnings() const {
  QStringList warnings;
  if (ui->mmoText->CutByLastEdit()) {
    warnings << tr("the text was cut to %1 characters: the text box holds no more").arg(kMaxMemoLength);
  }
  const QString look = TSymbolStatus::LookWarning(FForeground, FBackground, QuietZoneSetting());
  if (!look.isEmpty()) warnings << look;
  return warnings.join(QStringLiteral(" · "));
}

void TfrmMain::cbxErrorCorrectionLevelChange() {
  if (!FKeptSettings->Loading()) RegenerateSymbol();
}

void TfrmMain::cbxEncodingChange() {
  if (!FKeptSettings->Loading()) RegenerateSymbol();
}

void TfrmMain::chkMicroChange() {
  // One symbol for the new kind, once its choices are in place; a choice
  // that went back to «авто» is kept so.
  FillSymbolChoices();
  FKeptSettings->Keep(kKeyLevel);
  FKeptSettings->Keep(kKeySymbolVersion);
  FKeptSettings->Keep(kKeyMask);
  if (!FKeptSettings->Loading()) RegenerateSymbol();
}

void TfrmMain::cbxSymbolVersionChange() {
  if (!FKeptSettings->Loading()) RegenerateSymbol();
}

void TfrmMain::cbxMaskChange() {
  if (!FKeptSettings->Loading()) RegenerateSymbol();
}

void TfrmMain::FillSymbolChoices() {
  const bool micro = ui->chkMicro->isChecked();
  const auto fill = [](QComboBox* Box, const QStringList& Choices) {
    // Refilling is no choice of the user's: nothing is kept or encoded.
    const QSignalBlocker quiet(Box);
    const int chosen = Box->currentIndex();
    Box->clear();
    Box->addItem(tr("auto"));
    Box->addItems(Choices);
    Box->setCurrentIndex(chosen >= 0 && chosen < Box->count() ? chosen : 0);
  };
  QStringList versions;
  for (int v = 1; v <= (micro ? 4 : 40); ++v) versions << (micro ? QStringLiteral("M%1").arg(v) : QString::number(v));
  QStringList masks;
  for (int m = 0; m < (micro ? 4 : 8); ++m) masks << QString::number(m);
  fill(ui->cbxSymbolVersion, versions);
  fill(ui->cbxMask, masks);
  // Micro QR has the levels L, M and Q only: H, when chosen, becomes Q.
  QComboBox* level = ui->cbxErrorCorrectionLevel;
  const QSignalBlocker quiet(level);
  if (micro && level->count() == 4) {
    if (level->currentIndex() == 3) level->setCurrentIndex(2);
    level->removeItem(3);
  } else if (!micro && level->count() == 3) {
    level->addItem(FLevelHText);
  }
}

QString TfrmMain::SettingsFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/korvane/korvane.ini");
}

void TfrmMain::AddKeptSettings() {
  // A row a kept value; its default is what it shows now, as the form and
  // the members start. A control needs one line here and nothing else.
  FKeptSettings = std::make_unique<TKeptSettings>(SettingsFileName());
  FKeptSettings->Add(QStringLiteral("Symbol/DotSize"), ui->edtScaleToSave);
  FKeptSettings->Add(QStringLiteral("Symbol/CornerThickness"), ui->edtCornerThickness);
  FKeptSettings->Add(kKeyLevel, ui->cbxErrorCorrectionLevel);
  FKeptSettings->Add(QStringLiteral("Symbol/Encoding"), ui->cbxEncoding);
  // Micro QR before the version and mask, whose lists it decides.
  FKeptSettings->Add(QStringLiteral("Symbol/Micro"), ui->chkMicro);
  FKeptSettings->Add(kKeySymbolVersion, ui->cbxSymbolVersion);
  FKeptSettings->Add(kKeyMask, ui->cbxMask);
  // After the choosers: restoring the quiet zone re-encodes at once, with
  // the level and the encoding already restored.
  FKeptSettings->Add(QStringLiteral("Symbol/QuietZone"), ui->edtQuietZone);
  // The save dialog's folder and filter, kept after each save.
  FKeptSettings->Add({.Key = kKeySaveFolder,
                      .Value = [this] { return QVariant(dlgSaveToFile->Folder()); },
                      .Apply =
                          [this](const QVariant& value) {
                            if (value.toString().isEmpty()) return false;
                            dlgSaveToFile->SetFolder(value.toString());
                            return true;
                          },
                      .Restore = [this] { dlgSaveToFile->Reset(); },
                      .Default = {}});
  FKeptSettings->Add({.Key = kKeySaveFilter,
                      .Value = [this] { return QVariant(dlgSaveToFile->FilterIndex()); },
                      .Apply =
                          [this](const QVariant& value) {
                            bool ok = false;
                            const int index = value.toInt(&ok);
                            if (!ok || index < 1 || index > static_cast<int>(SaveFilters().size())) return false;
                            dlgSaveToFile->SetFilterIndex(index);
                            return true;
                          },
                      .Restore = {},
                      .Default = {}});
  FKeptSettings->Add({.Key = kKeyPrintSize,
                      .Value = [this] { return QVariant(FPrintSize); },
                      .Apply =
                          [this](const QVariant& value) {
                            bool ok = false;
                            const double size = value.toDouble(&ok);
                            if (!ok || size < kMinPrintSize || size > kMaxPrintSize) return false;
                            FPrintSize = size;
                            return true;
                          },
                      .Restore = {},
                      .Default = {}});
  // The colours as "#AARRGGBB".
  for (auto [key, colour] : {std::pair{kKeyForeground, &FForeground}, std::pair{kKeyBackground, &FBackground}}) {
    FKeptSettings->Add({.Key = key,
                        .Value = [colour] { return QVariant(colour->name(QColor::HexArgb)); },
                        .Apply =
                            [colour](const QVariant& value) {
                              const QString name = value.toString();
                              if (!name.startsWith(u'#') || !QColor::isValidColorName(name)) return false;
                              *colour = QColor::fromString(name);
                              return true;
                            },
                        .Restore = {},
                        .Default = {}});
  }
  FKeptSettings->SetOnUnwritable([this] {
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                         tr("The settings cannot be kept: \"%1\" cannot be written. The window goes on with them, "
                            "but the next start will not have them.")
                             .arg(SettingsFileName()));
  });
}

void TfrmMain::RestoreDefaults() {
  if (FSaveRunner.Running()) return;
  QMessageBox question(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                       tr("Restore every setting to its default? The text stays as it is."), QMessageBox::NoButton,
                       this);
  QPushButton* restore = question.addButton(tr("Restore"), QMessageBox::AcceptRole);
  question.addButton(QMessageBox::Cancel);
  question.setDefaultButton(restore);
  question.exec();
  if (question.clickedButton() != restore) return;
  FKeptSettings->RestoreDefaults();
  FHistory->Store();  // not a setting: it stays
  ShowColours();
  RegenerateSymbol();
}

void TfrmMain::SetColours(const QColor& Foreground, const QColor& Background) {
  FForeground = Foreground.isValid() ? Foreground : QColor(Qt::black);
  FBackground = Background.isValid() ? Background : QColor(Qt::white);
  FKeptSettings->Keep(kKeyForeground);
  FKeptSettings->Keep(kKeyBackground);
  ShowColours();
  ui->pbPreview->repaint();
  FReadability->Changed();
}

void TfrmMain::ShowColours() {
  ui->btnForeground->setIcon(Swatch(FForeground));
  ui->btnBackground->setIcon(Swatch(FBackground));
}

void TfrmMain::btnForegroundClick() {
  const QColor chosen = QColorDialog::getColor(FForeground, this, tr("Colour of the dark modules"));
  if (!chosen.isValid()) return;
  SetColours(chosen, FBackground);
  WarnAboutColours();
}

void TfrmMain::btnBackgroundClick() {
  const QColor chosen =
      QColorDialog::getColor(FBackground, this, tr("Colour of the background"), QColorDialog::ShowAlphaChannel);
  if (!chosen.isValid()) return;
  SetColours(FForeground, chosen);
  WarnAboutColours();
}

void TfrmMain::WarnAboutColours() {
  const QString warning = TSymbolStatus::LookWarning(FForeground, FBackground, QuietZoneSetting());
  if (!warning.isEmpty()) QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), warning);
}

void TfrmMain::SetPrintSize(double Millimetres) {
  FPrintSize = std::clamp(Millimetres, kMinPrintSize, kMaxPrintSize);
  FKeptSettings->Keep(kKeyPrintSize);
}

void TfrmMain::PrintSymbolDialog() {
  RefuseWhileOutOfDate();
  QPrinter printer(QPrinter::HighResolution);
  const auto choice = TPrintDialogs::AskSide(this, printer, FPrintSize, kMinPrintSize, kMaxPrintSize);
  if (!choice) return;
  SetPrintSize(choice->Side);
  if (choice->SheetColumns > 0) {
    PrintSheet(printer, choice->SheetColumns, choice->SheetRows);
  } else {
    Print(printer);
  }
}

bool TfrmMain::PrintSheet(QPrinter& Printer, int Columns, int Rows) {
  RefuseWhileOutOfDate();
  const std::vector<QRect> copies = SheetSymbolRects(Printer, FSymbol, FPrintSize, Columns, Rows);
  const QSizeF cell = SheetCellSize(Printer, Columns, Rows);
  if (copies.empty()) {
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                         tr("The symbol does not fit into a cell of %1 × %2 mm even at one dot a module: choose "
                            "fewer columns or rows.")
                             .arg(QLocale().toString(cell.width(), 'f', 1), QLocale().toString(cell.height(), 'f', 1)));
    return false;
  }
  if (copies.front().width() < PrintedSymbolRect(Printer, FSymbol, FPrintSize).width()) {
    // Smaller than asked, to fit a cell: said before anything is printed.
    const double printed = copies.front().width() * 25.4 / Printer.resolution();
    QMessageBox notice(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                       tr("At %1 mm the symbol does not fit into a cell of %2 × %3 mm: it is printed at %4 mm.")
                           .arg(QLocale().toString(FPrintSize, 'f', 1), QLocale().toString(cell.width(), 'f', 1),
                                QLocale().toString(cell.height(), 'f', 1), QLocale().toString(printed, 'f', 1)),
                       QMessageBox::NoButton, this);
    QPushButton* print = notice.addButton(tr("Print Smaller"), QMessageBox::AcceptRole);
    notice.addButton(QMessageBox::Cancel);
    notice.setDefaultButton(print);
    notice.exec();
    if (notice.clickedButton() != print) return false;
  }
  const bool printed =
      PrintSymbolSheet(Printer, FSymbol, FPrintSize, Columns, Rows, OverWhite(FForeground), OverWhite(FBackground));
  if (printed) FHistory->Keep(ui->mmoText->toPlainText());
  return printed;
}

bool TfrmMain::Print(QPrinter& Printer) {
  RefuseWhileOutOfDate();
  const bool printed = TPrintDialogs::Print(this, Printer, FSymbol, FPrintSize, Look());
  if (printed) FHistory->Keep(ui->mmoText->toPlainText());
  return printed;
}

void TfrmMain::PrintPreviewDialog() {
  RefuseWhileOutOfDate();
  TPrintDialogs::Preview(this, FSymbol, FPrintSize, Look());
}

std::unique_ptr<QMimeData> TfrmMain::DragData() {
  RefuseWhileOutOfDate();
  // The dragged file lives in a folder as long as the window.
  if (!FDragFolder) FDragFolder = std::make_unique<QTemporaryDir>();
  return DragOffer(FSymbol, Look(), *FDragFolder);
}

void TfrmMain::StartDrag() {
  if (FSymbol.Rows() == 0) return;
  RefuseWhileOutOfDate();
  auto* drag = new QDrag(ui->pbPreview);
  auto offer = DragData();
  const QImage image = qvariant_cast<QImage>(offer->imageData());
  drag->setMimeData(offer.release());
  drag->setPixmap(QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::FastTransformation)));
  drag->exec(Qt::CopyAction);
}

void TfrmMain::ShowAbout() {
  const QString text =
      tr("<h3>Korvane %1</h3>"
         "<p>A QR Code generator: type a text, see its symbol, save it as a picture, copy, drag or print it.</p>"
         "<p>Released under the MIT licence.</p>"
         "<p>Built with Qt %2 (running with Qt %3), libpng, libjpeg (interface 62) and zlib.</p>")
          .arg(QStringLiteral(KORVANE_VERSION), QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion()));
  QMessageBox::about(this, tr("About Korvane"), text);
}

void TfrmMain::pbPreviewPaint(QPainter& Painter) {
  // Drawn in whole device pixels: on a scaled screen the picture is made at
  // the screen's resolution and shown one to one, never smoothed.
  const qreal ratio = ui->pbPreview->devicePixelRatioF();
  const int width = qRound(ui->pbPreview->width() * ratio);
  const int height = qRound(ui->pbPreview->height() * ratio);
  const bool transparent = FBackground.alpha() < 255;
  // A transparent background: drawn in black and white, then coloured over
  // a checkerboard.
  const korvane::TBitmap bitmap = korvane::SymbolPreviewBitmap(
      FSymbol, width, height, transparent ? korvane::clWhite : ToColor(OverWhite(FBackground)),
      transparent ? korvane::clBlack : ToColor(OverWhite(FForeground)), qRound(CornerThickness() * ratio));
  QImage image(bitmap.ScanLine(0), width, height, static_cast<qsizetype>(bitmap.RowBytes()), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  if (transparent) {
    PaintCheckerboard(Painter, ui->pbPreview->rect());
    Painter.drawImage(QPointF(0, 0), OverCheckerboardLayer(image, OverWhite(FForeground), FBackground));
  } else {
    Painter.drawImage(QPointF(0, 0), image);
  }
  // A symbol that is not what the text and settings make is greyed.
  if (FEncodeError) Painter.fillRect(ui->pbPreview->rect(), kOutOfDateWash);
}

void TfrmMain::btnSaveToFileClick() {
  if (FSaveRunner.Running()) return;
  RefuseWhileOutOfDate();
  FFileDialogShown = true;
  if (!dlgSaveToFile->Execute()) return;
  QString name = dlgSaveToFile->FileName();
  FKeptSettings->Keep(kKeySaveFolder);
  FKeptSettings->Keep(kKeySaveFilter);
  if (korvane::PictureExtension(name.toStdString()).empty()) {
    const QString confirmed = name;
    name += ExtensionForFilter(dlgSaveToFile->FilterIndex());
    dlgSaveToFile->SetFileName(name);
    if (name != confirmed && QFileInfo::exists(name) && !dlgSaveToFile->ConfirmOverwrite(name)) return;
  }
  const auto format = korvane::PictureFormatForExtension(korvane::PictureExtension(name.toStdString()));
  if (format && !korvane::PictureFormatHasAlpha(*format) && FBackground.alpha() < 255) {
    // The formats that keep it, from the formats table: "PNG, SVG, PDF".
    QStringList keeping;
    for (const std::string& formatName : korvane::PictureFormatNames(&korvane::TPictureFormatInfo::HasAlpha)) {
      keeping << QString::fromStdString(formatName).toUpper();
    }
    QMessageBox notice(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                       tr("%1 cannot keep a transparent background: the file gets the background over white. %2 "
                          "keep it.")
                           .arg(FormatLabel(*format), keeping.join(QStringLiteral(", "))),
                       QMessageBox::NoButton, this);
    QPushButton* save = notice.addButton(tr("Save over White"), QMessageBox::AcceptRole);
    notice.addButton(QMessageBox::Cancel);
    notice.setDefaultButton(save);
    notice.exec();
    if (notice.clickedButton() != save) return;
  }
  SaveSymbol(name);
}

void TfrmMain::SaveSymbol(const QString& Name) {
  // The symbol object is not changed meanwhile: a change of the text or the
  // quiet zone waits for the end of the save (RegenerateSymbol).
  const std::filesystem::path path = Name.toStdString();
  const auto format = korvane::PictureFormatForExtension(korvane::PictureExtension(Name.toStdString()));
  const korvane::TPictureSettings settings = PictureSettings(Look(), format && korvane::PictureFormatHasAlpha(*format));
  std::exception_ptr error;
  try {
    if (FSaveRunner.Run(tr("Saving \"%1\"…").arg(QFileInfo(Name).fileName()),
                        [this, &path, &settings] { korvane::SaveSymbolToFile(FSymbol, path, settings); })) {
      FHistory->Keep(ui->mmoText->toPlainText());
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (FRegenerateAfterSave) {
    FRegenerateAfterSave = false;
    Guarded([this] { RegenerateSymbol(); });
  }
  if (FCloseAfterSave) QTimer::singleShot(0, this, &QWidget::close);
  if (error) std::rethrow_exception(error);
}

void TfrmMain::pbPreviewCopy() {
  RefuseWhileOutOfDate();
  QGuiApplication::clipboard()->setMimeData(ClipboardOffer(FSymbol, Look()).release());
  FHistory->Keep(ui->mmoText->toPlainText());
}

QString TfrmMain::PictureCommandLine() const {
  return PictureCommand(FSymbol, Look(), QStringLiteral("qr") + ExtensionForFilter(dlgSaveToFile->FilterIndex()));
}

void TfrmMain::CopyCommand() {
  RefuseWhileOutOfDate();
  QGuiApplication::clipboard()->setText(PictureCommandLine());
  FHistory->Keep(ui->mmoText->toPlainText());
}

void TfrmMain::ShowHistory() {
  THistoryDialog dialog(*FHistory, this);
  if (dialog.exec() == QDialog::Accepted) ui->mmoText->InsertAsPaste(dialog.Chosen(), true);
}

void TfrmMain::ScanScreen() {
  if (FSaveRunner.Running() || FPictureOpener.Running()) return;
  FScreenScan->Start(
      [this](const TScreenPicture& picture) { Guarded([this, &picture] { TakeScreenPicture(picture); }); });
}

void TfrmMain::TakeScreenPicture(const TScreenPicture& Picture) {
  if (!Picture.Error.isEmpty()) throw std::runtime_error(Picture.Error.toStdString());
  if (!Picture.File.isEmpty()) {
    OpenPictureFile(Picture.File);
    return;
  }
  if (Picture.Image.isNull()) return;  // given up
  const QImage image = Picture.Image;
  const auto read = FPictureOpener.Run(tr("Reading the screen…"), [image](const TReadBudget& Budget) {
    return TPictureReading::FromImage(image, Budget);
  });
  if (read) TakePictureText(*read);
}

void TfrmMain::FormKeyDown(int /*Key*/, Qt::KeyboardModifiers Shift) {
  if (!FAltRepaintDone && Shift.testFlag(Qt::AltModifier)) {
    InvalidateTree(this);
    FAltRepaintDone = true;
  }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) {
      const auto* key = static_cast<QKeyEvent*>(event);
      FormKeyDown(key->key(), key->modifiers());
      // Shift+F10 opens the focused control's context menu, as the Menu
      // key does.
      if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
        const QPoint at = widget->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &request);
        return true;
      }
    }
  }
  // The preview's own picture dropped back onto the window is not taken.
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* drop = static_cast<QDropEvent*>(event);
    if (widget && widget->window() == this && drop->mimeData() != nullptr &&
        drop->mimeData()->hasFormat(QString::fromLatin1(kOwnDragFormat))) {
      drop->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // An opening under way is given up.
  FPictureOpener.Cancel();
  if (FSaveRunner.Running()) {
    // The save is cancelled and the window closes when it has ended.
    FCloseAfterSave = true;
    FSaveRunner.Cancel();
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TfrmMain::OpenPicture() {
  // Qt's file dialogs open in the folder the last one showed; the first
  // one of the run, in the save dialog's (which is made when first used).
  const QString folder = std::exchange(FFileDialogShown, true) ? QString() : dlgSaveToFile->Folder();
  const QString name = QFileDialog::getOpenFileName(this, tr("Open Picture"), folder, TPictureReading::DialogFilter());
  if (!name.isEmpty()) OpenPictureFile(name);
}

void TfrmMain::OpenPictureFile(const QString& Name) {
  if (const auto read = FPictureOpener.Open(Name)) TakePictureText(*read);
}

void TfrmMain::TakePictureText(const TPictureText& Read) {
  if (!Read.Error.isEmpty()) throw std::runtime_error(Read.Error.toStdString());
  if (Read.Text.isEmpty()) throw std::runtime_error(TPictureReading::NoneFound().toStdString());
  ui->mmoText->InsertAsPaste(Read.Text, true);
  if (!Read.Note.isEmpty()) throw std::runtime_error(Read.Note.toStdString());
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  // Picture files only: the memo takes text itself.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void TfrmMain::dropEvent(QDropEvent* event) {
  if (OpenDroppedFile(*event->mimeData())) event->acceptProposedAction();
}

bool TfrmMain::OpenDroppedFile(const QMimeData& Offer) {
  for (const QUrl& url : Offer.urls()) {
    if (!url.isLocalFile()) continue;
    const QString name = url.toLocalFile();
    Guarded([this, &name] { OpenFile(name); });
    return true;
  }
  return false;
}

void TfrmMain::OpenFile(const QString& Name) {
  if (TPictureReading::IsPictureFile(Name)) {
    OpenPictureFile(Name);
    return;
  }
  const TPictureText read = TPictureReading::FromTextFile(Name);
  if (!read.Error.isEmpty()) throw std::runtime_error(read.Error.toStdString());
  ui->mmoText->InsertAsPaste(read.Text, true);
}

void TfrmMain::PastePicture() {
  const QMimeData* offer = QGuiApplication::clipboard()->mimeData();
  const std::optional<QString> text = offer != nullptr ? OfferedText(*offer, FPictureOpener) : std::nullopt;
  if (!text) throw std::runtime_error(tr("The clipboard holds no picture.").toStdString());
  ui->mmoText->InsertAsPaste(*text);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The initial text is shown from the start.
  if (!FEncodedOnce) Guarded([this] { RegenerateSymbol(); });
}

}  // namespace korvane
