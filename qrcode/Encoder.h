#pragma once

// TEncoder turns one text into a complete QR Code symbol: it chooses the
// data mode, filters the text, produces the data bits, picks the smallest
// version at the requested level, terminates and pads the stream, computes
// the Reed-Solomon blocks and interleaves them, chooses the mask of least
// penalty and builds the matrix.
//
// Encoding index (any 32-bit value):
//   0 automatic: numeric, alphanumeric or byte (then rewritten to 3 or 4)
//   1 numeric   2 alphanumeric   3 byte ISO-8859-1
//   4 byte UTF-8 with byte-order mark   5 byte UTF-8
//   8 the smallest symbol: numeric, alphanumeric, byte and Kanji segments,
//     the shortest stream readers read as the text (see
//     AppendSmallestSegments)
//   9 ECI 26 (UTF-8) designator, then the text as UTF-8 in one byte segment
//   anything else: byte mode with no data in this class; descendants serve
//   their own indices by overriding the virtual operations.
//
// Indices 0 to 7 and 9 to 10 make one data segment (after an ECI designator
// for 9 and 10); index 8 makes as many as make the stream shortest.

#include "BitArray.h"
#include "ByteMatrix.h"
#include "DataMode.h"
#include "QRCode.h"
#include "Version.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The encoding indices this class serves beyond 0 to 5.
inline constexpr std::int32_t kSmallestEncoding = 8;
inline constexpr std::int32_t kUtf8ECIEncoding = 9;
// ECI assignment numbers (ISO/IEC 18004, 7.4.2; the AIM table of ECI assignments).
inline constexpr std::int32_t kECILatin1 = 3;
inline constexpr std::int32_t kECIUtf8 = 26;
inline constexpr std::int32_t kECIWindows1251 = 22;

// A segment with its data bits: what follows its mode indicator and character
// count field (for an ECI designator, the designator's 8 bits).
struct TSegmentBits {
  TSegment Segment;
  TBitArray Data;
};

// What one data segment of a symbol carries, as a reader gets it back from
// its bits: the mode, the ECI assignment in force for it (the last
// designator before it; -1 for none) and its data bytes: the characters of
// a numeric or alphanumeric segment in ASCII, the bytes of a byte segment,
// the Shift JIS codes (two bytes each) of a Kanji segment.
struct TSegmentData {
  TDataMode Mode = TDataMode::dmByte;
  std::int32_t ECI = -1;
  TByteArray Bytes;
  bool operator==(const TSegmentData&) const = default;
};

// Which characters index 8 may write in Kanji segments (13 bits each, the
// characters of KanjiTable.h, which Shift JIS holds in two bytes).
enum class TKanjiSegments : std::uint8_t {
  // Japanese text: kana, kanji, the ideographic punctuation (U+3000 to
  // U+303F) and the full-width forms, and the table's other signs (arrows,
  // "…", "※", "×", ...) where they stand between such characters. Readers
  // that read no Kanji mode show nothing for a symbol with it, and Kanji
  // mode for Russian or Greek surprises the rest: their letters go into
  // byte segments.
  Japanese,
  // Every character of the table, Cyrillic and Greek letters too: the
  // fewest bits.
  All,
  // None: for readers that read no Kanji mode.
  None,
};

// What the symbols before one of a structured append group carry, which
// decides what its segments may be: readers that join a group read its
// symbols as one stream (see AppendSmallestSegments).
struct TEarlierSegments {
  bool Designator = false;  // an ECI designator
  bool Kanji = false;       // a Kanji segment before any designator
  // "\" or "~" in a byte segment before any designator, which a reader that
  // sees Kanji segments takes as Shift JIS and shows as "¥" and "‾".
  bool ShiftJisVariants = false;
  bool operator==(const TEarlierSegments&) const = default;
};

// The structured append header of one symbol of a group (mode 0011):
// its position 0..15, the group's symbol count 2..16, and the parity of
// the whole message (the exclusive or of all its data bytes); and what the
// symbols before it carry (nothing is written for that).
struct TStructuredAppend {
  std::int32_t Position = 0;
  std::int32_t Total = 2;
  std::uint8_t Parity = 0;
  TEarlierSegments Earlier;
  bool operator==(const TStructuredAppend&) const = default;
};

class TEncoder {
public:
  TEncoder() = default;
  virtual ~TEncoder() = default;

