#pragma once

// The texts of the QR symbols in a picture from anywhere, as people read
// it: what korvane-cli --decode prints and what the window takes from a
// picture opened, dropped or pasted. The picture is read within a budget
// (ReadBudget.h), searched dark on light and light on dark, and its symbols
// come in reading order, the first Budget.MaxSymbols of them.
//
// For the window, on a thread of its own:
//
//   std::stop_source stop;  // stop.request_stop() when the user cancels
//   TReadBudget budget = TReadBudget::WithTimeLimit();
//   budget.Stop = stop.get_token();
//   TPictureSymbols found = ReadPictureSymbols(ReadFileBytes(path, budget.MaxFileBytes), budget);
//
// EReadStopped says it was stopped (Cancelled()) or ran out of time; any
// other EPictureReadError that the picture cannot be read (the message says
// why), std::system_error that the file cannot, EQrDecoderMissing that zbar
// is not installed, std::bad_alloc that memory ran out.

#include "GreyImage.h"
#include "ReadBudget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

struct TPictureSymbols {
  std::vector<std::string> Texts;  // UTF-8, in reading order, at most Budget.MaxSymbols
  std::size_t Found = 0;           // how many symbols were found: more than Texts.size() when some were left out
};

// The symbols of a picture file's bytes (PNG, BMP or JPEG).
TPictureSymbols ReadPictureSymbols(const std::vector<std::uint8_t>& File, const TReadBudget& Budget);
// The same for a picture already in grey (one pasted as an image).
TPictureSymbols FindPictureSymbols(const TGreyImage& Image, const TReadBudget& Budget);

}  // namespace korvane
