// osplotm --check, then the run, as the user a board runs as (nobody, from
// root: CI is root, for whom every permission holds): on setups a mode bit
// does not tell (a directory or file of another user, links to nothing, a
// configuration that is a directory, a log that cannot be appended) and on
// every setup of the failure table. The check's status is the class of the
// run's outcome (0 clean, 1 warnings, 2 a failure), its lines are the run's,
// and it changes nothing: no entry, byte, mode, owner or time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cases/check_outcome.h"
#include "cases/display_file_model.h"
#include "cases/failing_runs.h"
#include "support/file_tree.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

namespace fs = std::filesystem;

// Everything lstat tells of an entry that a run could change, and its bytes
// or where it links to.
struct EntryState {
  mode_t mode;
  uid_t owner;
  gid_t group;
  std::int64_t modified_ns;
  std::int64_t changed_ns;
  std::string content;
  friend bool operator==(const EntryState&, const EntryState&) = default;
};

using TreeState = std::map<std::string, EntryState>;

std::int64_t nanoseconds(const timespec& time) {
  return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

// Links are not followed: a link to itself is one entry like any other.
void add_state(const fs::path& root, const fs::path& path, TreeState& tree) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) throw std::runtime_error("lstat " + path.string());
  EntryState entry{info.st_mode,
                   info.st_uid,
                   info.st_gid,
                   nanoseconds(info.st_mtim),
                   nanoseconds(info.st_ctim),
                   {}};
  if (S_ISREG(info.st_mode)) entry.content = read_file(path);
  if (S_ISLNK(info.st_mode)) entry.content = fs::read_symlink(path).string();
  tree[path.lexically_relative(root).string()] = entry;
  if (!S_ISDIR(info.st_mode)) return;
  for (const auto& inside : fs::directory_iterator(path)) add_state(root, inside.path(), tree);
}

TreeState state_of(const fs::path& root) {
  TreeState tree;
  add_state(root, root, tree);
  return tree;
}

void print(const TreeState& tree, std::ostream& out) {
  for (const auto& [name, entry] : tree) {
    out << name << " mode " << std::oct << entry.mode << std::dec << " owner " << entry.owner
        << " mtime " << entry.modified_ns << " ctime " << entry.changed_ns << "\n";
  }
}

void own(const fs::path& path, uid_t owner) {
  if (::lchown(path.c_str(), owner, owner) != 0)
    throw std::runtime_error("lchown " + path.string());
}

// The whole tree the board's user's, as a board's directory is.
void give_to_nobody(const fs::path& root) {
  own(root, nobody_id);
  for (const auto& entry : fs::recursive_directory_iterator(root)) own(entry.path(), nobody_id);
}

void link(const fs::path& link, const std::string& target) {
  fs::create_symlink(target, link);
  own(link, nobody_id);
}

void set_mode(const fs::path& path, mode_t mode) {
  if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod " + path.string());
}

const std::string configuration = "GRAPHS.BBS\r\nDISPLAY\r\n";
const std::string source = "@CLS@\r\na\r\n@PAUSE@\r\n";

