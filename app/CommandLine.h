#pragma once

// The korvane-cli command line that writes the picture the window saves:
// the symbol's text, encoding, level, quiet zone, Micro QR, version and mask
// as the symbol object holds them, and the look (dot size, corner line,
// colours) as the save takes it for the file's format. «Копировать как
// команду» puts it on the clipboard.
//
// The command is for a POSIX shell (sh, bash, zsh) and safe to paste into a
// terminal: every word is single-quoted where it needs to be, the text comes
// after "--" (a leading dash is text), and a text with characters that a
// terminal or the shell would change on the way (line breaks, tabs, control
// and format characters) is handed over on standard input by printf, with
// those bytes written as octal escapes, so that the command holds only
// printable characters.

#include "Export.h"

#include "qrcode/QuillexQRCode.h"

#include <QString>
#include <QStringView>

namespace korvane {

// Word quoted for a POSIX shell: as it is when it holds only characters that
// mean nothing to the shell, else in single quotes ('\'' for a quote).
QString ShellQuoted(QStringView Word);

// The command that writes Symbol at Look into FileName, whose extension
// names the format (a transparent background only goes into a format that
// keeps it, as the save puts it over white otherwise).
QString PictureCommand(const TQuillexQRCode& Symbol, const TSymbolLook& Look, const QString& FileName);

}  // namespace korvane
