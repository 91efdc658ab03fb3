// The C interface: korvane::qr behind opaque handles and status codes.

#include "qr_c.h"

#include "QrDecoded.h"
#include "qr.h"
#include "qrcode/Utf8.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// Wraps the C++ encoder for C callers: each encode call goes through Run, which translates the
// options, calls the encoder and turns whatever it raises into a status. On success the caller
// owns the handle, reads it through the accessor functions and must give it back to
// korvane_qr_symbol_free. The accessors accept a null handle and answer with a fixed value.
struct korvane_qr_symbol {
  korvane::qr::Symbol Value;
};

namespace {

// Text that is not valid UTF-8, with the offset of its first bad byte.
struct TInvalidUtf8 {
  std::size_t Offset;
};

// Returns the status it stores, so the error struct and the return value agree; a caller may pass
// no struct.
korvane_qr_status Fail(korvane_qr_error* Error, korvane_qr_status Status) noexcept {
  if (Error != nullptr) Error->status = Status;
  return Status;
}

// Runs EncodeWith with the settings of Options and gives its symbol in
// *Symbol, or the status of what it raised: nothing raised in the library
// reaches the C caller, not even a failed allocation.
template <typename F>
korvane_qr_status Run(const korvane_qr_options* Options, korvane_qr_symbol** Symbol, korvane_qr_error* Error,
                      F&& EncodeWith) noexcept {
  // Cleared first, so fields that a given failure does not set read as 0 and nothing stays from an
  // earlier call.
  if (Error != nullptr) *Error = korvane_qr_error{KORVANE_QR_OK, 0, 0, 0};
  if (Symbol == nullptr) return Fail(Error, KORVANE_QR_INVALID_ARGUMENT);
  *Symbol = nullptr;
  korvane_qr_options options;
  korvane_qr_options_init(&options);
  // The caller's options replace the defaults whole, not field by field: a min_version left at 0
  // does not become 1 but is refused later by CheckedLevel.
  if (Options != nullptr) options = *Options;
  // These two are checked before the casts below, which narrow to 8 bits: a level of 256 would
  // become 0 and pass as L. The other ranges are left to the encoder's own checks.
  if (options.level < KORVANE_QR_LEVEL_L || options.level > KORVANE_QR_LEVEL_H ||
      options.kanji < KORVANE_QR_KANJI_JAPANESE || options.kanji > KORVANE_QR_KANJI_NONE) {
    return Fail(Error, KORVANE_QR_INVALID_ARGUMENT);
  }
  const korvane::qr::Options settings{.Level = static_cast<korvane::qr::ErrorCorrection>(options.level),
                                      .Encoding = options.encoding,
                                      .QuietZone = options.quiet_zone,
                                      .MinVersion = options.min_version,
                                      .Micro = options.micro != 0,
                                      .Version = options.version,
                                      .Mask = options.mask,
                                      .Kanji = static_cast<korvane::qr::KanjiSegments>(options.kanji)};
  try {
    *Symbol = new korvane_qr_symbol{EncodeWith(settings)};
    return KORVANE_QR_OK;
  } catch (const korvane::qr::DataTooLong& e) {
    // DataTooLong is a std::length_error, so its handler has to stand before the one for that
    // type, or a long text would be reported as out of memory.
    if (Error != nullptr) {
      Error->needed_bits = e.NeededBits();
      Error->available_bits = e.AvailableBits();
    }
    return Fail(Error, KORVANE_QR_DATA_TOO_LONG);
  } catch (const TInvalidUtf8& e) {
    if (Error != nullptr) Error->byte_offset = e.Offset;
    return Fail(Error, KORVANE_QR_INVALID_UTF8);
  } catch (const std::invalid_argument&) {
    // Settings refused by the encoder arrive here, and so does the null data pointer that
    // EncodeBytes refuses.
    return Fail(Error, KORVANE_QR_INVALID_ARGUMENT);
  } catch (const std::bad_alloc&) {
    return Fail(Error, KORVANE_QR_OUT_OF_MEMORY);
  } catch (const std::length_error&) {
    // A container or bit array asked for more than it can hold: memory too.
    return Fail(Error, KORVANE_QR_OUT_OF_MEMORY);
  } catch (...) {
    return Fail(Error, KORVANE_QR_INTERNAL_ERROR);
  }
}

}  // namespace

