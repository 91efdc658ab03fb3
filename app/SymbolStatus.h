#pragma once

// What the window's status line says about the symbol: its version, side,
// mask and data mode, and how much of the symbol's data capacity the text
// takes, in the units of the mode (bytes, digits, or letters and digits):
//
//   версия 2 · 25×25 · маска 3 · байт 27 из 32
//
// When the text fits no symbol at the chosen level, it says how much the
// text needs and how much the largest symbol (version 40) holds.

#include "qrcode/DataMode.h"
#include "qrcode/QuillexQRCode.h"

#include <QColor>
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <string>

namespace korvane {

// The data the symbol object's current text and settings make, measured
// against a version's capacity at the object's level.
struct TSymbolFill {
  korvane::TDataMode Mode = korvane::TDataMode::dmByte;
  std::int32_t Used = 0;      // bytes, digits or characters the text takes;
                              // -1 when more than any symbol's data bits
  std::int32_t Capacity = 0;  // the most the version holds in this mode
  std::int32_t Version = 0;   // the version measured against
  bool Fits = false;          // the text fits some version at the level
};

// Measures Data at Symbol's encoding and level against the version Symbol
// was encoded to, or version 40 when it fits none. Data is the text the
// window gave the symbol, which a failed update does not keep.
TSymbolFill MeasureSymbolFill(const korvane::TQuillexQRCode& Symbol, const std::u16string& Data);

// The most units of Mode that DataBits bits hold after the mode indicator
// and character count of Version (0 when not even those fit).
std::int32_t ModeCapacity(korvane::TDataMode Mode, std::int32_t Version, std::int32_t DataBits);

class TSymbolStatus final {
  Q_DECLARE_TR_FUNCTIONS(TSymbolStatus)

public:
  // The status line for Symbol, encoded (or not) from Data.
  static QString Text(const korvane::TQuillexQRCode& Symbol, const std::u16string& Data);

  // A warning for colours that many readers fail on ("" when there is
  // none): light modules on a dark background, or a contrast ratio (as the
  // Web Content Accessibility Guidelines compute it, a transparent
  // background taken as the white of paper) below kMinContrast.
  static QString ColourWarning(const QColor& Foreground, const QColor& Background);
  static constexpr double kMinContrast = 3.0;
  // The contrast ratio of two opaque colours, 1 to 21.
  static double ContrastRatio(const QColor& A, const QColor& B);
};

// Color as it shows over white: its alpha blended away.
QColor OverWhite(const QColor& Color);

}  // namespace korvane
