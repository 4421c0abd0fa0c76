/*
 * Checks the drive functions against the real file system, mostly in a scratch directory made the
 * working directory. The DOS paths handed to host_directory are largely built from
 * current_directory, so those lookups rest on its spelling being right, which a test of its own
 * checks.
 */
#include "runtime/dos_drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/posix_file_system.h"
#include "scratch_dir.h"

namespace osplotm {
namespace {

namespace fs = std::filesystem;

TEST(DosDrive, OnlyCExists) {
  EXPECT_TRUE(drive_exists('C'));
  // The letter counts in capitals only: 'c' is no drive.
  for (const char letter : {'A', 'B', 'D', 'Z', 'c', '1'}) EXPECT_FALSE(drive_exists(letter));
}

TEST(DosDrive, TheCurrentDirectoryIsTheWorkingDirectoryInDosSpelling) {
  testing::ScratchDir dir;
  fs::create_directories(dir / "home" / "sysop" / "Bbs-1");
  testing::WorkingDirectory here(dir / "home" / "sysop" / "Bbs-1");
  const std::string current = current_directory('C');
  EXPECT_EQ(current.find('/'), std::string::npos);
  EXPECT_EQ(current.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  EXPECT_TRUE(current.ends_with("\\HOME\\SYSOP\\BBS-1")) << current;
  EXPECT_NE(current.front(), '\\');

  testing::WorkingDirectory root("/");
  EXPECT_EQ(current_directory('C'), "");
}

// here is initialised from dir and so must be declared after it. SetUp then fills the tree with
// names in mixed case.
class HostPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "stats" / "Old");
    dir.write("stats/DATA", "");
  }
  // The full DOS path of the working directory, with its last "\".
  std::string here_in_dos() const { return "C:\\" + current_directory('C') + "\\"; }

  testing::ScratchDir dir;
  testing::WorkingDirectory here{dir.path()};
};

TEST_F(HostPaths, DirectoriesAreFoundAsTheHostSpellsThem) {
  // The host is asked for its own name of the directory, as it can differ from dir's where a
  // symbolic link is on the way.
  const fs::path working = fs::current_path();
  EXPECT_EQ(host_directory(here_in_dos()), working.string());
  EXPECT_EQ(host_directory(here_in_dos() + "STATS\\"), (working / "stats").string());
  EXPECT_EQ(host_directory(here_in_dos() + "STATS/OLD\\"), (working / "stats" / "Old").string());
  EXPECT_EQ(host_directory("C:\\"), "/");
  if (fs::is_directory("/tmp")) {
    EXPECT_EQ(host_directory("C:\\TMP\\").value_or(""), "/tmp");
  }
  EXPECT_EQ(host_directory(here_in_dos() + "NONE\\"), std::nullopt);
  // DATA exists but is a file, so it can't be a step in a path.
  EXPECT_EQ(host_directory(here_in_dos() + "STATS\\DATA\\"), std::nullopt);
  EXPECT_EQ(host_directory(here_in_dos() + "ST*\\"), std::nullopt);
}

TEST_F(HostPaths, TheNameAsWrittenWinsThenTheFirstInByteOrder) {
  const std::string stats = (dir / "stats").string();
  dir.write("stats/graphs.bbs", "");
  dir.write("stats/Graphs.BBS", "");
  // 'G' comes before 'g' in byte order, so Graphs.BBS is met before graphs.bbs.
  EXPECT_EQ(find_host_entry(stats, "GRAPHS.BBS")->path, stats + "/Graphs.BBS");
  dir.write("stats/GRAPHS.BBS", "");
  EXPECT_EQ(find_host_entry(stats, "GRAPHS.BBS")->path, stats + "/GRAPHS.BBS");
  EXPECT_EQ(find_host_entry(stats, "OLD")->status.kind, platform::EntryKind::directory);
  EXPECT_EQ(find_host_entry(stats, "NONE"), std::nullopt);
}

}  // namespace
}  // namespace osplotm
