/*
 * Checks the fault-injecting wrapper against the real host file system, in a scratch directory.
 * Each test arms a fault, makes calls through the wrapper, then looks at the returned errno value,
 * the counters and what reached the disk. The directory and the unwrapped host file system serve
 * as the independent view of what was really done.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "doubles/faulty_file_system.h"
#include "platform/host.h"
#include "support/scratch_dir.h"

namespace osplotm::platform {
namespace {

// Members are built in declaration order and destroyed in reverse: host refers to the object made_
// owns, and faulty keeps a reference to host, so their order matters.
class Faults : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir / name).string(); }
  test::ScratchDir dir;
  const std::unique_ptr<FileSystem> made_ = new_host_file_system();
  FileSystem& host = *made_;
  FaultyFileSystem faulty{host};
};

TEST_F(Faults, AFaultComesOnceAfterTheCallsThatPass) {
  dir.write("X", "x");
  EntryStatus status;
  // Two calls pass and the third fails; the fourth shows that the fault is used up. All four are
  // counted.
  faulty.fail(FileSystemCall::status, EIO, 2);
  EXPECT_EQ(faulty.status(path("X"), status), 0);
  EXPECT_EQ(faulty.status(path("X"), status), 0);
  EXPECT_FALSE(faulty.fault_met());
  EXPECT_EQ(faulty.status(path("X"), status), EIO);
  EXPECT_TRUE(faulty.fault_met());
  EXPECT_EQ(faulty.status(path("X"), status), 0);
  EXPECT_EQ(faulty.calls(FileSystemCall::status), 4);
}

TEST_F(Faults, AFailingCallIsNotPassedOn) {
  int handle = -1;
  faulty.fail(FileSystemCall::open, EROFS);
  EXPECT_EQ(faulty.open(path("NEW"), OpenMode::create_write, handle), EROFS);
  // create_write would have made the file, so its absence shows that the host never got the call.
  EXPECT_FALSE(dir.exists("NEW"));
  faulty.fail(FileSystemCall::remove, EBUSY);
  dir.write("OLD", "");
  EXPECT_EQ(faulty.remove(path("OLD")), EBUSY);
  EXPECT_TRUE(dir.exists("OLD"));
}

TEST_F(Faults, AShortWriteTakesOnlyPartOfTheBytes) {
  int handle = -1;
  ASSERT_EQ(faulty.open(path("OUT"), OpenMode::create_write, handle), 0);
  std::size_t taken = 0;
  // The first write passes whole as "ab"; the second is cut from 6 bytes to 3, "cde", which leaves
  // "abcde" in the file.
  faulty.shorten_write(3, 1);
  EXPECT_EQ(faulty.write(handle, "ab", 2, taken), 0);
  EXPECT_EQ(taken, 2u);
  EXPECT_EQ(faulty.write(handle, "cdefgh", 6, taken), 0);
  EXPECT_EQ(taken, 3u);
  faulty.close(handle);
  EXPECT_EQ(dir.read("OUT"), "abcde");
}

// A gathered write is a write: counted as one, and shortened across both
// parts.
TEST_F(Faults, AShortGatheredWriteTakesTheFirstPartThenSomeOfTheSecond) {
  int handle = -1;
  ASSERT_EQ(faulty.open(path("OUT"), OpenMode::create_write, handle), 0);
  std::size_t taken = 0;
  // Five bytes cover all of "abc" and two of "defgh".
  faulty.shorten_write(5);
  EXPECT_EQ(
      faulty.write_gathered(handle, std::string_view("abc"), std::string_view("defgh"), taken), 0);
  EXPECT_EQ(taken, 5u);
  // Two bytes end inside the first part, so nothing of "lm" may be written.
  faulty.shorten_write(2);
  EXPECT_EQ(faulty.write_gathered(handle, std::string_view("ijk"), std::string_view("lm"), taken),
            0);
  EXPECT_EQ(taken, 2u);
  faulty.fail(FileSystemCall::write, EIO);
  EXPECT_EQ(faulty.write_gathered(handle, std::string_view("n"), std::string_view("o"), taken),
            EIO);
  EXPECT_EQ(taken, 0u);
  faulty.close(handle);
  // Three gathered writes count as three, not six, and the failed one is among them.
  EXPECT_EQ(faulty.calls(FileSystemCall::write), 3);
  EXPECT_EQ(dir.read("OUT"), "abcdeij");
}

TEST_F(Faults, AFailingCloseStillClosesTheHandle) {
  int handle = -1;
  ASSERT_EQ(faulty.open(path("OUT"), OpenMode::create_write, handle), 0);
  faulty.fail(FileSystemCall::close, EIO);
  EXPECT_EQ(faulty.close(handle), EIO);
  // Asks the host directly, past the wrapper: EBADF shows that the descriptor was already closed
  // by the call that reported EIO.
  EXPECT_EQ(host.close(handle), EBADF);
}

TEST_F(Faults, ReadsAreCounted) {
  dir.write("IN", std::string(1000, 'x'));
  int handle = -1;
  ASSERT_EQ(faulty.open(path("IN"), OpenMode::read, handle), 0);
  char block[700];
  std::size_t got = 0;
  faulty.read(handle, block, 700, got);
  faulty.read(handle, block, 200, got);
  // Only 100 of the 1000 bytes are left after 700 and 200, so this read asks for 500 and gets 100.
  faulty.read(handle, block, 500, got);
  faulty.fail(FileSystemCall::read, EIO);
  // The failing read adds to the call count but not to the bytes, and its 512 stays below the
  // largest request of 700.
  EXPECT_EQ(faulty.read(handle, block, 512, got), EIO);
  faulty.close(handle);
  EXPECT_EQ(faulty.largest_read(), 700u);
  EXPECT_EQ(faulty.bytes_read(), 1000u);
  EXPECT_EQ(faulty.calls(FileSystemCall::read), 4);
}

}  // namespace
}  // namespace osplotm::platform
