// korvane_pgm_decode FILE EXPECTED: reads a binary PGM picture (P5, 8 bits),
// decodes the QR symbols in it with zbar and exits 0 when there is exactly
// one and its payload is EXPECTED; otherwise says what it found, exit 1.

#include "support/ZbarDecode.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvane_pgm_decode FILE EXPECTED\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  if (!in || magic != "P5" || width <= 0 || height <= 0 || maxValue != 255) {
    std::fprintf(stderr, "%s: not an 8-bit binary PGM picture\n", argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    std::fprintf(stderr, "%s: %zu pixels instead of %d x %d\n", argv[1], pixels.size(), width, height);
    return 1;
  }
  const auto found = korvane::test::DecodeWithZbar(pixels, width, height);
  if (found.size() == 1 && found[0] == argv[2]) return 0;
  std::fprintf(stderr, "%s: zbar found %zu symbol(s)", argv[1], found.size());
  for (const auto& payload : found) std::fprintf(stderr, " '%s'", payload.c_str());
  std::fprintf(stderr, ", expected one with '%s'\n", argv[2]);
  return 1;
}
