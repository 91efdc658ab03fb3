// Build tool: writes the table of characters that Kanji mode carries
// (kKanjiTable, see KanjiTable.h) as a C++ source file, from the C
// library's character set converters.
//
//   MakeKanjiTable OUTPUT
//
// Kanji mode holds the Shift JIS codes 0x8140 to 0x9FFC and 0xE040 to
// 0xEBBF, 13 bits each. A character goes into the table when both the
// SHIFT_JIS and the CP932 converter read one of those codes as that one
// character (the two differ on a few symbols, which readers would then
// show in two ways) and SHIFT_JIS writes the character back as the same
// code; the first such code of a character wins. The entries hold the
// character (ascending) and its 13-bit value.

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

class TConverter {
public:
  TConverter(const char* To, const char* From) : FHandle(iconv_open(To, From)) {}
  ~TConverter() {
    if (Valid()) iconv_close(FHandle);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

  // The converted bytes, or nothing when the converter refuses the input.
  std::optional<std::string> Convert(const std::string& In) {
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    std::string input = In;
    char out[16];
    char* inPtr = input.data();
    std::size_t inLeft = input.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    if (iconv(FHandle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
      return std::nullopt;
    }
    return std::string(out, static_cast<std::size_t>(outPtr - out));
  }

private:
  iconv_t FHandle;
};

// The one UTF-16 code unit of a two-byte little-endian result.
std::optional<std::uint16_t> OneUnit(const std::optional<std::string>& Utf16) {
  if (!Utf16 || Utf16->size() != 2) return std::nullopt;
  return static_cast<std::uint16_t>(static_cast<unsigned char>((*Utf16)[0]) | static_cast<unsigned char>((*Utf16)[1])
                                                                                  << 8);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeKanjiTable OUTPUT\n");
    return 2;
  }
  TConverter fromShiftJis("UTF-16LE", "SHIFT_JIS");
  TConverter fromCp932("UTF-16LE", "CP932");
  TConverter toShiftJis("SHIFT_JIS", "UTF-16LE");
  if (!fromShiftJis.Valid() || !fromCp932.Valid() || !toShiftJis.Valid()) {
    std::fprintf(stderr, "MakeKanjiTable: the C library cannot convert SHIFT_JIS and CP932: %s\n",
                 std::strerror(errno));
    return 1;
  }

  std::map<std::uint16_t, std::uint16_t> table;  // character -> 13-bit value
  for (unsigned code = 0x8140; code <= 0xEBBF; ++code) {
    if (code > 0x9FFC && code < 0xE040) continue;
    const unsigned lead = code >> 8;
    const unsigned trail = code & 0xFF;
    if (trail < 0x40 || trail > 0xFC || trail == 0x7F) continue;
    const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
    const auto unit = OneUnit(fromShiftJis.Convert(bytes));
    if (!unit || OneUnit(fromCp932.Convert(bytes)) != unit) continue;
    // Surrogates never come out of these converters; a character below
    // U+0080 stays in the modes that hold it as it is.
    if (*unit < 0x80 || (*unit >= 0xD800 && *unit <= 0xDFFF)) continue;
    const std::string back{static_cast<char>(*unit & 0xFF), static_cast<char>(*unit >> 8)};
    if (toShiftJis.Convert(back) != bytes) continue;
    const unsigned offset = code - (code <= 0x9FFC ? 0x8140 : 0xC140);
    const auto value = static_cast<std::uint16_t>((offset >> 8) * 0xC0 + (offset & 0xFF));
    table.emplace(*unit, value);
  }
  if (table.size() < 6000) {
    std::fprintf(stderr, "MakeKanjiTable: only %zu characters: the converters look incomplete\n", table.size());
    return 1;
  }

  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "MakeKanjiTable: cannot write %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::fprintf(out,
               "// Made by MakeKanjiTable at build time: do not edit.\n"
               "#include \"qrcode/KanjiTable.h\"\n"
               "namespace korvane {\n"
               "namespace {\n"
               "constexpr TKanjiEntry kEntries[] = {\n");
  for (const auto& [unit, value] : table) std::fprintf(out, "{0x%04X, 0x%04X},\n", unit, value);
  std::fprintf(out,
               "};\n"
               "}  // namespace\n"
               "constinit const std::span<const TKanjiEntry> kKanjiTable(kEntries);\n"
               "}  // namespace korvane\n");
  const bool ok = std::fclose(out) == 0;
  if (!ok) std::fprintf(stderr, "MakeKanjiTable: cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
