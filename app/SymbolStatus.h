#pragma once

// What the window's status line says about the symbol: its version, side,
// mask and data mode, and how much of the symbol's data capacity the text
// takes, in the units of the mode (bytes, digits, or letters and digits):
//
//   версия 2 · 25×25 · маска 3 · байт 27 из 32
//
// A symbol of several segments, or with an ECI designator, is measured in
// bits and its segments are named:
//
//   версия 2 · 25×25 · маска 4 · бит 208 из 224 · сегменты: байт 6, цифры 40
//
// When the text fits no symbol at the chosen level, it says how much the
// text needs and how much the largest symbol (version 40) holds. All of it
// is read from what the symbol object published for its last update
// (SymbolInfo, Unfitted): nothing is encoded again. Characters the encoding
// left out or replaced are told apart (LostWarning), in kWarningColour.

#include "qrcode/DataMode.h"
#include "qrcode/QuillexQRCode.h"

#include <QColor>
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// The data the symbol object's last update made, measured against a
// version's capacity at the object's level.
struct TSymbolFill {
  korvane::TDataMode Mode = korvane::TDataMode::dmByte;
  std::int32_t Used = 0;      // bytes, digits or characters the text takes
                              // (bits when InBits); -1 when more than any
                              // symbol's data bits
  std::int32_t Capacity = 0;  // the most the version holds in these units
  std::int32_t Version = 0;   // the version measured against
  bool Fits = false;          // the text fits some version at the level
  bool InBits = false;        // several segments, an ECI or Kanji: in bits
};

// Measures what Symbol's last update made against the version it was
// encoded to, or against version 40 when the text fitted none.
TSymbolFill MeasureSymbolFill(const korvane::TQuillexQRCode& Symbol);

// The most units of Mode that DataBits bits hold after the mode indicator
// and character count of Version (0 when not even those fit).
std::int32_t ModeCapacity(korvane::TDataMode Mode, std::int32_t Version, std::int32_t DataBits);

class TSymbolStatus final {
  Q_DECLARE_TR_FUNCTIONS(TSymbolStatus)

public:
  // The status line for Symbol's last update (LostWarning not included).
  static QString Text(const korvane::TQuillexQRCode& Symbol);
  // The segments as the line names them, "ECI 26, байт 14, цифры 40"; ""
  // for one segment of numeric, alphanumeric or byte mode and no ECI.
  static QString SegmentNames(const std::vector<korvane::TSegment>& Segments);
  // "3 символа пропущены или заменены" when the last update's encoding
  // left out or replaced characters of the text, "" when it did not.
  static QString LostWarning(const korvane::TQuillexQRCode& Symbol);
  // The colour the line shows LostWarning in.
  static constexpr QRgb kWarningColour = 0xB00020;

  // A warning for a look that many readers fail on ("" when there is
  // none), by the rule of render/drawing/ReadableLook.h: light modules on a
  // dark background, a contrast ratio below kMinContrast, or no quiet zone
  // at all.
  static QString LookWarning(const QColor& Foreground, const QColor& Background, std::int32_t QuietZone);
};

// Color as it shows over white: its alpha blended away.
QColor OverWhite(const QColor& Color);

}  // namespace korvane
