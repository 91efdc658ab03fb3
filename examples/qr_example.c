/* The C twin of qr_example.cpp: encodes the text given as the first argument
 * and writes the symbol as a portable greymap (PGM, binary) to standard
 * output, 4 pixels a module:
 *
 *   korvane-qr-example-c "Hello" > hello.pgm
 *
 * An optional second argument is the error-correction level: L, M, Q or H. */

#include <korvane/qr_c.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  korvane_qr_options options;
  korvane_qr_symbol* symbol = NULL;
  korvane_qr_error error;
  korvane_qr_status status;
  const int scale = 4;
  int side;
  int x;
  int y;

  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s TEXT [L|M|Q|H] > symbol.pgm\n", argv[0]);
    return 2;
  }
  korvane_qr_options_init(&options);
  if (argc == 3) {
    const char* found = strchr("LMQH", argv[2][0]);
    if (argv[2][0] == '\0' || argv[2][1] != '\0' || found == NULL) {
      fprintf(stderr, "unknown level '%s': use L, M, Q or H\n", argv[2]);
      return 2;
    }
    options.level = (int)(found - "LMQH");
  }

  status = korvane_qr_encode(argv[1], strlen(argv[1]), &options, &symbol, &error);
  if (status == KORVANE_QR_DATA_TOO_LONG) {
    fprintf(stderr, "the text does not fit into a symbol: it needs %lld bits, the largest symbol holds %lld\n",
            error.needed_bits, error.available_bits);
    return 1;
  }
  if (status != KORVANE_QR_OK) {
    fprintf(stderr, "%s\n", korvane_qr_error_message(status));
    return 2;
  }

  side = korvane_qr_symbol_size(symbol) * scale;
  printf("P5\n%d %d\n255\n", side, side);
  for (y = 0; y < side; ++y) {
    for (x = 0; x < side; ++x) {
      putchar(korvane_qr_symbol_is_dark(symbol, y / scale, x / scale) ? 0 : 255);
    }
  }
  fprintf(stderr, "version %d, mask %d, %d x %d modules\n", korvane_qr_symbol_version(symbol),
          korvane_qr_symbol_mask(symbol), korvane_qr_symbol_size(symbol), korvane_qr_symbol_size(symbol));
  korvane_qr_symbol_free(symbol);
  return fflush(stdout) == 0 ? 0 : 1;
}
