/*
 * Hands painting and the start of a drag to the owner's handlers, and draws the focus frame on the
 * parent. The box filters its parent's events: a focus change only asks the parent to update the
 * frame's area, and the parent's paint event then draws the frame if the box still has the focus.
 */
#include "PreviewBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace korvane {

TPreviewBox::TPreviewBox(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted by the handler.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (parent != nullptr) parent->installEventFilter(this);
}

// Moves the filter along with the box: at ParentAboutToChange parentWidget() is still the old
// parent, at ParentChange it is the new one.
bool TPreviewBox::event(QEvent* event) {
  if (event->type() == QEvent::ParentAboutToChange && parentWidget() != nullptr) {
    parentWidget()->removeEventFilter(this);
  } else if (event->type() == QEvent::ParentChange && parentWidget() != nullptr) {
    parentWidget()->installEventFilter(this);
  }
  return QWidget::event(event);
}

QRect TPreviewBox::FrameArea() const {
  const int outside = kFocusFrameGap + kFocusFrameWidth;
  return geometry().adjusted(-outside, -outside, outside, outside);
}

bool TPreviewBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Paint && hasFocus()) {
    // After the parent's own painting, which a plain widget has none of.
    QPainter painter(parentWidget());
    QPen pen(palette().color(QPalette::Highlight), kFocusFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // A pen is centred on its line, so the line moves in by half the width (1 pixel of 2) to keep
    // the frame within FrameArea, the part that focus changes repaint.
    const qreal inset = kFocusFrameWidth / 2.0;
    painter.drawRect(QRectF(FrameArea()).adjusted(inset, inset, -inset, -inset));
  }
  return QWidget::eventFilter(watched, event);
}

void TPreviewBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (FOnPaint) FOnPaint(painter);
}

void TPreviewBox::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (parentWidget() != nullptr) parentWidget()->update(FrameArea());
}

void TPreviewBox::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (parentWidget() != nullptr) parentWidget()->update(FrameArea());
}

void TPreviewBox::mousePressEvent(QMouseEvent* event) {
  FPressed = event->button() == Qt::LeftButton;
  FPressedAt = event->position().toPoint();
  QWidget::mousePressEvent(event);
}

void TPreviewBox::mouseMoveEvent(QMouseEvent* event) {
  if (FPressed && event->buttons().testFlag(Qt::LeftButton) &&
      (event->position().toPoint() - FPressedAt).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared before the handler runs, so that one press starts at most one drag.
    FPressed = false;
    if (FOnDragStart) FOnDragStart();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

}  // namespace korvane
