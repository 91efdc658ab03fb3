// The descriptor sink: small writes gathered in its buffer, large ones
// passed straight through, and the file holding every byte in order.

#include "support/PictureReaders.h"

#include "render/files/ByteSink.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace korvane {
namespace {

TEST(ByteSinkTest, DescriptorSinkKeepsTheOrderOfSmallAndLargeWrites) {
  constexpr std::size_t kBuffer = 64 * 1024;  // the sink's buffer
  const std::vector<std::vector<std::size_t>> cases = {
      {1, 3, kBuffer - 4, 1},  // exactly full, then one more
      {5, kBuffer, 7},         // a large write behind a small one
      {kBuffer + 1, 2 * kBuffer, 1, kBuffer - 1, 3},
      {kBuffer - 1, 2, kBuffer - 2, 5},  // the buffer flushed short of full
      {},
  };
  for (const auto& sizes : cases) {
    SCOPED_TRACE(testing::PrintToString(sizes));
    const test::TScratchFolder folder;
    const auto path = folder / "out.bin";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::vector<std::uint8_t> expected;
    {
      TDescriptorSink sink(fd, path);
      for (const std::size_t size : sizes) {
        std::vector<std::uint8_t> block(size);
        for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<std::uint8_t>((expected.size() + i) * 131 >> 3);
        sink.Write(block.data(), block.size());
        expected.insert(expected.end(), block.begin(), block.end());
      }
      sink.Flush();
    }
    ::close(fd);
    EXPECT_EQ(test::ReadFileBytes(path), expected);
  }
}

}  // namespace
}  // namespace korvane
