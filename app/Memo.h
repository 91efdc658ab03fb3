#pragma once

// The text box of the main window: a plain-text editor that holds at most
// MaxLength characters, counted as the symbol gets the text (a line break is
// CR LF, two characters).
//
// A paste or a drop goes in as one edit, already cut to fit: the memo keeps
// the first MaxLength characters of the text that would have resulted, so a
// paste of any length costs one change (one textChanged, one encoding) and
// one step of undo brings back the text from before it. Anything else that
// makes the text too long (typing into a full memo, an input method) is cut
// back just before the cursor, joined to the edit that caused it.

#include <QPlainTextEdit>
#include <QStringView>

namespace korvane {

class TMemo final : public QPlainTextEdit {
  Q_OBJECT

public:
  explicit TMemo(QWidget* parent = nullptr);

  void SetMaxLength(int Length) { FMaxLength = Length; }
  int MaxLength() const { return FMaxLength; }

  // The length of Text as the symbol gets it: every line break counts two.
  static int SymbolLength(QStringView Text);

protected:
  void insertFromMimeData(const QMimeData* source) override;

private:
  void CutExcess();
  void KeepShapedText(int From, int CharsRemoved, int CharsAdded);

  int FMaxLength = 1500;
};

}  // namespace korvane
