#include "MainForm.h"

#include "Accessibility.h"
#include "Checkerboard.h"
#include "Colour.h"
#include "ErrorBox.h"
#include "PictureText.h"
#include "Printing.h"
#include "ReadabilityMark.h"
#include "SymbolStatus.h"
#include "Templates.h"
#include "ui_MainForm.h"

#include "encoders/TextEncoders.h"
#include "render/drawing/BandProgress.h"
#include "render/drawing/QRGraphics.h"
#include "render/writers/PictureFile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace korvane {

namespace {

// The extension a name without one gets from the save dialog's filter: the
// first of its format's (index 0, no choice, counts as the first filter);
// none for an index out of range.
QString ExtensionForFilter(int filterIndex) {
  const auto& formats = korvane::kPictureFormats;
  if (filterIndex < 0 || filterIndex > static_cast<int>(formats.size())) return QString();
  const std::string_view extension = formats[static_cast<std::size_t>(std::max(filterIndex, 1) - 1)].Extensions[0];
  return QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
}

// A format's MIME type, as the clipboard and drags name it.
QString MimeType(korvane::TPictureFormat format) {
  const std::string_view type = korvane::PictureFormatInfo(format).MimeType;
  return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size()));
}

// All widgets below Widget, children before their parent, then Widget.
void InvalidateTree(QWidget* widget) {
  for (QObject* child : widget->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) InvalidateTree(w);
  }
  widget->update();
}

// The picture a saved file would hold, as an image.
QImage SymbolImage(const korvane::TQuillexQRCode& symbol, std::int32_t scale, std::int32_t corner,
                   const QColor& foreground, const QColor& background) {
  korvane::TBitmap bitmap;
  korvane::SymbolToBitmap(bitmap, scale, symbol, korvane::clWhite, korvane::clBlack, corner);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_Mono);
  image.setColorTable({foreground.rgba(), background.rgba()});  // bit 1 is light, as in the bitmap
  const auto rowBytes = static_cast<std::size_t>((bitmap.Width() + 7) / 8);
  for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(image.scanLine(y), bitmap.ScanLine(y), rowBytes);
  return image;
}

// Keys of the kept settings.
const QString kKeyDotSize = QStringLiteral("Symbol/DotSize");
const QString kKeyQuietZone = QStringLiteral("Symbol/QuietZone");
const QString kKeyCorner = QStringLiteral("Symbol/CornerThickness");
const QString kKeyLevel = QStringLiteral("Symbol/ErrorCorrectionLevel");
const QString kKeyEncoding = QStringLiteral("Symbol/Encoding");
const QString kKeyMicro = QStringLiteral("Symbol/Micro");
const QString kKeySymbolVersion = QStringLiteral("Symbol/Version");
const QString kKeyMask = QStringLiteral("Symbol/Mask");
const QString kKeySaveFolder = QStringLiteral("Save/Folder");
const QString kKeySaveFilter = QStringLiteral("Save/Filter");
const QString kKeyPrintSize = QStringLiteral("Print/Size");
const QString kKeyForeground = QStringLiteral("Colours/Foreground");
const QString kKeyBackground = QStringLiteral("Colours/Background");

