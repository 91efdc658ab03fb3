/*
 * Ties widgets to keys of an INI file through rows of functions that read a widget, apply a stored
 * value and may restore a default. Rows are added first, then Load applies what the file holds;
 * afterwards a widget's change signal calls Keep, which writes that one key and syncs. FLoading is
 * set while Load and RestoreDefaults change the widgets, so that their signals write nothing back.
 */
#include "KeptSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace korvane {

namespace {

// A stored whole number within Low..High.
std::optional<int> WholeNumber(const QVariant& value, int low, int high) {
  bool ok = false;
  const int number = value.toInt(&ok);
  // A number outside the bounds is refused, not clamped, so the widget keeps what it shows.
  return ok && number >= low && number <= high ? std::optional<int>(number) : std::nullopt;
}

// A stored truth value, as QSettings writes one.
std::optional<bool> TruthValue(const QVariant& value) {
  // A value read from an INI file comes back as a string, while a row's Default is still a bool.
  // QVariant's own toBool would take nearly any non-empty string as true.
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  const QString text = value.toString();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

}  // namespace

void SyncPrivately(QSettings& Settings) {
  const QString name = Settings.fileName();
  const QByteArray path = QFile::encodeName(name);
  // The folder and an empty file first, both private, so that the texts
  // are never in a file others may read, not even for a moment: the
  // settings replace the file keeping its mode.
  const QString folder = QFileInfo(name).absolutePath();
  if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) ::chmod(QFile::encodeName(folder).constData(), 0700);
  // The mode given to open counts only for a file it creates, so one that exists gets its mode
  // from fchmod. There is no O_TRUNC, as the present contents must stay for sync to merge with.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  Settings.sync();
  ::chmod(path.constData(), 0600);
}

TKeptSettings::TKeptSettings(const QString& FileName)
    : FSettings(std::make_unique<QSettings>(FileName, QSettings::IniFormat)) {}

TKeptSettings::~TKeptSettings() = default;

void TKeptSettings::Add(const QString& Key, QSpinBox* Box) {
  // The functions hold Box as a bare pointer, so it must live as long as the rows are used.
  Add({.Key = Key,
       .Value = [Box] { return QVariant(Box->value()); },
       .Apply =
           [Box](const QVariant& value) {
             const auto number = WholeNumber(value, Box->minimum(), Box->maximum());
             if (number) Box->setValue(*number);
             return number.has_value();
           },
       .Restore = {},
       .Default = {}});
  connect(Box, &QSpinBox::valueChanged, this, [this, Key] { Keep(Key); });
}

void TKeptSettings::Add(const QString& Key, QComboBox* Chooser) {
  Add({.Key = Key,
       .Value = [Chooser] { return QVariant(Chooser->currentIndex()); },
       .Apply =
           [Chooser](const QVariant& value) {
             // The index itself is stored, so reordering the entries changes what an existing file
             // means. An empty chooser gives the range 0 to -1, which accepts nothing.
             const auto index = WholeNumber(value, 0, Chooser->count() - 1);
             if (index) Chooser->setCurrentIndex(*index);
             return index.has_value();
           },
       .Restore = {},
       .Default = {}});
  connect(Chooser, &QComboBox::currentIndexChanged, this, [this, Key] { Keep(Key); });
}

void TKeptSettings::Add(const QString& Key, QCheckBox* Box) {
  Add({.Key = Key,
       .Value = [Box] { return QVariant(Box->isChecked()); },
       .Apply =
           [Box](const QVariant& value) {
             const auto checked = TruthValue(value);
             if (checked) Box->setChecked(*checked);
             return checked.has_value();
           },
       .Restore = {},
       .Default = {}});
  connect(Box, &QCheckBox::toggled, this, [this, Key] { Keep(Key); });
}

void TKeptSettings::Add(TRow Row) {
  // The default is whatever the widget shows at this moment, so it must be set up before Add, and
  // Load must come later.
  Row.Default = Row.Value();
  FRows.push_back(std::move(Row));
}

void TKeptSettings::Load() {
  FLoading = true;
  for (const TRow& row : FRows) {
    // A value that Apply refuses is passed over and stays in the file until the widget next
    // changes.
    if (FSettings->contains(row.Key)) row.Apply(FSettings->value(row.Key));
  }
  FLoading = false;
}

void TKeptSettings::Keep(const QString& Key) {
  if (FLoading) return;
  const TRow* row = Find(Key);
  if (row == nullptr) return;
  FSettings->setValue(Key, row->Value());
  SyncPrivately(*FSettings);
  ReportUnwritable();
}

void TKeptSettings::RestoreDefaults() {
  FLoading = true;
  for (const TRow& row : FRows) {
    if (row.Restore) {
      row.Restore();
    } else {
      row.Apply(row.Default);
    }
  }
  // This removes every key in the file, including those that other objects such as the history
  // keep there; they have to store theirs again.
  FSettings->clear();
  SyncPrivately(*FSettings);
  ReportUnwritable();
  FLoading = false;
}

QVariant TKeptSettings::Default(const QString& Key) const {
  const TRow* row = Find(Key);
  return row != nullptr ? row->Default : QVariant();
}

const TKeptSettings::TRow* TKeptSettings::Find(const QString& Key) const {
  const auto found = std::find_if(FRows.begin(), FRows.end(), [&Key](const TRow& row) { return row.Key == Key; });
  return found != FRows.end() ? &*found : nullptr;
}

void TKeptSettings::ReportUnwritable() {
  // Keep comes here on every change, so the flag limits the report to once in the object's life.
  if (FSettings->status() != QSettings::AccessError || FUnwritableShown) return;
  FUnwritableShown = true;
  if (FOnUnwritable) FOnUnwritable();
}

}  // namespace korvane
