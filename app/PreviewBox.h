#pragma once

// The preview area of the main window: a plain widget that leaves its
// painting to whoever owns it, as a paint box does, and shows a focus frame
// over it while it has the keyboard focus. Pulling it with the left button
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

protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  std::function<void(QPainter&)> FOnPaint;
  std::function<void()> FOnDragStart;
  QPoint FPressedAt;
  bool FPressed = false;
};

}  // namespace korvane