  // The data mode for Text. Index 0 is rewritten to 3 or 4 when byte mode is
  // chosen; other indices are kept and the text is not looked at.
  virtual TDataMode ChooseMode(const std::u16string& Text, std::int32_t& Encoding);
  // The text result: the code units of Text that the mode and index can carry.
  virtual void FilterText(const std::u16string& Text, TDataMode Mode, std::int32_t Encoding, std::u16string& Filtered);
  // Appends the data bits of the (filtered) Text.
  virtual void AppendData(const std::u16string& Text, TDataMode Mode, TBitArray& Bits, std::int32_t Encoding);
  // The ECI assignment number written before the data for Encoding, or -1
  // for none: 26 for index 9 here.
  virtual std::int32_t ECIAssignment(std::int32_t Encoding) const;
  // How many characters of Text (a surrogate pair is one) the filtered text
  // Filtered leaves out or the data replaces (a lone surrogate written as
  // U+FFFD here). Index 6 changes the text on purpose: its descendant counts
  // only what is replaced.
  virtual std::int32_t LostCharacters(const std::u16string& Text, const std::u16string& Filtered,
                                      std::int32_t Encoding) const;
  // A structured append group of Text in Encoding (the index ChooseMode
  // settled on): the text that is cut into the group's symbols and the index
  // each of them is written in, so that the symbols joined carry what one
  // symbol of the whole text would. Here index 4 becomes 9 (readers take a
  // byte-order mark as the character set of the one symbol that holds it:
  // ECI 26 in every symbol instead) and the text stays; a descendant whose
  // filter changes the text on purpose gives the changed text.
  virtual void GroupText(std::u16string& Text, std::int32_t& Encoding);
  // The segments of the (filtered) Text with their data bits, for symbols of
  // the version group of VersionNumber (1-9, 10-26, 27-40: the count fields'
  // widths). Index 8 gives AppendSmallestSegments's; every other index an
  // ECI designator when ECIAssignment names one, then one segment of Mode
  // with AppendData's bits, whatever the version.
  // With Micro, VersionNumber is 1..4 (M1..M4) and index 8 cuts for that
  // Micro version.
  void MakeSegments(const std::u16string& Text, TDataMode Mode, std::int32_t Encoding, std::int32_t VersionNumber,
                    std::vector<TSegmentBits>& Segments, bool Micro = false);
  // Index 8: Text cut into numeric, alphanumeric, byte and Kanji segments so
  // that the whole stream, mode indicators and count fields of the group of
  // VersionNumber included, takes the fewest bits there are (an exact
  // search over the characters) within the rules that readers need:
  //  - Byte segments hold ISO-8859-1 when every character of Text is in it,
  //    UTF-8 otherwise. A byte segment that holds a character beyond ASCII
  //    comes after an ECI designator that names the character set (ECI 3
  //    for ISO-8859-1, 26 for UTF-8; 12 bits): readers guess the character
  //    set of bytes without one (zbar reads "À" as a katakana), also where
  //    ISO-8859-1 is the standard's default. There is one designator at most.
  //  - Kanji segments (KanjiSegments() says which characters) come only
  //    before the designator: readers take Kanji segments after one in the
  //    designated character set (zbar then reads nothing).
  //  - In a stream with Kanji segments, byte segments before the designator
  //    hold no "\" and no "~": readers take them as Shift JIS there, where
  //    they are "¥" and "‾".
  // The search weighs the three ways: no Kanji and no designator, the
  // designator first, Kanji segments and then the designator where it is
  // needed; on a tie the first of them. An empty text has no segment.
  // In a structured append group the rules hold for the group as one stream
  // (StructuredAppend()'s Earlier tells what the symbols before carry), and
  // a symbol after one with a designator has its own before any byte
  // beyond ASCII, so that it also reads alone.
  // With Micro the cut is for Micro version VersionNumber (1..4): only the
  // modes that version has, byte segments of any character and no
  // designator (Micro QR has none).
  void AppendSmallestSegments(const std::u16string& Text, std::int32_t VersionNumber,
                              std::vector<TSegmentBits>& Segments, bool Micro = false);
  // Bits of the segments' stream at VersionNumber: each mode indicator,
  // count field and data; no terminator. With Micro (versions 1..4), -1
  // when the version cannot hold one of the segments' modes.
  static std::int64_t StreamBits(const std::vector<TSegmentBits>& Segments, std::int32_t VersionNumber,
                                 bool Micro = false);
  // The bits of a segment's mode indicator and count field in QR version
  // VersionNumber or Micro version 1..4; -1 where Micro has no such mode.
  static std::int32_t HeaderBits(TDataMode Mode, std::int32_t VersionNumber, bool Micro);

