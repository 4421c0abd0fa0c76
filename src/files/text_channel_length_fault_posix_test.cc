// Lengths of files too long for a 32-bit length. A length that wrapped round
// would call a file of 4 GiB empty, and the configuration probe removes an
// empty configuration file: the longest length a channel gives is
// 2,147,483,647.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>

#include "files/text_channel.h"
#include "support/channel_test_support.h"

namespace osplotm {
namespace {

// A sparse file of `size` bytes beginning with `start`: no disk space for
// the rest.
void make_sparse(const std::filesystem::path& path, const std::string& start, std::int64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

class LongFiles : public test::InScratchDirectory {};

TEST_F(LongFiles, ALengthTooLongFor32BitsIsTheLongestThereIs) {
  constexpr std::int32_t longest = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int64_t size;
    std::int32_t length;
  };
  const Case cases[] = {
      {std::int64_t{1} << 31, longest},
      {std::int64_t{1} << 32, longest},  // wrapped, this would be 0: "empty"
      {(std::int64_t{1} << 32) + 5, longest},
      {longest, longest},
  };
  for (const Case& c : cases) {
    make_sparse(dir / "BIG.TXT", "x\r\n", c.size);
    open_input("BIG.TXT", 1);
    EXPECT_EQ(length(1), c.length) << c.size;
    close(1);
    open_append("BIG.TXT", 2);
    EXPECT_EQ(length(2), c.length) << c.size;
    close(2);
  }
}

}  // namespace
}  // namespace osplotm
