// A write-out that the host takes in part before it fails (an input/output
// error in the middle of a block): the channel stays open, and what reached
// the file is not written a second time when the channel is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

#include "doubles/forwarding_file_system.h"
#include "files/text_channel.h"
#include "platform/file_system.h"
#include "support/channel_test_support.h"
#include "support/host_error_codes.h"

namespace osplotm {
namespace {

using test::channel_is_open;
using test::error_of;

// The host's file system, but for one write (plain or gathered) that passes
// on only its first `fail_next_after` bytes and then fails as a failing
// drive does.
class PartialWrite final : public platform::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::size_t fail_next_after = 0;  // 0: no fault waits
  platform::HostError write(int handle, const char* bytes, std::size_t count,
                            std::size_t& taken) override {
    if (fail_next_after == 0) return inner().write(handle, bytes, count, taken);
    const platform::HostError failure = inner().write(handle, bytes, fail_next_after, taken);
    fail_next_after = 0;
    return failure != 0 ? failure : test::device_failure;
  }
  platform::HostError write_gathered(int handle, std::span<const char> first,
                                     std::span<const char> second, std::size_t& taken) override {
    if (fail_next_after == 0) return inner().write_gathered(handle, first, second, taken);
    const std::size_t from_first = std::min(first.size(), fail_next_after);
    const std::size_t from_second = std::min(second.size(), fail_next_after - from_first);
    const platform::HostError failure =
        inner().write_gathered(handle, first.first(from_first), second.first(from_second), taken);
    fail_next_after = 0;
    return failure != 0 ? failure : test::device_failure;
  }
};

class PartialWrites : public test::InScratchDirectory {
 protected:
  void SetUp() override { install(partial); }
  PartialWrite partial{platform::file_system()};
};

TEST_F(PartialWrites, WhatReachedTheFileIsNotWrittenTwice) {
  const std::string first(510, 'a');
  open_output("OUT.TXT", 2);
  write_line(2, first);  // the buffer is full: 512 bytes wait
  partial.fail_next_after = 100;
  EXPECT_EQ(error_of([] { write_line(2, "b"); }), error::device_io_error);
  ASSERT_TRUE(channel_is_open(2));
  // The rest of the block waits and goes out now; the line that failed
  // never got into the buffer.
  EXPECT_EQ(length(2), 512);
  close(2);
  const std::string written = dir.read("OUT.TXT");
  EXPECT_EQ(written.size(), 512u);
  EXPECT_TRUE(written == first + "\r\n");
}

// A long line goes out with the full buffer in one gathered write. When the
// host takes part of it and fails, the waiting bytes that did not reach the
// file still wait and go out at the close; of the line nothing more is
// written, whether the host stopped inside the buffer or inside the line.
TEST_F(PartialWrites, AGatheredWriteTakenInPart) {
  const std::string waiting(510, 'a');
  const std::string line(3000, 'b');
  for (const std::size_t reached : {std::size_t{100}, std::size_t{511}, std::size_t{512},
                                    std::size_t{513}, std::size_t{2000}}) {
    open_output("OUT.TXT", 2);
    write_line(2, waiting);  // the buffer is full: 512 bytes wait
    partial.fail_next_after = reached;
    EXPECT_EQ(error_of([&] { write_line(2, line); }), error::device_io_error) << reached;
    ASSERT_TRUE(channel_is_open(2));
    close(2);
    const std::string written = dir.read("OUT.TXT");
    const std::string block = waiting + "\r\n";
    const std::string expected = reached < 512 ? block : block + line.substr(0, reached - 512);
    EXPECT_TRUE(written == expected) << reached << ": " << written.size() << " bytes";
  }
}

TEST_F(PartialWrites, AtTheEndOfTheRunToo) {
  open_output("OUT.TXT", 2);
  write_line(2, std::string(510, 'a'));
  partial.fail_next_after = 300;
  EXPECT_EQ(error_of([] { length(2); }), error::device_io_error);
  close_all_quietly();
  const std::string written = dir.read("OUT.TXT");
  EXPECT_EQ(written.size(), 512u);
  EXPECT_TRUE(written == std::string(510, 'a') + "\r\n");
}

}  // namespace
}  // namespace osplotm
