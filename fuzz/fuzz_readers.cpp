// The picture readers (readback/): any bytes, read as the programs read a
// picture from a stranger, within a budget small enough to keep an input
// within milliseconds. Every input is either refused with EPictureReadError
// or gives a picture whose pixels match its size, within the budget, which
// the symbol finder then searches both ways without a fault. Under
// AddressSanitizer every read past a buffer stops the run.

#include "FuzzInput.h"

#include "readback/PictureReader.h"
#include "readback/PictureSymbols.h"
#include "readback/QrDecoder.h"

#include <cstdint>
#include <new>
#include <vector>

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::vector<std::uint8_t> file(Data, Data + Size);
  TReadBudget budget;
  budget.MaxPixels = std::int64_t{1} << 20;  // 1024 x 1024
  budget.MaxDecoderMemory = std::size_t{16} << 20;
  budget.MaxJpegScans = 20;
  budget.MaxSymbols = 4;
  TGreyImage image;
  try {
    image = ReadPicture(file, budget);
  } catch (const EPictureReadError&) {
    return 0;  // refused: a message, never a crash
  }
  fuzz::Check(image.Width > 0 && image.Height > 0, "a picture read has pixels");
  fuzz::Check(static_cast<std::int64_t>(image.Width) * image.Height <= budget.MaxPixels, "within the pixel budget");
  fuzz::Check(image.Pixels.size() == static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height),
              "the pixels match the size");
  // The symbol finder on small pictures only (zbar takes its time on large
  // ones): both ways round, in reading order, at most MaxSymbols.
  if (image.Pixels.size() <= 256 * 256) {
    const TPictureSymbols found = FindPictureSymbols(image, budget);
    fuzz::Check(found.Texts.size() <= 4 && found.Found >= found.Texts.size(), "at most MaxSymbols reported");
  }
  return 0;
}
