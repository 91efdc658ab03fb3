// Another program for the screen scan's test: shows a picture file in a
// window without a frame at a place on the screen, and writes "shown" on
// standard output once the picture has been painted.
//
//   korvane_show_picture FILE X Y

#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <cstdio>

namespace {

class TShownPicture final : public QLabel {
protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (FSaid) return;
    FSaid = true;
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
  }

private:
  bool FSaid = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fputs("usage: korvane_show_picture FILE X Y\n", stderr);
    return 2;
  }
  const QPixmap picture(QString::fromLocal8Bit(argv[1]));
  if (picture.isNull()) return 1;
  TShownPicture label;
  label.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  label.setPixmap(picture);
  label.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(), picture.width(),
                    picture.height());
  label.show();
  return QApplication::exec();
}
