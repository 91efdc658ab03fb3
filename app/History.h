#pragma once

// The history of the texts made into symbols: the last kMaxTexts texts the
// user saved, copied or printed (never what was only typed), newest first,
// each once. It is kept in the settings file (KeptSettings.h, which is the
// user's alone: mode 0600) under [History]; switched off, it forgets its
// texts and keeps none until switched on again.
//
//   History/Enabled   true (the default) or false
//   History/Texts     the texts, newest first
//   History/RestoreLast  the window starts with the newest text instead of
//                     its own (false by default)
//
// THistoryDialog lists the texts with a search box: choosing one gives it
// back, for the window to put into the memo as one edit.

#include <QDialog>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvane {

class THistory final {
public:
  static constexpr int kMaxTexts = 50;

  // FileName is the settings file.
  explicit THistory(const QString& FileName);

  bool Enabled() const { return FEnabled; }
  // Off forgets every text.
  void SetEnabled(bool Enabled);
  bool RestoresLast() const { return FRestoreLast; }
  void SetRestoresLast(bool Restore);

  // Text goes to the front (once: an earlier copy of it goes); the oldest
  // past kMaxTexts are forgotten. Nothing when the history is off or Text
  // is empty.
  void Keep(const QString& Text);
  void Clear();
  // Newest first.
  const QStringList& Texts() const { return FTexts; }
  // The texts holding every word of Words, in any case, newest first.
  QStringList Find(const QString& Words) const;

  // Writes everything again (after the settings file was emptied).
  void Store();

private:
  std::unique_ptr<QSettings> FSettings;
  bool FEnabled = true;
  bool FRestoreLast = false;
  QStringList FTexts;
};

class THistoryDialog final : public QDialog {
  Q_OBJECT

public:
  THistoryDialog(THistory& History, QWidget* Parent);

  // The text chosen, once the dialog was accepted.
  QString Chosen() const { return FChosen; }

  // A text on one line of the list: its line breaks shown as "⏎", cut at
  // Width characters.
  static QString Shown(const QString& Text, int Width = 80);

private:
  void Fill();
  void Choose();

  THistory& FHistory;
  QLineEdit* FSearch;
  QListWidget* FList;
  QCheckBox* FEnabled;
  QCheckBox* FRestoreLast;
  QPushButton* FClear;
  QPushButton* FUse;
  QString FChosen;
};

}  // namespace korvane
