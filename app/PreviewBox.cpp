#include "PreviewBox.h"

#include <QPainter>

TPreviewBox::TPreviewBox(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted by the handler.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (FOnPaint) FOnPaint(painter);
}
