/*
 * Turns a finished symbol into text for standard output, without printing anything itself. Two
 * functions walk the module grid, quiet zone included, and build the whole drawing as one string;
 * a third builds the "key: value" account, going through the segment list and the mode names. They
 * only read the symbol and share no state, so they can be called in any order.
 */
#include "CliOutput.h"

#include "CliOptions.h"
#include "qrcode/Utf8.h"
#include "render/files/PrintableText.h"

namespace korvane::cli {

std::string RenderTxt(const TQuillexQRCode& Symbol) {
  std::string out;
  // One byte a module and one for the line end: a 21-module side with a quiet zone of 4 makes 29
  // rows of 30 bytes, 870 in all.
  out.reserve(static_cast<std::size_t>(Symbol.Rows()) * static_cast<std::size_t>(Symbol.Columns() + 1));
  for (std::int32_t row = 0; row < Symbol.Rows(); ++row) {
    for (std::int32_t column = 0; column < Symbol.Columns(); ++column) {
      out += Symbol.IsBlack(row, column) ? '#' : '.';
    }
    out += '\n';
  }
  return out;
}

// With LightOnDark a dark module above a light one gives upper false and lower true, so the lower
// half block is drawn.
std::string RenderUtf8(const TQuillexQRCode& Symbol, bool LightOnDark) {
  static constexpr std::string_view kUpperHalf = "\u2580";
  static constexpr std::string_view kLowerHalf = "\u2584";
  static constexpr std::string_view kFullBlock = "\u2588";
  std::string out;
  for (std::int32_t row = 0; row < Symbol.Rows(); row += 2) {
    for (std::int32_t column = 0; column < Symbol.Columns(); ++column) {
      // The blocks draw the dark modules, or the light ones when the
      // terminal's ink is to be the light colour. IsBlack answers false
      // below the last row, which is left blank either way.
      const bool upper = Symbol.IsBlack(row, column) != LightOnDark;
      // The row test comes first because of LightOnDark: below the last row IsBlack's false would
      // differ from true and draw a strip of ink.
      const bool lower = row + 1 < Symbol.Rows() && Symbol.IsBlack(row + 1, column) != LightOnDark;
      if (upper && lower) {
        out += kFullBlock;
      } else if (upper) {
        out += kUpperHalf;
      } else if (lower) {
        out += kLowerHalf;
      } else {
        out += ' ';
      }
    }
    out += '\n';
  }
  return out;
}

std::string_view ModeName(TDataMode Mode) {
  switch (Mode) {
    case TDataMode::dmTerminator: return "terminator";
    case TDataMode::dmNumeric: return "numeric";
    case TDataMode::dmAlphanumeric: return "alphanumeric";
    case TDataMode::dmStructuredAppend: return "structured-append";
    case TDataMode::dmByte: return "byte";
    case TDataMode::dmECI: return "eci";
    case TDataMode::dmKanji: return "kanji";
    case TDataMode::dmFNC1FirstPosition: return "fnc1-first";
    case TDataMode::dmFNC1SecondPosition: return "fnc1-second";
    case TDataMode::dmHanzi: return "hanzi";
  }
  return "unknown";
}

std::string SegmentList(const std::vector<TSegment>& Segments) {
  if (Segments.empty()) return "none";
  std::string list;
  for (const TSegment& segment : Segments) {
    if (!list.empty()) list += ", ";
    list += segment.Mode == TDataMode::dmECI ? std::string("ECI") : std::string(ModeName(segment.Mode));
    list += ' ';
    list += std::to_string(segment.Count);
  }
  return list;
}

std::string FormatInfo(const TQuillexQRCode& Symbol) {
  const TQuillexQRCode::TSymbolInfo& info = Symbol.SymbolInfo();
  std::string out;
  const auto line = [&](std::string_view key, std::string_view value) {
    out += key;
    out += ": ";
    out += value;
    out += '\n';
  };
  line("version", std::to_string(info.Version));
  line("level", std::string(1, LevelLetter(Symbol.ErrorCorrectionLevel())));
  // Rows counts the quiet zone on both sides: 29 rows with a zone of 4 leave 21 modules.
  line("modules", std::to_string(Symbol.Rows() - 2 * Symbol.QuietZone()));
  line("mask", std::to_string(info.Mask));
  line("mode", ModeName(info.Mode));
  line("encoding", std::to_string(info.Encoding));
  line("segments", SegmentList(info.Segments));
  line("bits", std::to_string(info.DataBits) + " of " + std::to_string(info.CapacityBits));
  // The one value made from the encoded text, hence the only one escaped.
  line("filtered", EscapeNonPrintable(ToUtf8(Symbol.FilteredText())));
  return out;
}

}  // namespace korvane::cli
