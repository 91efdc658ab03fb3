#pragma once

// Where the picture writers put their bytes. Every writer produces its file
// through a TByteSink, front to back, without seeking; a sink that cannot
// take the bytes raises, and the writer lets the exception through.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <system_error>
#include <vector>

namespace korvane {

class TByteSink {
public:
  virtual ~TByteSink() = default;
  virtual void Write(const std::uint8_t* Data, std::size_t Size) = 0;
  void Write(const std::vector<std::uint8_t>& Bytes) { Write(Bytes.data(), Bytes.size()); }
};

// Appends to a vector owned by the caller.
class TVectorSink final : public TByteSink {
public:
  explicit TVectorSink(std::vector<std::uint8_t>& Out) : FOut(Out) {}
  void Write(const std::uint8_t* Data, std::size_t Size) override { FOut.insert(FOut.end(), Data, Data + Size); }

private:
  std::vector<std::uint8_t>& FOut;
};

// Writes to a stream owned by the caller; raises EPictureFileError when the
// stream fails.
class TStreamSink final : public TByteSink {
public:
  explicit TStreamSink(std::ostream& Out) : FOut(Out) {}
  void Write(const std::uint8_t* Data, std::size_t Size) override;

private:
  std::ostream& FOut;
};

// Writes to a file descriptor owned by the caller, through a buffer of its
// own: Flush (or a full buffer) writes it out, retrying interrupted and
// short writes. A failed write raises EPictureFileError naming Target with
// the system's reason. Whatever is still buffered when the sink goes is
// dropped: call Flush at the end.
class TDescriptorSink final : public TByteSink {
public:
  TDescriptorSink(int Descriptor, std::string Target);
  void Write(const std::uint8_t* Data, std::size_t Size) override;
  void Flush();

private:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  int FDescriptor;
  std::string FTarget;
  std::vector<std::uint8_t> FBuffer;
};

// Counts the bytes and drops them.
class TCountingSink final : public TByteSink {
public:
  void Write(const std::uint8_t*, std::size_t Size) override { FCount += Size; }
  std::uint64_t Count() const { return FCount; }

private:
  std::uint64_t FCount = 0;
};

// A picture could not be written to its destination. The message is
// "Cannot write <Target>: <reason>", for example
//   Cannot write "/home/anna/qr.png": No space left on device
// where the reason is the system's text for Code().
class EPictureFileError : public std::system_error {
public:
  // Target names the destination as the user knows it: a quoted path
  // (see QuotedPath) or words such as "standard output".
  EPictureFileError(const std::string& Target, std::error_code Code)
      : std::system_error(Code, "Cannot write " + Target), FTarget(Target) {}
  const std::string& Target() const { return FTarget; }

private:
  std::string FTarget;
};

// Little-endian fields, as every format here stores them.
inline void PutLE16(std::vector<std::uint8_t>& Out, std::uint16_t Value) {
  Out.push_back(static_cast<std::uint8_t>(Value));
  Out.push_back(static_cast<std::uint8_t>(Value >> 8));
}
inline void PutLE32(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
  for (int shift = 0; shift < 32; shift += 8) Out.push_back(static_cast<std::uint8_t>(Value >> shift));
}
inline void PutLE32(std::vector<std::uint8_t>& Out, std::int32_t Value) {
  PutLE32(Out, static_cast<std::uint32_t>(Value));
}

}  // namespace korvane
