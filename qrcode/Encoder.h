#pragma once

// TEncoder turns one text into a complete QR Code symbol: it chooses the
// data mode, filters the text, produces the data bits, picks the smallest
// version at the requested level, terminates and pads the stream, computes
// the Reed-Solomon blocks and interleaves them, chooses the mask of least
// penalty and builds the matrix. Every symbol holds exactly one segment.
//
// Encoding index (any 32-bit value):
//   0 automatic: numeric, alphanumeric or byte (then rewritten to 3 or 4)
//   1 numeric   2 alphanumeric   3 byte ISO-8859-1
//   4 byte UTF-8 with byte-order mark   5 byte UTF-8
//   anything else: byte mode with no data in this class; descendants serve
//   their own indices by overriding the three virtual operations.

#include "BitArray.h"
#include "ByteMatrix.h"
#include "DataMode.h"
#include "QRCode.h"
#include "Version.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvane {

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

  // Fills QRCode and FilteredText; raises EQRMatrixTooLarge when the data fit
  // no version at Level. Encoding is taken by value: the caller's index is
  // never changed.
  void Encode(const std::u16string& Text, std::int32_t Encoding, const TErrorCorrectionLevel& Level, TQRCode& QRCode,
              std::u16string& FilteredText);
  // The smallest version Encode uses, 1 to 40 (default 1: the smallest that
  // holds the data); a text too long for it still takes a larger one.
  // Values outside 1..40 are ignored.
  std::int32_t MinVersion() const { return FMinVersion; }
  void SetMinVersion(std::int32_t Value) {
    if (Value >= 1 && Value <= 40) FMinVersion = Value;
  }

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
  // Packs pairs of Shift JIS bytes; this system has no source of them, so it
  // appends nothing.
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

protected:
  bool FInternalError = false;
  std::int32_t FSettledEncoding = 0;
  std::int32_t FMinVersion = 1;
};

// Makes a fresh encoder of one registered kind.
using TEncoderClass = std::unique_ptr<TEncoder> (*)();

}  // namespace korvane
