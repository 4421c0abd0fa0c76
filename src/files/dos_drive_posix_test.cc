#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"
#include "doubles/faulty_file_system.h"
#include "files/dos_drive.h"
#include "support/installed.h"
#include "support/scratch_dir.h"

namespace osplotm {
namespace {

namespace fs = std::filesystem;

TEST(DosDrive, OnlyCExists) {
  EXPECT_TRUE(drive_exists('C'));
  for (const char letter : {'A', 'B', 'D', 'Z', 'c', '1'}) EXPECT_FALSE(drive_exists(letter));
}

TEST(DosDrive, TheCurrentDirectoryIsTheWorkingDirectoryInDosSpelling) {
  test::ScratchDir dir;
  fs::create_directories(dir / "home" / "sysop" / "Bbs-1");
  test::WorkingDirectory here(dir / "home" / "sysop" / "Bbs-1");
  const std::string current = current_directory('C');
  EXPECT_EQ(current.find('/'), std::string::npos);
  EXPECT_EQ(current.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  EXPECT_TRUE(current.ends_with("\\HOME\\SYSOP\\BBS-1")) << current;
  EXPECT_NE(current.front(), '\\');
  // Every name from the root down, upper-cased.
  std::string expected;
  for (const auto& name : fs::canonical(fs::current_path()).relative_path()) {
    if (!expected.empty()) expected += '\\';
    expected += upper_case(name.string());
  }
  EXPECT_EQ(current, expected);

  test::WorkingDirectory root("/");
  EXPECT_EQ(current_directory('C'), "");
}

class HostPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "stats" / "Old");
    dir.write("stats/DATA", "");
  }
  // The full DOS path of the working directory, with its last "\".
  std::string here_in_dos() const { return "C:\\" + current_directory('C') + "\\"; }

  test::ScratchDir dir;
  test::WorkingDirectory here{dir.path()};
};

TEST_F(HostPaths, DirectoriesAreFoundAsTheHostSpellsThem) {
  const fs::path working = fs::current_path();
  EXPECT_EQ(host_directory(here_in_dos()), working.string());
  EXPECT_EQ(host_directory(here_in_dos() + "STATS\\"), (working / "stats").string());
  EXPECT_EQ(host_directory(here_in_dos() + "STATS/OLD\\"), (working / "stats" / "Old").string());
  EXPECT_EQ(host_directory("C:\\"), "/");
  if (fs::is_directory("/tmp")) {
    EXPECT_EQ(host_directory("C:\\TMP\\").value_or(""), "/tmp");
  }
  EXPECT_EQ(host_directory(here_in_dos() + "NONE\\"), std::nullopt);
  EXPECT_EQ(host_directory(here_in_dos() + "STATS\\DATA\\"), std::nullopt);
  EXPECT_EQ(host_directory(here_in_dos() + "ST*\\"), std::nullopt);
}

TEST_F(HostPaths, TheNameAsWrittenWinsThenTheFirstInByteOrder) {
  const std::string stats = (dir / "stats").string();
  dir.write("stats/graphs.bbs", "");
  dir.write("stats/Graphs.BBS", "");
  EXPECT_EQ(find_host_entry(stats, "GRAPHS.BBS")->path, stats + "/Graphs.BBS");
  dir.write("stats/GRAPHS.BBS", "");
  EXPECT_EQ(find_host_entry(stats, "GRAPHS.BBS")->path, stats + "/GRAPHS.BBS");
  EXPECT_EQ(find_host_entry(stats, "OLD")->status.kind, platform::EntryKind::directory);
  EXPECT_EQ(find_host_entry(stats, "NONE"), std::nullopt);
}

// A name's case variants, looked for both ways in the same real directory:
// the first variant in byte order that exists, never the name itself.
TEST(CaseVariantSearch, ListingAndProbingFindTheSameEntry) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // a name ending in "/" is a directory, "@" a dangling link
    const char* name;
    const char* found;  // "" for none
  };
  const Case cases[] = {
      {"the first of three in byte order",
       {"graphs.bbs", "gRAPHS.bbs", "Graphs.BBS"},
       "GRAPHS.BBS",
       "Graphs.BBS"},
      {"a link to nothing is passed over",
       {"Graphs.BBS@", "gRAPHS.bbs", "graphs.bbs"},
       "GRAPHS.BBS",
       "gRAPHS.bbs"},
      {"a directory is a variant like a file", {"Stats/", "stats"}, "STATS", "Stats"},
      {"digits stay as they are", {"osplot12.bbs", "osplot13.bbs"}, "OSPLOT12.BBS", "osplot12.bbs"},
      {"bytes above 127 stay as they are", {"\x80x", "\x81x"}, "\x80X", "\x80x"},
      {"the name itself is no variant", {"DATA", "DATA.TXT"}, "DATA", ""},
      {"another length is no variant", {"graphs.bb", "graphs.bbss"}, "GRAPHS.BBS", ""},
      {"nothing there", {}, "GRAPHS.BBS", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    for (const std::string& file : c.files) {
      if (file.ends_with('/')) {
        fs::create_directory(dir / file.substr(0, file.size() - 1));
      } else if (file.ends_with('@')) {
        fs::create_symlink(dir / "NOWHERE", dir / file.substr(0, file.size() - 1));
      } else {
        dir.write(file, file);
      }
    }
    const std::string directory = dir.path().string();
    for (const VariantSearch search : {VariantSearch::listing, VariantSearch::probing}) {
      const auto entry = find_case_variant(directory, c.name, search);
      EXPECT_EQ(entry ? entry->path : "", *c.found ? directory + "/" + c.found : "")
          << (search == VariantSearch::listing ? "listing" : "probing");
    }
  }
}

// What a lookup costs: a name spelled as written needs one question and no
// listing; a name with variants to look for is listed in a small directory
// and probed in one whose size says that reading it costs more.
TEST(CaseVariantSearch, ALookupAsksNoMoreThanItMust) {
  test::ScratchDir dir;
  const std::string directory = dir.path().string();
  dir.write("OSPLOT1.BBS", "");
  platform::FaultyFileSystem counting(platform::file_system());
  {
    test::InstalledFileSystem installed(counting);
    EXPECT_EQ(find_host_entry(directory, "OSPLOT1.BBS")->path, directory + "/OSPLOT1.BBS");
    EXPECT_EQ(counting.calls(platform::FileSystemCall::status), 1);
    EXPECT_EQ(counting.calls(platform::FileSystemCall::list_directory), 0);

    EXPECT_EQ(find_host_entry(directory, "OSPLOT2.BBS"), std::nullopt);
    EXPECT_EQ(counting.calls(platform::FileSystemCall::list_directory), 1);
  }

  // 200 unrelated files make the directory too big to read for the three
  // variants of a name of two letters.
  for (int i = 0; i < 200; ++i) dir.write("unrelated-file-" + std::to_string(1000 + i), "");
  dir.write("12.aB", "");
  test::InstalledFileSystem installed(counting);
  EXPECT_EQ(find_host_entry(directory, "12.AB")->path, directory + "/12.aB");
  EXPECT_EQ(find_host_entry(directory, "34.AB"), std::nullopt);
  EXPECT_EQ(counting.calls(platform::FileSystemCall::list_directory), 1);
}

}  // namespace
}  // namespace osplotm
