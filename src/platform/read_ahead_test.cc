// The read-ahead in front of the host's file system, on real files of the
// host: reads of every size hand out the file as it is, the host is read a
// block at a time, and only handles for reading are read ahead.
#include "platform/read_ahead.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doubles/faulty_file_system.h"
#include "platform/host.h"
#include "support/scratch_dir.h"

namespace osplotm::platform {
namespace {

constexpr std::size_t block_size = ReadAheadFileSystem::block_size;

std::string varied_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

class ReadingAhead : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // The rest of the file, read in steps of `step` bytes (every third step
  // `other_step`, when given).
  static std::string read_all(FileSystem& files, int handle, std::size_t step,
                              std::size_t other_step = 0) {
    std::string bytes;
    for (int call = 0;; ++call) {
      const std::size_t count = other_step != 0 && call % 3 == 2 ? other_step : step;
      std::vector<char> block(count);
      std::size_t got = 0;
      EXPECT_EQ(files.read(handle, block.data(), count, got), 0);
      EXPECT_LE(got, count);
      if (got == 0) return bytes;
      bytes.append(block.data(), got);
    }
  }

  // DATA holding `bytes`, opened for reading, its first 512 bytes read (and
  // more read ahead behind them).
  void open_data_past_one_block(const std::string& bytes, int& handle) {
    dir.write("DATA", bytes);
    ASSERT_EQ(files.open(path("DATA"), OpenMode::read, handle), 0);
    char block[512];
    std::size_t got = 0;
    ASSERT_EQ(files.read(handle, block, sizeof block, got), 0);
    ASSERT_EQ(got, sizeof block);
  }

  test::ScratchDir dir;
  const std::unique_ptr<FileSystem> host_ = new_host_file_system();
  FaultyFileSystem counted{*host_};  // counts the host's reads
  ReadAheadFileSystem files{counted};
};

TEST_F(ReadingAhead, HandsOutTheFileAsItIs) {
  const std::string bytes = varied_bytes(3 * block_size + 1234);
  dir.write("DATA", bytes);
  for (const std::size_t step :
       {std::size_t{512}, std::size_t{1}, std::size_t{1000}, std::size_t{200000}}) {
    int handle = -1;
    ASSERT_EQ(files.open(path("DATA"), OpenMode::read, handle), 0);
    EXPECT_EQ(read_all(files, handle, step), bytes) << step;
    EXPECT_EQ(files.close(handle), 0);
  }
}

// Reads of different sizes mixed on one handle: the same bytes.
TEST_F(ReadingAhead, MixedReadsHandOutTheSameBytes) {
  const std::string bytes = varied_bytes(2 * block_size + 777);
  dir.write("DATA", bytes);
  for (const std::size_t step : {std::size_t{512}, std::size_t{1}, std::size_t{100000}}) {
    int handle = -1;
    ASSERT_EQ(files.open(path("DATA"), OpenMode::read, handle), 0);
    EXPECT_TRUE(read_all(files, handle, step, 700) == bytes) << step;
    EXPECT_EQ(files.close(handle), 0);
  }
}

// 512-byte reads of a file of three blocks and more: the host is asked
// five times (the last finds the end), a whole block each time.
TEST_F(ReadingAhead, TheHostIsReadABlockAtATime) {
  const std::string bytes = varied_bytes(3 * block_size + 1234);
  dir.write("DATA", bytes);
  int handle = -1;
  ASSERT_EQ(files.open(path("DATA"), OpenMode::read, handle), 0);
  EXPECT_EQ(read_all(files, handle, 512), bytes);
  files.close(handle);
  EXPECT_EQ(counted.calls(FileSystemCall::read), 5);
  EXPECT_EQ(counted.largest_read(), block_size);
}

// A failing host read is met by the read that needs the next block.
TEST_F(ReadingAhead, AFailingHostReadIsMetWhenTheBlockRunsDry) {
  const std::string bytes = varied_bytes(block_size + 10);
  int handle = -1;
  ASSERT_NO_FATAL_FAILURE(open_data_past_one_block(bytes, handle));
  constexpr HostError failure = 5;
  counted.fail(FileSystemCall::read, failure);
  std::string rest;
  for (;;) {
    char block[512];
    std::size_t got = 0;
    const HostError result = files.read(handle, block, sizeof block, got);
    if (result != 0) {
      EXPECT_EQ(result, failure);
      EXPECT_EQ(got, 0u);
      break;
    }
    ASSERT_NE(got, 0u) << "the end came before the failure";
    rest.append(block, got);
  }
  EXPECT_TRUE(counted.fault_met());
  EXPECT_EQ(rest, bytes.substr(512, block_size - 512));  // what the first block held
  files.close(handle);
}

// A handle for writing too is passed on as it is: what it reads stands
// where the file position is, so a write lands right after it.
TEST_F(ReadingAhead, OnlyAHandleForReadingIsReadAhead) {
  dir.write("LOG", "abc");
  int handle = -1;
  ASSERT_EQ(files.open(path("LOG"), OpenMode::read_write, handle), 0);
  char byte = '\0';
  std::size_t got = 0;
  ASSERT_EQ(files.read(handle, &byte, 1, got), 0);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(counted.largest_read(), 1u);
  std::size_t taken = 0;
  ASSERT_EQ(files.write(handle, "X", 1, taken), 0);
  files.close(handle);
  EXPECT_EQ(dir.read("LOG"), "aXc");
}

TEST_F(ReadingAhead, SeekingDropsWhatWasReadAhead) {
  const std::string bytes = varied_bytes(100000);
  int handle = -1;
  ASSERT_NO_FATAL_FAILURE(open_data_past_one_block(bytes, handle));
  ASSERT_EQ(files.seek(handle, 70000), 0);
  EXPECT_EQ(read_all(files, handle, 512), bytes.substr(70000));
  files.close(handle);
}

// The program's file system reads ahead, and a double put in front of it
// (as tests install) reads on where the program left off.
TEST_F(ReadingAhead, ADoubleOverTheProgramsFileSystemReadsOnWhereItLeftOff) {
  const std::string bytes = varied_bytes(5000);
  dir.write("DATA", bytes);
  FileSystem& program = host_file_system();
  int handle = -1;
  ASSERT_EQ(program.open(path("DATA"), OpenMode::read, handle), 0);
  char block[512];
  std::size_t got = 0;
  ASSERT_EQ(program.read(handle, block, sizeof block, got), 0);
  FaultyFileSystem other{program};
  EXPECT_EQ(read_all(other, handle, 512), bytes.substr(512));
  EXPECT_EQ(other.bytes_read(), bytes.size() - 512);
  other.close(handle);
}

}  // namespace
}  // namespace osplotm::platform
