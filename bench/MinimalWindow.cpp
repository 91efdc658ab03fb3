// The yardstick of the window's start (bench/window_start.py): the smallest
// Qt program with the widgets of Korvane's window at their places, and
// nothing behind them. A menu bar of three menus with their keys, a text
// box with the window's initial text, three spin boxes, four combo boxes
// with as many entries, a check box, three buttons, eight labels and a
// 300 x 300 widget that paints a pattern of 33 x 33 squares, as the preview
// paints a symbol. It stops at its first frame as the program does
// (FirstFrame.h).

#include "FirstFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Builds a window of fixed-position controls and hands it to the event loop. main puts the
// controls on one child widget through Place and Chooser, and a layout stacks the menu bar above
// that widget. TPattern does its drawing afresh on each paint event and keeps no state between
// them. Every control belongs to its parent, so destroying the window, which goes before the
// application object, frees them all. The tree is complete before show().
class TPattern final : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    constexpr int kModules = 33;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Integer division keeps the squares whole: a width of 300 gives 9, so the pattern covers 297
    // pixels and the last 3 at the right and bottom stay white.
    const int side = width() / kModules;
    for (int y = 0; y < kModules; ++y) {
      for (int x = 0; x < kModules; ++x) {
        // Dark where x and y leave the same remainder by 3, either 0 or 1: (1, 1) gives 21, dark;
        // (2, 2) gives 44, light. That makes 242 dark squares of 1089.
        if ((x * 7 + y * 13 + x * y) % 3 == 0) painter.fillRect(x * side, y * side, side, side, Qt::black);
      }
    }
  }
};

// TWidget needs a constructor that takes its parent. The parent owns the result, so callers may
// drop the pointer; X and Y count from the parent's corner.
template <typename TWidget>
TWidget* Place(QWidget* Parent, int X, int Y, int Width, int Height) {
  auto* widget = new TWidget(Parent);
  widget->setGeometry(X, Y, Width, Height);
  return widget;
}

QComboBox* Chooser(QWidget* Parent, const QRect& At, const QStringList& Items) {
  auto* box = Place<QComboBox>(Parent, At.x(), At.y(), At.width(), At.height());
  box->addItems(Items);
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal window"));
  auto* client = new QWidget(&window);
  // No layout manages the controls inside, so this minimum is what keeps them in view: the
  // furthest right edge is 708 and the lowest 409.
  client->setMinimumSize(713, 414);

  Place<TPattern>(client, 4, 4, 300, 300);
  auto* memo = Place<QPlainTextEdit>(client, 308, 4, 390, 301);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setPlainText(QStringLiteral("Коронавирус\n"));
  const char* labels[] = {"Dot size", "Quiet zone", "Corner line", "Error correction",
                          "Encoding", "Version:",   "Mask:",       "Status"};
  // Paired with labels by index, and the loop's 8 must match both arrays: entry 3, "Error
  // correction", stands at 548, 311, just above its combo box at 548, 328.
  const QRect labelPlaces[] = {{4, 311, 90, 16},   {100, 311, 90, 16}, {196, 311, 110, 16}, {548, 311, 160, 16},
                               {444, 359, 72, 16}, {110, 391, 60, 16}, {272, 391, 60, 16},  {4, 352, 432, 32}};
  for (int i = 0; i < 8; ++i) {
    Place<QLabel>(client, labelPlaces[i].x(), labelPlaces[i].y(), labelPlaces[i].width(), labelPlaces[i].height())
        ->setText(QString::fromUtf8(labels[i]));
  }
  Place<QSpinBox>(client, 4, 328, 77, 21)->setValue(10);
  Place<QSpinBox>(client, 100, 328, 77, 21)->setValue(4);
  Place<QSpinBox>(client, 196, 328, 77, 21)->setValue(1);
  Chooser(client, {548, 328, 160, 21}, {"L (7 %)", "M (15 %)", "Q (25 %)", "H (30 %)"});
  Chooser(client, {518, 356, 190, 21},
          {"Automatic", "Digits", "Letters and digits", "ISO-8859-1", "UTF-8 with byte-order mark", "UTF-8", "URL form",
           "Windows-1251", "Smallest symbol", "UTF-8 (ECI)", "Windows-1251 (ECI)"});
  QStringList versions{"auto"};
  // "auto" holds index 0, so number v sits at index v, 41 entries in all.
  for (int v = 1; v <= 40; ++v) versions << QString::number(v);
  Chooser(client, {172, 388, 90, 21}, versions);
  Chooser(client, {334, 388, 90, 21}, {"auto", "0", "1", "2", "3", "4", "5", "6", "7"});
  Place<QCheckBox>(client, 4, 388, 100, 21)->setText(QStringLiteral("Micro QR"));
  Place<QPushButton>(client, 444, 328, 93, 21)->setText(QStringLiteral("Save..."));
  Place<QPushButton>(client, 300, 328, 66, 21)->setText(QStringLiteral("Dots"));
  Place<QPushButton>(client, 370, 328, 66, 21)->setText(QStringLiteral("Back"));

  auto* menus = new QMenuBar(&window);
  const auto add = [&window](QMenu* Menu, const QString& Text, const QKeySequence& Keys) {
    QAction* action = Menu->addAction(Text);
    action->setShortcut(Keys);
    // The menu owns the action; the window gets the same one, so that its shortcut is also tied to
    // the window itself.
    window.addAction(action);
  };
  QMenu* file = menus->addMenu(QStringLiteral("&File"));
  add(file, QStringLiteral("&Open Picture..."), QKeySequence::Open);
  add(file, QStringLiteral("&Save..."), QKeySequence::Save);
  add(file, QStringLiteral("&Print..."), QKeySequence::Print);
  add(file, QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
  QMenu* edit = menus->addMenu(QStringLiteral("&Edit"));
  add(edit, QStringLiteral("&Copy"), QKeySequence::Copy);
  add(edit, QStringLiteral("Paste P&icture"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
  add(edit, QStringLiteral("&History..."), QKeySequence(Qt::CTRL | Qt::Key_H));
  add(menus->addMenu(QStringLiteral("&Help")), QStringLiteral("&About"), QKeySequence::HelpContents);

  auto* layout = new QVBoxLayout(&window);
  // Without margins the client area starts right below the menu bar and fills the window's width.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(menus);
  layout->addWidget(client);
  // Goes before show(), so that the watch is in place when the first paint comes.
  korvane::TFirstFrameWatch::Install(window);
  window.show();
  return QApplication::exec();
}
