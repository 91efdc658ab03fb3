#pragma once

// The program's one place for errors that escape an event handler: the
// message, in the window's words (Messages.h), in a modal error box captioned
// with the application's name, a full stop added when the message does not
// end in one, and the program goes on.

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace korvane {

// The text the error box shows for a message.
QString ErrorBoxText(const QString& message);

// Shows the error box for an exception (or hands the text to the sink that
// SetErrorSink installed).
void ShowException(const std::exception& error);

// Replaces the error box, for example so that a test can see the messages
// without a modal box; an empty function brings the box back.
void SetErrorSink(std::function<void(const QString& text)> sink);

// Runs a handler, showing any exception it raises in the error box: signal
// handlers go through this, since nothing may propagate through Qt's signal
// delivery.
template <typename F>
void Guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

// The application object: events whose handlers raise end in the error box
// too, instead of ending the program.
class TApplication final : public QApplication {
public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace korvane
