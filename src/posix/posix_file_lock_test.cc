#include "posix/posix_file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/host.h"
#include "support/scratch_dir.h"

namespace osplotm::platform {
namespace {

TEST(FileLocks, WhatAFailedLockCallAnswersTheOpen) {
  struct Case {
    int lock_errno;
    HostError answer;
  };
  const Case cases[] = {
      {EAGAIN, EAGAIN}, {EACCES, EAGAIN},  // held by another open file
      {ENOLCK, 0},      {EOPNOTSUPP, 0},   // the file system cannot lock: no lock
      {EINVAL, 0},                         // the kernel knows no such locks: no lock
      {EBADF, EBADF},   {EIO, EIO},
  };
  for (const Case& c : cases) EXPECT_EQ(lock_failure(c.lock_errno), c.answer) << c.lock_errno;
}

// Every open of the host file system holds its file: two open files in one
// process are kept apart as two programs are.
class FileSharing : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("DATA", old_bytes); }
  std::string data() const { return (dir / "DATA").string(); }

  // Opens DATA in `mode`; the handle, or -1 with the failure in `failure`.
  int open(OpenMode mode, HostError& failure) {
    int handle = -1;
    failure = host.open(data(), mode, handle);
    return failure == 0 ? handle : -1;
  }

  const std::string old_bytes = "old text\r\n";
  test::ScratchDir dir;
  const std::unique_ptr<FileSystem> made_ = new_host_file_system();
  FileSystem& host = *made_;
};

constexpr OpenMode writing_modes[] = {OpenMode::write, OpenMode::read_write,
                                      OpenMode::truncate_write};

TEST_F(FileSharing, ReadersShareTheFile) {
  HostError failure = 0;
  const int first = open(OpenMode::read, failure);
  ASSERT_EQ(failure, 0);
  const int second = open(OpenMode::read, failure);
  EXPECT_EQ(failure, 0);
  host.close(second);
  host.close(first);
}

TEST_F(FileSharing, AWriterHoldsTheFileAloneAndTheLoserChangesNothing) {
  for (const OpenMode holder : writing_modes) {
    HostError failure = 0;
    const int held = open(holder, failure);
    ASSERT_EQ(failure, 0);
    for (const OpenMode other :
         {OpenMode::read, OpenMode::write, OpenMode::read_write, OpenMode::truncate_write}) {
      EXPECT_EQ(open(other, failure), -1);
      EXPECT_EQ(failure, EAGAIN) << static_cast<int>(holder) << " " << static_cast<int>(other);
    }
    host.close(held);
    // The holder that empties the file empties it itself; none of the
    // refused opens did.
    EXPECT_EQ(dir.read("DATA"), holder == OpenMode::truncate_write ? "" : old_bytes);
    dir.write("DATA", old_bytes);
  }
  HostError failure = 0;
  host.close(open(OpenMode::truncate_write, failure));  // free again once closed
  EXPECT_EQ(failure, 0);
}

TEST_F(FileSharing, AReaderKeepsWritersOutAndTheFileIsNotEmptied) {
  HostError failure = 0;
  const int reader = open(OpenMode::read, failure);
  ASSERT_EQ(failure, 0);
  for (const OpenMode other : writing_modes) {
    EXPECT_EQ(open(other, failure), -1);
    EXPECT_EQ(failure, EAGAIN) << static_cast<int>(other);
  }
  host.close(reader);
  EXPECT_EQ(dir.read("DATA"), old_bytes);
}

TEST_F(FileSharing, ANewFileIsHeldFromItsCreation) {
  for (const OpenMode create : {OpenMode::create_write, OpenMode::create_read_write}) {
    int created = -1;
    ASSERT_EQ(host.open((dir / "NEW").string(), create, created), 0);
    int other = -1;
    EXPECT_EQ(host.open((dir / "NEW").string(), OpenMode::read, other), EAGAIN);
    host.close(created);
    std::filesystem::remove(dir / "NEW");
  }
}

// A program that takes no locks (the board reading its display files, an
// editor) is neither kept out nor keeps out.
TEST_F(FileSharing, ProgramsThatTakeNoLocksAreNotAffected) {
  HostError failure = 0;
  const int writer = open(OpenMode::truncate_write, failure);
  ASSERT_EQ(failure, 0);
  const int plain = ::open(data().c_str(), O_RDWR);
  ASSERT_GE(plain, 0);
  EXPECT_EQ(::write(plain, "x", 1), 1);
  host.close(writer);
  const int again = open(OpenMode::truncate_write, failure);
  EXPECT_EQ(failure, 0);
  host.close(again);
  ::close(plain);
}

TEST_F(FileSharing, ADeviceIsHeldButNotEmptied) {
  int handle = -1;
  ASSERT_EQ(host.open("/dev/null", OpenMode::truncate_write, handle), 0);
  host.close(handle);
}

}  // namespace
}  // namespace osplotm::platform
