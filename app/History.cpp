/*
 * Keeps a newest-first list of texts and two switches, mirrored in an INI file, with a dialog to
 * search the list and pick from it. Each change of the list or the switches ends in Store, which
 * writes the whole state and syncs it. The dialog works on the caller's own history object, so its
 * check boxes and its clear button take effect at once and are not undone by closing it. Fill then
 * rebuilds the list and the button states from that object.
 */
#include "History.h"

#include "KeptSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr QLatin1String kKeyEnabled("History/Enabled");
constexpr QLatin1String kKeyTexts("History/Texts");
constexpr QLatin1String kKeyRestoreLast("History/RestoreLast");

}  // namespace

THistory::THistory(const QString& FileName) : FSettings(std::make_unique<QSettings>(FileName, QSettings::IniFormat)) {
  FEnabled = FSettings->value(kKeyEnabled, true).toBool();
  FRestoreLast = FSettings->value(kKeyRestoreLast, false).toBool();
  // The cut to kMaxTexts guards against a longer list in the file. Empty texts are dropped after
  // it, so fewer may remain.
  if (FEnabled) FTexts = FSettings->value(kKeyTexts).toStringList().mid(0, kMaxTexts);
  FTexts.removeAll(QString());
}

void THistory::SetEnabled(bool Enabled) {
  FEnabled = Enabled;
  if (!Enabled) FTexts.clear();
  Store();
}

void THistory::SetRestoresLast(bool Restore) {
  FRestoreLast = Restore;
  Store();
}

void THistory::Keep(const QString& Text) {
  if (!FEnabled || Text.isEmpty()) return;
  // Keeping the newest text again changes nothing, which spares a write of the file.
  if (!FTexts.isEmpty() && FTexts.front() == Text) return;
  // The earlier copy goes before the text is put in front, so each text stays in the list once:
  // from A, B, C, keeping C makes C, A, B.
  FTexts.removeAll(Text);
  FTexts.prepend(Text);
  while (FTexts.size() > kMaxTexts) FTexts.removeLast();
  Store();
}

void THistory::Clear() {
  FTexts.clear();
  Store();
}

QStringList THistory::Find(const QString& Words) const {
  const QStringList words = Words.split(u' ', Qt::SkipEmptyParts);
  QStringList found;
  for (const QString& text : FTexts) {
    // Without words the test holds for every text, so an empty search lists them all. The words
    // may stand in any order and inside longer words.
    if (std::all_of(words.begin(), words.end(),
                    [&text](const QString& word) { return text.contains(word, Qt::CaseInsensitive); })) {
      found << text;
    }
  }
  return found;
}

void THistory::Store() {
  // Only what differs from the defaults, as the other settings.
  if (FEnabled) {
    FSettings->remove(kKeyEnabled);
  } else {
    FSettings->setValue(kKeyEnabled, false);
  }
  if (FRestoreLast) {
    FSettings->setValue(kKeyRestoreLast, true);
  } else {
    FSettings->remove(kKeyRestoreLast);
  }
  if (FTexts.isEmpty()) {
    FSettings->remove(kKeyTexts);
  } else {
    FSettings->setValue(kKeyTexts, FTexts);
  }
  SyncPrivately(*FSettings);
}

THistoryDialog::THistoryDialog(THistory& History, QWidget* Parent)
    : QDialog(Parent),
      FHistory(History),
      FSearch(new QLineEdit(this)),
      FList(new QListWidget(this)),
      FEnabled(new QCheckBox(tr("&Keep the texts that are saved, copied or printed"), this)),
      FRestoreLast(new QCheckBox(tr("&Start with the last of them"), this)),
      FClear(new QPushButton(tr("C&lear History"), this)),
      FUse(new QPushButton(tr("&Use"), this)) {
  setWindowTitle(tr("History"));
  auto* searchLabel = new QLabel(tr("&Find:"), this);
  searchLabel->setBuddy(FSearch);
  FSearch->setPlaceholderText(tr("Words of the text"));
  FSearch->setClearButtonEnabled(true);
  FList->setAccessibleName(tr("Texts, newest first"));
  // The boxes are set before their signals are connected; otherwise showing the present state
  // would already write the settings.
  FEnabled->setChecked(FHistory.Enabled());
  FRestoreLast->setChecked(FHistory.RestoresLast());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->addButton(FUse, QDialogButtonBox::AcceptRole);
  buttons->addButton(FClear, QDialogButtonBox::ResetRole);
  FUse->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  auto* search = new QHBoxLayout;
  search->addWidget(searchLabel);
  search->addWidget(FSearch);
  layout->addLayout(search);
  layout->addWidget(FList);
  layout->addWidget(FEnabled);
  layout->addWidget(FRestoreLast);
  layout->addWidget(buttons);
  resize(480, 360);

  connect(FSearch, &QLineEdit::textChanged, this, &THistoryDialog::Fill);
  connect(FList, &QListWidget::itemActivated, this, &THistoryDialog::Choose);
  // The button leads to Choose and not straight to accept, because FChosen must be set before the
  // dialog closes.
  connect(FUse, &QPushButton::clicked, this, &THistoryDialog::Choose);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FClear, &QPushButton::clicked, this, [this] {
    FHistory.Clear();
    Fill();
  });
  connect(FEnabled, &QCheckBox::toggled, this, [this](bool on) {
    FHistory.SetEnabled(on);
    Fill();
  });
  connect(FRestoreLast, &QCheckBox::toggled, this, [this](bool on) { FHistory.SetRestoresLast(on); });
  Fill();
}

QString THistoryDialog::Shown(const QString& Text, int Width) {
  QString line = Text;
  // The pair has to be replaced first: taking the line feeds alone would leave a carriage return
  // before each mark.
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" ⏎ ")).replace(u'\n', QStringLiteral(" ⏎ "));
  // The ellipsis counts towards Width: at 80, a longer line keeps 79 characters.
  return line.size() > Width ? line.left(Width - 1) + u'…' : line;
}

void THistoryDialog::Fill() {
  FList->clear();
  for (const QString& text : FHistory.Find(FSearch->text())) {
    auto* item = new QListWidgetItem(Shown(text), FList);
    // The item carries the full text, since the line shown is altered and may be cut; Choose reads
    // it back from here.
    item->setData(Qt::UserRole, text);
    item->setToolTip(text.left(500));
  }
  if (FList->count() > 0) FList->setCurrentRow(0);
  FUse->setEnabled(FList->count() > 0);
  // This looks at all the texts, not at those found, so the history can be cleared while a search
  // matches nothing.
  FClear->setEnabled(!FHistory.Texts().isEmpty());
  FRestoreLast->setEnabled(FHistory.Enabled());
}

void THistoryDialog::Choose() {
  const QListWidgetItem* item = FList->currentItem();
  if (item == nullptr) return;
  FChosen = item->data(Qt::UserRole).toString();
  accept();
}

}  // namespace korvane
