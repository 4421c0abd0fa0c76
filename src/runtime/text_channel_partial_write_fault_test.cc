// A write-out that the host takes in part before it fails (an input/output
// error in the middle of a block): the channel stays open, and what reached
// the file is not written a second time when the channel is closed.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"
#include "runtime/channel_test_support.h"
#include "runtime/text_channel.h"

namespace osplotm {
namespace {

using testing::error_of;

// The host's file system, but for one write that passes on only its first
// `taken` bytes and then fails with EIO.
class PartialWrite final : public platform::FileSystem {
 public:
  explicit PartialWrite(platform::FileSystem& inner) : inner_(inner) {}
  std::size_t fail_next_after = 0;  // 0: no fault waits
  platform::HostError working_directory(std::string& path) override {
    return inner_.working_directory(path);
  }
  platform::HostError list_directory(const std::string& directory,
                                     std::vector<std::string>& names) override {
    return inner_.list_directory(directory, names);
  }
  platform::HostError status(const std::string& path, platform::EntryStatus& status) override {
    return inner_.status(path, status);
  }
  platform::HostError open(const std::string& path, platform::OpenMode mode, int& handle) override {
    return inner_.open(path, mode, handle);
  }
  platform::HostError file_status(int handle, platform::EntryStatus& status) override {
    return inner_.file_status(handle, status);
  }
  platform::HostError read(int handle, char* into, std::size_t count, std::size_t& got) override {
    return inner_.read(handle, into, count, got);
  }
  platform::HostError write(int handle, const char* bytes, std::size_t count,
                            std::size_t& taken) override {
    if (fail_next_after == 0) return inner_.write(handle, bytes, count, taken);
    const platform::HostError failure = inner_.write(handle, bytes, fail_next_after, taken);
    fail_next_after = 0;
    return failure != 0 ? failure : EIO;
  }
  platform::HostError seek(int handle, std::int64_t position) override {
    return inner_.seek(handle, position);
  }
  platform::HostError close(int handle) override { return inner_.close(handle); }
  platform::HostError remove(const std::string& path) override { return inner_.remove(path); }

 private:
  platform::FileSystem& inner_;
};

class PartialWrites : public testing::InScratchDirectory {
 protected:
  void SetUp() override { platform::set_file_system(&partial); }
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
