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
//
// A pasted or dropped picture goes in as the text of the QR symbols in it,
// through the window's picture reader, as one edit like a paste.

#include <QPlainTextEdit>
#include <QStringView>

#include <functional>
#include <optional>

namespace korvane {

class TMemo final : public QPlainTextEdit {
  Q_OBJECT

public:
  explicit TMemo(QWidget* parent = nullptr);

  void SetMaxLength(int Length) { FMaxLength = Length; }
  int MaxLength() const { return FMaxLength; }

  // The length of Text as the symbol gets it: every line break counts two.
  static int SymbolLength(QStringView Text);

  // Whether the last change of the text lost characters to the limit (a
  // paste, a drop or typing into a full memo): for whoever the change
  // reaches through textChanged.
  bool CutByLastEdit() const { return FCutByLastEdit; }

  // Puts Text in as a paste does (one edit, cut to fit), in place of the
  // selection, or of the whole text when Whole.
  void InsertAsPaste(const QString& Text, bool Whole = false);

  // Reads the pictures that are pasted or dropped: given what is offered,
  // nothing when it holds no picture (the text, if any, goes in as usual),
  // else the text to put in its place (nothing goes in when it is empty).
  using TPictureReader = std::function<std::optional<QString>(const QMimeData& Offer)>;
  void SetPictureReader(TPictureReader Reader) { FPictureReader = std::move(Reader); }

protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  void CutExcess();
  void KeepShapedText(int From, int CharsRemoved, int CharsAdded);

  int FMaxLength = 1500;
  bool FPasteCut = false;  // the paste being put in was cut to fit
  bool FCutByLastEdit = false;
  TPictureReader FPictureReader;
};

}  // namespace korvane
