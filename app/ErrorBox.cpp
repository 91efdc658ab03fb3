/*
 * Turns a caught exception into a sentence and hands it to a replaceable sink or, without one, to
 * a modal box; exceptions from event handlers are led there too, so that the event loop goes on.
 */
#include "ErrorBox.h"

#include "Messages.h"

#include "render/files/PrintableText.h"

#include <QMessageBox>

namespace korvane {

namespace {

std::function<void(const QString&)>& Sink() {
  static std::function<void(const QString&)> sink;
  return sink;
}

}  // namespace

QString ErrorBoxText(const QString& message) { return QString::fromStdString(Sentence(message.toStdString())); }

void ShowException(const std::exception& error) {
  const QString text = ErrorBoxText(TMessages::Text(error));
  if (Sink()) {
    Sink()(text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

void SetErrorSink(std::function<void(const QString& text)> sink) { Sink() = std::move(sink); }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(error);
    // False tells the sender that the event was not handled. Exceptions that do not derive from
    // std::exception are not caught here.
    return false;
  }
}

}  // namespace korvane
