#pragma once

// Where the picture writers put their bytes. Every writer produces its file
// through a TByteSink, front to back, without seeking; a sink that cannot
// take the bytes raises (ESaveError, SaveError.h), and the writer lets the
// exception through.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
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

// Writes to a stream owned by the caller; raises ESaveError (CannotWrite,
// "the output stream") when the stream fails.
class TStreamSink final : public TByteSink {
public:
  explicit TStreamSink(std::ostream& Out) : FOut(Out) {}
  void Write(const std::uint8_t* Data, std::size_t Size) override;

private:
  std::ostream& FOut;
};

// Writes to a file descriptor owned by the caller, through a buffer of its
// own: Flush (or a full buffer) writes it out, retrying interrupted and
// short writes. A write as large as the buffer goes out as it is, after
// what is buffered. A failed write raises ESaveError (CannotWrite) with the
// system's reason, naming Path when it is given and Target (words such as
// "standard output") otherwise. Whatever is still buffered when the sink
// goes is dropped: call Flush at the end.
class TDescriptorSink final : public TByteSink {
public:
  TDescriptorSink(int Descriptor, std::string Target);
  TDescriptorSink(int Descriptor, std::filesystem::path Path);
  void Write(const std::uint8_t* Data, std::size_t Size) override;
  void Flush();

private:
  void WriteOut(const std::uint8_t* Data, std::size_t Size);

  static constexpr std::size_t kBufferSize = 64 * 1024;
  int FDescriptor;
  std::string FTarget;
  std::filesystem::path FPath;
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

}  // namespace korvane
