#include "ProgramIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <map>

namespace korvane {

namespace {

// Reads a square picture of the icon Side pixels wide, from the one file
// that has it (or the drawing): a window's start asks for a few sizes, and
// each costs one small file.
QImage ReadIcon(int Side) {
  const QList<QSize>& sizes = ProgramIconSizes();
  if (sizes.contains(QSize(Side, Side))) {
    return QImageReader(QStringLiteral(":/icons/korvane-%1.png").arg(Side), "png").read();
  }
  QImageReader drawing(QStringLiteral(":/korvane.svg"), "svg");
  if (drawing.canRead()) {
    drawing.setScaledSize(QSize(Side, Side));
    const QImage image = drawing.read();
    if (!image.isNull()) return image;
  }
  // No SVG reader: the smallest rendering that is larger, or the largest.
  const auto larger = std::find_if(sizes.begin(), sizes.end(), [Side](const QSize& s) { return s.width() > Side; });
  const int nearest = (larger != sizes.end() ? *larger : sizes.back()).width();
  return ReadIcon(nearest).scaled(Side, Side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

class TProgramIconEngine final : public QIconEngine {
public:
  QIconEngine* clone() const override { return new TProgramIconEngine(*this); }
  QString key() const override { return QStringLiteral("korvane-program-icon"); }
  bool isNull() override { return false; }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return ProgramIconSizes(); }
  QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(Size.width(), Size.height());
    return QSize(side, side);
  }

  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State) override {
    const int side = std::min(Size.width(), Size.height());
    if (side <= 0) return QPixmap();
    auto found = FImages.find(side);
    if (found == FImages.end()) found = FImages.emplace(side, ReadIcon(side)).first;
    QPixmap picture = QPixmap::fromImage(found->second);
    // A disabled or selected icon as the style draws one, as for any icon.
    if (Mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
      QStyleOption option;
      option.palette = QApplication::palette();
      picture = QApplication::style()->generatedIconPixmap(Mode, picture, &option);
    }
    return picture;
  }

  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    const qreal ratio = Painter->device() != nullptr ? Painter->device()->devicePixelRatio() : 1.0;
    Painter->drawPixmap(Rect, pixmap(Rect.size() * ratio, Mode, State));
  }

private:
  std::map<int, QImage> FImages;  // by side, as read
};

}  // namespace

const QList<QSize>& ProgramIconSizes() {
  // The sizes of app/icons, from the build (KORVANE_ICON_SIZES).
  static const QList<QSize> sizes = [] {
    QList<QSize> list;
    for (const int side : {KORVANE_ICON_SIZES}) list << QSize(side, side);
    return list;
  }();
  return sizes;
}

QIcon ProgramIcon() {
  static const QIcon icon(new TProgramIconEngine);
  return icon;
}

}  // namespace korvane
