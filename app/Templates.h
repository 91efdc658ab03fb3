#pragma once

// Templates: the standard texts that phones act on (a Wi-Fi network, a
// contact, an e-mail, a call, a text message, a place, a calendar event),
// composed from a small form and put into the memo. The memo stays the one
// source of the symbol: a template only writes its text there, replacing
// what was there as one edit that one step of undo takes back.
//
// The memo's context menu gets a "Template" submenu with one entry a kind,
// and Ctrl+T opens that submenu at the memo. Each entry opens a
// TTemplateDialog; OK composes the text (encoders/Payloads.h) and, when a
// field cannot go into it, says which and keeps the dialog open.
//
// A text with characters beyond ISO-8859-1 needs UTF-8, and with automatic
// encoding it would get a byte-order mark in front, which hides the
// payload's prefix ("WIFI:") from readers: with automatic encoding chosen,
// such a template switches the encoding to UTF-8 without the mark.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;

namespace korvane {

class TMemo;

enum class TTemplateKind : std::uint8_t { tkWifi, tkVCard, tkMeCard, tkEmail, tkPhone, tkSms, tkPlace, tkEvent };

class TTemplateDialog final : public QDialog {
  Q_OBJECT

public:
  explicit TTemplateDialog(TTemplateKind Kind, QWidget* parent = nullptr);

  // The composed text, line breaks as LF; set once the dialog is accepted.
  const QString& Text() const { return FText; }
  // The editor of a field by its key (as EInvalidPayload names it: "ssid",
  // "password", ...), or null; "auth" is the security chooser and "hidden"
  // the check box of a Wi-Fi network.
  QWidget* Field(const QString& Key) const;
  // The text shown when a field is refused ("" while none is).
  QString ErrorText() const;

  void accept() override;

  // The menu entry's text of a kind ("Wi-Fi Network..." in the window's
  // language).
  static QString EntryText(TTemplateKind Kind);

private:
  // Each field of a form: its key, its label and its editor.
  struct TRow {
    QString Key;
    QString Label;
    QWidget* Editor;
  };
  QWidget* AddLine(const QString& Key, const QString& Label, const QString& Hint = QString());
  QWidget* AddText(const QString& Key, const QString& Label);
  QString Value(const QString& Key) const;
  std::vector<std::string> Lines(const QString& Key) const;
  std::string Compose() const;

  TTemplateKind FKind;
  std::vector<TRow> FRows;
  QLabel* FError = nullptr;
  QString FText;
};

// Adds the "Template" submenu (object name "mnuTemplate") to Memo's context
// menu and Ctrl+T to Window, and returns it. Encoding is the window's
// encoding chooser.
QMenu* InstallTemplates(QWidget& Window, TMemo& Memo, QComboBox& Encoding);

// Replaces Memo's whole text with Text as one step of undo.
void ReplaceMemoText(TMemo& Memo, const QString& Text);

}  // namespace korvane
