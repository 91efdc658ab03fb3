/*
 * Decodes a picture's QR symbols as text, searching it as it is and inverted, then cuts the list
 * to the budget's symbol limit.
 */
#include "PictureSymbols.h"

#include "PictureReader.h"
#include "QrDecoder.h"

namespace korvane {

namespace {

TPictureSymbols FirstOf(std::vector<std::string> Texts, const TReadBudget& Budget) {
  TPictureSymbols result;
  result.Texts = std::move(Texts);
  // Counted before the cut, so it tells how many were dropped.
  result.Found = result.Texts.size();
  if (Budget.MaxSymbols >= 0 && result.Texts.size() > static_cast<std::size_t>(Budget.MaxSymbols)) {
    result.Texts.resize(static_cast<std::size_t>(Budget.MaxSymbols));
  }
  return result;
}

}  // namespace

TPictureSymbols FindPictureSymbols(const TGreyImage& Image, const TReadBudget& Budget) {
  return FirstOf(DecodeQrSymbols(Image, TQrPayload::Text, TQrPolarity::Either, Budget), Budget);
}

TPictureSymbols ReadPictureSymbols(const std::vector<std::uint8_t>& File, const TReadBudget& Budget) {
  // The temporary is inverted in place, which spares a copy.
  return FirstOf(DecodeQrSymbols(ReadPicture(File, Budget), TQrPayload::Text, TQrPolarity::Either, Budget), Budget);
}

}  // namespace korvane
