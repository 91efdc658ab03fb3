#include "SymbolStatus.h"

#include "qrcode/BitArray.h"
#include "qrcode/Encoder.h"
#include "qrcode/Version.h"

#include <cmath>
#include <memory>

namespace korvane {

namespace {

// Data bits of a version at a level: its data codewords, 8 bits each.
std::int32_t DataBitsOf(std::int32_t VersionNumber, std::uint8_t Level) {
  const auto version = korvane::TVersion::VersionByNumber(VersionNumber);
  if (!version) return 0;
  const auto& blocks = version->ECBlocksFor(korvane::TErrorCorrectionLevel::FromIndex(Level));
  return (version->TotalCodewords() - blocks.ECCodewordsTotal()) * 8;
}

}  // namespace

std::int32_t ModeCapacity(TDataMode Mode, std::int32_t Version, std::int32_t DataBits) {
  const std::int32_t bits = DataBits - 4 - korvane::CharacterCountBits(Mode, Version);
  if (bits <= 0) return 0;
  switch (Mode) {
    case TDataMode::dmNumeric: {
      // Three digits in 10 bits; a last two in 7, a last one in 4.
      const std::int32_t rest = bits % 10;
      return 3 * (bits / 10) + (rest >= 7 ? 2 : rest >= 4 ? 1 : 0);
    }
    case TDataMode::dmAlphanumeric: return 2 * (bits / 11) + (bits % 11 >= 6 ? 1 : 0);
    default: return bits / 8;
  }
}

TSymbolFill MeasureSymbolFill(const korvane::TQuillexQRCode& Symbol, const std::u16string& Data) {
  // The same steps as the encoder's, on a fresh encoder of the kind the
  // symbol object uses for its encoding index.
  const std::unique_ptr<korvane::TEncoder> encoder = Symbol.GetEncoderClass()();
  std::int32_t encoding = Symbol.Encoding();
  TSymbolFill fill;
  fill.Mode = encoder->ChooseMode(Data, encoding);
  std::u16string filtered;
  encoder->FilterText(Data, fill.Mode, encoding, filtered);
  korvane::TBitArray bits;
  try {
    encoder->AppendData(filtered, fill.Mode, bits, encoding);
    fill.Used = fill.Mode == TDataMode::dmByte ? bits.ByteCount() : static_cast<std::int32_t>(filtered.size());
  } catch (const korvane::EQRMatrixTooLarge&) {
    // More data than any symbol holds: the encoder stops counting there.
    fill.Used = -1;
  }

  const std::uint8_t level = Symbol.ErrorCorrectionLevel();
  const auto& info = Symbol.SymbolInfo();
  const auto largest = korvane::TVersion::MaxNumber;
  fill.Fits = fill.Used >= 0 && fill.Used <= ModeCapacity(fill.Mode, largest, DataBitsOf(largest, level));
  fill.Version = fill.Fits && info.Version > 0 ? info.Version : largest;
  fill.Capacity = ModeCapacity(fill.Mode, fill.Version, DataBitsOf(fill.Version, level));
  return fill;
}

QString TSymbolStatus::Text(const korvane::TQuillexQRCode& Symbol, const std::u16string& Data) {
  const TSymbolFill fill = MeasureSymbolFill(Symbol, Data);
  const char* unit = nullptr;
  switch (fill.Mode) {
    case TDataMode::dmNumeric: unit = QT_TR_NOOP("digits"); break;
    case TDataMode::dmAlphanumeric: unit = QT_TR_NOOP("letters and digits"); break;
    default: unit = QT_TR_NOOP("bytes"); break;
  }
  if (fill.Used < 0) {
    return tr("does not fit: %1 over %2, version 40 holds %3")
        .arg(tr(unit))
        .arg(korvane::TEncoder::kMaxDataBits / 8)
        .arg(fill.Capacity);
  }
  if (!fill.Fits) {
    return tr("does not fit: %1 %2, version 40 holds %3").arg(tr(unit)).arg(fill.Used).arg(fill.Capacity);
  }
  const auto& info = Symbol.SymbolInfo();
  const std::int32_t side = korvane::TVersion::ModulesPerSideOf(info.Version);
  return tr("version %1 · %2×%2 · mask %3 · %4 %5 of %6")
      .arg(info.Version)
      .arg(side)
      .arg(info.Mask)
      .arg(tr(unit))
      .arg(fill.Used)
      .arg(fill.Capacity);
}

QColor OverWhite(const QColor& Color) {
  const double alpha = Color.alphaF();
  const auto blend = [alpha](int channel) { return qRound(channel * alpha + 255 * (1 - alpha)); };
  return QColor(blend(Color.red()), blend(Color.green()), blend(Color.blue()));
}

namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(const QColor& Color) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(Color.redF()) + 0.7152 * linear(Color.greenF()) + 0.0722 * linear(Color.blueF());
}

}  // namespace

double TSymbolStatus::ContrastRatio(const QColor& A, const QColor& B) {
  const double a = Luminance(A);
  const double b = Luminance(B);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QString TSymbolStatus::ColourWarning(const QColor& Foreground, const QColor& Background) {
  const QColor dots = OverWhite(Foreground);
  const QColor back = OverWhite(Background);
  QStringList problems;
  if (Luminance(dots) > Luminance(back)) problems << tr("the symbol is light on a dark background");
  const double ratio = ContrastRatio(dots, back);
  if (ratio < kMinContrast) problems << tr("the contrast is low (%1:1)").arg(ratio, 0, 'f', 1);
  if (problems.isEmpty()) return QString();
  return tr("%1: many readers cannot read such a symbol.").arg(problems.join(tr("; ")));
}

}  // namespace korvane
