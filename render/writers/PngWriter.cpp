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

bool HasRepeatedRow(const std::vector<std::uint8_t>& Rows, std::size_t RowBytes) {
  const std::size_t stride = RowBytes + 1;
  for (std::size_t at = stride; at < Rows.size(); at += stride) {
    if (std::memcmp(Rows.data() + at + 1, Rows.data() + at + 1 - stride, RowBytes) == 0) return true;
  }
  return false;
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
  TCompressed best;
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
