#include "ReadabilityMark.h"

#include "encoders/TextEncoders.h"
#include "readback/Readback.h"

#include <QBoxLayout>
#include <QMetaObject>

#include <exception>

namespace korvane {

TReadabilityMark::TReadabilityMark(QLabel* Status, std::function<TReadabilityJob()> Job) : FJob(std::move(Job)) {
  QWidget* parent = Status->parentWidget();
  FLabel = new QLabel(parent);
  FLabel->setObjectName(QStringLiteral("lblReadable"));
  FLabel->setToolTip(tr("Whether a QR Code reader reads the symbol as it would be saved"));
  FLabel->setAccessibleName(tr("Readability"));
  if (auto* box = parent != nullptr ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
      box != nullptr && box->indexOf(Status) >= 0) {
    box->insertWidget(box->indexOf(Status) + 1, FLabel);
    FLabel->show();
  } else {
    // A window placed by hand shows the mark in its status line's own text
    // (OnShow); the label only holds it.
    FLabel->hide();
  }
  FTimer.setSingleShot(true);
  FTimer.setInterval(kDelay);
  connect(&FTimer, &QTimer::timeout, this, &TReadabilityMark::Start);
}

TReadabilityMark::~TReadabilityMark() {
  // A result that arrives now is dropped with this object's posted events.
  if (FWorker.joinable()) FWorker.join();
}

void TReadabilityMark::Changed() {
  if (!FEnabled) return;
  ++FGeneration;
  FTimer.start();
}

void TReadabilityMark::Start() {
  if (FRunning) return;  // Finished starts the next one
  if (FWorker.joinable()) FWorker.join();
  FRunning = true;
  const std::uint64_t generation = FGeneration;
  FWorker = std::thread([this, generation, job = FJob()] {
    const TState state = Check(job);
    QMetaObject::invokeMethod(
        this, [this, generation, state] { Finished(generation, state); }, Qt::QueuedConnection);
  });
}

void TReadabilityMark::Finished(std::uint64_t Generation, TState State) {
  FRunning = false;
  if (Generation != FGeneration) {
    // Changed meanwhile: checked again, unless the timer is still waiting.
    if (!FTimer.isActive()) Start();
    return;
  }
  FState = State;
  Show();
}

void TReadabilityMark::Show() {
  switch (FState) {
    case TState::rsUnknown: FLabel->clear(); break;
    case TState::rsReadable: FLabel->setText(tr("readable")); break;
    case TState::rsUnreadable: FLabel->setText(tr("not readable")); break;
  }
  if (FOnShow) FOnShow();
}

TReadabilityMark::TState TReadabilityMark::Check(const TReadabilityJob& Job) {
  try {
    TQuillexQRCode symbol;
    RegisterTextEncoders(symbol);
    symbol.Apply(Job.Symbol);
    if (symbol.Rows() == 0) return TState::rsUnknown;
    // A picture larger than kMaxCheckedSide is checked at a smaller dot
    // size, which reads the same; a symbol the reader cannot read (Micro
    // QR for zbar) gets no mark rather than a wrong one.
    switch (CheckSymbolPicture(symbol, Job.Picture).Verdict) {
      case TReadbackVerdict::Readable: return TState::rsReadable;
      case TReadbackVerdict::Unreadable: return TState::rsUnreadable;
      case TReadbackVerdict::NotChecked: break;
    }
    return TState::rsUnknown;
  } catch (const std::exception&) {
    // A text that fits no symbol, or no reader at hand: nothing to say.
    return TState::rsUnknown;
  }
}

}  // namespace korvane
