#pragma once

// Finding QR symbols in a grey picture, with zbar.
//
// libzbar (libzbar.so.0) is loaded the first time a picture is decoded;
// without it, decoding raises EQrDecoderMissing.

#include "GreyImage.h"
#include "ReadBudget.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

enum class TQrPayload : std::uint8_t {
  // Exactly the bytes of the symbol's data segments, as they were encoded.
  Bytes,
  // The data as text in UTF-8: zbar follows the symbol's ECI, else takes
  // UTF-8 that is valid as such and guesses between ISO-8859-1 and Shift JIS.
  Text,
};

enum class TQrPolarity : std::uint8_t {
  // Dark modules on a light ground, as printed: what a phone reads, and what
  // --verify and the readability mark ask.
  DarkOnLight,
  // Either way: the picture is searched as it is and inverted (light modules
  // on dark, as on a screen in a dark theme).
  Either,
};

class EQrDecoderMissing : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Whether the reader reads Micro QR symbols: zbar reads none. What asks
// whether a Micro QR symbol can be checked asks here.
bool ReaderReadsMicroQr();

// The payload of every QR symbol found in Image, in reading order: top to
// bottom, and left to right within a row (a symbol whose top lies above the
// middle of the row's first symbol is in that row); none when there is none.
// Raises std::invalid_argument when the pixels do not match the size, and
// EReadStopped when Budget is stopped or past its deadline before a search
// (a search itself, zbar's, runs to its end).
std::vector<std::string> DecodeQrSymbols(const TGreyImage& Image, TQrPayload Payload = TQrPayload::Bytes,
                                         TQrPolarity Polarity = TQrPolarity::DarkOnLight,
                                         const TReadBudget& Budget = {});
// The same for a picture that is no longer needed: with Either it is
// inverted in place rather than copied (and left inverted).
std::vector<std::string> DecodeQrSymbols(TGreyImage&& Image, TQrPayload Payload, TQrPolarity Polarity,
                                         const TReadBudget& Budget);

}  // namespace korvane
