#ifndef KORVANE_QR_C_H
#define KORVANE_QR_C_H

/* The encoder from C (and from any language that binds C functions):
 *
 *   #include <korvane/qr_c.h>
 *
 *   korvane_qr_symbol* symbol = NULL;
 *   if (korvane_qr_encode("Hello", 5, NULL, &symbol, NULL) == KORVANE_QR_OK) {
 *     for (int row = 0; row < korvane_qr_symbol_size(symbol); ++row)
 *       for (int column = 0; column < korvane_qr_symbol_size(symbol); ++column)
 *         draw(row, column, korvane_qr_symbol_is_dark(symbol, row, column));
 *     korvane_qr_symbol_free(symbol);
 *   }
 *
 * The same encoder as korvane::qr::Encode of <korvane/qr.h>. No function
 * raises, keeps state between calls or writes to any stream; every one may
 * be called from several threads at once. Whatever fails inside, a failed
 * allocation included, comes back as a status: never as an exception
 * (which would end a C program) or an abort. A text too long for any
 * symbol is refused with the text's UTF-16 copy (twice an ASCII text's
 * size) and little more in memory: more only for the URL form, encoding 6,
 * made of the whole text, and for an exact version or Micro QR, where the
 * characters that fit are sought. */

#include <stddef.h>

#if defined(__GNUC__)
#define KORVANE_QR_C_API __attribute__((visibility("default")))
#else
#define KORVANE_QR_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call gives back. */
typedef enum korvane_qr_status {
  KORVANE_QR_OK = 0,
  KORVANE_QR_DATA_TOO_LONG = 1,    /* no version holds the data at the level */
  KORVANE_QR_INVALID_UTF8 = 2,     /* the text is not valid UTF-8 */
  KORVANE_QR_INVALID_ARGUMENT = 3, /* a setting out of its range, or a null pointer */
  KORVANE_QR_OUT_OF_MEMORY = 4,    /* an allocation failed (a std::bad_alloc inside): nothing is kept */
  KORVANE_QR_INTERNAL_ERROR = 5    /* a fault of the library itself, which no input should cause */
} korvane_qr_status;

/* Error-correction levels: about 7, 15, 25 and 30 % may be restored. */
enum { KORVANE_QR_LEVEL_L = 0, KORVANE_QR_LEVEL_M = 1, KORVANE_QR_LEVEL_Q = 2, KORVANE_QR_LEVEL_H = 3 };

/* Which characters encoding 8 writes in Kanji segments, as
 * korvane::qr::KanjiSegments: Japanese text, every character Shift JIS holds
 * in two bytes, or none. */
enum { KORVANE_QR_KANJI_JAPANESE = 0, KORVANE_QR_KANJI_ALL = 1, KORVANE_QR_KANJI_NONE = 2 };

/* The settings; korvane_qr_options_init fills in the defaults (level L,
 * automatic encoding, quiet zone 4, minimum version 1, QR Code, the
 * smallest version, the best mask, Kanji segments for Japanese text). A
 * null pointer in place of the options means the defaults. */
typedef struct korvane_qr_options {
  int level;       /* KORVANE_QR_LEVEL_L to KORVANE_QR_LEVEL_H */
  int encoding;    /* 0 to 10, as Options::Encoding of <korvane/qr.h>; not used for bytes */
  int quiet_zone;  /* light modules on every side, 0 to 100 */
  int min_version; /* the smallest version to use, 1 to 40 */
  int micro;       /* 1 for Micro QR (M1 to M4), 0 for QR Code */
  int version;     /* exactly this version, 1 to 40 (1 to 4 with micro); 0 for the smallest */
  int mask;        /* this data mask, 0 to 7 (0 to 3 with micro); -1 for the best */
  int kanji;       /* encoding 8's Kanji segments: KORVANE_QR_KANJI_JAPANESE, _ALL or _NONE */
} korvane_qr_options;

/* What went wrong, where the caller asks for it: for
 * KORVANE_QR_DATA_TOO_LONG the bits the data need in version 40 and the bits
 * version 40 holds at the level; for KORVANE_QR_INVALID_UTF8 the offset of
 * the first byte that is not valid UTF-8. Fields that do not apply are 0. */
typedef struct korvane_qr_error {
  korvane_qr_status status;
  long long needed_bits;
  long long available_bits;
  size_t byte_offset;
} korvane_qr_error;

/* One encoded symbol with its quiet zone; opaque. */
typedef struct korvane_qr_symbol korvane_qr_symbol;

KORVANE_QR_C_API void korvane_qr_options_init(korvane_qr_options* options);

/* Encodes the length bytes of UTF-8 text at utf8 (no terminating zero
 * needed). On KORVANE_QR_OK *symbol holds a new symbol, to be given to
 * korvane_qr_symbol_free; otherwise *symbol is set to NULL. error may be
 * NULL. */
KORVANE_QR_C_API korvane_qr_status korvane_qr_encode(const char* utf8, size_t length, const korvane_qr_options* options,
                                                     korvane_qr_symbol** symbol, korvane_qr_error* error);
/* The same for bytes, put into byte mode as they are. */
KORVANE_QR_C_API korvane_qr_status korvane_qr_encode_bytes(const void* data, size_t length,
                                                           const korvane_qr_options* options,
                                                           korvane_qr_symbol** symbol, korvane_qr_error* error);

/* Modules per side, quiet zone included. */
KORVANE_QR_C_API int korvane_qr_symbol_size(const korvane_qr_symbol* symbol);
/* The version, 1 to 40 (1 to 4 for M1 to M4), and the data mask, 0 to 7
 * (0 to 3); 1 for a Micro QR symbol, 0 for QR Code. */
KORVANE_QR_C_API int korvane_qr_symbol_version(const korvane_qr_symbol* symbol);
KORVANE_QR_C_API int korvane_qr_symbol_micro(const korvane_qr_symbol* symbol);
KORVANE_QR_C_API int korvane_qr_symbol_mask(const korvane_qr_symbol* symbol);
/* How many characters of the text (a character beyond U+FFFF counts once)
 * the encoding left out or replaced, as Symbol::LostCharacters of
 * <korvane/qr.h>: 0 when the symbol holds the whole text (and for NULL).
 * Encoding 1 with letters, 7 with Chinese, for instance, still give a
 * symbol, of the characters they can carry. */
KORVANE_QR_C_API int korvane_qr_symbol_lost_characters(const korvane_qr_symbol* symbol);
/* 1 when the module at row (from the top) and column (from the left) is
 * dark, 0 when it is light or outside the symbol. */
KORVANE_QR_C_API int korvane_qr_symbol_is_dark(const korvane_qr_symbol* symbol, int row, int column);
/* Frees a symbol; NULL is allowed. */
KORVANE_QR_C_API void korvane_qr_symbol_free(korvane_qr_symbol* symbol);

/* A fixed English sentence for a status, e.g. "the data do not fit into a
 * symbol". Never NULL. */
KORVANE_QR_C_API const char* korvane_qr_error_message(korvane_qr_status status);

#ifdef __cplusplus
}
#endif

#endif
