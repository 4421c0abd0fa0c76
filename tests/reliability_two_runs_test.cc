// Two runs of the program at once, as two processes: each run (run_program,
// as main calls it) in a forked child of its own, both let go at the same
// moment, many times over. Runs share files as DOS does, so no file ever
// holds the text of both: each output file is wholly one run's screen, a run
// that meets a file the other holds ends with 70 "Permission denied" and its
// report, and nothing either wrote before the end is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "cases/display_file_model.h"
#include "cases/texts.h"
#include "doubles/manual_clock.h"
#include "platform/clock.h"
#include "run/run.h"
#include "support/file_tree.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

namespace fs = std::filesystem;

// Rounds of each test: without the sharing, the split goes wrong in every
// round and the log in about one round in ten.
constexpr int split_rounds = 30;
constexpr int log_rounds = 100;

// A run started in a child, waiting for the go.
struct StartedRun {
  pid_t pid = -1;
  fs::path output;  // its standard output
};

// Forks a child that runs the program in `directory` once a byte arrives on
// `go`; its clock jumps ahead at every reading, so the 5-second wait at the
// end of a successful run costs no time.
StartedRun start_run(const fs::path& directory, const fs::path& output, int go) {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();  // no controlling terminal: no keyboard
    const int input = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || out < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    char byte = 0;
    if (::read(go, &byte, 1) != 1) ::_exit(125);
    platform::ManualClock clock(60'000);
    platform::set_clock(&clock);
    ::_exit(run_program());
  }
  return {child, output};
}

struct EndedRun {
  int status = -1;
  std::string output;
};

// Starts a run in each directory, lets them all go at once, and waits for
// them.
std::vector<EndedRun> run_together(const std::vector<fs::path>& directories,
                                   const fs::path& outputs) {
  int go[2];
  if (::pipe(go) != 0) throw std::runtime_error("pipe failed");
  std::vector<StartedRun> started;
  for (std::size_t i = 0; i < directories.size(); ++i) {
    started.push_back(start_run(directories[i], outputs / ("run" + std::to_string(i)), go[0]));
  }
  const std::string bytes(directories.size(), 'g');
  if (::write(go[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("write failed");
  }
  ::close(go[0]);
  ::close(go[1]);
  std::vector<EndedRun> ended;
  for (const StartedRun& run : started) {
    int wait_status = 0;
    while (::waitpid(run.pid, &wait_status, 0) < 0) {
    }
    ended.push_back(
        {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, read_file(run.output)});
  }
  return ended;
}

bool ends_with_permission_denied(const std::string& output) {
  static const std::regex report("\r\n" + texts::permission_denied + texts::in_module_at_address +
                                 "[0-9A-F]{4}:[0-9A-F]{4}\r\n$");
  return std::regex_search(output, report);
}

// `screens` screens of `lines` lines each, every line its run's own.
std::string source_of(char run, int screens, int lines) {
  std::string source;
  for (int screen = 1; screen <= screens; ++screen) {
    for (int line = 1; line <= lines; ++line) {
      const std::string text = std::string(1, run) + " screen " + std::to_string(screen) +
                               " line " + std::to_string(line) + " " + std::string(40, run);
      if (line == 1) {
        source += "@CLS@" + text + "\r\n";
      } else if (line == lines) {
        source += text + "@PAUSE@\r\n";
      } else {
        source += text + "\r\n";
      }
    }
  }
  return source;
}

TEST(TwoRuns, IntoOneOutputDirectoryNeverMixAFileAndLoseNothing) {
  const std::string sources[] = {source_of('A', 12, 120), source_of('B', 9, 160)};
  const ExpectedSplit splits[] = {expected_split(sources[0]), expected_split(sources[1])};
  int losers = 0;
  for (int round = 0; round < split_rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchDir scratch;
    FileTree tree = {{"A/OSPLOTM.CFG", "GRAPHS.BBS\r\n..\\OUT\r\n"},
                     {"A/GRAPHS.BBS", sources[0]},
                     {"B/OSPLOTM.CFG", "GRAPHS.BBS\r\n..\\OUT\r\n"},
                     {"B/GRAPHS.BBS", sources[1]},
                     {"OUT/", ""}};
    // Every other round the files are there from an earlier run and are
    // emptied and written again.
    if (round % 2 == 1) {
      for (int n = 1; n <= 12; ++n) tree["OUT/OSPLOT" + std::to_string(n) + ".BBS"] = "old\r\n";
    }
    write_tree(scratch.path(), tree);
    ScratchDir outputs;
    const std::vector<EndedRun> runs = run_together({scratch / "A", scratch / "B"}, outputs.path());

    int screens_written = 0;  // by the runs that ended well
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].status == 0) {
        screens_written = std::max(screens_written, static_cast<int>(splits[i].files.size()));
      } else {
        EXPECT_EQ(runs[i].status, 255) << "run " << i;
        EXPECT_TRUE(ends_with_permission_denied(runs[i].output)) << "run " << i;
        ++losers;
      }
    }
    EXPECT_TRUE(runs[0].status == 0 || runs[1].status == 0) << "both runs lost";

    // Each file holds one run's whole screen of its number (or, not reached,
    // what an earlier run left); the sources are as they were.
    const FileTree after = read_tree(scratch.path());
    EXPECT_EQ(after.at("A/GRAPHS.BBS"), sources[0]);
    EXPECT_EQ(after.at("B/GRAPHS.BBS"), sources[1]);
    for (const auto& [path, bytes] : after) {
      if (!path.starts_with("OUT/OSPLOT")) continue;
      const int n = std::stoi(path.substr(10));
      const bool of_a = n <= 12 && bytes == splits[0].files[n - 1];
      const bool of_b = n <= 9 && bytes == splits[1].files[n - 1];
      const bool left = tree.contains(path) && bytes == tree.at(path) && n > screens_written;
      EXPECT_TRUE(of_a || of_b || left) << path << " holds " << bytes.size() << " bytes";
    }
    for (int n = 1; n <= screens_written; ++n) {
      EXPECT_TRUE(after.contains("OUT/OSPLOT" + std::to_string(n) + ".BBS")) << n;
    }
  }
  RecordProperty("runs_that_lost", losers);
}

