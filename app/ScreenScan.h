#pragma once

// Scanning the screen for QR Code symbols: «Сканировать экран». Where the
// window can read the screen (X11), the window steps aside, the screen is
// taken as a picture and shown over the whole screen, and the user drags a
// rectangle over the symbols (Enter or a double click takes the whole
// screen, Esc gives up). Under Wayland a program cannot read the screen: the
// desktop's screenshot portal (org.freedesktop.portal.Screenshot on the
// session bus) asks the user what to take and hands back a picture file.
// Elsewhere (no display that can be read, no portal) the scan says so.
//
// The scan ends with a picture (the part chosen, or the portal's file) or a
// message; the window decodes the picture off its thread and puts the text
// into the memo.

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace korvane {

enum class TScreenSource : std::uint8_t {
  Grab,    // the screen read through Qt (X11)
  Portal,  // the desktop's screenshot portal over D-Bus (Wayland)
  None,    // neither: the scan explains why it cannot be
};

// The source for a Qt platform ("xcb", "wayland", "offscreen", ...) when
// the session bus has the portal or not.
TScreenSource ScreenSourceFor(const QString& PlatformName, bool PortalOnBus);

// What a scan gives: the picture chosen, or the file the portal wrote, or
// why there is none. All empty: the user gave up.
struct TScreenPicture {
  QImage Image;
  QString File;
  QString Error;
};

// The full-screen picture of the screen on which the user chooses the part
// to read.
class TScreenArea final : public QWidget {
  Q_OBJECT

public:
  explicit TScreenArea(const QPixmap& Screen);

  // The part of the screen's picture (in its pixels) that was chosen.
  QImage Chosen() const;
  // The line at the top that says what to do.
  static QString Hint();

signals:
  void Accepted();
  void Rejected();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  QPixmap FScreen;
  QPoint FFrom;
  QPoint FTo;
  bool FDragging = false;
  QRect FChosen;  // in the widget's coordinates; null: the whole screen
};

class TScreenScan final : public QObject {
  Q_OBJECT

public:
  using TDone = std::function<void(const TScreenPicture&)>;

  // Window is what steps aside while the screen is taken.
  explicit TScreenScan(QWidget* Window);
  ~TScreenScan() override;

  // The source the scan uses: as the platform has it unless set.
  TScreenSource Source() const;
  void SetSource(TScreenSource Source) { FSource = Source; }
  // How long the window is given to disappear before the screen is read.
  void SetGrabDelay(std::chrono::milliseconds Delay) { FGrabDelay = Delay; }

  // Starts a scan, which ends in Done (on the window's thread).
  void Start(TDone Done);
  bool Running() const { return static_cast<bool>(FDone); }
  // The area the user is choosing in, while there is one.
  TScreenArea* Area() const { return FArea; }

  // The message where the screen cannot be read.
  static QString Unavailable();

private slots:
  void PortalResponse(uint Response, const QVariantMap& Results);

private:
  void Grab();
  void AskPortal();
  void StopListening();
  void Finish(const TScreenPicture& Picture);

  QWidget* FWindow;
  std::optional<TScreenSource> FSource;
  std::chrono::milliseconds FGrabDelay{250};
  TDone FDone;
  QPointer<TScreenArea> FArea;
  QString FRequestPath;  // the portal's request under way
};

}  // namespace korvane
