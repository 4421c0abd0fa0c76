/*
 * Runs PosixFileSystem against real files in a scratch directory and checks the bytes and errno
 * codes that come back. The reading tests use files longer than one read-ahead block, or two
 * instances on one handle, because what was read ahead is kept by descriptor for the whole
 * process. For the same reason each test closes its handles: closing also drops the read-ahead of
 * that descriptor. The other tests cover writes, open modes, status, listing and the mapping of
 * drive C.
 */
#include "platform/posix_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_dir.h"

namespace osplotm::platform {
namespace {

namespace fs = std::filesystem;

class PosixFiles : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir / name).string(); }

  std::string read_all(int handle, std::size_t step) { return read_all(host, handle, step); }

  // Reads on until a read gives no bytes, which marks the end of the file. A failing read also
  // leaves `got` at 0, so the loop ends there too.
  static std::string read_all(FileSystem& files, int handle, std::size_t step) {
    std::string bytes;
    std::vector<char> block(step);
    for (;;) {
      std::size_t got = 0;
      EXPECT_EQ(files.read(handle, block.data(), step, got), 0);
      if (got == 0) return bytes;
      bytes.append(block.data(), got);
    }
  }

  // DATA holding `bytes`, opened for reading, its first 512 bytes read (and
  // more read ahead behind them).
  void open_data_past_one_block(const std::string& bytes, int& handle) {
    // ASSERT_ needs a function returning void, so the handle comes back by reference. A failed
    // ASSERT_ leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    dir.write("DATA", bytes);
    ASSERT_EQ(host.open(path("DATA"), OpenMode::read, handle), 0);
    char block[512];
    std::size_t got = 0;
    ASSERT_EQ(host.read(handle, block, sizeof block, got), 0);
  }

  test::ScratchDir dir;
  PosixFileSystem host;
};

// Byte i is the low eight bits of i * 7919 / 8: byte 1 is 989 mod 256 = 221, byte 2 is 1979 mod
// 256 = 187. Neighbours differ, so a byte lost or repeated shows up.
std::string varied_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

TEST_F(PosixFiles, ReadingAheadHandsOutTheFileAsItIs) {
  // Three full blocks and a short fourth, so the end of the file falls inside a block.
  const std::string bytes = varied_bytes(3 * PosixFileSystem::read_ahead_size + 1234);
  dir.write("DATA", bytes);
  // 512 divides the 65536-byte block evenly. 1000 does not: after 65 reads the next gets only 536
  // bytes. 200000 is more than a block holds, so one read gives at most 65536.
  for (const std::size_t step :
       {std::size_t{512}, std::size_t{1}, std::size_t{1000}, std::size_t{200000}}) {
    int handle = -1;
    ASSERT_EQ(host.open(path("DATA"), OpenMode::read, handle), 0);
    EXPECT_EQ(read_all(handle, step), bytes) << step;
    EXPECT_EQ(host.close(handle), 0);
  }
}

// Read in place, in steps of every size, mixed with copying reads: the same
// bytes, each block valid until the next call.
TEST_F(PosixFiles, ReadingInPlaceHandsOutTheSameBytes) {
  const std::string bytes = varied_bytes(2 * PosixFileSystem::read_ahead_size + 777);
  dir.write("DATA", bytes);
  for (const std::size_t step : {std::size_t{512}, std::size_t{1}, std::size_t{100000}}) {
    int handle = -1;
    ASSERT_EQ(host.open(path("DATA"), OpenMode::read, handle), 0);
    std::string got_bytes;
    for (int call = 0;; ++call) {
      std::size_t got = 0;
      // Every third call copies instead; both kinds of read must move the same position.
      if (call % 3 == 2) {
        std::vector<char> block(step);
        ASSERT_EQ(host.read(handle, block.data(), step, got), 0);
        got_bytes.append(block.data(), got);
      } else {
        const char* block = nullptr;
        ASSERT_EQ(host.read_in_place(handle, step, block, got), 0);
        EXPECT_LE(got, step);
        // Copied at once, since `block` points into the read-ahead, which the next refill
        // overwrites.
        got_bytes.append(block, got);
      }
      if (got == 0) break;
    }
    EXPECT_TRUE(got_bytes == bytes) << step;
    EXPECT_EQ(host.close(handle), 0);
  }
}

