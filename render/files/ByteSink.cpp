#include "ByteSink.h"

#include "SaveError.h"

#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <utility>

namespace korvane {

void TStreamSink::Write(const std::uint8_t* Data, std::size_t Size) {
  FOut.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  if (!FOut) throw ESaveError::CannotWrite(std::string("the output stream"), std::make_error_code(std::errc::io_error));
}

// The buffer grows with what is written: a small picture's file never takes
// the memory (or the page faults) of a whole buffer.
TDescriptorSink::TDescriptorSink(int Descriptor, std::string Target)
    : FDescriptor(Descriptor), FTarget(std::move(Target)) {}

TDescriptorSink::TDescriptorSink(int Descriptor, std::filesystem::path Path)
    : FDescriptor(Descriptor), FPath(std::move(Path)) {}

void TDescriptorSink::Write(const std::uint8_t* Data, std::size_t Size) {
  if (Size > kBufferSize - FBuffer.size()) {
    Flush();
    // A writer's large blocks (a PNG's 64 KiB chunks) are not copied: the
    // buffer's pages are then touched only by the small writes.
    if (Size >= kBufferSize) {
      WriteOut(Data, Size);
      return;
    }
  }
  FBuffer.insert(FBuffer.end(), Data, Data + Size);
}

void TDescriptorSink::Flush() {
  WriteOut(FBuffer.data(), FBuffer.size());
  FBuffer.clear();
}

void TDescriptorSink::WriteOut(const std::uint8_t* Data, std::size_t Size) {
  const auto fail = [this](int Errno) {
    return FPath.empty() ? ESaveError::CannotWrite(FTarget, SystemError(Errno))
                         : ESaveError::CannotWrite(FPath, SystemError(Errno));
  };
  std::size_t done = 0;
  while (done < Size) {
    const ssize_t written = ::write(FDescriptor, Data + done, Size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw fail(errno);
    if (written == 0) throw fail(EIO);
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace korvane
