#include "CommandLine.h"

#include "SymbolStatus.h"

#include "render/writers/PictureFormats.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace korvane {

namespace {

// The characters a shell word may hold unquoted.
bool IsPlainWordCharacter(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') ||
         QStringView(u"-_./,:=+@%").contains(QChar(C));
}

// A character that goes through a terminal and the shell as it is: no
// control, format, surrogate or private character, no line or paragraph
// separator, no character without a meaning yet.
bool PassesAsItIs(char32_t C) {
  if (C == U'\u2028' || C == U'\u2029') return false;
  switch (QChar::category(C)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return false;
    default: return true;
  }
}

// "RRGGBB", or "RRGGBBAA" when WithAlpha and the colour is not opaque.
QString HexColour(const QColor& Colour, bool WithAlpha) {
  QString hex = Colour.name(QColor::HexRgb).mid(1).toUpper();
  if (WithAlpha && Colour.alpha() < 255) hex += QStringLiteral("%1").arg(Colour.alpha(), 2, 16, QChar(u'0')).toUpper();
  return hex;
}

// Text as a printf format in single quotes: the characters that pass as
// they are stay, every byte of the others is an octal escape, and printf's
// own characters are doubled.
QString PrintfFormat(const QString& Text) {
  QString format = QStringLiteral("'");
  for (const char32_t c : Text.toUcs4()) {
    if (c == U'\'') {
      format += QStringLiteral("'\\''");
    } else if (c == U'\\') {
      format += QStringLiteral("\\\\");
    } else if (c == U'%') {
      format += QStringLiteral("%%");
    } else if (PassesAsItIs(c)) {
      format += QString::fromUcs4(&c, 1);
    } else {
      // A lone surrogate has no UTF-8 of its own: the replacement character,
      // as the symbol gets it.
      const char32_t shown = QChar::isSurrogate(c) ? U'\uFFFD' : c;
      for (const char byte : QString::fromUcs4(&shown, 1).toUtf8()) {
        format += QStringLiteral("\\%1").arg(static_cast<std::uint8_t>(byte), 3, 8, QChar(u'0'));
      }
    }
  }
  return format + u'\'';
}

}  // namespace

QString ShellQuoted(QStringView Word) {
  if (!Word.isEmpty() &&
      std::all_of(Word.begin(), Word.end(), [](QChar c) { return IsPlainWordCharacter(c.unicode()); })) {
    return Word.toString();
  }
  QString quoted = QStringLiteral("'");
  for (const QChar c : Word) {
    if (c == u'\'') {
      quoted += QStringLiteral("'\\''");
    } else {
      quoted += c;
    }
  }
  return quoted + u'\'';
}

QString PictureCommand(const TQuillexQRCode& Symbol, const TSymbolLook& Look, const QString& FileName) {
  const auto format = PictureFormatForExtension(PictureExtension(FileName.toStdString()));
  const bool keepsOpacity = format && PictureFormatHasAlpha(*format);
  QStringList words{QStringLiteral("korvane-cli")};
  // What differs from the tool's defaults, in the order of its help.
  if (Symbol.Encoding() != 0) words << QStringLiteral("-e") << QString::number(Symbol.Encoding());
  if (Symbol.ErrorCorrectionLevel() != 0) {
    words << QStringLiteral("-l") << QString(QChar(u"LMQH"[Symbol.ErrorCorrectionLevel() & 3]));
  }
  if (Symbol.QuietZone() != 4) words << QStringLiteral("-q") << QString::number(Symbol.QuietZone());
  if (Symbol.Micro()) words << QStringLiteral("--micro");
  if (Symbol.SymbolVersion() != 0) {
    words << QStringLiteral("--symbol-version")
          << (Symbol.Micro() ? QStringLiteral("M%1").arg(Symbol.SymbolVersion())
                             : QString::number(Symbol.SymbolVersion()));
  }
  if (Symbol.Mask() >= 0) words << QStringLiteral("--mask") << QString::number(Symbol.Mask());
  // The dot size and the corner line always: the tool's defaults are not
  // the window's.
  words << QStringLiteral("-s") << QString::number(Look.Scale) << QStringLiteral("-c")
        << QString::number(Look.CornerThickness);
  const QString foreground = HexColour(OverWhite(Look.Foreground), false);
  const QString background = HexColour(keepsOpacity ? Look.Background : OverWhite(Look.Background), keepsOpacity);
  if (foreground != u"000000") words << QStringLiteral("--fg") << foreground;
  if (background != u"FFFFFF") words << QStringLiteral("--bg") << background;
  words << QStringLiteral("-o") << ShellQuoted(FileName);

  const QString text = QString::fromStdU16String(Symbol.Data());
  const QList<uint> characters = text.toUcs4();
  if (std::all_of(characters.begin(), characters.end(), [](uint c) { return PassesAsItIs(c); })) {
    words << QStringLiteral("--") << ShellQuoted(text);
    return words.join(u' ');
  }
  // Without a text argument the tool reads its text from standard input.
  return QStringLiteral("printf ") + PrintfFormat(text) + QStringLiteral(" | ") + words.join(u' ');
}

}  // namespace korvane
