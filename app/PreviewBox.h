#pragma once

// The preview area of the main window: a plain widget that leaves its
// painting to whoever owns it, as a paint box does. While it has the
// keyboard focus a frame round it, outside (painted on its parent, in the
// margin the form leaves), shows so; the symbol keeps its own colours. Pulling it with the left button
// pressed further than the platform's drag distance starts a drag, which it
// also leaves to its owner.

#include <QWidget>

#include <functional>

class QPainter;

namespace korvane {

class TPreviewBox final : public QWidget {
  Q_OBJECT

public:
  explicit TPreviewBox(QWidget* parent = nullptr);

  // Called with a painter on this widget whenever it needs painting.
  void SetOnPaint(std::function<void(QPainter&)> handler) { FOnPaint = std::move(handler); }
  void SetOnDragStart(std::function<void()> handler) { FOnDragStart = std::move(handler); }

  // The focus frame's width and its gap from the preview, in pixels.
  static constexpr int kFocusFrameWidth = 2;
  static constexpr int kFocusFrameGap = 1;

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  // The parent's part that the focus frame covers.
  QRect FrameArea() const;

  std::function<void(QPainter&)> FOnPaint;
  std::function<void()> FOnDragStart;
  QPoint FPressedAt;
  bool FPressed = false;
};

}  // namespace korvane
