#include "PreviewBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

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