FileTree board() {
  return {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", source}, {"DISPLAY/", ""}};
}

struct BoardSetup {
  std::string name;
  FileTree tree;
  // After the tree is the user's: what makes it surprising.
  std::function<void(const fs::path&)> change;
  int status;  // the run's
  friend void PrintTo(const BoardSetup& setup, std::ostream* out) { *out << setup.name; }
};

std::vector<BoardSetup> setups() {
  std::vector<BoardSetup> all{
      {"OutputDirectoryOfAnotherUser", board(),
       [](const fs::path& root) { own(root / "DISPLAY", 0); }, 255},
      {"ReadOnlyOutputDirectory", board(),
       [](const fs::path& root) { set_mode(root / "DISPLAY", 0555); }, 255},
      {"ConfigurationOwnedByRoot", board(),
       [](const fs::path& root) {
         own(root / "OSPLOTM.CFG", 0);
         set_mode(root / "OSPLOTM.CFG", 0644);
       },
       255},
      {"OutputFileOwnedByRoot",
       [] {
         FileTree tree = board();
         tree["DISPLAY/OSPLOT1.BBS"] = "older\r\n";
         return tree;
       }(),
       [](const fs::path& root) {
         own(root / "DISPLAY/OSPLOT1.BBS", 0);
         set_mode(root / "DISPLAY/OSPLOT1.BBS", 0644);
       },
       255},
      {"OutputNameALinkToNothing", board(),
       [](const fs::path& root) { link(root / "DISPLAY/OSPLOT1.BBS", "NOWHERE.BBS"); }, 255},
      {"ConfigurationIsADirectory",
       {{"OSPLOTM.CFG/", ""}, {"GRAPHS.BBS", source}, {"DISPLAY/", ""}},
       [](const fs::path&) {},
       255},
      {"ConfigurationALinkToNothing",
       {{"GRAPHS.BBS", source}, {"DISPLAY/", ""}},
       [](const fs::path& root) { link(root / "OSPLOTM.CFG", "NOWHERE.CFG"); },
       255},
      {"NoConfigurationInADirectoryOfAnotherUser",
       {{"GRAPHS.BBS", source}, {"DISPLAY/", ""}},
       [](const fs::path& root) { own(root, 0); },
       255},
      // The notice removes the empty configuration: the directory says no.
      {"EmptyConfigurationInADirectoryOfAnotherUser",
       {{"OSPLOTM.CFG", ""}, {"GRAPHS.BBS", source}},
       [](const fs::path& root) { own(root, 0); },
       255},
      {"LogOwnedByRootAndTheSourceMissing",
       {{"OSPLOTM.CFG", "NONE.BBS\r\nDISPLAY\r\n"},
        {"OSPLOTM.ERR", log_separator + "older\r\n" + log_separator},
        {"DISPLAY/", ""}},
       [](const fs::path& root) {
         own(root / "OSPLOTM.ERR", 0);
         set_mode(root / "OSPLOTM.ERR", 0644);
       },
       255},
      {"LogAppendableAndTheSourceMissing",
       {{"OSPLOTM.CFG", "NONE.BBS\r\nDISPLAY\r\n"}, {"DISPLAY/", ""}},
       [](const fs::path&) {},
       1},
      // Once every screen is written nothing fails the run: the look for
      // an earlier run's files passes over a link to itself.
      {"ABrokenEntryAfterTheLastScreen", board(),
       [](const fs::path& root) { link(root / "DISPLAY/OSPLOT7.BBS", "OSPLOT7.BBS"); }, 0},
  };
  for (const failing::FailingRun& run : failing::runs()) {
    const char* read_only = run.read_only;
    all.push_back({std::string("FailureTable") + run.name, run.setup,
                   [read_only](const fs::path& root) {
                     if (read_only) make_read_only(root / read_only);
                   },
                   run.status});
  }
  return all;
}

std::vector<std::string> told_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    if (line.starts_with("osplotm: ")) lines.push_back(line);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

class CheckAsTheBoardsUser : public ::testing::TestWithParam<BoardSetup> {
 protected:
  ScratchDir scratch_;
};

TEST_P(CheckAsTheBoardsUser, TellsTheRunsClassAndChangesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  const BoardSetup& setup = GetParam();
  write_tree(scratch_.path(), setup.tree);
  give_to_nobody(scratch_.path());
  setup.change(scratch_.path());
  const TreeState before = state_of(scratch_.path());

  const ProgramRun check =
      run_without_terminal(scratch_.path(), {"--check"}, OutputTo::file, nullptr, RunAs::nobody);
  const TreeState after_check = state_of(scratch_.path());
  EXPECT_TRUE(after_check == before) << [&] {
    std::ostringstream out;
    out << "before:\n";
    print(before, out);
    out << "after --check:\n";
    print(after_check, out);
    return out.str();
  }();

  const ProgramRun run =
      run_without_terminal(scratch_.path(), {}, OutputTo::file, nullptr, RunAs::nobody);
  EXPECT_EQ(run.status, setup.status) << run.errors;
  const int run_class = run.status != 0 ? 2 : run.errors.empty() ? 0 : 1;
  EXPECT_EQ(check.status, run_class) << check.output << "--\n" << run.errors;
  EXPECT_EQ(check.errors, "");
  // The same lines: the run's diagnostic and warnings, word for word.
  EXPECT_EQ(told_lines(check.output), told_lines(run.errors)) << check.output;
  if (run.status != 0) {
    EXPECT_NE(check.output.find(check_failure_outcome(run.status)), std::string::npos)
        << check.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Setups, CheckAsTheBoardsUser, ::testing::ValuesIn(setups()),
                         [](const auto& info) { return info.param.name; });

// The broken entry: the run wrote its screen and ends as a clean run does.
TEST(BrokenEntryAfterTheLastScreen, EndsTheRunWithStatus0AndEveryScreenWritten) {
  ScratchDir scratch;
  write_tree(scratch.path(), board());
  fs::create_symlink("OSPLOT7.BBS", scratch / "DISPLAY/OSPLOT7.BBS");

  const ProgramRun run = run_without_terminal(scratch.path());

  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(read_file(scratch / "DISPLAY/OSPLOT1.BBS"), source);
}

}  // namespace
}  // namespace osplotm::test
