#pragma once

// The symbol object: the one object through which the rest of the program
// uses the encoder. It holds the text and the encoding settings, re-encodes
// whenever one of them changes (unless an update bracket is open), and
// publishes the result as a grid of modules with the quiet zone around it.
//
//   text, settings --Update--> TEncoder::Encode --> TQRCode --> grid
//   renderer: Rows(), Columns(), IsBlack(Row, Column)
//
// It also keeps a registry of encoder kinds by encoding index, so that an
// index can select a specialised encoder in place of the base TEncoder.

#include "Encoder.h"
#include "Exceptions.h"
#include "Types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The settings of one update of the symbol object: each one given is set,
// the others stay as they are (see TQuillexQRCode::Apply).
struct TSymbolSettings {
  std::optional<std::u16string> Data = std::nullopt;
  std::optional<std::int32_t> Encoding = std::nullopt;
  std::optional<std::uint8_t> ErrorCorrectionLevel = std::nullopt;
  std::optional<std::int32_t> QuietZone = std::nullopt;
  std::optional<std::int32_t> MinVersion = std::nullopt;
  std::optional<bool> Micro = std::nullopt;
  std::optional<std::int32_t> SymbolVersion = std::nullopt;
  std::optional<std::int32_t> Mask = std::nullopt;
  std::optional<std::optional<TStructuredAppend>> StructuredAppend = std::nullopt;
  std::optional<TKanjiSegments> KanjiSegments = std::nullopt;
};

class TQuillexQRCode final {
public:
  using TNotifyEvent = std::function<void(TQuillexQRCode& Sender)>;

  TQuillexQRCode() = default;
  TQuillexQRCode(const TQuillexQRCode&) = delete;
  TQuillexQRCode& operator=(const TQuillexQRCode&) = delete;

  const std::u16string& Data() const { return FData; }
  // The text as the encoder filtered or escaped it; empty after a failed update.
  const std::u16string& FilteredText() const { return FFilteredText; }
  // Module rows and columns, quiet zone included; 0 until the first update
  // that succeeds.
  std::int32_t Rows() const { return FTotalRows; }
  std::int32_t Columns() const { return FTotalColumns; }
  std::int32_t Encoding() const { return FEncoding; }
  std::int32_t QuietZone() const { return FQuietZone; }
  // The smallest version used, 1 to 40 (default 1); see TEncoder::SetMinVersion.
  std::int32_t MinVersion() const { return FMinVersion; }
  std::uint8_t ErrorCorrectionLevel() const { return FErrorCorrectionLevel; }
  // Micro QR instead of QR Code (default false); see TEncoder::SetMicro.
  bool Micro() const { return FMicro; }
  // The exact version (1..40, 1..4 for M1..M4 with Micro), 0 (default) for
  // the smallest that holds the text; see TEncoder::SetExactVersion.
  std::int32_t SymbolVersion() const { return FSymbolVersion; }
  // The data mask (0..7, 0..3 with Micro), -1 (default) for the best.
  std::int32_t Mask() const { return FMask; }
  // The structured append header written before the data, if any.
  const std::optional<TStructuredAppend>& StructuredAppend() const { return FStructuredAppend; }
  // The characters index 8 writes in Kanji segments (default Japanese); see
  // TEncoder::SetKanjiSegments.
  TKanjiSegments KanjiSegments() const { return FKanjiSegments; }

  // What the last successful update built: the symbol's version and mask,
  // its data mode (of the first data segment) and the encoding index the
  // encoder went on with after ChooseMode (index 0 becomes 3 or 4 when byte
  // mode is chosen); its segments in order, ECI designators included, and
  // what each data segment carries (SegmentData, what a reader must give
  // back; empty in Unfitted); the
  // bits the data take (mode indicators, counts and data, no terminator)
  // and the data bits the version holds at the level; and how many
  // characters of the text the encoding left out or replaced. Version 0
  // and mask -1 until the first update that succeeds; a failed update keeps
  // them, as it keeps the grid.
  struct TSymbolInfo {
    bool Micro = false;  // Version 1..4 is then M1..M4
    std::int32_t Version = 0;
    std::int32_t Mask = -1;
    TDataMode Mode = TDataMode::dmTerminator;
    std::int32_t Encoding = 0;
    std::vector<TSegment> Segments;
    std::vector<TSegmentData> SegmentData;
    std::int32_t DataBits = 0;
    std::int32_t CapacityBits = 0;
    std::int32_t LostCharacters = 0;
  };
  const TSymbolInfo& SymbolInfo() const { return FSymbolInfo; }
  // What the last update needed when its text fitted no version at the
  // level (nothing after an update that succeeded): version 0, mask -1,
  // the segments measured at the widths of versions 27 to 40, DataBits -1
  // when the data passed the most any symbol holds before they were all
  // counted, and CapacityBits those of version 40.
  const std::optional<TSymbolInfo>& Unfitted() const { return FUnfitted; }

