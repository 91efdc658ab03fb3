#include "PngWriter.h"

#include "render/files/SaveError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include <zlib.h>

namespace korvane {

namespace {

// The PNG picture could not be made; Reason ("" for none) says why.
[[noreturn]] void Fail(const std::string& Reason) {
  throw ESaveError(TSaveErrorKind::WriterFailed,
                   "Cannot make the PNG picture" + (Reason.empty() ? std::string() : ": " + Reason))
      .WithFormat("png")
      .WithDetail(Reason);
}

// Pictures whose rows (with their filter bytes) take at most this many bytes
// are compressed whole in memory, in several ways, and the smallest result
// is written: the writer is asked for small pictures far more often than
// for large ones, and for them the choice is worth up to a fifth of the
// file. Up to kManyTrialBytes, eight ways; beyond, four; at one pixel a
// module, one.
constexpr std::size_t kManyTrialBytes = std::size_t{64} << 10;
constexpr std::size_t kTrialBytes = std::size_t{1} << 20;
// Larger pictures are drawn a band at a time and compressed as they come,
// in IDAT chunks of this many bytes.
constexpr std::size_t kBandBytes = std::size_t{64} << 10;
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
// Up to this many bytes of rows, a large picture is still compressed with
// zlib's full search (level 9, under a second at this size); beyond, with
// zlib's run-length strategy when its rows come in long runs of equal rows
// (from kRunLengthFromRowRun), which looks only at the byte before: a
// repeated row, written as its difference from the row above (zero bytes),
// costs it next to nothing, in a tenth of the full search's time.
constexpr std::size_t kFullSearchBytes = std::size_t{8} << 20;
constexpr std::int32_t kRunLengthFromRowRun = 32;
// A 1-bit picture at 4 pixels a module whose every byte is whole nibbles
// (the modules start on nibbles and no corner line's end splits one: the
// tool's default pictures), with more than kOwnCodingFromBytes of rows, is
// written in this writer's own deflate coding (DeflateSymbolRows) alone, in
// one pass. On every such picture measured (quiet zones 0 to 6, up to
// version 40) above 8,000 bytes of rows it was no larger than the smallest
// of zlib's ways, and above this bound 5 to 14 % smaller, in a fraction of
// their time. Below it, and at other dot sizes, zlib's ways were smaller:
// the symbol's fixed patterns weigh more in a small picture, and zlib's
// matches find them; where modules split bytes unevenly the literals are
// of many kinds.
constexpr std::int32_t kOwnCodingRowRun = 4;
constexpr std::size_t kOwnCodingFromBytes = std::size_t{16} << 10;
constexpr std::int32_t kInvertFromRowRun = 8;

constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

void PutBE32(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
  for (int shift = 24; shift >= 0; shift -= 8) Out.push_back(static_cast<std::uint8_t>(Value >> shift));
}

// A chunk: length, type, data, CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& Out, const char (&Type)[5], const std::uint8_t* Data, std::size_t Size) {
  PutBE32(Out, static_cast<std::uint32_t>(Size));
  const std::size_t typeAt = Out.size();
  Out.insert(Out.end(), Type, Type + 4);
  Out.insert(Out.end(), Data, Data + Size);
  const uLong crc = crc32(0L, Out.data() + typeAt, static_cast<uInt>(4 + Size));
  PutBE32(Out, static_cast<std::uint32_t>(crc));
}

void WriteChunk(TByteSink& Sink, const char (&Type)[5], const std::uint8_t* Data, std::size_t Size) {
  std::vector<std::uint8_t> head;
  PutBE32(head, static_cast<std::uint32_t>(Size));
  head.insert(head.end(), Type, Type + 4);
  uLong crc = crc32(0L, head.data() + 4, 4);
  if (Size > 0) crc = crc32_z(crc, Data, Size);
  Sink.Write(head);
  Sink.Write(Data, Size);
  std::vector<std::uint8_t> tail;
  PutBE32(tail, static_cast<std::uint32_t>(crc));
  Sink.Write(tail);
}

// How the rows are filtered and compressed.
struct TCompression {
  bool UpForRepeats = false;  // a row equal to the one above as Up (all zeros), others unfiltered
  int Level = Z_DEFAULT_COMPRESSION;
  int Strategy = Z_DEFAULT_STRATEGY;
};

// A deflate state kept from picture to picture: a batch writes thousands
// of small files, and taking a new state each time (a few hundred KiB,
// cleared) costs as much as compressing one.
class TDeflater final {
public:
  TDeflater() = default;
  ~TDeflater() {
    if (FReady) deflateEnd(&FStream);
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // Ready for a new stream of WindowBits (memory level 8) at Level and
  // Strategy.
  z_stream& Start(int WindowBits, int Level, int Strategy) {
    if (!FReady) {
      FStream = z_stream{};
      if (deflateInit2(&FStream, Level, Z_DEFLATED, WindowBits, 8, Strategy) != Z_OK) throw std::bad_alloc();
      FReady = true;
    } else {
      deflateReset(&FStream);
      if (deflateParams(&FStream, Level, Strategy) != Z_OK) Fail("");
    }
    return FStream;
  }

private:
  z_stream FStream{};
  bool FReady = false;
};

// This thread's deflate state for WindowBits (9 to 15), one for each
// window: a batch's pictures differ in size from line to line, and a state
// cannot change its window.
TDeflater& ThreadDeflater(int WindowBits) {
  thread_local std::array<TDeflater, 7> deflaters;
  return deflaters[static_cast<std::size_t>(std::clamp(WindowBits, 9, 15) - 9)];
}

// The smallest window that loses nothing for Size bytes: memory and
// clearing time in proportion to the picture, not to zlib's maximum.
int WindowBitsFor(std::size_t Size) {
  int windowBits = 9;
  while (windowBits < 15 && (std::size_t{1} << windowBits) < Size) ++windowBits;
  return windowBits;
}

// The zlib header of a stream of Size bytes claims the smallest window
// that holds them (no distance reaches further), as readers that size
// their buffers by it like; the check bits are set to match.
void NarrowWindow(std::vector<std::uint8_t>& Stream, std::size_t Size) {
  unsigned info = Stream[0] >> 4;
  while (info > 0 && Size <= (std::size_t{1} << (info + 7))) --info;
  Stream[0] = static_cast<std::uint8_t>((Stream[0] & 0x0F) | (info << 4));
  const unsigned level = Stream[1] & 0xE0u;
  Stream[1] = static_cast<std::uint8_t>(level + 31 - ((Stream[0] << 8) + level) % 31);
}

// Compresses Raw (filtered rows) whole into Out.
void Deflate(const std::vector<std::uint8_t>& Raw, const TCompression& How, std::vector<std::uint8_t>& Out) {
  const int windowBits = WindowBitsFor(Raw.size());
  z_stream& z = ThreadDeflater(windowBits).Start(windowBits, How.Level, How.Strategy);
  Out.resize(deflateBound(&z, static_cast<uLong>(Raw.size())));
  z.next_in = const_cast<Bytef*>(Raw.data());
  z.avail_in = static_cast<uInt>(Raw.size());
  z.next_out = Out.data();
  z.avail_out = static_cast<uInt>(Out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) Fail("zlib failed");
  Out.resize(Out.size() - z.avail_out);
  NarrowWindow(Out, Raw.size());
}

// Row Y of the picture (RowBytes bytes) after its filter byte, from Rows
// (unfiltered, each behind a 0 filter byte).
void Filter(const std::vector<std::uint8_t>& Rows, std::size_t RowBytes, bool UpForRepeats,
            std::vector<std::uint8_t>& Out) {
  Out = Rows;
  if (!UpForRepeats) return;
  const std::size_t stride = RowBytes + 1;
  for (std::size_t at = stride; at < Rows.size(); at += stride) {
    const std::uint8_t* row = Rows.data() + at + 1;
    if (std::memcmp(row, row - stride, RowBytes) != 0) continue;
    Out[at] = kFilterUp;
    std::memset(Out.data() + at + 1, 0, RowBytes);
  }
}

// Whether every byte of Rows (behind its filter byte) is two whole
// nibbles of one bit value each: 00, 0F, F0 or FF.
bool HoldsWholeNibbles(const std::vector<std::uint8_t>& Rows, std::size_t RowBytes) {
  const std::size_t stride = RowBytes + 1;
  for (std::size_t at = 0; at < Rows.size(); at += stride) {
    for (std::size_t i = at + 1; i < at + stride; ++i) {
      const std::uint8_t high = Rows[i] >> 4, low = Rows[i] & 0x0F;
      if ((high != 0 && high != 0x0F) || (low != 0 && low != 0x0F)) return false;
    }
  }
  return true;
}

bool HasRepeatedRow(const std::vector<std::uint8_t>& Rows, std::size_t RowBytes) {
  const std::size_t stride = RowBytes + 1;
  for (std::size_t at = stride; at < Rows.size(); at += stride) {
    if (std::memcmp(Rows.data() + at + 1, Rows.data() + at + 1 - stride, RowBytes) == 0) return true;
  }
  return false;
}

// A deflate stream written here for 1-bit rows of a symbol (RowRun >= 2),
// in one block of dynamic Huffman codes. What such a picture holds is known:
// a module row repeated RowRun times, and rows of whole modules, whose bytes
// at most dot sizes take a few values only. A repeated row is a match of the
// row above (distance one row), the runs of one byte value a match of the
// byte before; every other byte a literal, whose code the few values keep
// short. A general compressor looking for matches of three bytes and more
// finds them everywhere in rows of so few values, and pays more for their
// distances than the literals would cost: this coding is smaller at dot
// sizes whose modules fill whole bytes or nibbles, and takes one pass.
namespace rows {

constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;
constexpr std::size_t kLitLenSymbols = 286;
constexpr std::size_t kDistSymbols = 30;
constexpr std::uint32_t kMaxMatch = 258;
constexpr std::uint32_t kMinMatch = 3;
constexpr std::size_t kMaxDistance = 32768;

// A literal (Distance 0, Value the byte) or a match (Value its length).
struct TToken {
  std::uint16_t Value;
  std::uint16_t Distance;
};

struct TCodeOf {
  std::uint16_t Symbol;
  std::uint8_t ExtraBits;
  std::uint16_t Extra;
};

TCodeOf LengthCode(std::uint32_t Length) {
  static constexpr std::uint16_t kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr std::uint8_t kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  std::size_t code = 28;
  while (kBase[code] > Length) --code;
  return {static_cast<std::uint16_t>(257 + code), kExtra[code], static_cast<std::uint16_t>(Length - kBase[code])};
}

TCodeOf DistanceCode(std::uint32_t Distance) {
  // Codes 0-3 are distances 1-4; then two codes for each number of extra bits.
  if (Distance <= 4) return {static_cast<std::uint16_t>(Distance - 1), 0, 0};
  std::uint32_t code = 4;
  std::uint32_t base = 5;
  int extra = 1;
  for (;;) {
    const std::uint32_t span = std::uint32_t{1} << extra;
    if (Distance < base + span) break;
    base += span;
    ++code;
    if (Distance < base + span) break;
    base += span;
    ++code;
    ++extra;
  }
  return {static_cast<std::uint16_t>(code), static_cast<std::uint8_t>(extra),
          static_cast<std::uint16_t>(Distance - base)};
}

// Code lengths of at most MaxBits for Counts (zero for an unused symbol),
// two symbols at least given a length so that every code is complete.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> Counts, int MaxBits) {
  const std::size_t n = Counts.size();
  std::size_t used = 0;
  for (std::uint32_t c : Counts) used += c > 0 ? 1 : 0;
  for (std::size_t i = 0; used < 2 && i < n; ++i) {
    if (Counts[i] == 0) {
      Counts[i] = 1;
      ++used;
    }
  }
  std::vector<std::uint8_t> lengths(n, 0);
  for (;;) {
    // Huffman's construction over the used symbols: nodes sorted by weight,
    // merged two at a time; a node's depth is its code's length.
    struct TNode {
      std::uint64_t Weight;
      std::int32_t Parent;
    };
    std::vector<TNode> nodes;
    // (weight, node): the weight scaled, with a tie-breaker below 1024 in
    // the low bits, so that equal weights merge in one fixed order and the
    // file's bytes are the same on every run.
    std::vector<std::pair<std::uint64_t, std::int32_t>> queue;
    std::vector<std::size_t> symbolOf;
    for (std::size_t i = 0; i < n; ++i) {
      if (Counts[i] == 0) continue;
      queue.emplace_back(std::uint64_t{Counts[i]} * 1024 + nodes.size(), static_cast<std::int32_t>(nodes.size()));
      nodes.push_back({Counts[i], -1});
      symbolOf.push_back(i);
    }
    const std::size_t leaves = nodes.size();
    const auto greater = [](const auto& A, const auto& B) { return A.first > B.first; };
    std::make_heap(queue.begin(), queue.end(), greater);
    while (queue.size() > 1) {
      std::pop_heap(queue.begin(), queue.end(), greater);
      const auto a = queue.back();
      queue.pop_back();
      std::pop_heap(queue.begin(), queue.end(), greater);
      const auto b = queue.back();
      queue.pop_back();
      const auto parent = static_cast<std::int32_t>(nodes.size());
      const std::uint64_t weight =
          nodes[static_cast<std::size_t>(a.second)].Weight + nodes[static_cast<std::size_t>(b.second)].Weight;
      nodes.push_back({weight, -1});
      nodes[static_cast<std::size_t>(a.second)].Parent = parent;
      nodes[static_cast<std::size_t>(b.second)].Parent = parent;
      queue.emplace_back(weight * 1024 + static_cast<std::uint64_t>(parent) % 1024, parent);
      std::push_heap(queue.begin(), queue.end(), greater);
    }
    std::vector<std::uint8_t> depth(nodes.size(), 0);
    int deepest = 0;
    for (std::size_t i = nodes.size() - 1; i-- > 0;) {
      depth[i] = static_cast<std::uint8_t>(depth[static_cast<std::size_t>(nodes[i].Parent)] + 1);
    }
    for (std::size_t i = 0; i < leaves; ++i) deepest = std::max<int>(deepest, depth[i]);
    if (deepest <= MaxBits) {
      for (std::size_t i = 0; i < leaves; ++i) lengths[symbolOf[i]] = depth[i];
      return lengths;
    }
    for (std::uint32_t& c : Counts) {
      if (c > 0) c = (c + 1) / 2;
    }
  }
}

// The canonical codes of Lengths, bit-reversed for writing the lowest bit
// first.
std::vector<std::uint16_t> Codes(const std::vector<std::uint8_t>& Lengths) {
  std::array<std::uint16_t, 16> count{}, next{};
  for (std::uint8_t l : Lengths) ++count[l];
  count[0] = 0;
  std::uint16_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = static_cast<std::uint16_t>((code + count[static_cast<std::size_t>(bits - 1)]) << 1);
    next[static_cast<std::size_t>(bits)] = code;
  }
  std::vector<std::uint16_t> codes(Lengths.size(), 0);
  for (std::size_t i = 0; i < Lengths.size(); ++i) {
    const int l = Lengths[i];
    if (l == 0) continue;
    const std::uint16_t c = next[static_cast<std::size_t>(l)]++;
    std::uint16_t reversed = 0;
    for (int b = 0; b < l; ++b) reversed = static_cast<std::uint16_t>(reversed | (((c >> b) & 1) << (l - 1 - b)));
    codes[i] = reversed;
  }
  return codes;
}

class TBitWriter {
public:
  explicit TBitWriter(std::vector<std::uint8_t>& Out) : FOut(Out) {}
  void Put(std::uint32_t Value, int Bits) {
    FBits |= std::uint64_t{Value} << FCount;
    FCount += Bits;
    while (FCount >= 8) {
      FOut.push_back(static_cast<std::uint8_t>(FBits));
      FBits >>= 8;
      FCount -= 8;
    }
  }
  void Finish() {
    if (FCount > 0) FOut.push_back(static_cast<std::uint8_t>(FBits));
    FBits = 0;
    FCount = 0;
  }

private:
  std::vector<std::uint8_t>& FOut;
  std::uint64_t FBits = 0;
  int FCount = 0;
};

// The first piece of a match of Length bytes (Length >= kMinMatch) cut
// into pieces of kMinMatch to kMaxMatch bytes.
std::uint32_t FirstPiece(std::uint32_t Length) {
  std::uint32_t piece = std::min(Length, kMaxMatch);
  if (Length - piece > 0 && Length - piece < kMinMatch) piece -= kMinMatch - (Length - piece);
  return piece;
}

// Matches of Length bytes at Distance (Length >= kMinMatch).
void PutMatches(std::vector<TToken>& Tokens, std::uint32_t Length, std::uint32_t Distance) {
  while (Length > 0) {
    const std::uint32_t piece = FirstPiece(Length);
    Tokens.push_back({static_cast<std::uint16_t>(piece), static_cast<std::uint16_t>(Distance)});
    Length -= piece;
  }
}

// The bits of each literal/length symbol and distance code, for choosing
// between literals and a match.
struct TCosts {
  const std::vector<std::uint8_t>* LitLen = nullptr;
  const std::vector<std::uint8_t>* Dist = nullptr;
};

// The tokens of Rows (filter byte 0 and RowBytes bytes each). A row equal
// to the one above is a match of it; in another row, a run of the byte
// before or a span equal to the row one run of rows above is a match
// where that costs fewer bits than its literals (without Costs, from
// kFirstGuessMatch bytes).
void Tokenize(const std::vector<std::uint8_t>& Rows, std::size_t RowBytes, const TCosts& Costs,
              std::vector<TToken>& Tokens) {
  constexpr std::uint32_t kFirstGuessMatch = 6;
  Tokens.clear();
  const std::size_t stride = RowBytes + 1;
  const bool rowMatches = stride <= kMaxDistance;
  std::size_t repeated = 0;
  std::size_t lastUnique = 0;
  bool haveUnique = false;
  const auto flushRepeats = [&](std::size_t At) {
    if (repeated == 0) return;
    if (repeated >= kMinMatch) {
      PutMatches(Tokens, static_cast<std::uint32_t>(repeated), static_cast<std::uint32_t>(stride));
    } else {
      for (std::size_t i = At - repeated; i < At; ++i) Tokens.push_back({Rows[i], 0});
    }
    repeated = 0;
  };
  const auto bitsOf = [](const std::vector<std::uint8_t>& Bits, std::size_t Symbol) -> std::uint32_t {
    return Bits[Symbol] == 0 ? kMaxCodeBits : Bits[Symbol];
  };
  // Bits saved by a match of Length at Distance over literals from At.
  const auto saving = [&](std::size_t At, std::uint32_t Length, std::uint32_t Distance) -> std::int64_t {
    if (Length < kMinMatch) return -1;
    if (Costs.LitLen == nullptr) return Length >= kFirstGuessMatch ? Length : -1;
    std::int64_t literals = 0;
    for (std::size_t k = At; k < At + Length; ++k) literals += bitsOf(*Costs.LitLen, Rows[k]);
    std::int64_t match = 0;
    const TCodeOf distance = DistanceCode(Distance);
    for (std::uint32_t left = Length; left > 0;) {
      const std::uint32_t piece = FirstPiece(left);
      const TCodeOf length = LengthCode(piece);
      match += bitsOf(*Costs.LitLen, length.Symbol) + length.ExtraBits + bitsOf(*Costs.Dist, distance.Symbol) +
               distance.ExtraBits;
      left -= piece;
    }
    return literals - match;
  };
  for (std::size_t at = 0; at < Rows.size(); at += stride) {
    const std::uint8_t* row = Rows.data() + at + 1;
    if (rowMatches && at > 0 && std::memcmp(row, row - stride, RowBytes) == 0) {
      repeated += stride;
      continue;
    }
    flushRepeats(at);
    const std::size_t end = at + stride;
    for (std::size_t p = at; p < end;) {
      std::uint32_t run = 0;
      if (p > at) {
        while (p + run < end && Rows[p + run] == Rows[p - 1]) ++run;
      }
      std::int64_t bestSaving = saving(p, run, 1);
      std::uint32_t bestLength = run, bestDistance = 1;
      const std::size_t above = at - lastUnique;
      if (haveUnique && above <= kMaxDistance) {
        std::uint32_t span = 0;
        while (p + span < end && Rows[p + span] == Rows[p + span - above]) ++span;
        const std::int64_t by = saving(p, span, static_cast<std::uint32_t>(above));
        if (by > bestSaving) {
          bestSaving = by;
          bestLength = span;
          bestDistance = static_cast<std::uint32_t>(above);
        }
      }
      if (bestSaving > 0) {
        PutMatches(Tokens, bestLength, bestDistance);
        p += bestLength;
      } else {
        Tokens.push_back({Rows[p], 0});
        ++p;
      }
    }
    lastUnique = at;
    haveUnique = true;
  }
  flushRepeats(Rows.size());
}

void Count(const std::vector<TToken>& Tokens, std::vector<std::uint32_t>& LitLen, std::vector<std::uint32_t>& Dist) {
  LitLen.assign(kLitLenSymbols, 0);
  Dist.assign(kDistSymbols, 0);
  for (const TToken& t : Tokens) {
    if (t.Distance == 0) {
      ++LitLen[t.Value];
    } else {
      ++LitLen[LengthCode(t.Value).Symbol];
      ++Dist[DistanceCode(t.Distance).Symbol];
    }
  }
  ++LitLen[256];
}

// The raw deflate stream of Rows appended to Out.
void DeflateRows(const std::vector<std::uint8_t>& Rows, std::size_t RowBytes, std::vector<std::uint8_t>& Out) {
  std::vector<TToken> tokens;
  std::vector<std::uint32_t> litLenCounts, distCounts;
  Tokenize(Rows, RowBytes, {}, tokens);
  Count(tokens, litLenCounts, distCounts);
  {
    const std::vector<std::uint8_t> litLen = CodeLengths(litLenCounts, kMaxCodeBits);
    const std::vector<std::uint8_t> dist = CodeLengths(distCounts, kMaxCodeBits);
    Tokenize(Rows, RowBytes, {&litLen, &dist}, tokens);
    Count(tokens, litLenCounts, distCounts);
  }
  const std::vector<std::uint8_t> litLen = CodeLengths(litLenCounts, kMaxCodeBits);
  const std::vector<std::uint8_t> dist = CodeLengths(distCounts, kMaxCodeBits);

  std::size_t hlit = kLitLenSymbols;
  while (hlit > 257 && litLen[hlit - 1] == 0) --hlit;
  std::size_t hdist = kDistSymbols;
  while (hdist > 1 && dist[hdist - 1] == 0) --hdist;
  std::vector<std::uint8_t> all(litLen.begin(), litLen.begin() + static_cast<std::ptrdiff_t>(hlit));
  all.insert(all.end(), dist.begin(), dist.begin() + static_cast<std::ptrdiff_t>(hdist));
  // The code lengths, run-length coded: 16 repeats the one before 3-6
  // times, 17 and 18 are 3-10 and 11-138 zeros.
  struct TLengthToken {
    std::uint8_t Symbol, Extra;
  };
  std::vector<TLengthToken> lengthTokens;
  for (std::size_t i = 0; i < all.size();) {
    std::size_t run = 1;
    while (i + run < all.size() && all[i + run] == all[i]) ++run;
    std::size_t left = run;
    if (all[i] == 0) {
      while (left >= 11) {
        const std::size_t k = std::min<std::size_t>(left, 138);
        lengthTokens.push_back({18, static_cast<std::uint8_t>(k - 11)});
        left -= k;
      }
      if (left >= 3) {
        lengthTokens.push_back({17, static_cast<std::uint8_t>(left - 3)});
        left = 0;
      }
    } else {
      lengthTokens.push_back({all[i], 0});
      --left;
      while (left >= 3) {
        const std::size_t k = std::min<std::size_t>(left, 6);
        lengthTokens.push_back({16, static_cast<std::uint8_t>(k - 3)});
        left -= k;
      }
    }
    for (; left > 0; --left) lengthTokens.push_back({all[i], 0});
    i += run;
  }
  std::vector<std::uint32_t> lengthCounts(19, 0);
  for (const TLengthToken& t : lengthTokens) ++lengthCounts[t.Symbol];
  const std::vector<std::uint8_t> lengthBits = CodeLengths(lengthCounts, kMaxCodeLengthBits);
  static constexpr std::uint8_t kOrder[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::size_t hclen = 19;
  while (hclen > 4 && lengthBits[kOrder[hclen - 1]] == 0) --hclen;

  const std::vector<std::uint16_t> litLenCodes = Codes(litLen);
  const std::vector<std::uint16_t> distCodes = Codes(dist);
  const std::vector<std::uint16_t> lengthCodes = Codes(lengthBits);
  TBitWriter bits(Out);
  bits.Put(1, 1);  // the last block
  bits.Put(2, 2);  // dynamic Huffman codes
  bits.Put(static_cast<std::uint32_t>(hlit - 257), 5);
  bits.Put(static_cast<std::uint32_t>(hdist - 1), 5);
  bits.Put(static_cast<std::uint32_t>(hclen - 4), 4);
  for (std::size_t i = 0; i < hclen; ++i) bits.Put(lengthBits[kOrder[i]], 3);
  for (const TLengthToken& t : lengthTokens) {
    bits.Put(lengthCodes[t.Symbol], lengthBits[t.Symbol]);
    if (t.Symbol == 16) bits.Put(t.Extra, 2);
    if (t.Symbol == 17) bits.Put(t.Extra, 3);
    if (t.Symbol == 18) bits.Put(t.Extra, 7);
  }
  for (const TToken& t : tokens) {
    if (t.Distance == 0) {
      bits.Put(litLenCodes[t.Value], litLen[t.Value]);
      continue;
    }
    const TCodeOf length = LengthCode(t.Value);
    bits.Put(litLenCodes[length.Symbol], litLen[length.Symbol]);
    if (length.ExtraBits > 0) bits.Put(length.Extra, length.ExtraBits);
    const TCodeOf distance = DistanceCode(t.Distance);
    bits.Put(distCodes[distance.Symbol], dist[distance.Symbol]);
    if (distance.ExtraBits > 0) bits.Put(distance.Extra, distance.ExtraBits);
  }
  bits.Put(litLenCodes[256], litLen[256]);
  bits.Finish();
}

}  // namespace rows

// Rows (unfiltered, each behind its filter byte 0) as a zlib stream of
// this writer's own deflate coding.
void DeflateSymbolRows(const std::vector<std::uint8_t>& Rows, std::size_t RowBytes, std::vector<std::uint8_t>& Out) {
  Out.assign({0x78, 0x9C});
  rows::DeflateRows(Rows, RowBytes, Out);
  const uLong adler = adler32_z(adler32(0L, Z_NULL, 0), Rows.data(), Rows.size());
  PutBE32(Out, static_cast<std::uint32_t>(adler));
  NarrowWindow(Out, Rows.size());
}

// The compressed rows of a picture small enough to hold whole: the
// smallest of the ways tried.
struct TCompressed {
  std::vector<std::uint8_t> Bytes;
  bool Inverted = false;  // 1-bit rows with every bit flipped: index 0 the background
};

// InvertedCost: what a file of flipped bits costs more (a palette where
// there was none), or -1 when they are not to be tried.
TCompressed CompressWhole(const TRasterPicture& Picture, std::size_t RowBytes, std::size_t RawBytes, int InvertedCost) {
  std::vector<std::uint8_t> rows;
  rows.reserve(RawBytes);
  VisitRows(Picture, BandRowCount(Picture, kBandBytes), [&](const TBitmap& Band, std::int32_t Y) {
    rows.push_back(kFilterNone);
    rows.insert(rows.end(), Band.ScanLine(Y), Band.ScanLine(Y) + RowBytes);
  });
  TCompressed best;
  if (InvertedCost >= 0 && Picture.RowRun == kOwnCodingRowRun && RawBytes > kOwnCodingFromBytes &&
      HoldsWholeNibbles(rows, RowBytes)) {
    DeflateSymbolRows(rows, RowBytes, best.Bytes);
    return best;
  }

  // The first way is the one this writer always took for small pictures
  // (the same bytes); another is kept only where it is smaller.
  std::vector<TCompression> ways;
  // At one pixel a module only the quiet zone's rows repeat, and no other
  // way was found to beat the first: it is the only one tried (the batch's
  // pictures, a few hundred bytes each, are mostly of this kind).
  const bool oneWay = Picture.RowRun < 2;
  const bool repeats = !oneWay && HasRepeatedRow(rows, RowBytes);
  const bool many = RawBytes <= kManyTrialBytes;
  for (bool up : {false, true}) {
    if (up && !repeats) continue;  // the same rows as without
    if (oneWay) {
      ways.push_back({false, 6, Z_DEFAULT_STRATEGY});
    } else if (many && Picture.RowRun == kOwnCodingRowRun) {
      // At 4 pixels a module zlib's filtered strategy gave the smallest
      // file on every picture measured (versions 1 to 40, quiet zones 0 to
      // 6, corner lines, Micro QR): its default strategy is not tried.
      ways.push_back({up, 6, Z_FILTERED});
      ways.push_back({up, 9, Z_FILTERED});
    } else if (many) {
      ways.push_back({up, 6, Z_DEFAULT_STRATEGY});
      ways.push_back({up, 6, Z_FILTERED});
      ways.push_back({up, 9, Z_DEFAULT_STRATEGY});
      ways.push_back({up, 9, Z_FILTERED});
    } else {
      ways.push_back({up, 9, Z_DEFAULT_STRATEGY});
      ways.push_back({up, 6, Z_FILTERED});
    }
  }
  // A row of background behind its filter byte 0 is all zeros when the
  // background is bit 0, which deflate codes a little shorter: worth a
  // palette from about 30 pixels a module, and tried from kInvertFromRowRun.
  std::vector<std::uint8_t> filtered, compressed;
  for (bool inverted : {false, true}) {
    if (inverted) {
      if (InvertedCost < 0 || Picture.RowRun < kInvertFromRowRun) break;
      for (std::size_t at = 0; at < rows.size(); at += RowBytes + 1) {
        for (std::size_t i = at + 1; i <= at + RowBytes; ++i) rows[i] = static_cast<std::uint8_t>(~rows[i]);
      }
    }
    bool filteredUp = false;
    Filter(rows, RowBytes, false, filtered);
    for (const TCompression& way : ways) {
      if (way.UpForRepeats != filteredUp) {
        Filter(rows, RowBytes, way.UpForRepeats, filtered);
        filteredUp = way.UpForRepeats;
      }
      Deflate(filtered, way, compressed);
      const std::size_t cost = compressed.size() + (inverted ? static_cast<std::size_t>(InvertedCost) : 0);
      const std::size_t bestCost = best.Bytes.size() + (best.Inverted ? static_cast<std::size_t>(InvertedCost) : 0);
      if (best.Bytes.empty() || cost < bestCost) {
        best.Bytes.swap(compressed);
        best.Inverted = inverted;
      }
    }
  }
  return best;
}

// Draws, filters and compresses a large picture band by band, writing IDAT
// chunks as the compressed bytes come.
void CompressStreaming(TByteSink& Sink, const TRasterPicture& Picture, std::size_t RowBytes) {
  TCompression how;
  const std::size_t rawBytes = (RowBytes + 1) * static_cast<std::size_t>(Picture.Height);
  if (Picture.RowRun >= 2 && rawBytes <= kFullSearchBytes) {
    how = {true, 9, Z_DEFAULT_STRATEGY};
  } else if (Picture.RowRun >= kRunLengthFromRowRun) {
    how = {true, Z_DEFAULT_COMPRESSION, Z_RLE};
  }
  z_stream& z = ThreadDeflater(15).Start(15, how.Level, how.Strategy);
  std::vector<std::uint8_t> out(kChunkBytes);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const auto pump = [&](const std::uint8_t* Data, std::size_t Size, int Flush) {
    z.next_in = const_cast<Bytef*>(Data);
    z.avail_in = static_cast<uInt>(Size);
    for (;;) {
      const int result = deflate(&z, Flush);
      if (result == Z_STREAM_ERROR) Fail("zlib failed");
      if (z.avail_out == 0) {
        WriteChunk(Sink, "IDAT", out.data(), out.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        continue;
      }
      if (Flush == Z_FINISH ? result == Z_STREAM_END : z.avail_in == 0) break;
    }
  };

  std::vector<std::uint8_t> previous(RowBytes), row(RowBytes + 1);
  bool havePrevious = false;
  VisitRows(Picture, BandRowCount(Picture, kBandBytes), [&](const TBitmap& Band, std::int32_t Y) {
    const std::uint8_t* line = Band.ScanLine(Y);
    if (how.UpForRepeats && havePrevious && std::memcmp(line, previous.data(), RowBytes) == 0) {
      row[0] = kFilterUp;
      std::fill(row.begin() + 1, row.end(), std::uint8_t{0});
    } else {
      row[0] = kFilterNone;
      std::memcpy(row.data() + 1, line, RowBytes);
      std::memcpy(previous.data(), line, RowBytes);
      havePrevious = true;
    }
    pump(row.data(), row.size(), Z_NO_FLUSH);
  });
  pump(nullptr, 0, Z_FINISH);
  const std::size_t left = out.size() - z.avail_out;
  if (left > 0) WriteChunk(Sink, "IDAT", out.data(), left);
}

}  // namespace

void WritePng(TByteSink& Sink, const TRasterPicture& Picture) {
  if (Picture.Width <= 0 || Picture.Height <= 0) {
    Fail("it has no pixels (" + std::to_string(Picture.Width) + " x " + std::to_string(Picture.Height) + ")");
  }
  const bool mono = Picture.PixelFormat == TPixelFormat::pf1bit;
  // Black on white is 1-bit greyscale; other colours a palette of two
  // (index 0 the foreground, 1 the background: the rows stay as they are),
  // with their alphas in tRNS when either is not opaque.
  const bool palette = mono && (Picture.Foreground != clBlack || Picture.Background != clWhite);
  const std::size_t rowBytes =
      mono ? (static_cast<std::size_t>(Picture.Width) + 7) / 8 : static_cast<std::size_t>(Picture.Width) * 3;
  const std::size_t rawBytes = (rowBytes + 1) * static_cast<std::size_t>(Picture.Height);

  // Small pictures are compressed before the header is written: in one
  // of two colours the bits may be flipped, the palette listing the
  // background first.
  TCompressed whole;
  const bool small = rawBytes <= kTrialBytes;
  if (small) {
    constexpr int kPaletteChunkBytes = 12 + 6;
    whole = CompressWhole(Picture, rowBytes, rawBytes, !mono ? -1 : palette ? 0 : kPaletteChunkBytes);
  }

  std::vector<std::uint8_t> head{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> data;
  PutBE32(data, static_cast<std::uint32_t>(Picture.Width));
  PutBE32(data, static_cast<std::uint32_t>(Picture.Height));
  const bool withPalette = palette || whole.Inverted;
  data.push_back(mono ? 1 : 8);                    // bit depth
  data.push_back(withPalette ? 3 : mono ? 0 : 2);  // colour type: palette, grey, RGB
  data.insert(data.end(), {0, 0, 0});              // deflate, adaptive filters, no interlace
  PutChunk(head, "IHDR", data.data(), data.size());
  if (withPalette) {
    TColor first = Picture.Foreground;
    TColor second = Picture.Background;
    if (whole.Inverted) std::swap(first, second);
    const std::array<std::uint8_t, 6> colours{first.Red,  first.Green,  first.Blue,
                                              second.Red, second.Green, second.Blue};
    PutChunk(head, "PLTE", colours.data(), colours.size());
    if (!first.Opaque() || !second.Opaque()) {
      const std::array<std::uint8_t, 2> alphas{first.Alpha, second.Alpha};
      PutChunk(head, "tRNS", alphas.data(), alphas.size());
    }
  }
  data.clear();
  const auto ppm = static_cast<std::uint32_t>(PixelsPerMetre(Picture.Dpi));
  PutBE32(data, ppm);
  PutBE32(data, ppm);
  data.push_back(1);  // per metre
  PutChunk(head, "pHYs", data.data(), data.size());
  Sink.Write(head);

  if (small) {
    WriteChunk(Sink, "IDAT", whole.Bytes.data(), whole.Bytes.size());
  } else {
    CompressStreaming(Sink, Picture, rowBytes);
  }
  WriteChunk(Sink, "IEND", nullptr, 0);
}

void WritePng(std::vector<std::uint8_t>& Out, const TBitmap& Bitmap) {
  TVectorSink sink(Out);
  WritePng(sink, PictureOfBitmap(Bitmap));
}

}  // namespace korvane
