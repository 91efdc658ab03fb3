#include "ByteSink.h"

#include "SaveError.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <utility>

namespace korvane {

void TStreamSink::Write(const std::uint8_t* Data, std::size_t Size) {
  FOut.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  if (!FOut) throw ESaveError::CannotWrite(std::string("the output stream"), std::make_error_code(std::errc::io_error));
}

TDescriptorSink::TDescriptorSink(int Descriptor, std::string Target)
    : FDescriptor(Descriptor), FTarget(std::move(Target)) {
  FBuffer.reserve(kBufferSize);
}

TDescriptorSink::TDescriptorSink(int Descriptor, std::filesystem::path Path)
    : FDescriptor(Descriptor), FPath(std::move(Path)) {
  FBuffer.reserve(kBufferSize);
}

void TDescriptorSink::Write(const std::uint8_t* Data, std::size_t Size) {
  while (Size > 0) {
    const std::size_t part = std::min(Size, kBufferSize - FBuffer.size());
    FBuffer.insert(FBuffer.end(), Data, Data + part);
    Data += part;
    Size -= part;
    if (FBuffer.size() == kBufferSize) Flush();
  }
}

void TDescriptorSink::Flush() {
  const auto fail = [this](int Errno) {
    return FPath.empty() ? ESaveError::CannotWrite(FTarget, SystemError(Errno))
                         : ESaveError::CannotWrite(FPath, SystemError(Errno));
  };
  std::size_t done = 0;
  while (done < FBuffer.size()) {
    const ssize_t written = ::write(FDescriptor, FBuffer.data() + done, FBuffer.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw fail(errno);
    if (written == 0) throw fail(EIO);
    done += static_cast<std::size_t>(written);
  }
  FBuffer.clear();
}

}  // namespace korvane
