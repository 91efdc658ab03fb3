/*
 * Builds a form for each kind of template, turns the filled fields into a payload text and puts
 * that text into the memo. The constructor records the fields as rows of key, label and editor.
 * Compose reads them back by key, so the same keys link the form, the payload builders and the
 * field named by a refused value. InstallTemplates hangs the entries on the memo's context menu
 * and on a shortcut. A chosen entry runs the dialog modally, and only an accepted one reaches the
 * encoding chooser and then ReplaceMemoText.
 */
#include "Templates.h"

#include "Memo.h"

#include "encoders/Payloads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace korvane {

namespace {

// Positions in the encoding chooser, compared with its currentIndex, so they must follow any
// change in the order of its items.
constexpr int kEncodingAutomatic = 0;
constexpr int kEncodingUtf8 = 5;

std::string Utf8(const QString& Text) { return Text.toUtf8().toStdString(); }

// The order here is the order of the menu entries. A new kind needs a place here as well as a case
// in EntryText, the constructor and Compose.
constexpr TTemplateKind kKinds[] = {TTemplateKind::tkWifi,  TTemplateKind::tkVCard, TTemplateKind::tkMeCard,
                                    TTemplateKind::tkEmail, TTemplateKind::tkPhone, TTemplateKind::tkSms,
                                    TTemplateKind::tkPlace, TTemplateKind::tkEvent};

}  // namespace

QString TTemplateDialog::EntryText(TTemplateKind Kind) {
  switch (Kind) {
    case TTemplateKind::tkWifi: return tr("Wi-Fi Network...");
    case TTemplateKind::tkVCard: return tr("Contact (vCard)...");
    case TTemplateKind::tkMeCard: return tr("Contact (MeCard)...");
    case TTemplateKind::tkEmail: return tr("E-mail...");
    case TTemplateKind::tkPhone: return tr("Phone Call...");
    case TTemplateKind::tkSms: return tr("Text Message (SMS)...");
    case TTemplateKind::tkPlace: return tr("Place on a Map...");
    case TTemplateKind::tkEvent: return tr("Calendar Event...");
  }
  // Reached only by a value outside the enumeration; with no default label, compilers can still
  // warn about a kind left out.
  return {};
}

TTemplateDialog::TTemplateDialog(TTemplateKind Kind, QWidget* parent) : QDialog(parent), FKind(Kind) {
  // The window title is the menu entry without its trailing dots: "Phone Call..." loses three
  // characters and becomes "Phone Call". A translation may end in the single ellipsis character
  // instead, so both are cut.
  QString title = EntryText(Kind);
  while (title.endsWith(u'.') || title.endsWith(u'\u2026')) title.chop(1);
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  // The keys must match those Compose asks for: an unknown key raises no error there, it just
  // reads as empty text.
  switch (Kind) {
    case TTemplateKind::tkWifi: {
      AddLine("ssid", tr("Network name (SSID):"));
      AddLine("password", tr("Password:"));
      auto* auth = new QComboBox(this);
      // The second argument is the item's data, which Value returns in place of the shown text, so
      // translating the label leaves the payload alone.
      auth->addItem(tr("WPA/WPA2/WPA3"), QStringLiteral("WPA"));
      auth->addItem(QStringLiteral("WEP"), QStringLiteral("WEP"));
      auth->addItem(tr("None"), QStringLiteral("nopass"));
      FRows.push_back({"auth", tr("Security:"), auth});
      auto* hidden = new QCheckBox(tr("Hidden network"), this);
      // The check box carries its own caption, so its row has an empty label, which the loop below
      // lays out across both columns.
      FRows.push_back({"hidden", QString(), hidden});
      break;
    }
    case TTemplateKind::tkVCard:
    case TTemplateKind::tkMeCard:
      AddLine("name", tr("Name:"));
      AddText("phone", tr("Phones (one a line):"));
      AddText("email", tr("E-mail addresses (one a line):"));
      AddLine("organization", tr("Organisation:"));
      if (Kind == TTemplateKind::tkVCard) AddLine("title", tr("Job title:"));
      AddLine("url", tr("Web address:"));
      AddText("address", tr("Address:"));
      AddText("note", tr("Note:"));
      break;
    case TTemplateKind::tkEmail:
      AddLine("email", tr("E-mail address:"));
      AddLine("subject", tr("Subject:"));
      AddText("body", tr("Message:"));
      break;
    case TTemplateKind::tkPhone: AddLine("phone", tr("Phone number:")); break;
    case TTemplateKind::tkSms:
      AddLine("phone", tr("Phone number:"));
      AddText("body", tr("Message:"));
      break;
    case TTemplateKind::tkPlace:
      AddLine("latitude", tr("Latitude:"), QStringLiteral("55.7558"));
      AddLine("longitude", tr("Longitude:"), QStringLiteral("37.6173"));
      AddLine("altitude", tr("Altitude, m (optional):"));
      break;
    case TTemplateKind::tkEvent: {
      const QString hint = tr("YYYY-MM-DD or YYYY-MM-DD HH:MM");
      AddLine("summary", tr("Event:"));
      AddLine("start", tr("Start:"), hint);
      AddLine("end", tr("End:"), hint);
      AddLine("location", tr("Place:"));
      AddText("description", tr("Description:"));
      break;
    }
  }
  // Rows enter the layout in the order they were recorded, which is therefore the order on screen.
  for (const TRow& row : FRows) {
    if (row.Label.isEmpty()) {
      form->addRow(row.Editor);
    } else {
      auto* label = new QLabel(row.Label, this);
      label->setBuddy(row.Editor);
      form->addRow(label, row.Editor);
    }
    row.Editor->setObjectName(row.Key);
  }
  FError = new QLabel(this);
  FError->setObjectName(QStringLiteral("lblTemplateError"));
  FError->setWordWrap(true);
  FError->setStyleSheet(QStringLiteral("color: #b00020"));
  // Hidden explicitly, or the empty label would appear together with the dialog. ErrorText also
  // relies on this state to tell whether a message is up.
  FError->hide();
  layout->addWidget(FError);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TTemplateDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TTemplateDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(420);
}

