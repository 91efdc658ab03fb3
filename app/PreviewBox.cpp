#include "PreviewBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace korvane {

TPreviewBox::TPreviewBox(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted by the handler.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (FOnPaint) FOnPaint(painter);
  if (hasFocus()) {
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.backgroundColor = Qt::white;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
  }
}

void TPreviewBox::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TPreviewBox::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TPreviewBox::mousePressEvent(QMouseEvent* event) {
  FPressed = event->button() == Qt::LeftButton;
  FPressedAt = event->position().toPoint();
  QWidget::mousePressEvent(event);
}

void TPreviewBox::mouseMoveEvent(QMouseEvent* event) {
  if (FPressed && event->buttons().testFlag(Qt::LeftButton) &&
      (event->position().toPoint() - FPressedAt).manhattanLength() >= QApplication::startDragDistance()) {
    FPressed = false;
    if (FOnDragStart) FOnDragStart();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

}  // namespace korvane
