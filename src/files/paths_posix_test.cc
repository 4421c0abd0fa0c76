/*
 * Checks canonical_path against a pretended working directory, then find_first and remove_file
 * against files in a real one. WorkingIn answers the question for the current directory itself and
 * leaves the other calls to the file system it was built over; the CanonicalPath fixture installs
 * one at /wc, so the expected paths do not depend on where the tests run. The DirectorySearch
 * tests need real links, hidden names and permissions. Those that open channels close them again
 * before a removal can succeed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "doubles/forwarding_file_system.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "platform/file_system.h"
#include "support/channel_test_support.h"

namespace osplotm {
namespace {

using test::error_of;
namespace fs = std::filesystem;

// The host, but for a working directory of its own choosing.
class WorkingIn : public platform::ForwardingFileSystem {
 public:
  explicit WorkingIn(std::string directory)
      : ForwardingFileSystem(platform::file_system()), directory_(std::move(directory)) {}
  // Gives the same directory whichever drive is asked for, in the host's spelling; 0 means no
  // error.
  platform::HostError current_directory(char, std::string& path) override {
    path = directory_;
    return 0;
  }

 private:
  std::string directory_;
};

// In this namespace the name means the fixture and hides the struct that canonical_path returns,
// so a result is held with auto.
class CanonicalPath : public ::testing::Test {
 protected:
  // Declared before host_installed, which is made from it: it is built first and destroyed last.
  WorkingIn host{"/wc"};
  test::InstalledFileSystem host_installed{host};
};

struct PathCase {
  const char* name;
  const char* path;
  bool wildcard;
};

TEST_F(CanonicalPath, GivesTheFullPath) {
  const PathCase cases[] = {
      {"graphs.bbs", "C:\\WC\\GRAPHS.BBS", false},
      {"GRAPHS.BBS", "C:\\WC\\GRAPHS.BBS", false},
      {".\\graphs.bbs", "C:\\WC\\GRAPHS.BBS", false},
      {"c:graphs.bbs", "C:\\WC\\GRAPHS.BBS", false},
      {"c:\\stats\\..\\disp\\x.bbs", "C:\\DISP\\X.BBS", false},
      {"ABCDEFGHIJ", "C:\\WC\\ABCDEFGH.IJ", false},
      {"ABCDEFGHIJKLMN", "C:\\WC\\ABCDEFGH.IJK", false},
      {"X.ABCD", "C:\\WC\\X.ABC", false},
      {"..\\x", "C:\\X", false},
      {"a\\.\\b\\..\\c", "C:\\WC\\A\\C", false},
      {"c:/stats/x.bbs", "C:/STATS/X.BBS", false},
      {"sub/x", "C:\\WC\\SUB/X", false},
      {"", "C:\\WC\\", false},
      {"C:", "C:\\WC\\", false},
      {".", "C:\\WC\\", false},
      {"a\\..", "C:\\WC\\", false},
      {"C:\\", "C:\\", false},
      {"\\display\\", "C:\\DISPLAY\\", false},
      {"*.bbs", "C:\\WC\\*.BBS", true},
      {"graph?.bbs", "C:\\WC\\GRAPH?.BBS", true},
      {"g*\\x.bbs", "C:\\WC\\G*\\X.BBS", false},
      {"x.bb*", "C:\\WC\\X.BB*", true},
      {"x.bbs*", "C:\\WC\\X.BBS", false},  // the dropped character marks nothing
      {"*\\..", "C:\\WC\\", false},
      {"a b", "C:\\WC\\A B", false},
      {"\x84\x81", "C:\\WC\\\x84\x81", false},
  };
  for (const auto& c : cases) {
    const auto full = canonical_path(c.name);
    EXPECT_EQ(full.path, c.path) << c.name;
    // A wildcard counts in the last component alone: "g*\x.bbs" gives false, as the flag is
    // cleared after each separator.
    EXPECT_EQ(full.wildcard, c.wildcard) << c.name;
  }
}

TEST_F(CanonicalPath, RefusesWhatTheRulesRefuse) {
  for (const char* name :
       {"ABCDEFGHI.BBS", "A.B.C", ".X",        "...",  "..X", "C:\\..", "\\..",
        "..\\..",        "A\x1F", "A\x7F\x01", "A\"B", "A+B", "A,B",    "A;B",
        "A<B",           "A=B",   "A>B",       "A[B",  "A]B", "A|B",    "AB:C"}) {
    EXPECT_EQ(error_of([&] { canonical_path(name); }), error::bad_file_name) << name;
  }
  // 0x7F is allowed: the refused control characters end at 0x1F.
  EXPECT_EQ(canonical_path("A\x7F").path, "C:\\WC\\A\x7F");
}

TEST_F(CanonicalPath, OnlyDriveCExists) {
  // The rest of this name would resolve, but the drive is looked at first.
  EXPECT_EQ(error_of([] { canonical_path("d:\\stats\\..\\disp\\x.bbs"); }),
            error::device_unavailable);
  EXPECT_EQ(error_of([] { canonical_path("A:X"); }), error::device_unavailable);
  EXPECT_EQ(error_of([] { canonical_path("1:"); }), error::device_unavailable);
  EXPECT_EQ(canonical_path("c:").path, "C:\\WC\\");
}

TEST_F(CanonicalPath, HoldsAtMost129Characters) {
  std::string name = "C:\\";
  for (int i = 0; i < 14; ++i) name += "ABCDEFGH\\";
  // 3 for "C:\" and 14 times 9 for the directories make 129; the "X" added below is the 130th.
  ASSERT_EQ(name.size(), 129u);
  EXPECT_EQ(canonical_path(name).path, name);
  EXPECT_EQ(error_of([&] { canonical_path(name + "X"); }), error::bad_file_name);
  // The current directory counts too.
  WorkingIn deep("/" + std::string(125, 'a'));
  test::InstalledFileSystem deep_installed(deep);
  // "C:\" (3), the directory's name (125) and the closing "\" (1) reach the limit, so a single
  // further character fails.
  EXPECT_EQ(canonical_path("").path.size(), 129u);
  EXPECT_EQ(error_of([] { canonical_path("X"); }), error::bad_file_name);
}

TEST_F(CanonicalPath, TheCurrentDirectoryIsTheHostsInUpperCase) {
  {
    WorkingIn bbs("/home/sysop/bbs");
    test::InstalledFileSystem bbs_installed(bbs);
    EXPECT_EQ(canonical_path("x").path, "C:\\HOME\\SYSOP\\BBS\\X");
  }
  WorkingIn root("/");
  test::InstalledFileSystem root_installed(root);
  EXPECT_EQ(canonical_path("x").path, "C:\\X");
  EXPECT_EQ(error_of([] { canonical_path(".."); }), error::bad_file_name);
}

// find_first and remove_file in a real directory.
class DirectorySearch : public test::InScratchDirectory {
 protected:
  void touch(const std::string& name) { dir.write(name, name + "\r\n"); }
};

TEST_F(DirectorySearch, MatchesByTheFindFirstRules) {
  for (const char* name : {"GRAPH.BBS", "GRAPH1.BBS", "GRAPH12.BBS", "README", "A.TXT"}) {
    touch(name);
  }
  struct Case {
    const char* pattern;
    const char* first;
  };
  // A "?" may stand for no character at the end of the base, so "GRAPH?.BBS" takes in GRAPH.BBS as
  // well as GRAPH1.BBS. The extension has to match as a whole: "*.T" does not find A.TXT, and
  // "GRAPH" finds none of the files that have one. An empty pattern becomes "*.*" in the working
  // directory.
  const Case cases[] = {
      {"GRAPH?.BBS", "GRAPH.BBS"},  // "." sorts ahead of "1"
      {"GRAPH1.BBS", "GRAPH1.BBS"},
      {"graph1.bbs", "GRAPH1.BBS"},
      {"GRAPH??.*", "GRAPH.BBS"},
      {"G*.BBS", "GRAPH.BBS"},
      {"*", "README"},  // a star alone: only names without an extension
      {"*.", "README"},
      {"*.*", "A.TXT"},
      {"", "A.TXT"},
      {"?.TXT", "A.TXT"},
      {"??.TXT", "A.TXT"},
      {"*.T", ""},
      {"GRAPH", ""},
      {"GRAPH?", ""},
      {"NOTHERE.*", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(find_first(c.pattern), c.first) << c.pattern;
}

TEST_F(DirectorySearch, FindsOrdinaryFilesOnly) {
  fs::create_directory(dir / "SUB");
  fs::create_directory(dir / "EMPTY");
  touch(".HIDDEN");
  touch("SUB/.PROFILE");
  touch("SUB/Z.TXT");
  touch("SUB/B.TXT");
  // A device and a dangling link, both named to sort ahead of B.TXT: the searches below that give
  // B.TXT show that these two were passed over.
  fs::create_symlink("/dev/null", dir / "SUB" / "A.DEV");
  fs::create_symlink(dir / "NOWHERE", dir / "SUB" / "A.LNK");
  EXPECT_EQ(find_first("SUB"), "");  // a directory never matches
  EXPECT_EQ(find_first("*.*"), "");
  EXPECT_EQ(find_first("?HIDDEN"), "");  // a leading "." hides a host name
  EXPECT_EQ(find_first("SUB\\*PROFILE"), "");
  EXPECT_EQ(find_first("SUB\\"), "B.TXT");
  EXPECT_EQ(find_first("sub/"), "B.TXT");
  EXPECT_EQ(find_first("SUB\\*.*"), "B.TXT");
  EXPECT_EQ(find_first("EMPTY\\"), "");
  // A directory that is not there gives no match and raises nothing.
  EXPECT_EQ(find_first("NODIR\\*.*"), "");
  EXPECT_EQ(find_first("NODIR\\X.TXT"), "");
  EXPECT_EQ(find_first("S*\\B.TXT"), "");  // a wildcard in a directory matches nothing
  EXPECT_EQ(find_first("SUB\\Z.TXT"), "Z.TXT");
  {
    test::WorkingDirectory below(dir / "SUB");
    EXPECT_EQ(find_first(""), "B.TXT");
    // Leads back to the scratch directory, which holds just directories and a hidden file.
    EXPECT_EQ(find_first("..\\"), "");
  }
}

TEST_F(DirectorySearch, HostNamesAreMatchedUpperCased) {
  touch("graphs.bbs");
  fs::create_directory(dir / "stats");
  touch("stats/data.bbs");
  // The result is the DOS name, not the host's spelling of the file.
  EXPECT_EQ(find_first("GRAPHS.BBS"), "GRAPHS.BBS");
  EXPECT_EQ(find_first("*.BBS"), "GRAPHS.BBS");
  EXPECT_EQ(find_first("STATS\\D*.*"), "DATA.BBS");
}

TEST_F(DirectorySearch, HostNamesThatAreNoDosNamesNeverMatch) {
  for (const char* name : {"longfilename.txt", "a.b.c", "a.text", "a+b", "a[1]", "x.", "a*b", "a?b",
                           "a\\b", "abcdefghi"}) {
    touch(name);
  }
  EXPECT_EQ(find_first("*.*"), "");
  EXPECT_EQ(find_first("*"), "");
  EXPECT_EQ(error_of([] { remove_file("*.*"); }), error::file_not_found);
  // Eight and three characters are the most a DOS name holds, so this one matches.
  touch("abcdefgh.txt");
  EXPECT_EQ(find_first("*.*"), "ABCDEFGH.TXT");
}

TEST_F(DirectorySearch, RefusesWhatCanonicalPathRefuses) {
  EXPECT_EQ(error_of([] { find_first("ABCDEFGHI.BBS"); }), error::bad_file_name);
  EXPECT_EQ(error_of([] { find_first("A|B"); }), error::bad_file_name);
  EXPECT_EQ(error_of([] { find_first("E:*.*"); }), error::device_unavailable);
  // The name is refused before the search starts, so the error is not file_not_found.
  EXPECT_EQ(error_of([] { remove_file("ABCDEFGHI.BBS"); }), error::bad_file_name);
  EXPECT_EQ(error_of([] { remove_file("E:X"); }), error::device_unavailable);
}

TEST_F(DirectorySearch, RemoveFileRemovesEveryMatch) {
  for (const char* name :
       {"A.BAK", "b.bak", "C.BAK", "D.TXT", "GRAPH.BBS", "GRAPH1.BBS", "GRAPH12.BBS"}) {
    touch(name);
  }
  fs::create_directory(dir / "E.BAK");
  remove_file("*.BAK");
  EXPECT_FALSE(dir.exists("A.BAK") || dir.exists("b.bak") || dir.exists("C.BAK"));
  EXPECT_TRUE(dir.exists("D.TXT"));
  EXPECT_TRUE(dir.exists("E.BAK"));  // a directory is no match
  // One "?" covers a single character at most, so GRAPH12.BBS stays.
  remove_file("GRAPH?.BBS");
  EXPECT_FALSE(dir.exists("GRAPH.BBS") || dir.exists("GRAPH1.BBS"));
  EXPECT_TRUE(dir.exists("GRAPH12.BBS"));
  EXPECT_EQ(error_of([] { remove_file("*.BAK"); }), error::file_not_found);
  // For a removal a missing directory counts as a pattern without matches, which is an error here
  // though not in find_first.
  EXPECT_EQ(error_of([] { remove_file("NODIR\\*.*"); }), error::file_not_found);
  EXPECT_EQ(error_of([] { remove_file("E*\\X.TXT"); }), error::file_not_found);

  // The empty configuration file that the probe creates goes again.
  open_append("OSPLOTM.CFG", 1);
  close_all();
  remove_file("OSPLOTM.CFG");
  EXPECT_FALSE(dir.exists("OSPLOTM.CFG"));
}

TEST_F(DirectorySearch, RemoveFileSparesOpenAndReadOnlyFiles) {
  for (const char* name : {"A.LOG", "B.LOG", "C.LOG"}) touch(name);
  // A second name for the same file: its path differs from C.LOG's, so only the comparison of host
  // identities can tell that C.LOG is open.
  fs::create_hard_link(dir / "C.LOG", dir / "LINK.TXT");
  open_input("B.LOG", 1);
  // Matches go in byte order: A.LOG is removed before B.LOG is met.
  EXPECT_EQ(error_of([] { remove_file("*.LOG"); }), error::file_already_open);
  EXPECT_FALSE(dir.exists("A.LOG"));
  EXPECT_TRUE(dir.exists("B.LOG"));
  // The error at B.LOG ended the loop before C.LOG was reached.
  EXPECT_TRUE(dir.exists("C.LOG"));
  close_all();

  open_output("LINK.TXT", 2);  // the same file as C.LOG
  EXPECT_EQ(error_of([] { remove_file("C.LOG"); }), error::file_already_open);
  close_all();

  // Replaces the whole set of permissions, so the owner's read bit is all that is left.
  fs::permissions(dir / "C.LOG", fs::perms::owner_read);
  EXPECT_EQ(error_of([] { remove_file("C.LOG"); }), error::path_file_access_error);
  EXPECT_TRUE(dir.exists("C.LOG"));
  remove_file("B.LOG");
  EXPECT_FALSE(dir.exists("B.LOG"));
}

}  // namespace
}  // namespace osplotm
