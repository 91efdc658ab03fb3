#pragma once

// Little-endian fields, as the binary formats written here (BMP, EMF) store
// them.

#include <cstdint>
#include <vector>

namespace korvane {

inline void PutLE16(std::vector<std::uint8_t>& Out, std::uint16_t Value) {
  Out.push_back(static_cast<std::uint8_t>(Value));
  Out.push_back(static_cast<std::uint8_t>(Value >> 8));
}
inline void PutLE32(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
  for (int shift = 0; shift < 32; shift += 8) Out.push_back(static_cast<std::uint8_t>(Value >> shift));
}
inline void PutLE32(std::vector<std::uint8_t>& Out, std::int32_t Value) {
  PutLE32(Out, static_cast<std::uint32_t>(Value));
}

}  // namespace korvane