// The settings of a picture at a dot size and corner thickness in the
// window's colours: the foreground opaque; the background with its opacity
// for the formats that keep one (PNG and SVG), over white for the others.
korvane::TPictureSettings PictureSettings(std::int32_t scale, std::int32_t corner, const QColor& foreground,
                                          const QColor& background, bool keepsOpacity) {
  korvane::TPictureSettings settings;
  settings.Scale = scale;
  settings.CornerThickness = corner;
  settings.Foreground = korvane::ToColor(OverWhite(foreground));
  settings.Background = korvane::ToColor(keepsOpacity ? background : OverWhite(background));
  return settings;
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

// The largest side of the picture the clipboard gets.
constexpr std::int32_t kClipboardSide = 4096;
// The smallest dot size of a copied or dragged picture, so that what it is
// dropped into gets modules it can see.
constexpr std::int32_t kMinPasteScale = 4;

// The dot size and corner thickness of a copied or dragged PNG: the dot
// size, raised to kMinPasteScale and lowered to the largest whole size
// whose picture is at most kClipboardSide pixels a side, the corner line in
// proportion.
std::pair<std::int32_t, std::int32_t> PasteScale(std::int32_t scale, std::int32_t corner, std::int32_t modules) {
  std::int32_t pasteScale = std::max(scale, kMinPasteScale);
  const auto cornerAt = [scale, corner](std::int32_t at) {
    return corner == 0 ? 0 : std::max(1, (corner * at + scale / 2) / scale);
  };
  while (pasteScale > 1 && modules * pasteScale + 2 * cornerAt(pasteScale) > kClipboardSide) --pasteScale;
  return {pasteScale, cornerAt(pasteScale)};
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
const QColor kOutOfDateWash(0xF0, 0xF0, 0xF0, 0xB0);

// The marker format of the preview's own drags, which the window does not
// take back.
const QString kOwnDragFormat = QStringLiteral("application/x-korvane-symbol");

// The bytes of the picture of symbol in a format.
QByteArray PictureBytes(const korvane::TQuillexQRCode& symbol, korvane::TPictureFormat format,
                        const korvane::TPictureSettings& settings) {
  std::vector<std::uint8_t> bytes;
  korvane::TVectorSink sink(bytes);
  korvane::WriteSymbolPicture(sink, symbol, format, settings);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QIcon TfrmMain::ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/korvane-%1.png").arg(size), QSize(size, size));
  }
  // Larger sizes from the drawing itself, when Qt has its SVG reader.
  QImageReader drawing(QStringLiteral(":/korvane.svg"));
  if (drawing.canRead()) {
    drawing.setScaledSize(QSize(512, 512));
    const QImage large = drawing.read();
    if (!large.isNull()) icon.addPixmap(QPixmap::fromImage(large));
  }
  return icon;
}

TfrmMain::TfrmMain(QWidget* parent, std::unique_ptr<TSaveDialog> Dialog)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmMain>()) {
  // FormCreate. The accessibility factory comes first: Qt makes a
  // control's accessible interface as soon as its name is set.
  InstallAccessibility();
  ui->setupUi(this);
  ui->mmoText->SetMaxLength(kMaxMemoLength);
  InstallTemplates(*this, *ui->mmoText, *ui->cbxEncoding);
  setWindowIcon(ProgramIcon());
  dlgSaveToFile = Dialog ? std::move(Dialog) : std::make_unique<TQtSaveDialog>(this);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  korvane::RegisterTextEncoders(FSymbol);
  FillSymbolChoices();
  FSettings = std::make_unique<QSettings>(SettingsFileName(), QSettings::IniFormat);
  LoadSettings();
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
        PictureSettings(ScaleToSave(), CornerThickness(), FForeground, FBackground, true)};
  });
  FReadability->SetOnShow([this] { ShowStatus(); });
  connect(ui->edtScaleToSave, &QSpinBox::valueChanged, this, [this] { FReadability->Changed(); });
  // Pictures pasted into the memo or dropped on it go in as their text.
  ui->mmoText->SetPictureReader([](const QMimeData& offer) -> std::optional<QString> {
    const auto read = TPictureReading::FromMimeData(offer);
    if (!read) return std::nullopt;
    if (!read->Error.isEmpty() || read->Text.isEmpty()) {
      ShowException(
          std::runtime_error((read->Error.isEmpty() ? TPictureReading::NoneFound() : read->Error).toStdString()));
      return QString();
    }
    return read->Text;
  });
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
  // The boxes are kept as they change.
  connect(ui->edtScaleToSave, &QSpinBox::valueChanged, this, [this](int value) { Keep(kKeyDotSize, value); });
  connect(ui->edtQuietZone, &QSpinBox::valueChanged, this, [this](int value) { Keep(kKeyQuietZone, value); });
  connect(ui->edtCornerThickness, &QSpinBox::valueChanged, this, [this](int value) { Keep(kKeyCorner, value); });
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
  // only on the preview, where Ctrl+C does not copy text), and the
  // preview's context menu lists them all in this order.
  AddCommand(tr("Copy"), QKeySequence::Copy, &TfrmMain::pbPreviewCopy, ui->pbPreview);
  AddCommand(tr("Save..."), QKeySequence::Save, &TfrmMain::btnSaveToFileClick);
  AddCommand(tr("Open Picture..."), QKeySequence::Open, &TfrmMain::OpenPicture);
  FCommands.push_back(nullptr);
  AddCommand(tr("Print..."), QKeySequence::Print, &TfrmMain::PrintSymbolDialog);
  AddCommand(tr("Print Preview..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &TfrmMain::PrintPreviewDialog);
  FCommands.push_back(nullptr);
  AddCommand(tr("Restore Defaults"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &TfrmMain::RestoreDefaults);
  AddCommand(tr("About Korvane"), QKeySequence::HelpContents, &TfrmMain::ShowAbout);
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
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

QAction* TfrmMain::AddCommand(const QString& Text, const QKeySequence& Keys, void (TfrmMain::*Handler)(),
                              QWidget* Scope) {
  auto* command = new QAction(Text, this);
  command->setShortcut(Keys);
  command->setShortcutContext(Scope != nullptr ? Qt::WidgetShortcut : Qt::WindowShortcut);
  (Scope != nullptr ? Scope : this)->addAction(command);
  connect(command, &QAction::triggered, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
  FCommands.push_back(command);
  return command;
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

void TfrmMain::RegenerateSymbol() {
  if (FSaving) {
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
  } catch (...) {
    // The preview keeps showing the last symbol that fitted, greyed: it is
    // not what the text and settings make, and nothing takes it away.
    FEncodeError = std::current_exception();
    ui->pbPreview->setAccessibleDescription(tr("Out of date: the text does not fit"));
    ui->pbPreview->repaint();
    ShowStatus();
    throw;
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
  const QString text = TSymbolStatus::Text(FSymbol);
  const QString lost = TSymbolStatus::LostWarning(FSymbol);
  // The readability mark, once a check has given one, ends the line.
  const QString mark = FReadability ? FReadability->Label()->text() : QString();
  const QString separator = QStringLiteral(" · ");
  const QString ending = mark.isEmpty() ? QString() : separator + mark;
  // The whole line is also the tooltip and the accessible name.
  const QString whole = (lost.isEmpty() ? text : text + separator + lost) + ending;
  ui->lblStatus->setToolTip(whole);
  ui->lblStatus->setAccessibleName(whole);
  if (lost.isEmpty()) {
    ui->lblStatus->setTextFormat(Qt::PlainText);
    ui->lblStatus->setText(whole);
    return;
  }
  // The characters the encoding could not carry, in the colour of a warning.
  ui->lblStatus->setTextFormat(Qt::RichText);
  ui->lblStatus->setText(text.toHtmlEscaped() + separator +
                         QStringLiteral("<span style=\"color:%1\">%2</span>")
                             .arg(QColor(TSymbolStatus::kWarningColour).name(), lost.toHtmlEscaped()) +
                         ending.toHtmlEscaped());
}

void TfrmMain::cbxErrorCorrectionLevelChange() {
  Keep(kKeyLevel, ui->cbxErrorCorrectionLevel->currentIndex());
  if (!FLoadingSettings) RegenerateSymbol();
}

void TfrmMain::cbxEncodingChange() {
  Keep(kKeyEncoding, ui->cbxEncoding->currentIndex());
  if (!FLoadingSettings) RegenerateSymbol();
}

void TfrmMain::chkMicroChange() {
  Keep(kKeyMicro, ui->chkMicro->isChecked() ? 1 : 0);
  {
    // One symbol for the new kind, once its choices are in place.
    const QSignalBlocker version(ui->cbxSymbolVersion);
    const QSignalBlocker mask(ui->cbxMask);
    FillSymbolChoices();
  }
  Keep(kKeySymbolVersion, ui->cbxSymbolVersion->currentIndex());
  Keep(kKeyMask, ui->cbxMask->currentIndex());
  if (!FLoadingSettings) RegenerateSymbol();
}

void TfrmMain::cbxSymbolVersionChange() {
  Keep(kKeySymbolVersion, ui->cbxSymbolVersion->currentIndex());
  if (!FLoadingSettings) RegenerateSymbol();
}

void TfrmMain::cbxMaskChange() {
  Keep(kKeyMask, ui->cbxMask->currentIndex());
  if (!FLoadingSettings) RegenerateSymbol();
}

void TfrmMain::FillSymbolChoices() {
  const bool micro = ui->chkMicro->isChecked();
  const auto fill = [](QComboBox* Box, const QStringList& Choices) {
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
}

QString TfrmMain::SettingsFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/korvane/korvane.ini");
}

void TfrmMain::Keep(const QString& Key, const QVariant& Value) {
  if (FLoadingSettings) return;
  FSettings->setValue(Key, Value);
  FSettings->sync();
  ReportUnkeptSettings();
}

void TfrmMain::ReportUnkeptSettings() {
  if (FSettings->status() != QSettings::AccessError || FSettingsUnkeptShown) return;
  FSettingsUnkeptShown = true;
  QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                       tr("The settings cannot be kept: \"%1\" cannot be written. The window goes on with them, but "
                          "the next start will not have them.")
                           .arg(SettingsFileName()));
}

void TfrmMain::LoadSettings() {
  // Only values that are whole numbers within their control's range are
  // taken: anything else in the file leaves the default.
  FLoadingSettings = true;
  const auto number = [this](const QString& key, int low, int high) -> std::optional<int> {
    bool ok = false;
    const int value = FSettings->value(key).toInt(&ok);
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
  };
  for (auto [key, box] : {std::pair{kKeyDotSize, ui->edtScaleToSave}, std::pair{kKeyQuietZone, ui->edtQuietZone},
                          std::pair{kKeyCorner, ui->edtCornerThickness}}) {
    if (const auto value = number(key, box->minimum(), box->maximum())) box->setValue(*value);
  }
  // Micro QR first: it decides the version and mask boxes' choices.
  if (const auto micro = number(kKeyMicro, 0, 1)) ui->chkMicro->setChecked(*micro == 1);
  FillSymbolChoices();
  for (auto [key, chooser] :
       {std::pair{kKeyLevel, ui->cbxErrorCorrectionLevel}, std::pair{kKeyEncoding, ui->cbxEncoding},
        std::pair{kKeySymbolVersion, ui->cbxSymbolVersion}, std::pair{kKeyMask, ui->cbxMask}}) {
    if (const auto value = number(key, 0, chooser->count() - 1)) chooser->setCurrentIndex(*value);
  }
  if (const QString folder = FSettings->value(kKeySaveFolder).toString(); !folder.isEmpty()) {
    dlgSaveToFile->SetFolder(folder);
  }
  if (const auto filter = number(kKeySaveFilter, 1, static_cast<int>(SaveFilters().size()))) {
    dlgSaveToFile->SetFilterIndex(*filter);
  }
  for (auto [key, colour] : {std::pair{kKeyForeground, &FForeground}, std::pair{kKeyBackground, &FBackground}}) {
    const QString name = FSettings->value(key).toString();
    if (name.startsWith(u'#') && QColor::isValidColorName(name)) *colour = QColor::fromString(name);
  }
  bool ok = false;
  const double size = FSettings->value(kKeyPrintSize).toDouble(&ok);
  if (ok && size >= kMinPrintSize && size <= kMaxPrintSize) FPrintSize = size;
  FLoadingSettings = false;
}

void TfrmMain::RestoreDefaults() {
  if (FSaving) return;
  QMessageBox question(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                       tr("Restore every setting to its default? The text stays as it is."), QMessageBox::NoButton,
                       this);
  QPushButton* restore = question.addButton(tr("Restore"), QMessageBox::AcceptRole);
  question.addButton(QMessageBox::Cancel);
  question.setDefaultButton(restore);
  question.exec();
  if (question.clickedButton() != restore) return;
  FLoadingSettings = true;
  ui->edtScaleToSave->setValue(1);
  ui->edtCornerThickness->setValue(1);
  ui->cbxErrorCorrectionLevel->setCurrentIndex(0);
  ui->cbxEncoding->setCurrentIndex(0);
  ui->chkMicro->setChecked(false);
  FillSymbolChoices();
  ui->cbxSymbolVersion->setCurrentIndex(0);
  ui->cbxMask->setCurrentIndex(0);
  ui->edtQuietZone->setValue(4);
  dlgSaveToFile->Reset();
  FPrintSize = kDefaultPrintSize;
  FForeground = Qt::black;
  FBackground = Qt::white;
  ShowColours();
  FSettings->clear();
  FSettings->sync();
  ReportUnkeptSettings();
  FLoadingSettings = false;
  RegenerateSymbol();
}

void TfrmMain::SetColours(const QColor& Foreground, const QColor& Background) {
  FForeground = Foreground.isValid() ? Foreground : QColor(Qt::black);
  FBackground = Background.isValid() ? Background : QColor(Qt::white);
  Keep(kKeyForeground, FForeground.name(QColor::HexArgb));
  Keep(kKeyBackground, FBackground.name(QColor::HexArgb));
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
  const QString warning = TSymbolStatus::ColourWarning(FForeground, FBackground);
  if (!warning.isEmpty()) QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), warning);
}

void TfrmMain::SetPrintSize(double Millimetres) {
  FPrintSize = std::clamp(Millimetres, kMinPrintSize, kMaxPrintSize);
  Keep(kKeyPrintSize, FPrintSize);
}

void TfrmMain::PrintSymbolDialog() {
  RefuseWhileOutOfDate();
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  // The symbol's size, on a page of the dialog's own.
  QWidget page;
  page.setWindowTitle(tr("Symbol"));
  auto* layout = new QFormLayout(&page);
  auto* size = new QDoubleSpinBox(&page);
  size->setObjectName(QStringLiteral("edtPrintSize"));
  size->setRange(kMinPrintSize, kMaxPrintSize);
  size->setDecimals(1);
  size->setSuffix(tr(" mm"));
  size->setValue(FPrintSize);
  layout->addRow(tr("Size with the quiet zone:"), size);
  // Or a sheet of copies: columns x rows of them on the page.
  auto* sheet = new QGroupBox(tr("Sheet of labels"), &page);
  sheet->setObjectName(QStringLiteral("grpLabelSheet"));
  sheet->setCheckable(true);
  sheet->setChecked(false);
  auto* grid = new QHBoxLayout(sheet);
  auto* columns = new QSpinBox(sheet);
  auto* rows = new QSpinBox(sheet);
  for (auto [box, name, count, tip] :
       {std::tuple{columns, "edtSheetColumns", 3, tr("Columns")}, std::tuple{rows, "edtSheetRows", 8, tr("Rows")}}) {
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(1, 50);
    box->setValue(count);
    box->setAccessibleName(tip);
    box->setToolTip(tip);
  }
  auto* gridLabel = new QLabel(tr("Columns × rows:"), sheet);
  gridLabel->setBuddy(columns);
  grid->addWidget(gridLabel);
  grid->addWidget(columns);
  grid->addWidget(new QLabel(QStringLiteral("×"), sheet));
  grid->addWidget(rows);
  grid->addStretch();
  layout->addRow(sheet);
  dialog.setOptionTabs({&page});
  if (dialog.exec() != QDialog::Accepted) return;
  SetPrintSize(size->value());
  if (sheet->isChecked()) {
    PrintSheet(printer, columns->value(), rows->value());
  } else {
    Print(printer);
  }
}

bool TfrmMain::PrintSheet(QPrinter& Printer, int Columns, int Rows) {
  RefuseWhileOutOfDate();
  if (SheetSymbolRects(Printer, FSymbol, FPrintSize, Columns, Rows).empty()) {
    const QSizeF cell = SheetCellSize(Printer, Columns, Rows);
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                         tr("The symbol does not fit into a cell of %1 × %2 mm even at one dot a module: choose "
                            "fewer columns or rows.")
                             .arg(QLocale().toString(cell.width(), 'f', 1), QLocale().toString(cell.height(), 'f', 1)));
    return false;
  }
  return PrintSymbolSheet(Printer, FSymbol, FPrintSize, Columns, Rows, OverWhite(FForeground), OverWhite(FBackground));
}

bool TfrmMain::Print(QPrinter& Printer) {
  RefuseWhileOutOfDate();
  double side = FPrintSize;
  if (!PrintFitsPaper(Printer, FSymbol, side)) {
    // Cut at the paper's edge, the quiet zone would be lost: the largest
    // size that keeps it whole is offered instead.
    const QRectF paper = Printer.paperRect(QPrinter::Millimeter);
    const double largest = LargestPrintSize(Printer);
    QMessageBox warning(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                        tr("A symbol of %1 mm with its quiet zone does not fit on the paper (%2 × %3 mm). The "
                           "largest that fits is %4 mm.")
                            .arg(QLocale().toString(side, 'f', 1), QLocale().toString(paper.width(), 'f', 0),
                                 QLocale().toString(paper.height(), 'f', 0), QLocale().toString(largest, 'f', 1)),
                        QMessageBox::NoButton, this);
    QPushButton* smaller =
        warning.addButton(tr("Print at %1 mm").arg(QLocale().toString(largest, 'f', 1)), QMessageBox::AcceptRole);
    warning.addButton(QMessageBox::Cancel);
    warning.setDefaultButton(smaller);
    warning.exec();
    if (warning.clickedButton() != smaller) return false;
    side = largest;
  }
  return PrintSymbol(Printer, FSymbol, side, OverWhite(FForeground), OverWhite(FBackground));
}

void TfrmMain::PrintPreviewDialog() {
  RefuseWhileOutOfDate();
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, this);
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
    PrintSymbol(*target, FSymbol, FPrintSize, OverWhite(FForeground), OverWhite(FBackground));
  });
  dialog.exec();
}

