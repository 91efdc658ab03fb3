#include "Memo.h"

#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// Characters the document keeps as line breaks, and the one that
// toPlainText also turns into a line break.
bool IsBlockBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}
bool IsLineBreak(QChar c) { return c == u'\n' || c == QChar::LineSeparator; }

int Weight(QChar c) { return IsLineBreak(c) ? 2 : 1; }

// Pasted text as the document will hold it: CR LF, lone CR and the other
// block breaks become one line break each.
QString DocumentText(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out += IsBlockBreak(c) ? QChar(u'\n') : c;
  }
  return out;
}

// How many characters from the start of Text fit into Budget, never
// splitting a surrogate pair.
qsizetype PrefixFitting(QStringView text, int budget) {
  qsizetype kept = 0;
  int used = 0;
  while (kept < text.size()) {
    const qsizetype step =
        text[kept].isHighSurrogate() && kept + 1 < text.size() && text[kept + 1].isLowSurrogate() ? 2 : 1;
    const int weight = Weight(text[kept]) + (step == 2 ? 1 : 0);
    if (used + weight > budget) break;
    used += weight;
    kept += step;
  }
  return kept;
}

// How many characters from the end of Text make up at least Excess,
// never splitting a surrogate pair.
qsizetype SuffixCovering(QStringView text, int excess) {
  qsizetype cut = 0;
  int freed = 0;
  while (freed < excess && cut < text.size()) {
    const qsizetype i = text.size() - 1 - cut;
    const qsizetype step = text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate() ? 2 : 1;
    freed += Weight(text[i]) + (step == 2 ? 1 : 0);
    cut += step;
  }
  return cut;
}

}  // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  // Connected before anyone else, so that every other receiver sees the
  // text already cut to fit.
  connect(this, &QPlainTextEdit::textChanged, this, &TMemo::CutExcess);
  // Emitted before the changed paragraphs are laid out again.
  connect(document(), &QTextDocument::contentsChange, this, &TMemo::KeepShapedText);
}

// By default a paragraph's layout forgets its shaped glyphs as soon as its
// lines are broken, so every paint (and every placing of the cursor) shapes
// the visible lines again: for a memo of 1500 characters in one paragraph
// that was nearly half of a keystroke. Kept, the glyphs are the same ones;
// they go when the paragraph's text changes, and its layout shapes it afresh.
void TMemo::KeepShapedText(int From, int /*CharsRemoved*/, int CharsAdded) {
  const QTextDocument* doc = document();
  const QTextBlock last = doc->findBlock(From + CharsAdded);
  for (QTextBlock block = doc->findBlock(From); block.isValid(); block = block.next()) {
    block.layout()->setCacheEnabled(true);
    if (block == last) break;
  }
}

int TMemo::SymbolLength(QStringView Text) {
  int length = 0;
  for (const QChar c : Text) length += Weight(c);
  return length;
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
  if (source == nullptr) return false;
  if (FPictureReader && (source->hasUrls() || source->hasImage() || source->hasFormat(QStringLiteral("image/png")))) {
    return true;
  }
  return QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || isReadOnly()) return;
  if (FPictureReader) {
    if (const std::optional<QString> text = FPictureReader(*source)) {
      if (!text->isEmpty()) InsertAsPaste(*text);
      return;
    }
  }
  // Otherwise the memo takes plain text only. The text is asked for once:
  // with an X clipboard every question is a round trip to its owner, who
  // may have gone in between.
  InsertAsPaste(source->text());
}

void TMemo::InsertAsPaste(const QString& text, bool Whole) {
  if (text.isEmpty()) return;
  if (Whole) selectAll();
  // At most MaxLength characters of it can stay, and a line break is at
  // most two characters before it goes in (CR LF): a longer paste is
  // looked at no further.
  const qsizetype looked = std::min<qsizetype>(text.size(), 2 * qsizetype{FMaxLength} + 2);
  const QString inserted = DocumentText(QStringView(text).first(looked));
  const QString whole = toPlainText();
  QTextCursor cursor = textCursor();
  const int before = SymbolLength(QStringView(whole).first(cursor.selectionStart()));
  const QStringView after = QStringView(whole).sliced(cursor.selectionEnd());
  const int insertedLength = SymbolLength(inserted);
  const int afterLength = SymbolLength(after);

  // The first MaxLength characters of before + inserted + after.
  qsizetype keepInserted = inserted.size();
  qsizetype keepAfter = after.size();
  if (before + insertedLength + afterLength > FMaxLength) {
    if (before + insertedLength <= FMaxLength) {
      keepAfter = PrefixFitting(after, FMaxLength - before - insertedLength);
    } else {
      keepInserted = PrefixFitting(inserted, std::max(FMaxLength - before, 0));
      keepAfter = 0;
    }
  }

  // The change reaches textChanged when the edit block closes.
  FPasteCut = keepInserted < inserted.size() || keepAfter < after.size() || looked < text.size();
  cursor.beginEditBlock();
  cursor.insertText(QStringView(inserted).first(keepInserted).toString());
  if (keepAfter < after.size()) {
    const int caret = cursor.position();
    cursor.setPosition(caret + static_cast<int>(keepAfter));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(caret);
  }
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
  if (std::exchange(FPasteCut, false)) {
    // Nothing of the paste went in: the text is as it was, but the paste
    // was cut all the same.
    FCutByLastEdit = true;
    emit textChanged();
  }
}

void TMemo::CutExcess() {
  // The first to hear of every change: whether it lost characters.
  FCutByLastEdit = std::exchange(FPasteCut, false);
  const QString whole = toPlainText();
  int excess = SymbolLength(whole) - FMaxLength;
  if (excess <= 0) return;
  FCutByLastEdit = true;
  // What was just typed is before the cursor; a text set as a whole leaves
  // the cursor at the start, and then its end goes.
  QTextCursor cursor = textCursor();
  cursor.clearSelection();
  if (cursor.position() == 0) cursor.movePosition(QTextCursor::End);
  const int caret = cursor.position();
  const QStringView head = QStringView(whole).first(caret);
  const qsizetype cut = SuffixCovering(head, excess);
  excess -= SymbolLength(head.last(cut));

  const QSignalBlocker blocker(this);
  cursor.joinPreviousEditBlock();
  if (excess > 0) {
    // The text after the cursor is too long by itself: its end goes too.
    const qsizetype keep = PrefixFitting(QStringView(whole).sliced(caret), FMaxLength);
    cursor.setPosition(caret + static_cast<int>(keep));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.setPosition(caret);
  cursor.setPosition(caret - static_cast<int>(cut), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.endEditBlock();
  setTextCursor(cursor);
}

}  // namespace korvane