  // Fills QRCode and FilteredText; raises EQRMatrixTooLarge when the data fit
  // no version at Level. Encoding is taken by value: the caller's index is
  // never changed. The symbol's mode is that of its first data segment
  // (the mode ChooseMode gave when there is none).
  void Encode(const std::u16string& Text, std::int32_t Encoding, const TErrorCorrectionLevel& Level, TQRCode& QRCode,
              std::u16string& FilteredText);
  // The smallest version Encode uses, 1 to 40 (default 1: the smallest that
  // holds the data); a text too long for it still takes a larger one.
  // Values outside 1..40 are ignored.
  std::int32_t MinVersion() const { return FMinVersion; }
  void SetMinVersion(std::int32_t Value) {
    if (Value >= 1 && Value <= 40) FMinVersion = Value;
  }
  // Micro QR (M1 to M4) instead of QR Code; default false. A Micro symbol
  // has no ECI designator (indices 9 and 10 and a designated index 8 cut
  // fit none) and no structured append header; the minimum version does not
  // apply to it.
  bool Micro() const { return FMicro; }
  void SetMicro(bool Value) { FMicro = Value; }
  // Exactly this version (1..40, or 1..4 for M1..M4 with Micro), or 0
  // (default) for the smallest that holds the data. Data too long for it
  // raise EQRMatrixTooLarge, CapacityBits then that version's.
  std::int32_t ExactVersion() const { return FExactVersion; }
  void SetExactVersion(std::int32_t Value) { FExactVersion = Value; }
  // This data mask (0..7, or 0..3 with Micro) instead of the one of least
  // penalty; -1 (default) to choose.
  std::int32_t ForcedMask() const { return FForcedMask; }
  void SetForcedMask(std::int32_t Value) { FForcedMask = Value; }
  // A structured append header before the data (none by default).
  const std::optional<TStructuredAppend>& StructuredAppend() const { return FStructuredAppend; }
  void SetStructuredAppend(std::optional<TStructuredAppend> Value) { FStructuredAppend = Value; }
  // The characters index 8 writes in Kanji segments (default Japanese).
  TKanjiSegments KanjiSegments() const { return FKanjiSegments; }
  void SetKanjiSegments(TKanjiSegments Value) { FKanjiSegments = Value; }

  // Terminator (up to four 0 bits), 0 bits to a byte boundary, then pad
  // codewords EC 11 EC 11 ... until Bits holds NumDataBytes * 8 bits.
  void TerminateAndPad(std::int32_t NumDataBytes, TBitArray& Bits);

  // The most data bits any symbol holds: version 40 at level L has 2956 data
  // codewords. Data longer than this fit no version at any level.
  static constexpr std::int32_t kMaxDataBits = 2956 * 8;

  // Segment appenders, most significant bit first. Each refuses, with
  // EQRMatrixTooLarge and before appending, data that would take Bits past
  // kMaxDataBits: a text of any length is turned away before it is turned
  // into bits.
  static std::int32_t AlphanumericCode(char16_t Ch);  // 0..44, or -1
  void AppendModeIndicator(TDataMode Mode, TBitArray& Bits);
  void AppendCharacterCount(std::int32_t Count, std::int32_t VersionNumber, TDataMode Mode, TBitArray& Bits);
  void AppendNumeric(const std::u16string& Text, TBitArray& Bits);
  void AppendAlphanumeric(const std::u16string& Text, TBitArray& Bits);
  void AppendByteData(const std::u16string& Text, TBitArray& Bits, std::int32_t Encoding);
  // Appends each byte in 8 bits, first byte first: how every byte-mode
  // appender, here and in the text encoders, puts its bytes into Bits.
  static void AppendBytes(const TByteArray& Bytes, TBitArray& Bits);
  // Raises EQRMatrixTooLarge when MoreBits data bits would take Bits past
  // kMaxDataBits. An appender passes what its text needs at least; the
  // arithmetic cannot overflow for any MoreBits.
  static void CheckDataRoom(const TBitArray& Bits, std::uint64_t MoreBits);
  // Appends the 13-bit Kanji-mode value of each character of Text; a
  // character the Kanji table lacks is flagged as an internal error.
  void AppendKanji(const std::u16string& Text, TBitArray& Bits);

  // Block stage: sizes of block blockIndex, shorter blocks first.
  void BlockSizesFor(std::int32_t totalCodewords, std::int32_t dataCodewords, std::int32_t blockCount,
                     std::int32_t blockIndex, std::int32_t& dataInBlock, std::int32_t& ecInBlock);
  // The ecCount EC codewords of one block of data codewords; empty for an
  // ecCount outside 0..TECBlocks::MaxECCodewordsPerBlock, which no block of
  // any symbol has (InterleaveBlocks then finds the sequence short).
  static void ComputeECBytes(const TByteArray& data, std::int32_t ecCount, TByteArray& ec);
  // Appends the final codeword sequence (data codewords interleaved across
  // the blocks, then EC codewords likewise) to result.
  void InterleaveBlocks(const TBitArray& bits, std::int32_t totalCodewords, std::int32_t dataCodewords,
                        std::int32_t blockCount, TBitArray& result);

