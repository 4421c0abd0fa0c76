// The file system the fuzz targets run on: what it holds, how its files are
// read and written, and the failures it gives as a host would.
#include "doubles/memory_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace osplotm::fuzzing {
namespace {

using platform::EntryKind;
using platform::EntryStatus;
using platform::OpenMode;

// Checks the in-memory file system through its public calls. Each test builds its own instance, so
// nothing carries over from one to the next. Two helpers do the repeated work: one lists a
// directory in sorted order, the other opens a file, reads it to the end and closes it. Both use
// EXPECT checks, since gtest's ASSERT macros cannot stand in a function that returns a value.
std::vector<std::string> sorted_names(MemoryFileSystem& files, const std::string& directory) {
  std::vector<std::string> names;
  EXPECT_EQ(files.list_directory(directory, names), 0) << directory;
  std::sort(names.begin(), names.end());
  return names;
}

std::string whole_file(MemoryFileSystem& files, const std::string& path) {
  int handle = -1;
  EXPECT_EQ(files.open(path, OpenMode::read, handle), 0) << path;
  std::string bytes;
  char block[16];
  std::size_t got = 0;
  // Only a read of 0 bytes ends the loop, because a shorter read than asked for may come from the
  // read limit. If the open failed, the handle is still -1, the read sets got to 0 and the loop
  // ends after one turn.
  do {
    EXPECT_EQ(files.read(handle, block, sizeof block, got), 0);
    bytes.append(block, got);
  } while (got != 0);
  EXPECT_EQ(files.close(handle), 0);
  return bytes;
}

TEST(MemoryFileSystem, HoldsDirectoriesAndFilesOneLevelAtATime) {
  MemoryFileSystem files("/work");
  // Names only the deepest directory; the listings below show that "/work/OUT" was made on the
  // way.
  files.add_directory("/work/OUT/OLD");
  files.add_file("/work/GRAPHS.BBS", "@CLS@\r\n");
  files.add_file("/work/OUT/OSPLOT1.BBS", "");

  EXPECT_EQ(sorted_names(files, "/"), std::vector<std::string>{"work"});
  EXPECT_EQ(sorted_names(files, "/work"), (std::vector<std::string>{"GRAPHS.BBS", "OUT"}));
  EXPECT_EQ(sorted_names(files, "/work/OUT"), (std::vector<std::string>{"OLD", "OSPLOT1.BBS"}));

  EntryStatus status;
  ASSERT_EQ(files.status("/work/GRAPHS.BBS", status), 0);
  EXPECT_EQ(status.kind, EntryKind::regular);
  // Five characters of "@CLS@" and the two of the line end.
  EXPECT_EQ(status.size, 7);
  ASSERT_EQ(files.status("/work/OUT", status), 0);
  EXPECT_EQ(status.kind, EntryKind::directory);
  EntryStatus other;
  ASSERT_EQ(files.status("/work/GRAPHS.BBS", other), 0);
  // At this point status still describes the directory OUT, and other describes the file.
  EXPECT_NE(status.identity, other.identity);

  std::vector<std::string> names;
  EXPECT_EQ(files.status("/work/NONE.BBS", status), ENOENT);
  EXPECT_EQ(files.status("/work/GRAPHS.BBS/X", status), ENOTDIR);
  EXPECT_EQ(files.list_directory("/work/NOWHERE", names), ENOENT);
  EXPECT_EQ(files.list_directory("/work/GRAPHS.BBS", names), ENOTDIR);
}

TEST(MemoryFileSystem, ReadsWritesAndSeeksAsAHostFileDoes) {
  MemoryFileSystem files("/work");
  int handle = -1;
  ASSERT_EQ(files.open("/work/A.BBS", OpenMode::create_write, handle), 0);
  std::size_t taken = 0;
  ASSERT_EQ(files.write(handle, "abcd", 4, taken), 0);
  EXPECT_EQ(taken, 4u);
  ASSERT_EQ(files.seek(handle, 1), 0);
  const std::string first = "XY";
  const std::string second = "Z\r\n";
  // The file holds "abcd" and the position is 1, so these 2 + 3 bytes fill places 1 to 5: "bcd" is
  // overwritten and the file grows from 4 bytes to 6.
  ASSERT_EQ(files.write_gathered(handle, first, second, taken), 0);
  EXPECT_EQ(taken, 5u);
  EXPECT_EQ(files.open_handles(), 1);
  ASSERT_EQ(files.close(handle), 0);
  EXPECT_EQ(files.close(handle), EBADF);
  EXPECT_EQ(files.open_handles(), 0);
  EXPECT_EQ(whole_file(files, "/work/A.BBS"), "aXYZ\r\n");

  // A read hands out no more than the limit, and nothing at the end.
  files.limit_reads(4);
  ASSERT_EQ(files.open("/work/A.BBS", OpenMode::read, handle), 0);
  char block[16];
  std::size_t got = 0;
  ASSERT_EQ(files.read(handle, block, sizeof block, got), 0);
  EXPECT_EQ(std::string(block, got), "aXYZ");
  // Of the 6 bytes, the limit of 4 let the first read have 4. The 2 left come now, and the next
  // read succeeds with 0.
  ASSERT_EQ(files.read(handle, block, sizeof block, got), 0);
  EXPECT_EQ(std::string(block, got), "\r\n");
  ASSERT_EQ(files.read(handle, block, sizeof block, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(files.close(handle), 0);
  EXPECT_EQ(files.read(handle, block, sizeof block, got), EBADF);

  // Opening in this mode empties the file at once; no write is needed.
  ASSERT_EQ(files.open("/work/A.BBS", OpenMode::truncate_write, handle), 0);
  EXPECT_EQ(files.close(handle), 0);
  files.limit_reads(0);
  EXPECT_EQ(whole_file(files, "/work/A.BBS"), "");
}

TEST(MemoryFileSystem, RefusesWhatAHostRefuses) {
  MemoryFileSystem files("/work");
  files.add_directory("/work/OUT");
  files.add_file("/work/A.BBS", "a");
  int handle = -1;
  EXPECT_EQ(files.open("/work/A.BBS", OpenMode::create_write, handle), EEXIST);
  EXPECT_EQ(files.open("/work/NONE.BBS", OpenMode::read, handle), ENOENT);
  EXPECT_EQ(files.open("/work/OUT", OpenMode::read, handle), EISDIR);
  EXPECT_EQ(files.remove("/work/OUT"), EISDIR);
  EXPECT_EQ(files.remove("/work/NONE.BBS"), ENOENT);
  // The three refused opens above must not leave a handle behind.
  EXPECT_EQ(files.open_handles(), 0);
  ASSERT_EQ(files.remove("/work/A.BBS"), 0);
  EntryStatus status;
  EXPECT_EQ(files.status("/work/A.BBS", status), ENOENT);
}

TEST(MemoryFileSystem, KnowsItsWorkingDirectoryUntilItIsLost) {
  MemoryFileSystem files("/home/sysop");
  std::string path;
  ASSERT_EQ(files.current_directory('C', path), 0);
  EXPECT_EQ(path, "/home/sysop");
  EXPECT_EQ(files.entry_path("/", "OUT"), "/OUT");
  EXPECT_EQ(files.entry_path(path, "OUT"), "/home/sysop/OUT");
  // The constructor was given only "/home/sysop", yet "/home" exists and can be listed.
  EXPECT_EQ(sorted_names(files, "/home"), std::vector<std::string>{"sysop"});
  files.lose_working_directory();
  EXPECT_EQ(files.current_directory('C', path), ENOENT);
}

}  // namespace
}  // namespace osplotm::fuzzing
