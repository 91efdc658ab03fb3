/*
 * Gets a picture of the screen, or of a part of it, and hands it to a single callback. Start picks
 * one of two paths: Grab hides the window, waits, takes the screen and lets the user drag over a
 * TScreenArea, while AskPortal sends a D-Bus request and waits for its Response signal. Both
 * report through Finish, which closes the area, brings the window back and calls the callback.
 * FDone doubles as the running flag, so a second Start is ignored until Finish has cleared it.
 */
#include "ScreenScan.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace korvane {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

bool PortalOnSessionBus() {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus there is no portal to ask; a failed query below counts as a no as well.
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kPortalService);
  if (registered.isValid() && registered.value()) return true;
  // The portal is started on demand: it may be activatable without running.
  const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(kPortalService);
}

}  // namespace

// On xcb the portal is not considered even when it is there. "wayland" with a portal gives Portal,
// "offscreen" without one gives None.
TScreenSource ScreenSourceFor(const QString& PlatformName, bool PortalOnBus) {
  if (PlatformName == u"xcb") return TScreenSource::Grab;
  return PortalOnBus ? TScreenSource::Portal : TScreenSource::None;
}

TScreenArea::TScreenArea(const QPixmap& Screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), FScreen(Screen) {
  setObjectName(QStringLiteral("screenArea"));
  // Closing is what frees the area: Grab makes it without a parent, and its owner only calls
  // close().
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::CrossCursor);
  setMouseTracking(false);
  setWindowTitle(Hint());
  setAccessibleName(Hint());
}

QString TScreenArea::Hint() {
  return tr("Drag over the QR Code symbols to read them; Enter takes the whole screen, Esc gives up.");
}

QImage TScreenArea::Chosen() const {
  const QImage whole = FScreen.toImage();
  if (FChosen.isNull()) return whole;
  // From the widget's coordinates to the picture's pixels.
  const qreal ratio = FScreen.devicePixelRatio();
  // The corner is rounded down and the size up: at a ratio of 1.5, x 3 and width 5 become 4 and 8.
  // The intersection then cuts off what lies beyond the picture, which copy() would otherwise fill
  // with blank pixels.
  const QRect pixels(qFloor(FChosen.x() * ratio), qFloor(FChosen.y() * ratio), qCeil(FChosen.width() * ratio),
                     qCeil(FChosen.height() * ratio));
  return whole.copy(pixels.intersected(whole.rect()));
}

void TScreenArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), FScreen);
  // The screen dimmed, the part being chosen as it is.
  const QRect chosen = FDragging ? QRect(FFrom, FTo).normalized() : QRect();
  QRegion dim(rect());
  if (!chosen.isEmpty()) dim -= QRegion(chosen);
  painter.setClipRegion(dim);
  painter.fillRect(rect(), QColor(0, 0, 0, 96));
  painter.setClipping(false);
  if (!chosen.isEmpty()) {
    painter.setPen(QPen(QColor(0x33, 0x99, 0xFF), 2));
    painter.drawRect(chosen.adjusted(-1, -1, 0, 0));
  }
  // What to do, at the top.
  const QString hint = Hint();
  const QFontMetrics metrics(font());
  const QRect box(0, 0, width(), metrics.height() * 2);
  painter.fillRect(box, QColor(0, 0, 0, 160));
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, hint);
}

void TScreenArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  FFrom = FTo = event->position().toPoint();
  FDragging = true;
  update();
}

void TScreenArea::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) return;
  FTo = event->position().toPoint();
  update();
}

void TScreenArea::mouseReleaseEvent(QMouseEvent* event) {
  if (!FDragging || event->button() != Qt::LeftButton) return;
  FTo = event->position().toPoint();
  FDragging = false;
  // QRect counts both end points: a drag from x 10 to x 12 is 3 wide and is refused below, one to
  // x 13 is 4 wide and passes. normalized() puts the corners in order after a drag up or to the
  // left.
  const QRect chosen = QRect(FFrom, FTo).normalized();
  // A click without a drag chooses nothing: the user may still drag.
  if (chosen.width() < 4 || chosen.height() < 4) {
    update();
    return;
  }
  FChosen = chosen;
  emit Accepted();
}

void TScreenArea::mouseDoubleClickEvent(QMouseEvent*) {
  // A null rectangle makes Chosen return the whole screen. The first click of the pair was already
  // refused as too small, and a release that follows finds FDragging false.
  FChosen = QRect();
  emit Accepted();
}

void TScreenArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit Rejected();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    FChosen = QRect();
    emit Accepted();
  } else {
    QWidget::keyPressEvent(event);
  }
}

TScreenScan::TScreenScan(QWidget* Window) : QObject(Window), FWindow(Window) {}

TScreenScan::~TScreenScan() {
  // The area has no parent that would delete it along with this object, so it is closed here.
  if (FArea) FArea->close();
}

TScreenSource TScreenScan::Source() const {
  if (FSource) return *FSource;
  const QString platform = QGuiApplication::platformName();
  // On xcb the && skips the D-Bus queries, whose answer ScreenSourceFor would not use.
  return ScreenSourceFor(platform, platform != u"xcb" && PortalOnSessionBus());
}

