/*
 * Turns a text and its settings into a grid of modules and keeps the two in step. The setters drop
 * an unchanged value, or one outside a range they check, store the rest and call Update, which
 * makes a fresh encoder, encodes and copies the matrix into the cells. They share one bracket
 * counter: while it is above zero Update returns at once, so several changes can cost one
 * encoding. The grid is replaced only after Encode returns, so a raise there leaves the old one
 * standing.
 */
#include "QuillexQRCode.h"

#include "QRCode.h"
#include "Version.h"

#include <algorithm>

namespace korvane {

std::unique_ptr<TEncoder> CreateBaseEncoder() { return std::make_unique<TEncoder>(); }

// The value is stored before the update, so it stays even when the update raises; setting the same
// value again then returns at the comparison without another attempt.
void TQuillexQRCode::SetData(const std::u16string& Value) {
  if (Value == FData) return;
  FData = Value;
  Update();
}

void TQuillexQRCode::SetEncoding(std::int32_t Value) {
  if (Value == FEncoding) return;
  FEncoding = Value;
  Update();
}

void TQuillexQRCode::SetMinVersion(std::int32_t Value) {
  if (Value == FMinVersion || Value < 1 || Value > 40) return;
  FMinVersion = Value;
  Update();
}

void TQuillexQRCode::SetMicro(bool Value) {
  if (Value == FMicro) return;
  FMicro = Value;
  Update();
}

void TQuillexQRCode::SetSymbolVersion(std::int32_t Value) {
  if (Value == FSymbolVersion || Value < 0 || Value > 40) return;
  FSymbolVersion = Value;
  Update();
}

void TQuillexQRCode::SetMask(std::int32_t Value) {
  if (Value == FMask || Value < -1 || Value > 7) return;
  FMask = Value;
  Update();
}

void TQuillexQRCode::SetStructuredAppend(const std::optional<TStructuredAppend>& Value) {
  if (Value == FStructuredAppend) return;
  FStructuredAppend = Value;
  Update();
}

void TQuillexQRCode::SetKanjiSegments(TKanjiSegments Value) {
  if (Value == FKanjiSegments) return;
  FKanjiSegments = Value;
  Update();
}

// Text, encoding index and level are not set on the encoder: Update passes them to Encode. Here
// the index only picks the encoder's kind.
std::unique_ptr<TEncoder> TQuillexQRCode::MakeEncoder() const {
  std::unique_ptr<TEncoder> encoder = GetEncoderClass()();
  encoder->SetMinVersion(FMinVersion);
  encoder->SetMicro(FMicro);
  encoder->SetExactVersion(FSymbolVersion);
  encoder->SetForcedMask(FMask);
  encoder->SetStructuredAppend(FStructuredAppend);
  encoder->SetKanjiSegments(FKanjiSegments);
  return encoder;
}

// The quiet zone plays no part in the encoding, but the totals are worked out in Update, so a
// change has to go through it.
void TQuillexQRCode::SetQuietZone(std::int32_t Value) {
  if (Value == FQuietZone || Value < 0 || Value > 100) return;
  FQuietZone = Value;
  Update();
}

void TQuillexQRCode::SetErrorCorrectionLevel(std::uint8_t Value) {
  if (Value == FErrorCorrectionLevel) return;
  FErrorCorrectionLevel = Value;
  Update();
}

void TQuillexQRCode::EndUpdate(bool Regenerate) {
  // The test keeps an unmatched call from taking the count below zero.
  if (FUpdateCount > 0) --FUpdateCount;
  if (Regenerate && FUpdateCount == 0) Update();
}

void TQuillexQRCode::Apply(const TSymbolSettings& Settings) {
  BeginUpdate();
  try {
    if (Settings.Data) SetData(*Settings.Data);
    if (Settings.Encoding) SetEncoding(*Settings.Encoding);
    if (Settings.ErrorCorrectionLevel) SetErrorCorrectionLevel(*Settings.ErrorCorrectionLevel);
    if (Settings.QuietZone) SetQuietZone(*Settings.QuietZone);
    if (Settings.MinVersion) SetMinVersion(*Settings.MinVersion);
    if (Settings.Micro) SetMicro(*Settings.Micro);
    if (Settings.SymbolVersion) SetSymbolVersion(*Settings.SymbolVersion);
    if (Settings.Mask) SetMask(*Settings.Mask);
    if (Settings.StructuredAppend) SetStructuredAppend(*Settings.StructuredAppend);
    if (Settings.KanjiSegments) SetKanjiSegments(*Settings.KanjiSegments);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  // This stays outside the try: EndUpdate lowers the count before it encodes, so a raise from the
  // update must not reach the handler above, which would lower it a second time and close an outer
  // bracket.
  EndUpdate(true);
}

void TQuillexQRCode::Update() {
  if (FUpdateCount > 0) return;
  if (FOnBeforeUpdate) {
    // The bracket makes setters called by the handler store without starting another update.
    // EndUpdate(false) is enough, since the encoding below reads the settings afterwards.
    BeginUpdate();
    FOnBeforeUpdate(*this);
    EndUpdate(false);
  }
  {
    // Declared so that they go in the order record, encoder, level, also
    // when Encode raises.
    TErrorCorrectionLevel level;
    level.AssignIndex(FErrorCorrectionLevel);
    const std::unique_ptr<TEncoder> encoder = MakeEncoder();
    TQRCode record;
    FFilteredText.clear();
    std::u16string filtered;
    // What the encoder measured, for SymbolInfo or Unfitted.
    const auto measured = [&] {
      // Reads the record and the encoder at the moment of the call, so it is called only once
      // Encode has returned or raised, while both still exist.
      return TSymbolInfo{.Micro = FMicro,
                         .Version = record.FSymbolVersion,
                         .Mask = record.FMask,
                         .Mode = record.FEncodingMode,
                         .Encoding = encoder->SettledEncoding(),
                         .Segments = encoder->Segments(),
                         .SegmentData = encoder->SegmentData(),
                         .DataBits = encoder->DataBits(),
                         .CapacityBits = encoder->CapacityBits(),
                         .LostCharacters = encoder->LostCharacterCount()};
    };
    try {
      encoder->Encode(FData, FEncoding, level, record, filtered);
    } catch (const EQRMatrixTooLarge&) {
      FUnfitted = measured();
      // The record may hold values from an attempt that did not fit, so version and mask go back
      // to their unset values.
      FUnfitted->Version = 0;
      FUnfitted->Mask = -1;
      const auto& segments = FUnfitted->Segments;
      const auto data = std::find_if(segments.begin(), segments.end(), [](const TSegment& s) {
        return s.Mode != TDataMode::dmECI && s.Mode != TDataMode::dmStructuredAppend;
      });
      // The first segment that carries text decides the mode; byte stands in when there is none.
      FUnfitted->Mode = data == segments.end() ? TDataMode::dmByte : data->Mode;
      throw;
    }
    FUnfitted.reset();
    FFilteredText = std::move(filtered);
    if (record.FModules) {
      const TByteMatrix& m = *record.FModules;
      // The grid is square, of the matrix's rows; a cell beyond the
      // matrix's shorter extent (never in a whole symbol) is light.
      const auto side = static_cast<std::size_t>(m.RowCount());
      const auto used = std::min(side, static_cast<std::size_t>(m.ColumnCount()));
      // Cells lie row by row: with a side of 21, row 2 and column 3 are at 2 * 21 + 3 = 45.
      FCells.assign(side * side, 0);
      const T2DByteArray& rows = m.CellRows();
      for (std::size_t y = 0; y < used; ++y) {
        const std::uint8_t* const from = rows[y].data();
        std::uint8_t* const to = FCells.data() + y * side;
        // Only the value 1 counts as dark; anything else becomes light.
        for (std::size_t x = 0; x < used; ++x) to[x] = from[x] == 1 ? 1 : 0;
      }
      FSide = static_cast<std::int32_t>(side);
      FSymbolInfo = measured();
    }
  }
  // The zone lies on both sides: 21 modules with a zone of 4 give 29.
  FTotalRows = FSide + 2 * FQuietZone;
  FTotalColumns = FTotalRows;
  if (FOnAfterUpdate) {
    // Settings changed by this handler are stored, but reach the grid only with the next update.
    BeginUpdate();
    FOnAfterUpdate(*this);
    EndUpdate(false);
  }
}

void TQuillexQRCode::RegisterEncoder(std::int32_t Index, TEncoderClass EncoderClass) {
  if (Index < 0) return;
  const auto i = static_cast<std::size_t>(Index);
  // Index 5 in an empty registry makes six entries, 0 to 4 null, which GetEncoderClass answers
  // with the base encoder.
  if (i >= FEncoderClasses.size()) FEncoderClasses.resize(i + 1, nullptr);
  FEncoderClasses[i] = EncoderClass;
}

TEncoderClass TQuillexQRCode::GetEncoderClass() const {
  // A negative index has no entry: the base encoder serves it.
  if (FEncoding >= 0 && static_cast<std::size_t>(FEncoding) < FEncoderClasses.size() &&
      FEncoderClasses[static_cast<std::size_t>(FEncoding)] != nullptr) {
    return FEncoderClasses[static_cast<std::size_t>(FEncoding)];
  }
  return &CreateBaseEncoder;
}

}  // namespace korvane
