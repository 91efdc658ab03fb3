#include "MainForm.h"

#include "ErrorBox.h"
#include "ui_MainForm.h"

#include "encoders/TextEncoders.h"
#include "render/PictureFile.h"
#include "render/QRGraphics.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTextCursor>

#include <cstring>

namespace {

// The extension a name without one gets from the save dialog's filter.
QString ExtensionForFilter(int filterIndex) {
  switch (filterIndex) {
    case 0:
    case 1: return QStringLiteral(".bmp");
    case 2: return QStringLiteral(".emf");
    case 3: return QStringLiteral(".jpg");
    case 4: return QStringLiteral(".png");
    case 5: return QStringLiteral(".svg");
    default: return QString();
  }
}

// All widgets below Widget, children before their parent, then Widget.
void InvalidateTree(QWidget* widget) {
  for (QObject* child : widget->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) InvalidateTree(w);
  }
  widget->update();
}

// The picture a saved file would hold, as an image for the clipboard.
QImage SymbolImage(const korvane::TQuillexQRCode& symbol, std::int32_t scale, std::int32_t corner) {
  korvane::TBitmap bitmap;
  korvane::SymbolToBitmap(bitmap, scale, symbol, korvane::clWhite, korvane::clBlack, corner);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_Mono);
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // bit 1 is white, as in the bitmap
  const auto rowBytes = static_cast<std::size_t>((bitmap.Width() + 7) / 8);
  for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(image.scanLine(y), bitmap.ScanLine(y), rowBytes);
  return image;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent, std::unique_ptr<TSaveDialog> Dialog)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmMain>()) {
  // FormCreate.
  ui->setupUi(this);
  dlgSaveToFile = Dialog ? std::move(Dialog) : std::make_unique<TQtSaveDialog>(this);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  korvane::RegisterTextEncoders(FSymbol);

  ui->pbPreview->SetOnPaint([this](QPainter& painter) { pbPreviewPaint(painter); });
  connect(ui->mmoText, &QPlainTextEdit::textChanged, this, [this] { Guarded([this] { mmoTextChange(); }); });
  // The quiet-zone box changes by typing (its line edit, also when emptied)
  // and by stepping (the spin box): both reach the handler, which acts once
  // per change of the text.
  const auto quietZoneChange = [this] { Guarded([this] { edtQuietZoneChange(); }); };
  connect(ui->edtQuietZone, &QSpinBox::textChanged, this, quietZoneChange);
  connect(ui->edtQuietZone->findChild<QLineEdit*>(), &QLineEdit::textChanged, this, quietZoneChange);
  connect(ui->edtCornerThickness, &QSpinBox::textChanged, this,
          [this] { Guarded([this] { edtCornerThicknessChange(); }); });
  connect(ui->btnSaveToFile, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveToFileClick(); }); });
  auto* save = new QShortcut(QKeySequence::Save, this);
  connect(save, &QShortcut::activated, this, [this] { Guarded([this] { btnSaveToFileClick(); }); });
  connect(ui->pbPreview, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Копировать")), &QAction::triggered, this,
            [this] { Guarded([this] { pbPreviewCopy(); }); });
    menu.exec(ui->pbPreview->mapToGlobal(at));
  });
  // Key preview: the window sees every key before its controls.
  qApp->installEventFilter(this);
}

TfrmMain::~TfrmMain() = default;

std::u16string TfrmMain::MemoText() const {
  const QString text = ui->mmoText->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  return text.toStdU16String();
}

void TfrmMain::mmoTextChange() {
  if (static_cast<int>(MemoText().size()) > kMaxMemoLength) {
    // The memo holds at most 1500 characters (a line break counts two): what
    // was just typed or pasted is cut back to fit.
    const QSignalBlocker blocker(ui->mmoText);
    QTextCursor cursor = ui->mmoText->textCursor();
    if (cursor.position() == 0) cursor.movePosition(QTextCursor::End);
    while (static_cast<int>(MemoText().size()) > kMaxMemoLength && cursor.position() > 0) {
      cursor.deletePreviousChar();
      ui->mmoText->setTextCursor(cursor);
    }
  }
  RegenerateSymbol();
}

void TfrmMain::edtQuietZoneChange() {
  const QString text = ui->edtQuietZone->findChild<QLineEdit*>()->text();
  if (text == FQuietZoneText) return;
  FQuietZoneText = text;
  RegenerateSymbol();
}

void TfrmMain::edtCornerThicknessChange() { ui->pbPreview->repaint(); }

std::int32_t TfrmMain::QuietZoneSetting() const {
  // The text as it stands, so that an emptied box counts as 4 at once.
  bool ok = false;
  const int value = ui->edtQuietZone->findChild<QLineEdit*>()->text().toInt(&ok);
  return ok ? value : 4;
}

std::int32_t TfrmMain::CornerThickness() const { return ui->edtCornerThickness->value(); }

std::int32_t TfrmMain::ScaleToSave() const { return ui->edtScaleToSave->value(); }

void TfrmMain::RegenerateSymbol() {
  FEncodedOnce = true;
  FSymbol.BeginUpdate();
  FSymbol.SetData(MemoText());
  FSymbol.SetEncoding(0);
  FSymbol.SetErrorCorrectionLevel(0);
  FSymbol.SetQuietZone(QuietZoneSetting());
  try {
    FSymbol.EndUpdate(true);
  } catch (...) {
    // The preview keeps showing the last symbol that fitted.
    ui->pbPreview->repaint();
    throw;
  }
  ui->pbPreview->repaint();
}

void TfrmMain::pbPreviewPaint(QPainter& Painter) {
  // Drawn in whole device pixels: on a scaled screen the picture is made at
  // the screen's resolution and shown one to one, never smoothed.
  const qreal ratio = ui->pbPreview->devicePixelRatioF();
  const int width = qRound(ui->pbPreview->width() * ratio);
  const int height = qRound(ui->pbPreview->height() * ratio);
  korvane::TBitmap bitmap;
  bitmap.SetSize(width, height);
  {
    korvane::TBitmapCanvas canvas(bitmap);
    canvas.Pen().Color = korvane::clBlack;
    canvas.Brush().Color = korvane::clWhite;
    korvane::DrawSymbol(canvas, korvane::TRect{0, 0, width, height}, FSymbol, qRound(CornerThickness() * ratio),
                        korvane::kDrawStretchedBitmap, true);
  }
  QImage image(bitmap.ScanLine(0), width, height, static_cast<qsizetype>(bitmap.RowBytes()), QImage::Format_RGB888);
  image.setDevicePixelRatio(ratio);
  Painter.drawImage(QPointF(0, 0), image);
}

void TfrmMain::btnSaveToFileClick() {
  if (!dlgSaveToFile->Execute()) return;
  QString name = dlgSaveToFile->FileName();
  if (korvane::PictureExtension(name.toStdString()).empty()) {
    const QString confirmed = name;
    name += ExtensionForFilter(dlgSaveToFile->FilterIndex());
    dlgSaveToFile->SetFileName(name);
    if (name != confirmed && QFileInfo::exists(name) && !dlgSaveToFile->ConfirmOverwrite(name)) return;
  }
  korvane::SaveSymbolToFile(FSymbol, name.toStdString(), ScaleToSave(), CornerThickness());
}

void TfrmMain::pbPreviewCopy() {
  const QImage image = SymbolImage(FSymbol, ScaleToSave(), CornerThickness());
  QGuiApplication::clipboard()->setImage(image);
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
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The initial text is shown from the start.
  if (!FEncodedOnce) Guarded([this] { RegenerateSymbol(); });
}
