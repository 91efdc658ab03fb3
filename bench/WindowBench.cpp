// The window's own code path for a keystroke and for pastes of any length,
// through the real widgets on Qt's offscreen platform: the memo's edit, the
// cut to 1500 characters, the encoding and the repaint of the preview. A
// paste of 100,000 characters should cost about what one keystroke into a
// full memo costs: both end in one encoding of about 1500 characters.
//
//   QT_QPA_PLATFORM=offscreen build/bench/korvane_window_bench
//
// Each iteration changes the text, so that every one really re-encodes. The
// window keeps its settings in a config folder of the benchmark's own, made
// empty for the run: the user's stored settings neither change what is
// timed nor are changed by it.
//
// WindowTyping is one keystroke as the user makes it: a key event into the
// memo, then the event loop run until nothing is left to do, the preview
// painted. LibqrencodeOfMemo encodes the memo's text once with libqrencode
// (when it is built with the benchmarks), the yardstick of a keystroke:
// bench/ratios.py runs both in one process, interleaved.

#include "MainForm.h"
#include "ReadabilityMark.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#if KORVANE_WINDOW_BENCH_LIBQRENCODE
#include <qrencode.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The window, shown, with its memo.
struct TWindow {
  korvane::TfrmMain Form;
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

// The memo's texts of WindowTyping: one character short of the longest the
// window takes, so that the typed one fills it. Range 0: 1500 ASCII letters
// (byte mode, version 28); range 1: 1475 Cyrillic letters, whose UTF-8 form
// with its byte-order mark is 2953 bytes, the most a version-40 symbol holds.
struct TTypingCase {
  QString Before;  // the memo's text before the keystroke
  QChar Typed;
};

TTypingCase TypingCase(std::int64_t Which) {
  const QString pattern = Which == 0 ? QStringLiteral("The quick brown fox jumps over the lazy dog ")
                                     : QStringLiteral("СъешьЖеЕщёЭтихМягкихФранцузскихБулокДаВыпейЧаю");
  const int length = Which == 0 ? 1500 : 1475;
  QString text;
  while (text.size() < length) text += pattern;
  text.truncate(length - 1);
  return {text, Which == 0 ? QChar(u'x') : QChar(u'ж')};
}

// Counts the preview's paints, to show that every keystroke painted it.
struct TPaintCounter : QObject {
  std::int64_t Paints = 0;
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// One keystroke an iteration, the typed letter and Backspace in turn, each
// followed by the event loop until it is idle. Range 1: the readability
// mark off (0, a keystroke as it was before the window had one) or on (1):
// the two in one run show what the mark adds to a keystroke.
void BM_WindowTyping(benchmark::State& State) {
  TWindow window;
  window.Form.ReadabilityMark().SetEnabled(State.range(1) != 0);
  const TTypingCase typing = TypingCase(State.range(0));
  window.Memo->setPlainText(typing.Before);
  window.Memo->moveCursor(QTextCursor::End);
  QApplication::processEvents();
  TPaintCounter counter;
  QWidget* preview = window.Form.findChild<QWidget*>("pbPreview");
  if (preview != nullptr) preview->installEventFilter(&counter);
  const std::pair<Qt::Key, QString> keys[2] = {{Qt::Key_X, QString(typing.Typed)}, {Qt::Key_Backspace, QString()}};
  std::size_t next = 0;
  for (auto _ : State) {
    const auto& [key, text] = keys[next];
    next ^= 1;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(window.Memo, &press);
    QApplication::sendEvent(window.Memo, &release);
    QApplication::processEvents();
  }
  if (window.Memo->toPlainText().size() != typing.Before.size() + static_cast<int>(next)) {
    State.SkipWithError("the memo did not take the keystrokes");
  }
  State.counters["paints_per_key"] =
      State.iterations() > 0 ? static_cast<double>(counter.Paints) / static_cast<double>(State.iterations()) : 0;
  State.SetLabel(std::string(State.range(0) == 0 ? "1500 ASCII" : "1475 Cyrillic") +
                 (State.range(1) != 0 ? ", mark" : ", no mark"));
}
BENCHMARK(BM_WindowTyping)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

#if KORVANE_WINDOW_BENCH_LIBQRENCODE
// One libqrencode encode of the memo's full text (after the keystroke), as
// the bytes our symbol carries: UTF-8, with the byte-order mark when the
// text is not ASCII; byte mode, level L.
void BM_LibqrencodeOfMemo(benchmark::State& State) {
  const TTypingCase typing = TypingCase(State.range(0));
  std::string bytes = (typing.Before + typing.Typed).toStdString();
  if (State.range(0) != 0) bytes.insert(0, "\xEF\xBB\xBF");
  for (auto _ : State) {
    QRcode* code = QRcode_encodeData(static_cast<int>(bytes.size()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()), 0, QR_ECLEVEL_L);
    if (code == nullptr) {
      State.SkipWithError("libqrencode failed");
      break;
    }
    benchmark::DoNotOptimize(code->data);
    QRcode_free(code);
  }
  State.SetLabel(State.range(0) == 0 ? "1500 ASCII" : "1475 Cyrillic");
}
BENCHMARK(BM_LibqrencodeOfMemo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  // No display is needed: the widgets draw offscreen unless told otherwise.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // The window's settings: none stored, and nothing kept after the run.
  const QTemporaryDir configHome;
  if (!configHome.isValid()) {
    std::fputs("korvane_window_bench: no temporary folder for the window's settings\n", stderr);
    return 1;
  }
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
  if (!korvane::TfrmMain::SettingsFileName().startsWith(configHome.path())) {
    std::fputs("korvane_window_bench: the window would not keep its settings in the temporary folder\n", stderr);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