// Only OpenMode::read sets up a read-ahead, so a read_write handle is answered with EBADF. `got`
// starts at 1 to show that the call itself clears it.
TEST_F(PosixFiles, OnlyAHandleForReadingIsReadInPlace) {
  dir.write("LOG", "abc");
  int handle = -1;
  ASSERT_EQ(host.open(path("LOG"), OpenMode::read_write, handle), 0);
  const char* block = nullptr;
  std::size_t got = 1;
  EXPECT_EQ(host.read_in_place(handle, 512, block, got), EBADF);
  EXPECT_EQ(got, 0u);
  host.close(handle);
}

TEST_F(PosixFiles, AGatheredWriteWritesBothPartsInOrder) {
  int handle = -1;
  ASSERT_EQ(host.open(path("OUT"), OpenMode::create_write, handle), 0);
  const std::string first(512, 'a');
  const std::string second = varied_bytes(70000);
  std::size_t taken = 0;
  EXPECT_EQ(host.write_gathered(handle, first, second, taken), 0);
  EXPECT_EQ(taken, first.size() + second.size());
  // With an empty first part only the second is handed to the host, and `taken` counts this call
  // alone: 1, not 70513.
  EXPECT_EQ(host.write_gathered(handle, {}, std::string_view("z"), taken), 0);
  EXPECT_EQ(taken, 1u);
  host.close(handle);
  EXPECT_TRUE(dir.read("OUT") == first + second + "z");
}

// After the helper the reader stands at 512 but the descriptor at 65536. Unless the seek empties
// the read-ahead, the next read would go on from byte 512 instead of 70000.
TEST_F(PosixFiles, SeekingDropsWhatWasReadAhead) {
  const std::string bytes = varied_bytes(100000);
  int handle = -1;
  ASSERT_NO_FATAL_FAILURE(open_data_past_one_block(bytes, handle));
  ASSERT_EQ(host.seek(handle, 70000), 0);
  EXPECT_EQ(read_all(handle, 512), bytes.substr(70000));
  host.close(handle);
}

// All 5000 bytes fit in one block, so the descriptor already stands at the end of the file. The
// other instance can get the remaining 4488 only from the shared read-ahead.
TEST_F(PosixFiles, AnotherInstanceReadsOnWhereTheFirstLeftOff) {
  const std::string bytes = varied_bytes(5000);
  int handle = -1;
  ASSERT_NO_FATAL_FAILURE(open_data_past_one_block(bytes, handle));
  PosixFileSystem other;
  EXPECT_EQ(read_all(other, handle, 512), bytes.substr(512));
  other.close(handle);
}

TEST_F(PosixFiles, WritesGoWhereTheFileStands) {
  dir.write("LOG", "abcdefgh");
  int handle = -1;
  ASSERT_EQ(host.open(path("LOG"), OpenMode::read_write, handle), 0);
  ASSERT_EQ(host.seek(handle, 3), 0);
  std::size_t taken = 0;
  EXPECT_EQ(host.write(handle, "XY", 2, taken), 0);
  EXPECT_EQ(taken, 2u);
  EntryStatus status;
  EXPECT_EQ(host.file_status(handle, status), 0);
  // Two bytes written at 3 replace "de" and add nothing to the length.
  EXPECT_EQ(status.size, 8);
  host.close(handle);
  EXPECT_EQ(dir.read("LOG"), "abcXYfgh");
}

TEST_F(PosixFiles, OpenModes) {
  dir.write("OLD", "old");
  int handle = -1;
  EXPECT_EQ(host.open(path("OLD"), OpenMode::create_write, handle), EEXIST);
  EXPECT_EQ(host.open(path("NEW"), OpenMode::read, handle), ENOENT);
  EXPECT_EQ(host.open(path("NEW"), OpenMode::create_read_write, handle), 0);
  host.close(handle);
  EXPECT_TRUE(dir.exists("NEW"));
  // truncate_write does not create a file; it empties an existing one after the open has
  // succeeded.
  EXPECT_EQ(host.open(path("OLD"), OpenMode::truncate_write, handle), 0);
  host.close(handle);
  EXPECT_EQ(dir.read("OLD"), "");
}

