#pragma once

// Finding QR symbols in a grey picture, with zbar.
//
// libzbar (libzbar.so.0) is loaded the first time a picture is decoded;
// without it, decoding raises EQrDecoderMissing.

#include "GreyImage.h"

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

class EQrDecoderMissing : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Whether the reader reads Micro QR symbols: zbar reads none. What asks
// whether a Micro QR symbol can be checked asks here.
bool ReaderReadsMicroQr();

// The payload of every QR symbol found in Image, in the order zbar finds
// them; none when there is none. Raises std::invalid_argument when the
// pixels do not match the size.
std::vector<std::string> DecodeQrSymbols(const TGreyImage& Image, TQrPayload Payload = TQrPayload::Bytes);

}  // namespace korvane
