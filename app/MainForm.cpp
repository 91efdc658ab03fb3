#include "MainForm.h"

#include "ErrorBox.h"
#include "ui_MainForm.h"

#include "encoders/TextEncoders.h"
#include "render/BandProgress.h"
#include "render/PictureFile.h"
#include "render/QRGraphics.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <thread>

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

// The picture a saved file would hold, as an image.
QImage SymbolImage(const korvane::TQuillexQRCode& symbol, std::int32_t scale, std::int32_t corner) {
  korvane::TBitmap bitmap;
  korvane::SymbolToBitmap(bitmap, scale, symbol, korvane::clWhite, korvane::clBlack, corner);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_Mono);
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // bit 1 is white, as in the bitmap
  const auto rowBytes = static_cast<std::size_t>((bitmap.Width() + 7) / 8);
  for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(image.scanLine(y), bitmap.ScanLine(y), rowBytes);
  return image;
}

// The largest side of the picture the clipboard gets.
constexpr std::int32_t kClipboardSide = 4096;

// The bytes of the picture of symbol in a format.
QByteArray PictureBytes(const korvane::TQuillexQRCode& symbol, korvane::TPictureFormat format, std::int32_t scale,
                        std::int32_t corner) {
  std::vector<std::uint8_t> bytes;
  korvane::TVectorSink sink(bytes);
  korvane::WriteSymbolPicture(sink, symbol, format, scale, corner);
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
  // FormCreate.
  ui->setupUi(this);
  ui->mmoText->SetMaxLength(kMaxMemoLength);
  setWindowIcon(ProgramIcon());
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
  // When focus leaves a box (or Return is pressed in it), the box shows its
  // last valid value again, without a change signal: what it shows then is
  // what the symbol and the saves use.
  connect(ui->edtQuietZone, &QAbstractSpinBox::editingFinished, this, quietZoneChange);
  const auto cornerChange = [this] { Guarded([this] { edtCornerThicknessChange(); }); };
  connect(ui->edtCornerThickness, &QSpinBox::textChanged, this, cornerChange);
  connect(ui->edtCornerThickness, &QAbstractSpinBox::editingFinished, this, cornerChange);
  connect(ui->btnSaveToFile, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveToFileClick(); }); });
  auto* save = new QShortcut(QKeySequence::Save, this);
  connect(save, &QShortcut::activated, this, [this] { Guarded([this] { btnSaveToFileClick(); }); });
  // The preview takes the focus (by Tab or a click) and copies with Ctrl+C.
  ui->pbPreview->setFocusPolicy(Qt::StrongFocus);
  ui->pbPreview->setAccessibleName(tr("QR Code preview"));
  ui->pbPreview->setAccessibleDescription(tr("Ctrl+C copies the picture"));
  auto* copy = new QShortcut(QKeySequence::Copy, ui->pbPreview, nullptr, nullptr, Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, [this] { Guarded([this] { pbPreviewCopy(); }); });
  connect(ui->pbPreview, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    QAction* action = menu.addAction(tr("Copy"));
    action->setShortcut(QKeySequence::Copy);
    connect(action, &QAction::triggered, this, [this] { Guarded([this] { pbPreviewCopy(); }); });
    menu.exec(ui->pbPreview->mapToGlobal(at));
  });
  // Key preview: the window sees every key before its controls.
  qApp->installEventFilter(this);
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
  if (FSaving) {
    // The symbol is being saved from another thread: it changes once the
    // save is over.
    FRegenerateAfterSave = true;
    return;
  }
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
  if (FSaving) return;
  if (!dlgSaveToFile->Execute()) return;
  QString name = dlgSaveToFile->FileName();
  if (korvane::PictureExtension(name.toStdString()).empty()) {
    const QString confirmed = name;
    name += ExtensionForFilter(dlgSaveToFile->FilterIndex());
    dlgSaveToFile->SetFileName(name);
    if (name != confirmed && QFileInfo::exists(name) && !dlgSaveToFile->ConfirmOverwrite(name)) return;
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
        korvane::SaveSymbolToFile(FSymbol, path, scale, corner);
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
  // Programs that take pictures get a PNG of the dot size's picture, with
  // the dot size lowered to the largest whole size whose picture is at most
  // kClipboardSide pixels a side (and the corner line in proportion);
  // programs that take vectors get the SVG at the dot size itself.
  const std::int32_t scale = ScaleToSave();
  const std::int32_t corner = CornerThickness();
  std::int32_t copyScale = scale;
  std::int32_t copyCorner = corner;
  const std::int32_t modules = std::max(FSymbol.Columns(), FSymbol.Rows());
  while (copyScale > 1 && modules * copyScale + 2 * copyCorner > kClipboardSide) {
    --copyScale;
    copyCorner = corner == 0 ? 0 : std::max(1, (corner * copyScale + scale / 2) / scale);
  }
  auto offer = std::make_unique<QMimeData>();
  const QByteArray png = PictureBytes(FSymbol, korvane::TPictureFormat::pfPng, copyScale, copyCorner);
  offer->setData(QStringLiteral("image/png"), png);
  offer->setData(QStringLiteral("image/svg+xml"),
                PictureBytes(FSymbol, korvane::TPictureFormat::pfSvg, scale, corner));
  offer->setImageData(SymbolImage(FSymbol, copyScale, copyCorner));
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

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The initial text is shown from the start.
  if (!FEncodedOnce) Guarded([this] { RegenerateSymbol(); });
}