TEST_F(PosixFiles, StatusTellsKindsWriteBitsAndIdentity) {
  dir.write("FILE", "12345");
  fs::create_hard_link(dir / "FILE", dir / "LINK");
  fs::create_directory(dir / "SUB");
  EntryStatus file, link, sub, device;
  ASSERT_EQ(host.status(path("FILE"), file), 0);
  ASSERT_EQ(host.status(path("LINK"), link), 0);
  ASSERT_EQ(host.status(path("SUB"), sub), 0);
  ASSERT_EQ(host.status("/dev/null", device), 0);
  EXPECT_EQ(file.kind, EntryKind::regular);
  EXPECT_EQ(file.size, 5);
  EXPECT_TRUE(file.writable);
  // A hard link has the device and inode numbers of its file, and these make up the identity.
  EXPECT_EQ(file.identity, link.identity);
  EXPECT_EQ(sub.kind, EntryKind::directory);
  EXPECT_FALSE(sub.identity == file.identity);
  EXPECT_EQ(device.kind, EntryKind::device);

  // `writable` is read from the mode bits, not from what this user may do, so the check holds for
  // root too.
  fs::permissions(dir / "FILE", fs::perms::owner_read | fs::perms::others_read);
  ASSERT_EQ(host.status(path("FILE"), file), 0);
  EXPECT_FALSE(file.writable);
  EXPECT_EQ(host.status(path("NONE"), file), ENOENT);
  // FILE is no directory, so a path through it fails with ENOTDIR rather than ENOENT.
  EXPECT_EQ(host.status(path("FILE/X"), file), ENOTDIR);
}

TEST_F(PosixFiles, ListsAndRemoves) {
  dir.write("B", "");
  dir.write("a", "");
  std::vector<std::string> names;
  ASSERT_EQ(host.list_directory(dir.path().string(), names), 0);
  // The host lists entries in no fixed order. Sorted by byte, "B" (66) comes before "a" (97).
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a"}));
  EXPECT_EQ(host.list_directory(path("NONE"), names), ENOENT);
  EXPECT_EQ(host.remove(path("B")), 0);
  EXPECT_EQ(host.remove(path("B")), ENOENT);
}

TEST_F(PosixFiles, DevFullTakesNothing) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  int handle = -1;
  // truncate_write empties only regular files, so opening the device succeeds and the failure
  // comes with the write.
  ASSERT_EQ(host.open("/dev/full", OpenMode::truncate_write, handle), 0);
  std::size_t taken = 0;
  EXPECT_EQ(host.write(handle, "x", 1, taken), ENOSPC);
  host.close(handle);
}

TEST_F(PosixFiles, DriveCIsTheRootWithTheWorkingDirectory) {
  test::WorkingDirectory here(dir.path());
  EXPECT_EQ(host.current_drive(), 'C');
  EXPECT_TRUE(host.drive_exists('C'));
  EXPECT_FALSE(host.drive_exists('D'));
  EXPECT_EQ(host.root_path('C'), "/");
  HostDirectory working;
  ASSERT_EQ(host.current_directory('C', working), 0);
  // getcwd gives a path free of symbolic links, so the scratch path is made canonical before
  // comparing.
  EXPECT_EQ(fs::path(working.path), fs::canonical(dir.path()));
  fs::path rebuilt = "/";
  for (const std::string& name : working.names) rebuilt /= name;
  EXPECT_EQ(rebuilt, fs::canonical(dir.path()));
  // The root already ends in a slash, so none is added; "/tmp" gets one.
  EXPECT_EQ(host.entry_path("/", "TMP"), "/TMP");
  EXPECT_EQ(host.entry_path("/tmp", "X.BBS"), "/tmp/X.BBS");
}

}  // namespace
}  // namespace osplotm::platform
