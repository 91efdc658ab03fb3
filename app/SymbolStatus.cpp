/*
 * Puts into words how full a symbol is, what was lost from its text and whether its look hinders
 * reading. MeasureSymbolFill reduces the encoder's result to a mode, an amount used and a
 * capacity, and Text builds the status line from them, adding the segment names where there are
 * any. When the text did not fit, Unfitted() holds the attempt and replaces SymbolInfo() as the
 * source of the figures. The two warnings stand apart from the line and are empty when there is
 * nothing to warn of.
 */
#include "SymbolStatus.h"

#include "Colour.h"

#include "render/drawing/ReadableLook.h"

#include "qrcode/Encoder.h"
#include "qrcode/MicroQR.h"
#include "qrcode/Version.h"

#include <QStringList>

namespace korvane {

std::int32_t ModeCapacity(TDataMode Mode, std::int32_t Version, std::int32_t DataBits) {
  // What is left for characters after the segment's header: 4 bits of mode indicator and the
  // character count field. For 152 data bits and a 10-bit count, 138 remain.
  const std::int32_t bits = DataBits - 4 - korvane::CharacterCountBits(Mode, Version);
  if (bits <= 0) return 0;
  switch (Mode) {
    case TDataMode::dmNumeric: {
      // Three digits in 10 bits; a last two in 7, a last one in 4.
      const std::int32_t rest = bits % 10;
      // 138 bits give 13 full groups with 8 left over, enough for two more digits: 3 * 13 + 2 =
      // 41.
      return 3 * (bits / 10) + (rest >= 7 ? 2 : rest >= 4 ? 1 : 0);
    }
    // Two characters take 11 bits and a last single one 6: 139 bits give 12 pairs with 7 left
    // over, so 25 characters.
    case TDataMode::dmAlphanumeric: return 2 * (bits / 11) + (bits % 11 >= 6 ? 1 : 0);
    default: return bits / 8;
  }
}

namespace {

// Whether the line counts in bits and names the segments: anything but one
// numeric, alphanumeric or byte segment (or none: an empty text, or one the
// encoder stopped counting).
bool NeedsBits(const std::vector<korvane::TSegment>& Segments) {
  if (Segments.empty()) return false;
  // An ECI segment in front of a byte segment already makes two, so such a text is counted in
  // bits.
  if (Segments.size() != 1) return true;
  const TDataMode mode = Segments.front().Mode;
  return mode != TDataMode::dmNumeric && mode != TDataMode::dmAlphanumeric && mode != TDataMode::dmByte;
}

}  // namespace

TSymbolFill MeasureSymbolFill(const korvane::TQuillexQRCode& Symbol) {
  const auto& unfitted = Symbol.Unfitted();
  const korvane::TQuillexQRCode::TSymbolInfo& info = unfitted ? *unfitted : Symbol.SymbolInfo();
  TSymbolFill fill;
  fill.Mode = info.Mode;
  // A version of 0 counts as not fitting, even when there is no unfitted attempt.
  fill.Fits = !unfitted && info.Version > 0;
  const std::int32_t largest = Symbol.SymbolVersion() != 0 ? Symbol.SymbolVersion() : korvane::TVersion::MaxNumber;
  // The version is not just for show: ModeCapacity needs it for the width of the count field.
  fill.Version = fill.Fits ? info.Version : largest;
  // Micro QR's headers are its own: its fill is counted in bits.
  fill.InBits = NeedsBits(info.Segments) || Symbol.Micro();
  if (fill.InBits) {
    fill.Used = info.DataBits;
    fill.Capacity = info.CapacityBits;
  } else {
    // A negative DataBits is tested first, because the segments may be empty in that case too and
    // would then pass for an empty text with 0 used. Text recognises the -1 and words it
    // separately.
    fill.Used = info.DataBits < 0 ? -1 : info.Segments.empty() ? 0 : info.Segments.front().Count;
    fill.Capacity = ModeCapacity(fill.Mode, fill.Version, info.CapacityBits);
  }
  return fill;
}

QString TSymbolStatus::SegmentNames(const std::vector<korvane::TSegment>& Segments) {
  // A single plain segment needs no list, as the unit and the amount in the status line already
  // describe it.
  if (!NeedsBits(Segments)) return QString();
  QStringList names;
  for (const korvane::TSegment& segment : Segments) {
    switch (segment.Mode) {
      case TDataMode::dmECI: names << tr("ECI %1").arg(segment.Count); break;
      case TDataMode::dmNumeric: names << tr("digits %1").arg(segment.Count); break;
      case TDataMode::dmAlphanumeric: names << tr("letters and digits %1").arg(segment.Count); break;
      case TDataMode::dmKanji: names << tr("kanji %1").arg(segment.Count); break;
      default: names << tr("bytes %1").arg(segment.Count); break;
    }
  }
  return names.join(tr(", "));
}

QString TSymbolStatus::LostWarning(const korvane::TQuillexQRCode& Symbol) {
  const auto& unfitted = Symbol.Unfitted();
  const std::int32_t lost = unfitted ? unfitted->LostCharacters : Symbol.SymbolInfo().LostCharacters;
  if (lost <= 0) return QString();
  // The count goes in as tr's third argument, which fills %n and lets a translation choose its
  // plural form.
  return tr("%n character(s) left out or replaced", nullptr, lost);
}

QString TSymbolStatus::Text(const korvane::TQuillexQRCode& Symbol) {
  const TSymbolFill fill = MeasureSymbolFill(Symbol);
  // The unit stays untranslated here; QT_TR_NOOP only marks it for the translation tools, and
  // tr(unit) translates it where the line is built.
  const char* unit = nullptr;
  switch (fill.Mode) {
    case TDataMode::dmNumeric: unit = QT_TR_NOOP("digits"); break;
    case TDataMode::dmAlphanumeric: unit = QT_TR_NOOP("letters and digits"); break;
    default: unit = QT_TR_NOOP("bytes"); break;
  }
  if (fill.InBits) unit = QT_TR_NOOP("bits");
  const auto& unfitted = Symbol.Unfitted();
  const QString segments = SegmentNames(unfitted ? unfitted->Segments : Symbol.SymbolInfo().Segments);
  const QString named = segments.isEmpty() ? QString() : tr(" · segments: %1").arg(segments);
  const bool micro = Symbol.Micro();
  // This comes before the messages about size, since a shorter text would not help where the
  // version lacks the level. DataBits returning 0 is the sign of such a pair.
  if (micro && Symbol.SymbolVersion() != 0 &&
      korvane::micro::DataBits(Symbol.SymbolVersion(), Symbol.ErrorCorrectionLevel()) == 0) {
    // The chosen Micro QR version has not got the chosen level at all.
    return tr("M%1 has no level %2").arg(Symbol.SymbolVersion()).arg(QChar(u"LMQH"[Symbol.ErrorCorrectionLevel() & 3]));
  }
  // The exact version, or the largest of the kind, did not hold it.
  const std::int32_t largest = Symbol.SymbolVersion() != 0 ? Symbol.SymbolVersion()
                               : micro                     ? korvane::micro::kMaxVersion
                                                           : korvane::TVersion::MaxNumber;
  const QString name = micro ? QStringLiteral("M%1").arg(largest) : tr("version %1").arg(largest);
  // Must come before the test of Fits: there is no real amount to show, so the line names the
  // encoder's limit instead.
  if (fill.Used < 0) {
    const std::int32_t limit = korvane::TEncoder::kMaxDataBits / (fill.InBits ? 1 : 8);
    return tr("does not fit: %1 over %2, %3 holds %4").arg(tr(unit)).arg(limit).arg(name).arg(fill.Capacity);
  }
  if (!fill.Fits) {
    return tr("does not fit: %1 %2, %3 holds %4").arg(tr(unit)).arg(fill.Used).arg(name).arg(fill.Capacity) + named;
  }
  const auto& info = Symbol.SymbolInfo();
  const std::int32_t side =
      info.Micro ? korvane::micro::ModulesPerSide(info.Version) : korvane::TVersion::ModulesPerSideOf(info.Version);
  // The marker %2 stands twice and one arg(side) fills both, so version 1 reads 21×21. The segment
  // names are appended after the last arg().
  return tr("version %1 · %2×%2 · mask %3 · %4 %5 of %6")
             .arg(info.Micro ? QStringLiteral("M%1").arg(info.Version) : QString::number(info.Version))
             .arg(side)
             .arg(info.Mask)
             .arg(tr(unit))
             .arg(fill.Used)
             .arg(fill.Capacity) +
         named;
}

QColor OverWhite(const QColor& Color) {
  const TColor over = ColourOverWhite(ToColor(Color));
  // Built from three channels, the colour is fully opaque; the transparency has already been mixed
  // into them.
  return QColor(over.Red, over.Green, over.Blue);
}

QString TSymbolStatus::LookWarning(const QColor& Foreground, const QColor& Background, std::int32_t QuietZone) {
  const TLookProblems found = LookProblems(ToColor(Foreground), ToColor(Background), QuietZone);
  QStringList problems;
  if (found.LightOnDark) problems << tr("the symbol is light on a dark background");
  // The ratio is shown with one decimal: 2.34 reads as 2.3:1.
  if (found.LowContrast) problems << tr("the contrast is low (%1:1)").arg(found.Ratio, 0, 'f', 1);
  if (found.NoQuietZone) problems << tr("there is no quiet zone");
  if (problems.isEmpty()) return QString();
  return tr("%1: many readers cannot read such a symbol.").arg(problems.join(tr("; ")));
}

}  // namespace korvane
