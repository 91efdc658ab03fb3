// The C interface when memory runs out: every allocation that any
// korvane_qr_* call makes is failed in turn (the program's own operator new,
// which the shared library's calls reach, raises std::bad_alloc at the
// chosen one), and the call must come back with KORVANE_QR_OUT_OF_MEMORY,
// no symbol and, in the sanitizer build, nothing leaked; never with an
// exception, which would end a C program (before, one raised by the UTF-8
// check ended it with std::terminate).

#include <korvane/qr_c.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

namespace {

// The allocation to fail, counted from 0 since Arm; -1 for none.
long gFailAt = -1;
long gAllocations = 0;

void* Allocate(std::size_t Size) {
  if (gFailAt >= 0 && gAllocations++ == gFailAt) throw std::bad_alloc();
  if (void* memory = std::malloc(Size == 0 ? 1 : Size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t Size) { return Allocate(Size); }
void* operator new[](std::size_t Size) { return Allocate(Size); }
void operator delete(void* Memory) noexcept { std::free(Memory); }
void operator delete[](void* Memory) noexcept { std::free(Memory); }
void operator delete(void* Memory, std::size_t) noexcept { std::free(Memory); }
void operator delete[](void* Memory, std::size_t) noexcept { std::free(Memory); }

namespace {

struct TCall {
  const char* Name;
  std::function<korvane_qr_status(korvane_qr_symbol**, korvane_qr_error*)> Call;
  korvane_qr_status Status;  // with every allocation granted
};

korvane_qr_options Options(int Level, int Encoding, int Micro = 0, int Version = 0) {
  korvane_qr_options options;
  korvane_qr_options_init(&options);
  options.level = Level;
  options.encoding = Encoding;
  options.micro = Micro;
  options.version = Version;
  return options;
}

TEST(QrCAllocation, EveryFailedAllocationIsTheOutOfMemoryStatus) {
  const auto text = [](std::string Text, korvane_qr_options Options) {
    return [Text, Options](korvane_qr_symbol** Symbol, korvane_qr_error* Error) {
      return korvane_qr_encode(Text.data(), Text.size(), &Options, Symbol, Error);
    };
  };
  const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  const TCall calls[] = {
      {"a text", text("Hello, world", Options(KORVANE_QR_LEVEL_M, 0)), KORVANE_QR_OK},
      {"Windows-1251", text(cyrillic, Options(KORVANE_QR_LEVEL_L, 7)), KORVANE_QR_OK},
      {"URL form", text("https://example.org/a b", Options(KORVANE_QR_LEVEL_L, 6)), KORVANE_QR_OK},
      {"smallest symbol", text("Order 0123456789012345678901234567890123456789", Options(KORVANE_QR_LEVEL_M, 8)),
       KORVANE_QR_OK},
      {"Micro QR", text("12345", Options(KORVANE_QR_LEVEL_L, 0, 1)), KORVANE_QR_OK},
      {"too long", text(std::string(3000, 'x'), Options(KORVANE_QR_LEVEL_L, 0)), KORVANE_QR_DATA_TOO_LONG},
      {"far too long, measured in pieces", text(std::string(20000, '7'), Options(KORVANE_QR_LEVEL_L, 8)),
       KORVANE_QR_DATA_TOO_LONG},
      {"too long for an exact version", text(std::string(300, 'x'), Options(KORVANE_QR_LEVEL_L, 0, 0, 5)),
       KORVANE_QR_DATA_TOO_LONG},
      {"invalid UTF-8", text("ab\xC3(", Options(KORVANE_QR_LEVEL_L, 0)), KORVANE_QR_INVALID_UTF8},
      {"bytes",
       [](korvane_qr_symbol** Symbol, korvane_qr_error* Error) {
         const unsigned char bytes[] = {0, 1, 0xFE, 0xFF};
         return korvane_qr_encode_bytes(bytes, sizeof bytes, nullptr, Symbol, Error);
       },
       KORVANE_QR_OK},
  };
  for (const TCall& call : calls) {
    SCOPED_TRACE(call.Name);
    for (long failAt = 0;; ++failAt) {
      SCOPED_TRACE("allocation " + std::to_string(failAt));
      korvane_qr_symbol* symbol = reinterpret_cast<korvane_qr_symbol*>(&symbol);  // overwritten on every path
      korvane_qr_error error{};
      gAllocations = 0;
      gFailAt = failAt;
      const korvane_qr_status status = call.Call(&symbol, &error);
      gFailAt = -1;
      const bool failed = gAllocations > failAt;
      korvane_qr_symbol_free(symbol);
      if (!failed) {
        // Past the last allocation: the call as it goes with memory enough.
        EXPECT_EQ(status, call.Status);
        EXPECT_GT(failAt, 0) << "the call allocates nothing";
        break;
      }
      ASSERT_EQ(status, KORVANE_QR_OUT_OF_MEMORY);
      EXPECT_EQ(error.status, KORVANE_QR_OUT_OF_MEMORY);
      EXPECT_EQ(symbol, nullptr);
    }
  }
  EXPECT_STREQ(korvane_qr_error_message(KORVANE_QR_OUT_OF_MEMORY), "out of memory");
}

}  // namespace