QString TScreenScan::Unavailable() {
  return tr(
      "The screen cannot be read here: scanning needs an X11 session, or a desktop with a screenshot portal "
      "(xdg-desktop-portal) under Wayland.");
}

void TScreenScan::Start(TDone Done) {
  // The new Done is dropped without being called; the scan under way keeps its own.
  if (Running()) return;
  FDone = std::move(Done);
  switch (Source()) {
    case TScreenSource::Grab:
      // The window steps aside first, so that what it covers is read.
      FWindow->hide();
      // The delay gives the desktop time to take the window off the screen. With this as context,
      // the timer does not fire into a scan object destroyed meanwhile.
      QTimer::singleShot(FGrabDelay, this, &TScreenScan::Grab);
      return;
    case TScreenSource::Portal: AskPortal(); return;
    case TScreenSource::None: Finish({.Image = {}, .File = {}, .Error = Unavailable()}); return;
  }
}

void TScreenScan::Finish(const TScreenPicture& Picture) {
  // Accepted and Rejected lead here while the area is still inside its own event handler, so it
  // must not be deleted on the spot.
  if (FArea) FArea->close();  // deleted once back in the event loop
  FArea = nullptr;
  if (!FWindow->isVisible()) {
    FWindow->show();
    FWindow->activateWindow();
  }
  // FDone is emptied before the call, so Running() is already false inside the handler and it can
  // start another scan at once. A moved-from std::function is not certain to be empty, hence the
  // explicit nullptr.
  const TDone done = std::move(FDone);
  FDone = nullptr;
  if (done) done(Picture);
}

void TScreenScan::Grab() {
  QScreen* screen = FWindow->screen() != nullptr ? FWindow->screen() : QGuiApplication::primaryScreen();
  const QPixmap shot = screen != nullptr ? screen->grabWindow(0) : QPixmap();
  if (shot.isNull()) {
    Finish({.Image = {}, .File = {}, .Error = Unavailable()});
    return;
  }
  FArea = new TScreenArea(shot);
  // The screen is not null here, as a missing one gives a null shot and has returned above. The
  // geometry places the area on the screen that was grabbed before it goes full screen.
  FArea->setGeometry(screen->geometry());
  connect(FArea, &TScreenArea::Accepted, this, [this] {
    // Taken before Finish, which closes the area and clears FArea.
    const QImage chosen = FArea->Chosen();
    Finish({.Image = chosen, .File = {}, .Error = {}});
  });
  connect(FArea, &TScreenArea::Rejected, this, [this] { Finish({}); });
  FArea->showFullScreen();
  FArea->raise();
  FArea->activateWindow();
  FArea->setFocus();
}

void TScreenScan::AskPortal() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The request's object is known before the call, so that its answer
  // cannot come before it is listened for.
  const QString token = QStringLiteral("korvane%1").arg(QRandomGenerator::global()->generate());
  // The portal derives the request's path from the caller's unique bus name, without its colon and
  // with dots turned into underscores: ":1.42" becomes "1_42", and the path ends in
  // "/request/1_42/" and the token.
  QString sender = bus.baseService().mid(1);
  sender.replace(u'.', u'_');
  FRequestPath = kPortalPath + QStringLiteral("/request/") + sender + u'/' + token;
  // The slot is named as text, so renaming PortalResponse or changing its parameters breaks this
  // at run time, not at compile time. StopListening must repeat the same arguments to undo it.
  bus.connect(kPortalService, FRequestPath, QStringLiteral("org.freedesktop.portal.Request"),
              QStringLiteral("Response"), this, SLOT(PortalResponse(uint, QVariantMap)));
  QDBusMessage call = QDBusMessage::createMethodCall(
      kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
  // The handle_token must be the one FRequestPath was built from, or the answer would come from an
  // object nobody listens to.
  call << QString()
       << QVariantMap{{QStringLiteral("handle_token"), token},
                      {QStringLiteral("interactive"), true},
                      {QStringLiteral("modal"), true}};
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* pending) {
    pending->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *pending;
    // A good reply only means that the request was taken on; the picture comes later through
    // PortalResponse. Just an error ends the scan here.
    if (reply.isError()) {
      StopListening();
      Finish({.Image = {}, .File = {}, .Error = Unavailable() + u' ' + reply.error().message()});
    }
  });
}

void TScreenScan::StopListening() {
  QDBusConnection::sessionBus().disconnect(kPortalService, FRequestPath,
                                           QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                                           this, SLOT(PortalResponse(uint, QVariantMap)));
}

void TScreenScan::PortalResponse(uint Response, const QVariantMap& Results) {
  StopListening();
  // With no scan under way there is no callback left to receive the answer.
  if (!Running()) return;
  // 0: the picture taken; 1: the user gave up; else the portal failed.
  if (Response == 1) {
    Finish({});
    return;
  }
  const QUrl uri(Results.value(QStringLiteral("uri")).toString());
  // A missing uri gives an empty QUrl, which is not a local file, so it ends in the same message
  // as a failed portal.
  if (Response != 0 || !uri.isLocalFile()) {
    Finish({.Image = {}, .File = {}, .Error = tr("The desktop's screenshot portal took no picture.")});
    return;
  }
  Finish({.Image = {}, .File = uri.toLocalFile(), .Error = {}});
}

}  // namespace korvane
