// Encodes the text given as the first argument and writes the symbol as a
// portable greymap (PGM, binary) to standard output, 4 pixels a module:
//
//   korvane-qr-example "Hello" > hello.pgm
//
// An optional second argument is the error-correction level: L, M, Q or H.

#include <korvane/qr.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s TEXT [L|M|Q|H] > symbol.pgm\n", argv[0]);
    return 2;
  }
  korvane::qr::Options options;
  if (argc == 3) {
    const std::string_view level = argv[2];
    const auto found = std::string_view("LMQH").find(level);
    if (level.size() != 1 || found == std::string_view::npos) {
      std::fprintf(stderr, "unknown level '%s': use L, M, Q or H\n", argv[2]);
      return 2;
    }
    options.Level = static_cast<korvane::qr::ErrorCorrection>(found);
  }

  try {
    const korvane::qr::Symbol symbol = korvane::qr::Encode(argv[1], options);
    constexpr int kScale = 4;
    const int side = symbol.Size() * kScale;
    std::string picture = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        picture += symbol.IsDark(y / kScale, x / kScale) ? '\0' : '\xff';
      }
    }
    std::fwrite(picture.data(), 1, picture.size(), stdout);
    std::fprintf(stderr, "version %d, mask %d, %d x %d modules\n", symbol.Version(), symbol.Mask(), symbol.Size(),
                 symbol.Size());
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const korvane::qr::DataTooLong& e) {
    std::fprintf(stderr, "the text does not fit into a symbol: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