  // Mask choice: scores the symbol BuildMatrix would make under each of the
  // eight masks and returns the mask of least penalty, the lowest on ties.
  // The trials start from the version's layout and are scored as packed
  // bits; Matrix (the side of Version, TVersion::MinNumber..MaxNumber) ends
  // up holding the symbol with the chosen mask, the one BuildMatrix makes
  // with it. Returns -1, Matrix untouched, when Version or Matrix do not fit
  // that.
  static std::int32_t SelectMask(const TBitArray& Bits, const TErrorCorrectionLevel& Level, std::int32_t Version,
                                 TByteMatrix& Matrix);
  static std::int32_t MaskPenalty(const TByteMatrix& Matrix);
  static std::int32_t LineRunPenalty(const TByteMatrix& Matrix, bool Horizontal);
  static std::int32_t BlockPenalty(const TByteMatrix& Matrix);
  static std::int32_t FinderLikePenalty(const TByteMatrix& Matrix);
  static std::int32_t BalancePenalty(const TByteMatrix& Matrix);

  // Set by internal consistency checks that cannot fire for texts that went
  // through ChooseMode and FilterText; nothing in the program reads it.
  bool InternalError() const { return FInternalError; }
  // The encoding index the last Encode went on with after ChooseMode (index
  // 0 becomes 3 or 4 when byte mode is chosen); 0 before the first Encode.
  std::int32_t SettledEncoding() const { return FSettledEncoding; }
  // What the last Encode measured, also when it raised EQRMatrixTooLarge
  // because the data fit no version: the segments (ECI designators
  // included), the bits of their stream (at the widths of the largest
  // version group tried; -1 when the data passed kMaxDataBits before they
  // were all counted), the data bits of the version chosen (of version 40
  // when none held them) and LostCharacters's count.
  const std::vector<TSegment>& Segments() const { return FSegments; }
  std::int32_t DataBits() const { return FDataBits; }
  std::int32_t CapacityBits() const { return FCapacityBits; }
  std::int32_t LostCharacterCount() const { return FLostCharacters; }
  // The exclusive or of the data bytes the last Encode's symbol holds (its
  // characters in numeric and alphanumeric segments, their Shift JIS bytes
  // in Kanji segments): what a structured append group's parity is made of.
  std::uint8_t DataParity() const { return FDataParity; }
  // The same for one segment (0 for a designator or header).
  static std::uint8_t SegmentParity(const TSegmentBits& Segment);
  // The data segments of the last Encode's symbol, in order, with what
  // each carries (no designator or header among them).
  const std::vector<TSegmentData>& SegmentData() const { return FSegmentData; }
  // The data bytes of one segment's bits, as TSegmentData holds them
  // (none for a designator or header).
  static TByteArray SegmentBytes(const TSegmentBits& Segment);
  // TSegmentData of each data segment of Segments.
  static std::vector<TSegmentData> SegmentDataOf(const std::vector<TSegmentBits>& Segments);
  // What the last Encode's symbol and the symbols of its group before it
  // carry: the next symbol's Earlier.
  const TEarlierSegments& CarriedSegments() const { return FCarriedSegments; }

protected:
  // Encode's Micro QR path, from the filtered text on.
  void EncodeMicro(const std::u16string& FilteredText, TDataMode Mode, std::int32_t Encoding,
                   const TErrorCorrectionLevel& Level, TQRCode& QRCode);

  bool FInternalError = false;
  bool FMicro = false;
  std::int32_t FExactVersion = 0;
  std::int32_t FForcedMask = -1;
  std::optional<TStructuredAppend> FStructuredAppend;
  std::int32_t FSettledEncoding = 0;
  std::vector<TSegment> FSegments;
  std::vector<TSegmentData> FSegmentData;
  std::int32_t FDataBits = -1;
  std::int32_t FCapacityBits = 0;
  std::int32_t FLostCharacters = 0;
  std::uint8_t FDataParity = 0;
  std::int32_t FMinVersion = 1;
  TKanjiSegments FKanjiSegments = TKanjiSegments::Japanese;
  TEarlierSegments FCarriedSegments;
};

// Makes a fresh encoder of one registered kind.
using TEncoderClass = std::unique_ptr<TEncoder> (*)();

}  // namespace korvane
