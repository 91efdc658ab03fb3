// Every picture writer lets a failing sink's exception through as it is,
// wherever the sink gives up: libjpeg and libpng call back into the sink
// from C, and an exception must cross them without being lost or turned
// into another.

#include "SymbolFixtures.h"

#include "render/writers/PictureFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

TEST(WriterSinkFailureTest, SinkFailureComesOutAsTheSinksException) {
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, test::kInitialText, 4);
  // Dot size 40: 1322 x 1322 pixels, many writes of the band buffers.
  const TPictureSettings settings{.Scale = 40, .CornerThickness = 1};
  for (const TPictureFormatInfo& format : kPictureFormats) {
    SCOPED_TRACE(format.Name);
    std::vector<std::uint8_t> whole;
    TVectorSink wholeSink(whole);
    WriteSymbolPicture(wholeSink, symbol, format.Format, settings);
    // At the first byte, in the headers, half-way, and at the very last write.
    for (std::size_t limit : {std::size_t{0}, std::size_t{40}, whole.size() / 2, whole.size() - 1}) {
      test::TFailingSink sink(limit);
      EXPECT_THROW(WriteSymbolPicture(sink, symbol, format.Format, settings), ESaveError)
          << "after " << limit << " bytes";
    }
  }
}

}  // namespace
}  // namespace korvane
