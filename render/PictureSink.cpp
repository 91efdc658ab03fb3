/*
 * Hands the bytes to the caller's stream, then tests its state, so an earlier failure raises too.
 */
#include "PictureSink.h"

#include <ostream>

namespace korvane {

void TStreamSink::Write(const std::uint8_t* Data, std::size_t Size) {
  FOut.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  if (!FOut) throw EPictureFileError("the output stream", std::make_error_code(std::errc::io_error));
}

}  // namespace korvane
