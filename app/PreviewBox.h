#pragma once

// The preview area of the main window: a plain widget that leaves its
// painting to whoever owns it, as a paint box does, and shows a focus frame
// over it while it has the keyboard focus.

#include <QWidget>

#include <functional>

class QPainter;

class TPreviewBox final : public QWidget {
  Q_OBJECT

public:
  explicit TPreviewBox(QWidget* parent = nullptr);

  // Called with a painter on this widget whenever it needs painting.
  void SetOnPaint(std::function<void(QPainter&)> handler) { FOnPaint = std::move(handler); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  std::function<void(QPainter&)> FOnPaint;
};
