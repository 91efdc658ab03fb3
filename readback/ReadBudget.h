#pragma once

// What reading one picture from a stranger may cost, and a way to stop it.
//
// Every reader (PictureReader.h) and the symbol finder (QrDecoder.h) take a
// TReadBudget. The defaults are the programs' own budget, the one --decode
// uses and `--help` and docs/robustness.md state; a caller may only make it
// smaller. Check() is called between rows of a picture and between a JPEG's
// scans, before each search for symbols and between the pieces of a file
// read: it raises EReadStopped once Stop has been requested or Deadline has
// passed. The search for symbols itself (zbar) cannot be interrupted: its
// cost is bounded by the pixels of the picture (kMaxReadPixels).
//
// For a thread that reads a picture for a window: give the budget a
// std::stop_token (from a std::jthread or a std::stop_source) and request the
// stop when the user cancels or opens another picture; the reader ends at the
// next row or scan with EReadStopped, having freed what it took.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace korvane {

// The most pixels a picture may have to be read: 2^28, a picture of 16384 x
// 16384 (a quarter of a GiB in grey), and the most a side may have: 65536
// (the decoders' rows grow with the width).
inline constexpr std::int64_t kMaxReadPixels = std::int64_t{1} << 28;
inline constexpr std::int64_t kMaxReadSide = std::int64_t{1} << 16;

// The most bytes of a picture file read: 16 MiB, as for a text (-r).
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{16} << 20;

// The most working memory libjpeg may take beside the picture: 256 MiB (a
// progressive JPEG keeps every coefficient of the whole picture, 2 bytes a
// sample: 85 million pixels of colour with its usual half-size chroma).
inline constexpr std::size_t kMaxDecoderMemory = std::size_t{256} << 20;

// The most scans a progressive JPEG may have (encoders write 10 or so).
inline constexpr std::int32_t kMaxJpegScans = 100;

// The most symbols reported from one picture (the first, in reading order).
inline constexpr std::int32_t kMaxReportedSymbols = 1000;

// How long reading one picture and finding its symbols may take.
inline constexpr std::chrono::seconds kMaxReadTime{20};

struct TReadBudget {
  std::size_t MaxFileBytes = kMaxPictureFileBytes;
  std::int64_t MaxPixels = kMaxReadPixels;
  std::size_t MaxDecoderMemory = kMaxDecoderMemory;
  std::int32_t MaxJpegScans = kMaxJpegScans;
  std::int32_t MaxSymbols = kMaxReportedSymbols;
  // No deadline unless one is set (WithTimeLimit); TimeLimit is what it was
  // set from, for the message.
  std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::time_point::max();
  std::chrono::steady_clock::duration TimeLimit{};
  std::stop_token Stop;

  // The default budget with its deadline kMaxReadTime (or Limit) from now.
  static TReadBudget WithTimeLimit(std::chrono::steady_clock::duration Limit = kMaxReadTime);

  // Raises EReadStopped when the stop was requested or the deadline passed.
  void Check() const;
};

// A picture that cannot be read, or a budget it would exceed; the message
// says why, without naming the file ("not a PNG, BMP or JPEG picture",
// "libpng: ...").
class EPictureReadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The default budget in words, for --help: "at most 16 MiB of file, ...".
std::string DescribeReadBudget();

// Reading was stopped: cancelled by the caller, or past its deadline. It is
// a kind of EPictureReadError, so a caller that never cancels may take it as
// any picture that cannot be read.
class EReadStopped : public EPictureReadError {
public:
  EReadStopped(bool Cancelled, std::chrono::steady_clock::duration TimeLimit);
  // True when the caller asked for the stop; false when time ran out.
  bool Cancelled() const { return FCancelled; }

private:
  bool FCancelled;
};

}  // namespace korvane