QWidget* TTemplateDialog::AddLine(const QString& Key, const QString& Label, const QString& Hint) {
  auto* edit = new QLineEdit(this);
  edit->setPlaceholderText(Hint);
  FRows.push_back({Key, Label, edit});
  return edit;
}

QWidget* TTemplateDialog::AddText(const QString& Key, const QString& Label) {
  auto* edit = new QPlainTextEdit(this);
  // Tab moves on to the next field instead of typing a tab character into this one.
  edit->setTabChangesFocus(true);
  // Room for about three lines: with a line spacing of 17 pixels the height is 17 * 3 + 12 = 63.
  edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
  FRows.push_back({Key, Label, edit});
  return edit;
}

QWidget* TTemplateDialog::Field(const QString& Key) const {
  for (const TRow& row : FRows) {
    if (row.Key == Key) return row.Editor;
  }
  return nullptr;
}

QString TTemplateDialog::ErrorText() const { return FError->isHidden() ? QString() : FError->text(); }

// Reads a field according to its editor's type. An unknown key gives a null editor, every cast
// then fails and the result is empty. A check box gives "true" or nothing, so callers test it for
// emptiness.
QString TTemplateDialog::Value(const QString& Key) const {
  const QWidget* editor = Field(Key);
  if (const auto* line = qobject_cast<const QLineEdit*>(editor)) return line->text();
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(editor)) return text->toPlainText();
  if (const auto* box = qobject_cast<const QComboBox*>(editor)) return box->currentData().toString();
  if (const auto* check = qobject_cast<const QCheckBox*>(editor)) return check->isChecked() ? "true" : QString();
  return {};
}

// One entry for each line that is not blank, trimmed at both ends: "123", an empty line and " 456
// " give "123" and "456". An empty field gives an empty list.
std::vector<std::string> TTemplateDialog::Lines(const QString& Key) const {
  std::vector<std::string> lines;
  for (const QString& line : Value(Key).split(u'\n')) {
    if (!line.trimmed().isEmpty()) lines.push_back(Utf8(line.trimmed()));
  }
  return lines;
}

// Changes nothing in the dialog. An EInvalidPayload raised while composing passes through to
// accept, which turns it into a message.
std::string TTemplateDialog::Compose() const {
  const auto v = [this](const char* Key) { return Utf8(Value(QString::fromLatin1(Key))); };
  switch (FKind) {
    case TTemplateKind::tkWifi: {
      TWifiNetwork network{.Ssid = v("ssid"), .Password = v("password")};
      WifiAuthByName(v("auth"), network.Auth);
      network.Hidden = !v("hidden").empty();
      return WifiPayload(network);
    }
    case TTemplateKind::tkVCard:
    case TTemplateKind::tkMeCard: {
      const TContact contact{.Name = v("name"),
                             .Phones = Lines("phone"),
                             .Emails = Lines("email"),
                             .Organization = v("organization"),
                             .Title = FKind == TTemplateKind::tkVCard ? v("title") : std::string(),
                             .Url = v("url"),
                             .Address = v("address"),
                             .Note = v("note")};
      return FKind == TTemplateKind::tkVCard ? VCardPayload(contact) : MeCardPayload(contact);
    }
    case TTemplateKind::tkEmail:
      return MailtoPayload({.Address = v("email"), .Subject = v("subject"), .Body = v("body")});
    case TTemplateKind::tkPhone: return TelPayload(v("phone"));
    case TTemplateKind::tkSms: return SmsPayload({.Number = v("phone"), .Body = v("body")});
    case TTemplateKind::tkPlace: return GeoPayload({v("latitude"), v("longitude"), v("altitude")});
    case TTemplateKind::tkEvent:
      return EventPayload({.Summary = v("summary"),
                           .Start = v("start"),
                           .End = v("end"),
                           .Location = v("location"),
                           .Description = v("description")});
  }
  return {};
}

