// The window's own code path for a keystroke and for pastes of any length,
// through the real widgets on Qt's offscreen platform: the memo's edit, the
// cut to 1500 characters, the encoding and the repaint of the preview. A
// paste of 100,000 characters should cost about what one keystroke into a
// full memo costs: both end in one encoding of about 1500 characters.
//
//   QT_QPA_PLATFORM=offscreen build/bench/korvane_window_bench
//
// Each iteration changes the text, so that every one really re-encodes.

#include "MainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The window, shown, with its memo.
struct TWindow {
  TfrmMain Form;
  QPlainTextEdit* Memo;

  TWindow() : Memo(Form.findChild<QPlainTextEdit*>("mmoText")) {
    Form.show();
    QApplication::processEvents();
    Memo->setFocus();
  }
};

QString Lines(int Length, QChar First) {
  QString text;
  const QString line = QStringLiteral("Съешь же ещё этих мягких французских булок 0123456789\n");
  while (text.size() < Length) text += line;
  text.truncate(Length);
  text[0] = First;
  return text;
}

// A character typed at the end of a memo of nearly 1500 characters, and
// taken back by Backspace: two keystrokes an iteration, each one encoding.
void BM_WindowKeystroke(benchmark::State& State) {
  TWindow window;
  window.Memo->setPlainText(Lines(1470, u'a'));  // and 27 line breaks, which count two
  window.Memo->moveCursor(QTextCursor::End);
  for (auto _ : State) {
    for (const auto& [key, text] :
         {std::pair{Qt::Key_X, QStringLiteral("x")}, std::pair{Qt::Key_Backspace, QString()}}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
      QApplication::sendEvent(window.Memo, &press);
      QApplication::sendEvent(window.Memo, &release);
    }
  }
  State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK(BM_WindowKeystroke)->Unit(benchmark::kMillisecond);

// The whole memo replaced by a paste of Length characters: one paste an
// iteration, one encoding of what the memo keeps.
void BM_WindowPaste(benchmark::State& State) {
  TWindow window;
  const int length = static_cast<int>(State.range(0));
  const QString texts[2] = {Lines(length, u'a'), Lines(length, u'b')};
  int next = 0;
  for (auto _ : State) {
    State.PauseTiming();
    QGuiApplication::clipboard()->setText(texts[next]);
    next ^= 1;
    window.Memo->selectAll();
    State.ResumeTiming();
    window.Memo->paste();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_WindowPaste)->Arg(1500)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // No display is needed: the widgets draw offscreen unless told otherwise.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
