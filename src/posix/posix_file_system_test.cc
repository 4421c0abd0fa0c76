/*
 * Exercises the POSIX file system through the FileSystem interface on real files in a scratch
 * directory, with /dev/null and /dev/full as devices. The calls that only ask, can_open and
 * can_remove, are compared with the calls that act, and files are read back to show what changed.
 * A successful open holds a lock, so a handle is closed before the same file is opened again,
 * unless the conflict itself is under test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "support/scratch_dir.h"

namespace osplotm::platform {
namespace {

namespace fs = std::filesystem;

// gtest builds the fixture anew for each test, so no test depends on the files or handles of
// another.
class PosixFiles : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir / name).string(); }

  test::ScratchDir dir;
  const std::unique_ptr<FileSystem> made_ = new_host_file_system();
  FileSystem& host = *made_;
};

// Byte i is the low eight bits of i * 7919 / 8: 0, 221, 187 and so on. Lost or misplaced bytes
// thus show in a comparison, except a shift by a multiple of 2048, where the pattern repeats.
std::string varied_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

// can_open answers as open would, and changes nothing: no file made,
// emptied or held. (As root every permission holds; the end-to-end table
// asks it as another user.)
TEST_F(PosixFiles, CanOpenAnswersAsTheOpenWouldAndChangesNothing) {
  dir.write("DATA", "bytes\r\n");
  fs::create_directory(dir / "SUB");
  // The link's name is taken though its target is missing: a create finds the name (EEXIST), any
  // other open follows the link (ENOENT).
  fs::create_symlink("NOWHERE", dir / "DANGLING");
  fs::create_symlink("LOOP", dir / "LOOP");
  struct Row {
    const char* name;
    OpenMode mode;
    HostError answer;
  };
  const Row rows[] = {
      Row{"DATA", OpenMode::read, 0},
      Row{"DATA", OpenMode::truncate_write, 0},
      Row{"DATA", OpenMode::read_write, 0},
      Row{"DATA", OpenMode::create_write, EEXIST},
      Row{"NEW", OpenMode::create_write, 0},
      Row{"NEW", OpenMode::read, ENOENT},
      Row{"DANGLING", OpenMode::create_write, EEXIST},
      Row{"DANGLING", OpenMode::read_write, ENOENT},
      Row{"LOOP", OpenMode::read, ELOOP},
      Row{"SUB", OpenMode::write, EISDIR},
      Row{"NOWHERE/NEW", OpenMode::create_read_write, ENOENT},
      Row{"DATA/NEW", OpenMode::create_write, ENOTDIR},
  };
  // All rows are asked before any real open, so the two checks after this loop see the work of
  // can_open alone.
  for (const Row& row : rows) {
    EXPECT_EQ(host.can_open(path(row.name), row.mode), row.answer) << row.name;
  }
  EXPECT_EQ(dir.read("DATA"), "bytes\r\n");
  EXPECT_FALSE(dir.exists("NEW"));
  // What the real opens say, each on the tree as it was.
  for (const Row& row : rows) {
    int handle = -1;
    EXPECT_EQ(host.open(path(row.name), row.mode, handle), row.answer) << row.name;
    // A handle left open would keep its lock and turn the next DATA row into EAGAIN.
    if (row.answer == 0) host.close(handle);
    // The row after the create expects ENOENT for NEW, so the file just made has to go.
    if (std::string_view(row.name) == "NEW") fs::remove(dir / "NEW");
  }
}

TEST_F(PosixFiles, CanRemoveAnswersAsRemoveWouldAndRemovesNothing) {
  dir.write("DATA", "bytes\r\n");
  fs::create_directory(dir / "SUB");
  fs::create_symlink("NOWHERE", dir / "DANGLING");
  EXPECT_EQ(host.can_remove(path("DATA")), 0);
  // The link itself would be removed, so its missing target does not matter.
  EXPECT_EQ(host.can_remove(path("DANGLING")), 0);
  EXPECT_EQ(host.can_remove(path("MISSING")), ENOENT);
  EXPECT_EQ(host.can_remove(path("SUB")), EISDIR);
  EXPECT_EQ(host.can_remove(path("NOWHERE/DATA")), ENOENT);
  EXPECT_EQ(dir.read("DATA"), "bytes\r\n");
  EXPECT_TRUE(fs::is_symlink(dir / "DANGLING"));
  EXPECT_EQ(host.remove(path("DATA")), 0);
  EXPECT_EQ(host.remove(path("MISSING")), ENOENT);
}

TEST_F(PosixFiles, CanOpenSeesAnotherOpenFileHoldingTheFile) {
  dir.write("DATA", "bytes\r\n");
  int writer = -1;
  ASSERT_EQ(host.open(path("DATA"), OpenMode::write, writer), 0);
  // The lock belongs to the open file, so can_open, which looks through a descriptor of its own,
  // meets the conflict even within one process.
  EXPECT_EQ(host.can_open(path("DATA"), OpenMode::read), EAGAIN);
  EXPECT_EQ(host.can_open(path("DATA"), OpenMode::truncate_write), EAGAIN);
  host.close(writer);
  int reader = -1;
  ASSERT_EQ(host.open(path("DATA"), OpenMode::read, reader), 0);
  EXPECT_EQ(host.can_open(path("DATA"), OpenMode::read), 0);
  EXPECT_EQ(host.can_open(path("DATA"), OpenMode::write), EAGAIN);
  host.close(reader);
  EXPECT_EQ(host.can_open(path("DATA"), OpenMode::write), 0);
  EXPECT_EQ(dir.read("DATA"), "bytes\r\n");
}

TEST_F(PosixFiles, AGatheredWriteWritesBothPartsInOrder) {
  int handle = -1;
  ASSERT_EQ(host.open(path("OUT"), OpenMode::create_write, handle), 0);
  const std::string first(512, 'a');
  const std::string second = varied_bytes(70000);
  std::size_t taken = 0;
  EXPECT_EQ(host.write_gathered(handle, first, second, taken), 0);
  EXPECT_EQ(taken, first.size() + second.size());
  // With an empty first part only the second is handed to writev; taken starts again from 0, so it
  // ends at 1, not 70513.
  EXPECT_EQ(host.write_gathered(handle, {}, std::string_view("z"), taken), 0);
  EXPECT_EQ(taken, 1u);
  host.close(handle);
  // EXPECT_TRUE keeps some 70000 bytes out of the failure message.
  EXPECT_TRUE(dir.read("OUT") == first + second + "z");
}

TEST_F(PosixFiles, WritesGoWhereTheFileStands) {
  dir.write("LOG", "abcdefgh");
  int handle = -1;
  ASSERT_EQ(host.open(path("LOG"), OpenMode::read_write, handle), 0);
  // From position 3 two bytes replace "de"; the rest stays and the size remains 8.
  ASSERT_EQ(host.seek(handle, 3), 0);
  std::size_t taken = 0;
  EXPECT_EQ(host.write(handle, "XY", 2, taken), 0);
  EXPECT_EQ(taken, 2u);
  EntryStatus status;
  EXPECT_EQ(host.file_status(handle, status), 0);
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
  EXPECT_EQ(host.open(path("OLD"), OpenMode::truncate_write, handle), 0);
  host.close(handle);
  EXPECT_EQ(dir.read("OLD"), "");
}

TEST_F(PosixFiles, StatusTellsKindsWriteBitsAndIdentity) {
  dir.write("FILE", "12345");
  // Both names lead to one inode on one device, which is what identity is made of.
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
  EXPECT_EQ(file.identity, link.identity);
  EXPECT_EQ(sub.kind, EntryKind::directory);
  EXPECT_FALSE(sub.identity == file.identity);
  EXPECT_EQ(device.kind, EntryKind::device);

  // No write bit is left for owner, group or others. writable is read from these bits, not from
  // what the process may do, so it is false even for root.
  fs::permissions(dir / "FILE", fs::perms::owner_read | fs::perms::others_read);
  ASSERT_EQ(host.status(path("FILE"), file), 0);
  EXPECT_FALSE(file.writable);
  EXPECT_EQ(host.status(path("NONE"), file), ENOENT);
  EXPECT_EQ(host.status(path("FILE/X"), file), ENOTDIR);
}

TEST_F(PosixFiles, ListsAndRemoves) {
  dir.write("B", "");
  dir.write("a", "");
  std::vector<std::string> names;
  ASSERT_EQ(host.list_directory(dir.path().string(), names), 0);
  // The host lists entries in no fixed order; sorted by byte value, "B" comes before "a".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a"}));
  EXPECT_EQ(host.list_directory(path("NONE"), names), ENOENT);
  EXPECT_EQ(host.remove(path("B")), 0);
  EXPECT_EQ(host.remove(path("B")), ENOENT);
}

TEST_F(PosixFiles, DevFullTakesNothing) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  int handle = -1;
  // The open succeeds because only ordinary files are emptied; the device refuses the write that
  // follows.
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
  std::string working;
  ASSERT_EQ(host.current_directory('C', working), 0);
  // getcwd answers with links resolved, so the scratch path must be made canonical to match.
  EXPECT_EQ(fs::path(working), fs::canonical(dir.path()));
  EXPECT_EQ(host.entry_path("/", "TMP"), "/TMP");
  EXPECT_EQ(host.entry_path("/tmp", "X.BBS"), "/tmp/X.BBS");
}

}  // namespace
}  // namespace osplotm::platform