// Closes the dialog only when the text composes and fits the memo; otherwise it shows the reason
// and returns, leaving the fields as typed.
void TTemplateDialog::accept() {
  QString text;
  try {
    text = QString::fromStdString(Compose());
  } catch (const EInvalidPayload& e) {
    // The message quotes the label without its closing colon, "Password:" as "Password". When the
    // exception names no field of this form, editor stays null and the general message is used.
    QString label;
    QWidget* editor = Field(QString::fromStdString(e.Field()));
    for (const TRow& row : FRows) {
      if (row.Editor == editor) label = row.Label;
    }
    label.remove(QRegularExpression(QStringLiteral("[:\\s]+$")));
    FError->setText(editor != nullptr ? tr("Check the field \"%1\": this value cannot go into the template.").arg(label)
                                      : tr("These values cannot go into the template."));
    FError->show();
    if (editor != nullptr) editor->setFocus();
    return;
  }
  // The memo holds line feeds; the symbol gets each as CR LF again.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const int length = TMemo::SymbolLength(text);
  // The limit comes from the memo found below the parent widget; without a parent or a memo there
  // the check is skipped. A length equal to the maximum passes.
  if (auto* memo = parentWidget() != nullptr ? parentWidget()->findChild<TMemo*>() : nullptr;
      memo != nullptr && length > memo->MaxLength()) {
    FError->setText(
        tr("The text would be %1 characters long; the symbol takes at most %2.").arg(length).arg(memo->MaxLength()));
    FError->show();
    return;
  }
  // Stored only after both checks, so a refused attempt never changes what Text returns.
  FText = text;
  QDialog::accept();
}

void ReplaceMemoText(TMemo& Memo, const QString& Text) {
  // Edits through a cursor because setPlainText would clear the undo history. Inserting over the
  // full selection replaces it, and the edit block joins removal and insertion into one step.
  QTextCursor cursor(Memo.document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(Text);
  cursor.endEditBlock();
  // The cursor above is separate from the memo's own; handing it over puts the caret after the
  // inserted text.
  Memo.setTextCursor(cursor);
}

// The menu belongs to Memo, while the handlers keep references to Window, Memo and Encoding, so
// all three must be alive whenever an entry is triggered.
QMenu* InstallTemplates(QWidget& Window, TMemo& Memo, QComboBox& Encoding) {
  auto* menu = new QMenu(TTemplateDialog::tr("Te&mplate"), &Memo);
  menu->setObjectName(QStringLiteral("mnuTemplate"));
  for (const TTemplateKind kind : kKinds) {
    QAction* action = menu->addAction(TTemplateDialog::EntryText(kind));
    QObject::connect(action, &QAction::triggered, &Window, [&Window, &Memo, &Encoding, kind] {
      TTemplateDialog dialog(kind, &Window);
      if (dialog.exec() != QDialog::Accepted) return;
      const QString& text = dialog.Text();
      // Tests UTF-16 units: "é" (0xE9) does not count, "Ж" (0x416) does, and so do both halves of
      // a surrogate pair.
      const bool beyondLatin1 = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
      // An encoding the user picked is left alone. The switch comes before the memo changes, so
      // whatever reacts to the new text finds the encoding already set.
      if (beyondLatin1 && Encoding.currentIndex() == kEncodingAutomatic) Encoding.setCurrentIndex(kEncodingUtf8);
      ReplaceMemoText(Memo, text);
      Memo.setFocus();
    });
  }
  Memo.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&Memo, &QWidget::customContextMenuRequested, &Memo, [&Memo, menu](const QPoint& at) {
    // The standard menu is made afresh for each request and deleted after it closes. addMenu takes
    // no ownership, so the shared template submenu survives it.
    std::unique_ptr<QMenu> standard(Memo.createStandardContextMenu(at));
    standard->addSeparator();
    standard->addMenu(menu);
    standard->exec(Memo.viewport()->mapToGlobal(at));
  });
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), &Window);
  // Opens just below the text caret; cursorRect is in viewport coordinates, hence the mapping
  // through the viewport.
  QObject::connect(shortcut, &QShortcut::activated, &Memo,
                   [&Memo, menu] { menu->exec(Memo.viewport()->mapToGlobal(Memo.cursorRect().bottomLeft())); });
  return menu;
}

}  // namespace korvane