extern "C" {

void korvane_qr_options_init(korvane_qr_options* options) {
  // The values equal the defaults of korvane::qr::Options. They are given by position, so a change
  // in the order of the struct's fields must be followed here.
  if (options != nullptr)
    *options = korvane_qr_options{KORVANE_QR_LEVEL_L, 0, 4, 1, 0, 0, -1, KORVANE_QR_KANJI_JAPANESE};
}

korvane_qr_status korvane_qr_encode(const char* utf8, size_t length, const korvane_qr_options* options,
                                    korvane_qr_symbol** symbol, korvane_qr_error* error) {
  // Refused before Run, because a string_view of this length over a null pointer must not be
  // formed. The outputs are cleared here as Run would clear them.
  if (utf8 == nullptr && length != 0) {
    if (symbol != nullptr) *symbol = nullptr;
    if (error != nullptr) *error = korvane_qr_error{KORVANE_QR_OK, 0, 0, 0};
    return Fail(error, KORVANE_QR_INVALID_ARGUMENT);
  }
  // The length decides where the text ends, so it needs no terminator and may contain zero bytes.
  // Null with length 0 is the empty text.
  const std::string_view text(utf8 == nullptr ? "" : utf8, length);
  return Run(options, symbol, error, [&](const korvane::qr::Options& Settings) {
    // Decoded once, inside the try: invalid UTF-8 is told apart from the
    // other invalid arguments, with the offset of the first bad byte.
    std::u16string decoded;
    std::size_t badOffset = 0;
    // Not a std::exception, so Run can tell it from the encoder's own invalid_argument.
    if (!korvane::FromUtf8(text, decoded, &badOffset)) throw TInvalidUtf8{badOffset};
    return korvane::qr::EncodeDecoded(std::move(decoded), Settings);
  });
}

korvane_qr_status korvane_qr_encode_bytes(const void* data, size_t length, const korvane_qr_options* options,
                                          korvane_qr_symbol** symbol, korvane_qr_error* error) {
  return Run(options, symbol, error,
             [&](const korvane::qr::Options& Settings) { return korvane::qr::EncodeBytes(data, length, Settings); });
}

// Size 0 for a null handle lets a drawing loop end at once.
int korvane_qr_symbol_size(const korvane_qr_symbol* symbol) { return symbol == nullptr ? 0 : symbol->Value.Size(); }

int korvane_qr_symbol_version(const korvane_qr_symbol* symbol) {
  return symbol == nullptr ? 0 : symbol->Value.Version();
}

int korvane_qr_symbol_micro(const korvane_qr_symbol* symbol) {
  return symbol != nullptr && symbol->Value.Micro() ? 1 : 0;
}

// A null handle gives -1, since 0 is a real mask.
int korvane_qr_symbol_mask(const korvane_qr_symbol* symbol) { return symbol == nullptr ? -1 : symbol->Value.Mask(); }

// A null handle gives 0 too, so 0 means a complete text only when there is a symbol.
int korvane_qr_symbol_lost_characters(const korvane_qr_symbol* symbol) {
  return symbol == nullptr ? 0 : symbol->Value.LostCharacters();
}

// Positions outside the grid count as light, because IsDark checks both indices.
int korvane_qr_symbol_is_dark(const korvane_qr_symbol* symbol, int row, int column) {
  return symbol != nullptr && symbol->Value.IsDark(row, column) ? 1 : 0;
}

// The handle was made with new, so C's free must not be used on it. Null does nothing.
void korvane_qr_symbol_free(korvane_qr_symbol* symbol) { delete symbol; }

// The texts are string literals: they stay valid and the caller must not free them.
const char* korvane_qr_error_message(korvane_qr_status status) {
  switch (status) {
    case KORVANE_QR_OK: return "no error";
    case KORVANE_QR_DATA_TOO_LONG: return "the data do not fit into a symbol at this error-correction level";
    case KORVANE_QR_INVALID_UTF8: return "the text is not valid UTF-8";
    case KORVANE_QR_INVALID_ARGUMENT: return "a setting is out of its range, or a pointer is null";
    case KORVANE_QR_OUT_OF_MEMORY: return "out of memory";
    case KORVANE_QR_INTERNAL_ERROR: return "an internal error of the library";
  }
  // Reached by numbers outside the enum, which C code can pass.
  return "unknown status";
}

}  // extern "C"
