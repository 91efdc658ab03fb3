#pragma once

// The settings the window keeps between runs, as one table: a row a kept
// value, with its key in the INI file, how to read and set it, and its
// default. The default is what the row reads when it is added, that is what
// the form (MainForm.ui) or the window's members start with, before anything
// stored is applied; so restoring the defaults needs no second list.
//
//   keys                    rows added by the window (MainForm.cpp)
//   Symbol/DotSize ...      a spin box: a whole number within its range
//   Symbol/Encoding ...     a combo box: an index of its entries
//   (a check box)           a check box: true or false
//   Colours/..., Print/..., Save/...: values the window holds itself
//
// A control's row keeps its value whenever the control changes (not while
// the settings are being loaded or restored); a value of the window's own
// is kept by Keep(Key). Stored values that the row would not take (out of
// range, of the wrong kind) leave the default. Only changed values are
// stored: a file with nothing changed stays empty.
//
// The file holds what the user typed (the history, History.h), so it is the
// user's alone: mode 0600 in a folder of mode 0700, from its first write on
// (SyncPrivately).

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace korvane {

// Writes Settings out to its file, which is made (and kept) readable and
// writable by the user alone, in a folder of the user's alone.
void SyncPrivately(QSettings& Settings);

class TKeptSettings final : public QObject {
public:
  // A row: Value reads what is shown now; Apply sets a value read from the
  // file or the default, and returns false (changing nothing) when it does
  // not take it; Restore, when given, replaces Apply(Default) for restoring.
  struct TRow {
    QString Key;
    std::function<QVariant()> Value;
    std::function<bool(const QVariant&)> Apply;
    std::function<void()> Restore;
    QVariant Default;
  };

  // FileName is the INI file (created when something is first kept).
  explicit TKeptSettings(const QString& FileName);
  ~TKeptSettings() override;

  // The rows of the controls: each is kept as it changes.
  void Add(const QString& Key, QSpinBox* Box);
  void Add(const QString& Key, QComboBox* Chooser);
  void Add(const QString& Key, QCheckBox* Box);
  // A row of a value the window holds itself, kept by Keep(Key).
  void Add(TRow Row);

  // Applies what the file holds to every row.
  void Load();
  // Stores the row Key's present value, unless loading or restoring.
  void Keep(const QString& Key);
  // Every row back to its default, and the file emptied.
  void RestoreDefaults();
  // True while Load or RestoreDefaults sets the rows.
  bool Loading() const { return FLoading; }
  // The default of the row Key (an invalid value for no such row).
  QVariant Default(const QString& Key) const;

  // Called once, the first time the file cannot be written.
  void SetOnUnwritable(std::function<void()> Handler) { FOnUnwritable = std::move(Handler); }

private:
  const TRow* Find(const QString& Key) const;
  void ReportUnwritable();

  std::unique_ptr<QSettings> FSettings;
  std::vector<TRow> FRows;
  bool FLoading = false;
  bool FUnwritableShown = false;
  std::function<void()> FOnUnwritable;
};

}  // namespace korvane