// Two runs that fail to find their sources append their entries to one
// error log: every entry stays whole. Each run has a directory of its own,
// and its OSPLOTM.ERR is a link to the one log.
TEST(TwoRuns, AppendingToOneLogKeepsEveryEntryWhole) {
  const std::string older_log =
      log_separator + texts::no_source("OLD.BBS") + "\r\n" + log_separator;
  const std::string entry =
      texts::no_source("NONE.BBS") + "\r\nTime: 00:00:00    Date: 01-01-2000\r\n" + log_separator;
  int losers = 0;
  for (int round = 0; round < log_rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchDir scratch;
    write_tree(scratch.path(), {{"A/OSPLOTM.CFG", "NONE.BBS\r\nOUT\r\n"},
                                {"B/OSPLOTM.CFG", "NONE.BBS\r\nOUT\r\n"},
                                {"OSPLOTM.ERR", older_log}});
    fs::create_symlink("../OSPLOTM.ERR", scratch / "A" / "OSPLOTM.ERR");
    fs::create_symlink("../OSPLOTM.ERR", scratch / "B" / "OSPLOTM.ERR");
    ScratchDir outputs;
    const std::vector<EndedRun> runs = run_together({scratch / "A", scratch / "B"}, outputs.path());

    std::string wanted = older_log;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].status == 1) {
        wanted += entry;
      } else {
        EXPECT_EQ(runs[i].status, 255) << "run " << i;
        EXPECT_TRUE(ends_with_permission_denied(runs[i].output)) << "run " << i;
        ++losers;
      }
    }
    EXPECT_EQ(read_file(scratch / "OSPLOTM.ERR"), wanted);
  }
  RecordProperty("runs_that_lost", losers);
}

}  // namespace
}  // namespace osplotm::test
