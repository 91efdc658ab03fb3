/* A C program that encodes a text of N bytes of "x" (the first argument)
 * and prints the status it gets; run under a memory limit (prlimit --as) it
 * must get a status, whatever it is, and end normally. Exit status 0 when
 * the status is the second argument's (ok, too-long or out-of-memory). */

#include <korvane/qr_c.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  size_t length;
  char* text;
  korvane_qr_symbol* symbol = NULL;
  korvane_qr_error error;
  korvane_qr_status status;
  const char* name;

  if (argc != 3) {
    fprintf(stderr, "usage: %s BYTES ok|too-long|out-of-memory\n", argv[0]);
    return 2;
  }
  length = strtoul(argv[1], NULL, 10);
  text = malloc(length == 0 ? 1 : length);
  if (text == NULL) {
    fprintf(stderr, "no memory for the text itself\n");
    return 2;
  }
  memset(text, 'x', length);
  status = korvane_qr_encode(text, length, NULL, &symbol, &error);
  korvane_qr_symbol_free(symbol);
  free(text);
  name = status == KORVANE_QR_OK                 ? "ok"
         : status == KORVANE_QR_DATA_TOO_LONG    ? "too-long"
         : status == KORVANE_QR_OUT_OF_MEMORY    ? "out-of-memory"
                                                 : korvane_qr_error_message(status);
  printf("%s bytes: %s\n", argv[1], name);
  return strcmp(name, argv[2]) == 0 ? 0 : 1;
}