std::unique_ptr<QMimeData> TfrmMain::DragData() {
  RefuseWhileOutOfDate();
  auto offer = std::make_unique<QMimeData>();
  const auto [scale, corner] =
      PasteScale(ScaleToSave(), CornerThickness(), std::max(FSymbol.Columns(), FSymbol.Rows()));
  const QByteArray png = PictureBytes(FSymbol, korvane::TPictureFormat::pfPng,
                                      PictureSettings(scale, corner, FForeground, FBackground, true));
  offer->setData(MimeType(korvane::TPictureFormat::pfPng), png);
  offer->setImageData(SymbolImage(FSymbol, scale, corner, FForeground, FBackground));
  // File managers and editors that take files get one, in a folder that
  // lives as long as the window.
  if (!FDragFolder) FDragFolder = std::make_unique<QTemporaryDir>();
  if (FDragFolder->isValid()) {
    const QString name = FDragFolder->filePath(QStringLiteral("qrcode.png"));
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size() && file.flush()) {
      offer->setUrls({QUrl::fromLocalFile(name)});
    }
  }
  offer->setData(kOwnDragFormat, QByteArray());
  return offer;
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
      FSymbol, width, height, transparent ? korvane::clWhite : korvane::ToColor(OverWhite(FBackground)),
      transparent ? korvane::clBlack : korvane::ToColor(OverWhite(FForeground)), qRound(CornerThickness() * ratio));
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
  if (FSaving) return;
  RefuseWhileOutOfDate();
  if (!dlgSaveToFile->Execute()) return;
  QString name = dlgSaveToFile->FileName();
  Keep(kKeySaveFolder, QFileInfo(name).absolutePath());
  Keep(kKeySaveFilter, dlgSaveToFile->FilterIndex());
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
  // The picture is written on a thread of its own while the window goes on
  // (a large JPEG takes seconds). The symbol object is not changed
  // meanwhile: a change of the text or the quiet zone waits for the end of
  // the save. A save that lasts is shown in a progress dialog with a Cancel
  // button; cancelling removes the unfinished file and leaves a file that
  // was there as it was.
  struct TJob {
    std::atomic<std::int64_t> RowsDrawn{0};
    std::atomic<std::int32_t> Rows{0};
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> Done{false};
    std::exception_ptr Error;
  };
  TJob job;
  const std::filesystem::path path = Name.toStdString();
  const std::int32_t scale = ScaleToSave();
  const std::int32_t corner = CornerThickness();
  const auto format = korvane::PictureFormatForExtension(korvane::PictureExtension(Name.toStdString()));
  const bool keepsOpacity = format && korvane::PictureFormatHasAlpha(*format);
  const korvane::TPictureSettings settings = PictureSettings(scale, corner, FForeground, FBackground, keepsOpacity);

  QProgressDialog progress(tr("Saving \"%1\"…").arg(QFileInfo(Name).fileName()), tr("Cancel"), 0, 0, this);
  progress.setWindowTitle(QGuiApplication::applicationDisplayName());
  progress.setWindowModality(Qt::WindowModal);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  progress.setMinimumDuration(static_cast<int>(FProgressDelay.count()));
  // Shown after the delay whether or not bands are reported (a metafile
  // has none).
  QTimer showLater;
  showLater.setSingleShot(true);
  connect(&showLater, &QTimer::timeout, &progress, [&progress] { progress.show(); });
  showLater.start(FProgressDelay);
  QTimer poll;
  // Cancel hides the dialog at once; the thread stops at its next band.
  connect(&progress, &QProgressDialog::canceled, this, [&job, &poll, &showLater] {
    job.Cancelled = true;
    poll.stop();
    showLater.stop();
  });
  connect(&poll, &QTimer::timeout, this, [&job, &progress] {
    if (const std::int32_t rows = job.Rows; rows > 0) {
      progress.setMaximum(rows);
      progress.setValue(static_cast<int>(std::min<std::int64_t>(job.RowsDrawn, rows - 1)));
    }
  });
  poll.start(50);

  QEventLoop wait;
  FSaving = true;
  FSaveCancel = &job.Cancelled;
  {
    std::jthread worker([&] {
      const korvane::TBandObserverScope observer([&job](std::int32_t bandRows, std::int32_t rows) {
        job.Rows = rows;
        job.RowsDrawn += bandRows;
        if (job.Cancelled) throw korvane::EPictureCancelled();
      });
      try {
        if (job.Cancelled) throw korvane::EPictureCancelled();
        korvane::SaveSymbolToFile(FSymbol, path, settings);
      } catch (...) {
        job.Error = std::current_exception();
      }
      job.Done = true;
      QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!job.Done) wait.exec();
    // The wait can end first when the application is quitting: the save is
    // then cancelled, and leaving this block waits for the thread to stop.
    if (!job.Done) job.Cancelled = true;
  }
  FSaving = false;
  FSaveCancel = nullptr;
  showLater.stop();
  poll.stop();
  progress.close();

  if (FRegenerateAfterSave) {
    FRegenerateAfterSave = false;
    Guarded([this] { RegenerateSymbol(); });
  }
  if (FCloseAfterSave) QTimer::singleShot(0, this, &QWidget::close);
  if (job.Error) {
    try {
      std::rethrow_exception(job.Error);
    } catch (const korvane::EPictureCancelled&) {
      // The user asked for it: nothing to report.
    }
  }
}