  // Each setter stores a changed value and re-encodes (outside a bracket).
  // An update that fails raises EQRMatrixTooLarge and keeps the last grid.
  void SetData(const std::u16string& Value);
  void SetEncoding(std::int32_t Value);
  // Only 0..100 are taken; any other value is ignored.
  void SetQuietZone(std::int32_t Value);
  // Only 1..40 are taken; any other value is ignored.
  void SetMinVersion(std::int32_t Value);
  // Level index 0..3 (L, M, Q, H).
  void SetErrorCorrectionLevel(std::uint8_t Value);
  void SetMicro(bool Value);
  // Only 0..40 are taken; any other value is ignored.
  void SetSymbolVersion(std::int32_t Value);
  // Only -1..7 are taken; any other value is ignored.
  void SetMask(std::int32_t Value);
  void SetStructuredAppend(const std::optional<TStructuredAppend>& Value);
  void SetKanjiSegments(TKanjiSegments Value);
  // A new encoder of the registered kind with every setting of this object
  // but the text: what Update encodes with.
  std::unique_ptr<TEncoder> MakeEncoder() const;

  // Called with this object at the start of every update and at the end of
  // every successful one; settings changed by the handlers do not nest
  // another update.
  const TNotifyEvent& OnBeforeUpdate() const { return FOnBeforeUpdate; }
  void SetOnBeforeUpdate(TNotifyEvent Value) { FOnBeforeUpdate = std::move(Value); }
  const TNotifyEvent& OnAfterUpdate() const { return FOnAfterUpdate; }
  void SetOnAfterUpdate(TNotifyEvent Value) { FOnAfterUpdate = std::move(Value); }

  // The update bracket nests by counting. The outermost EndUpdate(true)
  // runs exactly one update; EndUpdate(false) closes without encoding.
  // Never call EndUpdate(true) from a destructor: the update may throw.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate(bool Regenerate);
  // Re-encodes and rebuilds the grid, unless a bracket is open.
  void Update();
  // Sets every setting given inside one bracket and closes it with
  // EndUpdate(true): one update for all of them (or none yet, when a bracket
  // is already open). Raises what the update raises; the bracket is closed
  // however it ends.
  void Apply(const TSymbolSettings& Settings);

  // Whether the module at Row (from the top) and Column (from the left) of
  // the grid with quiet zone is dark; false anywhere outside the symbol.
  bool IsBlack(std::int32_t Row, std::int32_t Column) const;
  // The modules of row Y (0 at the top) of the symbol without its quiet
  // zone: Rows() - 2 * QuietZone() cells, 1 dark and 0 light, for a copy of
  // whole rows. Y must lie within the symbol.
  const std::uint8_t* SymbolRow(std::int32_t Y) const {
    return FCells.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(FSide);
  }

  // Index must be 0 or more; registering past the end fills the gap with
  // empty entries. Never triggers an update.
  void RegisterEncoder(std::int32_t Index, TEncoderClass EncoderClass);
  // The kind registered for Encoding(), or the base TEncoder.
  TEncoderClass GetEncoderClass() const;
  std::size_t RegisteredCount() const { return FEncoderClasses.size(); }

private:
  std::u16string FData;
  std::u16string FFilteredText;
  std::int32_t FTotalRows = 0;
  std::int32_t FTotalColumns = 0;
  std::int32_t FEncoding = 0;
  std::int32_t FQuietZone = 4;
  std::int32_t FMinVersion = 1;
  bool FMicro = false;
  std::int32_t FSymbolVersion = 0;
  std::int32_t FMask = -1;
  std::optional<TStructuredAppend> FStructuredAppend;
  TKanjiSegments FKanjiSegments = TKanjiSegments::Japanese;
  std::vector<std::uint8_t> FCells;            // the matrix without quiet zone, row by row, 1 = dark
  std::int32_t FSide = 0;                      // its modules a side
  std::vector<TEncoderClass> FEncoderClasses;  // entry i serves index i; null = none
  std::uint8_t FErrorCorrectionLevel = 0;
  TNotifyEvent FOnAfterUpdate;
  TNotifyEvent FOnBeforeUpdate;
  std::int32_t FUpdateCount = 0;
  TSymbolInfo FSymbolInfo;
  std::optional<TSymbolInfo> FUnfitted;
};

// Inline: the painters ask it once for every module.
inline bool TQuillexQRCode::IsBlack(std::int32_t Row, std::int32_t Column) const {
  const std::int64_t x = std::int64_t{Column} - FQuietZone;
  const std::int64_t y = std::int64_t{Row} - FQuietZone;
  if (x < 0 || y < 0 || y >= FSide || x >= FSide) return false;
  return FCells[static_cast<std::size_t>(y) * static_cast<std::size_t>(FSide) + static_cast<std::size_t>(x)] != 0;
}

// The base encoder's kind, for the registry.
std::unique_ptr<TEncoder> CreateBaseEncoder();

}  // namespace korvane
