// Host names that differ only in case, side by side on the real file system.
// An operation on a name without wildcards acts on the one host file that the
// name means (the name as written, else the first variant in byte order),
// whatever the other variants hold; a pattern with wildcards matches every
// host name that fits, each as its own DOS name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "files/paths.h"
#include "files/text_channel.h"
#include "support/channel_test_support.h"

namespace osplotm {
namespace {

using test::error_of;
namespace fs = std::filesystem;

// Relative path -> bytes; a path ending in "/" is a directory.
using Tree = std::map<std::string, std::string>;

// Takes in the whole directory, so a file created or spared by mistake shows up as well. The map
// sorts the paths, which makes the order of the directory walk irrelevant.
Tree read_tree(const fs::path& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    tree[entry.is_directory() ? relative + "/" : relative] =
        entry.is_directory() ? "" : test::read_file(entry.path());
  }
  return tree;
}

// Creates missing parents, so {"OUT/X.TXT", ...} makes "OUT/" too; that is why a case may list the
// directory only in its after tree. The file system must tell case apart, else two spellings would
// fall onto one file.
void write_tree(const fs::path& root, const Tree& tree) {
  for (const auto& [relative, bytes] : tree) {
    if (relative.ends_with("/")) {
      fs::create_directories(root / relative);
    } else {
      fs::create_directories((root / relative).parent_path());
      test::write_file(root / relative, bytes);
    }
  }
}

// Takes open_output or open_append as a pointer. Default arguments do not carry over to a pointer,
// hence the explicit Where. write_line adds the line end, so "new" is found as "new" with CR LF.
void write_and_close(void (*open)(std::string_view, int, const Where&), const char* name,
                     const char* line) {
  open(name, 2, Where::current());
  write_line(2, line);
  close(2);
}

// operation runs with the case's root as working directory, and may hold expectations of its own
// besides the error and the tree checked after it.
struct Case {
  const char* what;
  Tree before;
  std::function<void()> operation;
  int error;   // 0: none
  Tree after;  // the whole directory afterwards
};

const std::string configuration = "SRC.BBS\r\nOUT\r\n";  // 14 bytes

class CaseVariants : public test::InScratchDirectory {};

TEST_F(CaseVariants, EveryOperationOnANameActsOnTheOneFileItMeans) {
  // The name as written means its upper-case form: "osplotm.cfg" looks for OSPLOTM.CFG first. When
  // that is missing, the first variant in byte order counts, and capitals sort ahead of small
  // letters, so Osplotm.cfg is removed although osplotm.cfg matches the argument letter for
  // letter.
  const Case cases[] = {
      {"removing a name spares its other spellings",
       {{"OSPLOTM.CFG", ""}, {"osplotm.cfg", configuration}},
       [] { remove_file("OSPLOTM.CFG"); },
       0,
       {{"osplotm.cfg", configuration}}},
      {"removing a name not spelled as written removes its first variant alone",
       {{"Osplotm.cfg", "a"}, {"osplotm.cfg", "b"}},
       [] { remove_file("osplotm.cfg"); },
       0,
       {{"osplotm.cfg", "b"}}},
      {"a pattern removes every spelling that fits",
       {{"OSPLOTM.CFG", ""}, {"osplotm.cfg", configuration}, {"X.TXT", "x"}},
       [] { remove_file("*.CFG"); },
       0,
       {{"X.TXT", "x"}}},
      {"a name that means a directory removes nothing",
       {{"GRAPHS.BBS/", ""}, {"graphs.bbs", "g"}},
       [] { remove_file("GRAPHS.BBS"); },
       error::file_not_found,
       {{"GRAPHS.BBS/", ""}, {"graphs.bbs", "g"}}},
      {"find_first of a name that means a directory finds nothing",
       {{"GRAPHS.BBS/", ""}, {"graphs.bbs", "g"}},
       [] {
         // The name means the directory, and the search does not go on to the ordinary file
         // graphs.bbs; opening it for input fails for the same reason.
         EXPECT_EQ(find_first("GRAPHS.BBS"), "");
         EXPECT_EQ(error_of([] { open_input("GRAPHS.BBS", 1); }), error::path_file_access_error);
       },
       0,
       {{"GRAPHS.BBS/", ""}, {"graphs.bbs", "g"}}},
      {"a pattern finds the ordinary file among the spellings",
       {{"GRAPHS.BBS/", ""}, {"graphs.bbs", "g"}},
       [] { EXPECT_EQ(find_first("GRAPHS.*"), "GRAPHS.BBS"); },
       0,
       {{"GRAPHS.BBS/", ""}, {"graphs.bbs", "g"}}},
      {"output empties and writes the name as written alone",
       {{"OSPLOT1.BBS", "upper"}, {"osplot1.bbs", "lower"}},
       [] { write_and_close(open_output, "osplot1.bbs", "new"); },
       0,
       {{"OSPLOT1.BBS", "new\r\n"}, {"osplot1.bbs", "lower"}}},
      {"output writes the first variant alone",
       {{"osplot1.bbs", "lower"}, {"Osplot1.bbs", "mixed"}},
       [] { write_and_close(open_output, "OSPLOT1.BBS", "new"); },
       0,
       {{"Osplot1.bbs", "new\r\n"}, {"osplot1.bbs", "lower"}}},
      {"append writes after the name as written alone",
       {{"OSPLOTM.ERR", "one\r\n"}, {"osplotm.err", "two\r\n"}},
       [] { write_and_close(open_append, "osplotm.err", "three"); },
       0,
       {{"OSPLOTM.ERR", "one\r\nthree\r\n"}, {"osplotm.err", "two\r\n"}}},
      {"input and length are of the first variant",
       {{"data.txt", "longer text\r\n"}, {"Data.txt", "abc\r\n"}},
       [] {
         open_input("DATA.TXT", 1);
         // "D" sorts ahead of "d", so Data.txt is meant: three letters and CR LF make 5 bytes,
         // against 13 in data.txt.
         EXPECT_EQ(length(1), 5);
         EXPECT_EQ(read_line(1), "abc");
         // Gives the DOS name in capitals, not the host's spelling.
         EXPECT_EQ(find_first("DATA.TXT"), "DATA.TXT");
         close(1);
       },
       0,
       {{"data.txt", "longer text\r\n"}, {"Data.txt", "abc\r\n"}}},
      {"the same-file test knows a file under another spelling",
       {{"OSPLOTM.CFG", "a"}, {"osplotm.cfg", "b"}},
       [] {
         open_input("osplotm.cfg", 1);
         EXPECT_EQ(read_line(1), "a");
         // Both refusals depend on channel 1 still holding the file open, so they stand before the
         // close.
         EXPECT_EQ(error_of([] { open_output("OSPLOTM.CFG", 2); }), error::file_already_open);
         EXPECT_EQ(error_of([] { remove_file("Osplotm.Cfg"); }), error::file_already_open);
         close(1);
       },
       0,
       {{"OSPLOTM.CFG", "a"}, {"osplotm.cfg", "b"}}},
      {"a directory component means one directory: removal",
       {{"OUT/X.TXT", "upper"}, {"out/X.TXT", "lower"}},
       [] { remove_file("out\\x.txt"); },
       0,
       {{"OUT/", ""}, {"out/", ""}, {"out/X.TXT", "lower"}}},
      {"a directory component means one directory: output",
       {{"OUT/", ""}, {"out/", ""}},
       [] { write_and_close(open_output, "out\\new.txt", "n"); },
       0,
       {{"OUT/", ""}, {"OUT/NEW.TXT", "n\r\n"}, {"out/", ""}}},
      {"a directory component means one directory: its first variant",
       {{"Out/", ""}, {"out/X.TXT", "lower"}},
       [] {
         // OUT means Out, the first variant, which is empty; the search does not fall back to the
         // file in out.
         EXPECT_EQ(error_of([] { open_input("OUT\\X.TXT", 1); }), error::file_not_found);
         EXPECT_EQ(find_first("OUT\\X.TXT"), "");
         EXPECT_EQ(find_first("OUT\\*.*"), "");
         // Left outside error_of on purpose: its error leaves the operation and is the one the
         // case expects.
         remove_file("OUT\\X.TXT");
       },
       error::file_not_found,
       {{"Out/", ""}, {"out/", ""}, {"out/X.TXT", "lower"}}},
  };
  for (const Case& c : cases) {
    // Adds the case's description to any failure below, as all the cases share one test.
    SCOPED_TRACE(c.what);
    const fs::path root = dir / "case";
    fs::create_directory(root);
    write_tree(root, c.before);
    {
      // Its own block, so that the working directory is left before the tree is read and removed.
      test::WorkingDirectory inside(root);
      EXPECT_EQ(error_of(c.operation), c.error);
      // Closes what a failed operation left open, so that the next case does not find its channel
      // in use.
      close_all_quietly();
    }
    EXPECT_EQ(read_tree(root), c.after);
    // Each case starts from an empty root; a leftover spelling would change which file a name
    // means.
    fs::remove_all(root);
  }
}

}  // namespace
}  // namespace osplotm
