#include "DecimalText.h"

#include <algorithm>
#include <charconv>

namespace korvane {

std::string DecimalText(double Value, int Decimals) {
  // The longest fixed form of a double: 309 digits, a sign, a point and the
  // decimals.
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, std::clamp(Decimals, 0, 17));
  std::string result = error == std::errc() ? std::string(text, end) : "0";
  if (result.find('.') != std::string::npos) {
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
  }
  if (result == "-0") result = "0";
  return result;
}

}  // namespace korvane