void TfrmMain::pbPreviewCopy() {
  // Programs that take pictures get a PNG at the dot size PasteScale makes
  // of the window's (at least kMinPasteScale, at most kClipboardSide pixels
  // a side); programs that take vectors get the SVG at the dot size itself.
  RefuseWhileOutOfDate();
  const std::int32_t scale = ScaleToSave();
  const std::int32_t corner = CornerThickness();
  const auto [copyScale, copyCorner] = PasteScale(scale, corner, std::max(FSymbol.Columns(), FSymbol.Rows()));
  auto offer = std::make_unique<QMimeData>();
  const QByteArray png = PictureBytes(FSymbol, korvane::TPictureFormat::pfPng,
                                      PictureSettings(copyScale, copyCorner, FForeground, FBackground, true));
  offer->setData(MimeType(korvane::TPictureFormat::pfPng), png);
  offer->setData(MimeType(korvane::TPictureFormat::pfSvg),
                 PictureBytes(FSymbol, korvane::TPictureFormat::pfSvg,
                              PictureSettings(scale, corner, FForeground, FBackground, true)));
  offer->setImageData(SymbolImage(FSymbol, copyScale, copyCorner, FForeground, FBackground));
  QGuiApplication::clipboard()->setMimeData(offer.release());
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
        drop->mimeData()->hasFormat(kOwnDragFormat)) {
      drop->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (FSaving) {
    // The save is cancelled and the window closes when it has ended.
    FCloseAfterSave = true;
    if (FSaveCancel != nullptr) *FSaveCancel = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TfrmMain::OpenPicture() {
  const QString name =
      QFileDialog::getOpenFileName(this, tr("Open Picture"), QString(), TPictureReading::DialogFilter());
  if (!name.isEmpty()) OpenPictureFile(name);
}

void TfrmMain::OpenPictureFile(const QString& Name) {
  const TPictureText read = TPictureReading::FromFile(Name);
  if (!read.Error.isEmpty()) throw std::runtime_error(read.Error.toStdString());
  if (read.Text.isEmpty()) throw std::runtime_error(TPictureReading::NoneFound().toStdString());
  ui->mmoText->InsertAsPaste(read.Text, true);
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
  if (OpenDroppedPicture(*event->mimeData())) event->acceptProposedAction();
}

bool TfrmMain::OpenDroppedPicture(const QMimeData& Offer) {
  for (const QUrl& url : Offer.urls()) {
    if (!url.isLocalFile()) continue;
    const QString name = url.toLocalFile();
    Guarded([this, &name] { OpenPictureFile(name); });
    return true;
  }
  return false;
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The initial text is shown from the start.
  if (!FEncodedOnce) Guarded([this] { RegenerateSymbol(); });
}

}  // namespace korvane
