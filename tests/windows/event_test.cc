// examples/EVENT.BAT under Wine's cmd, as the board's event or a scheduled
// task runs it: in a folder with osplotm.exe (or a stand-in for it that
// crashes or ends with a chosen errorlevel, or none), standard input
// /dev/null. What it says, the errorlevel it ends with, and OSPLOTM.LOG:
// nothing for a clean run, else each run's lines under a line with the
// run's date and time.
//
// Run by the windows test preset, as the comparison of the runs is (see
// differential_test.cc), with OSPLOTM_WINDOWS_STAND_IN naming the stand-in
// (stand_in.cc).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

namespace fs = std::filesystem;

std::string required_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set: run through the windows preset");
  }
  return value;
}

// What stands in the folder as osplotm.exe.
enum class Program { osplotm, crashing, ending, none };

struct Event {
  int status = -1;   // the exit status of `wine cmd /c EVENT.BAT`: the errorlevel's low byte
  std::string told;  // what EVENT.BAT wrote on standard output
};

// EVENT.BAT run by Wine's cmd in `folder`; a stand-in given an errorlevel
// ends with it, one given none crashes.
Event run_event(const fs::path& folder, std::optional<int> errorlevel = std::nullopt) {
  const std::string wine_run = required_environment("OSPLOTM_WINE_RUN");
  required_environment("OSPLOTM_WINEPREFIX");
  const fs::path output = folder.parent_path() / (folder.filename().string() + ".stdout");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    const int input = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    if (errorlevel) {
      ::setenv("OSPLOTM_STAND_IN_STATUS", std::to_string(*errorlevel).c_str(), 1);
    } else {
      ::unsetenv("OSPLOTM_STAND_IN_STATUS");
    }
    const char* arguments[] = {wine_run.c_str(), "cmd", "/c", "EVENT.BAT", nullptr};
    ::execv(arguments[0], const_cast<char**>(arguments));
    ::_exit(127);
  }
  int wait_status = 0;
  while (::waitpid(child, &wait_status, 0) < 0) {
  }
  Event event;
  event.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  event.told = read_file(output);
  fs::remove(output);
  return event;
}

// A folder as the zip leaves it: EVENT.BAT, the program (or its stand-in,
// or none) and `setup`.
void make_folder(const fs::path& folder, Program program, const FileTree& setup) {
  fs::create_directories(folder);
  fs::copy_file(fs::path(OSPLOTM_SOURCE_DIR) / "examples" / "EVENT.BAT", folder / "EVENT.BAT");
  if (program == Program::osplotm) {
    fs::copy_file(required_environment("OSPLOTM_WINDOWS_BINARY"), folder / "osplotm.exe");
  } else if (program != Program::none) {
    fs::copy_file(required_environment("OSPLOTM_WINDOWS_STAND_IN"), folder / "osplotm.exe");
  }
  write_tree(folder, setup);
}

// The lines of a text whose every line ends in CR LF; a line that does
// not fails the calling test.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "not ended in CR LF: \"" << text.substr(at) << "\"";
      break;
    }
    EXPECT_EQ(text.substr(at, end - at).find('\n'), std::string::npos) << text;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The line that opens a run's lines: cmd's date and time, which Windows
// (and Wine) spell as the locale has them; the year and the hour and
// minute at least.
::testing::AssertionResult is_dated(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  ::localtime_r(&now, &today);
  static const std::regex time_of_day(R"(\d?\d:\d\d)");
  if (line.find(std::to_string(today.tm_year + 1900)) != std::string::npos &&
      std::regex_search(line, time_of_day) && !line.starts_with("osplotm")) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no date and time: \"" << line << "\"";
}

const FileTree sample = {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nDISPLAY\r\n"},
                         {"GRAPHS.BBS", "@CLS@one\r\n@PAUSE@\r\n@CLS@two\r\n@PAUSE@\r\n"},
                         {"DISPLAY/", ""}};

FileTree with(FileTree tree, const std::string& name, const std::string& bytes) {
  if (bytes.empty()) {
    tree.erase(name);
  } else {
    tree[name] = bytes;
  }
  return tree;
}

struct EventCase {
  const char* name;
  Program program;
  std::optional<int> errorlevel;  // the stand-in's, when it ends
  FileTree setup;
  std::string told;  // EVENT.BAT's line, whole
  int status;        // the errorlevel it ends with, as a Linux status
  // The starts of the lines under the dated one in OSPLOTM.LOG; none: no
  // OSPLOTM.LOG at all.
  std::vector<std::string> logged;
  friend void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }
};

const EventCase event_cases[] = {
    {"Written",
     Program::osplotm,
     std::nullopt,
     sample,
     "osplotm: the display files are written (errorlevel 0).",
     0,
     {}},
    {"WrittenWithWarnings",
     Program::osplotm,
     std::nullopt,
     with(sample, "GRAPHS.BBS", "@CLS@one\r\n@PAUSE@\r\nlost\r\n"),
     "osplotm: the display files are written (errorlevel 0).",
     0,
     {"osplotm: warning: the lines of GRAPHS.BBS from line 3 on"}},
    {"ConfigurationMissing",
     Program::osplotm,
     std::nullopt,
     with(sample, "OSPLOTM.CFG", ""),
     "osplotm: OSPLOTM.CFG or the display file is missing (errorlevel 1); see OSPLOTM.ERR and "
     "the end of OSPLOTM.LOG.",
     1,
     {"osplotm: no configuration: "}},
    {"OutputDirectoryMissing",
     Program::osplotm,
     std::nullopt,
     with(sample, "DISPLAY/", ""),
     "osplotm: the run failed (errorlevel 255); the report is in OSPLOTM.OUT, what to fix at the "
     "end of OSPLOTM.LOG.",
     255,
     {texts::diagnostic_start + texts::path_not_found + " "}},
    // 0xC0000005, an access violation: no `if errorlevel N` holds for it.
    {"Crashed",
     Program::crashing,
     std::nullopt,
     sample,
     "osplotm: osplotm.exe crashed or could not start (errorlevel -1073741819); the display files "
     "may be incomplete.",
     0x05,
     {"osplotm: osplotm.exe crashed or could not start (errorlevel -1073741819)"}},
    {"Stopped",
     Program::ending,
     128 + 2,
     sample,
     "osplotm: the run was stopped (errorlevel 130).",
     130,
     {"osplotm: the run was stopped (errorlevel 130)."}},
    {"EndedWithAnErrorlevelNotItsOwn",
     Program::ending,
     7,
     sample,
     "osplotm: osplotm.exe ended with errorlevel 7, not one of its own: the run did not finish.",
     7,
     {"osplotm: osplotm.exe ended with errorlevel 7"}},
    {"EndedWithAnErrorlevelAbove255",
     Program::ending,
     256 + 1,
     sample,
     "osplotm: osplotm.exe ended with errorlevel 257, not one of its own: the run did not finish.",
     1,
     {"osplotm: osplotm.exe ended with errorlevel 257"}},
    // cmd's errorlevel for a command it finds nowhere.
    {"NotStarted",
     Program::ending,
     9009,
     sample,
     "osplotm: osplotm.exe did not start (errorlevel 9009).",
     9009 & 0xFF,
     {"osplotm: osplotm.exe did not start (errorlevel 9009)."}},
    {"ProgramMissing",
     Program::none,
     std::nullopt,
     sample,
     "osplotm: osplotm.exe is not beside EVENT.BAT, so it did not start (errorlevel 9009).",
     9009 & 0xFF,
     {"osplotm: osplotm.exe is not beside EVENT.BAT"}},
};

class EventTest : public ::testing::TestWithParam<EventCase> {
 protected:
  ScratchDir scratch_;
};

TEST_P(EventTest, TellsTheOutcomeEndsWithItsErrorlevelAndDatesWhatItLogs) {
  const EventCase& c = GetParam();
  const fs::path folder = scratch_ / "OSPLOTM";
  make_folder(folder, c.program, c.setup);

  const Event event = run_event(folder, c.errorlevel);

  EXPECT_EQ(event.status, c.status);
  const std::vector<std::string> told = crlf_lines(event.told);
  ASSERT_EQ(told.size(), 1u) << event.told;
  EXPECT_EQ(told.front(), c.told);
  if (c.logged.empty()) {
    EXPECT_FALSE(fs::exists(folder / "OSPLOTM.LOG")) << read_file(folder / "OSPLOTM.LOG");
  } else {
    const std::vector<std::string> log = crlf_lines(read_file(folder / "OSPLOTM.LOG"));
    ASSERT_EQ(log.size(), c.logged.size() + 1) << read_file(folder / "OSPLOTM.LOG");
    EXPECT_TRUE(is_dated(log.front()));
    for (std::size_t line = 0; line < c.logged.size(); ++line) {
      EXPECT_TRUE(log[line + 1].starts_with(c.logged[line])) << log[line + 1];
    }
  }
  EXPECT_FALSE(fs::exists(folder / "OSPLOTM.TMP")) << "nothing of its own is left";
  if (c.status == 0) {
    EXPECT_TRUE(fs::exists(folder / "DISPLAY" / "OSPLOT1.BBS"));
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EventTest, ::testing::ValuesIn(event_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Night after night in one folder: each failing run adds its lines under
// its own dated line, after those of the nights before; a clean night adds
// nothing, and the last line is the last failure's.
TEST(EventNights, EachFailingRunAddsItsDatedLinesAndACleanOneNothing) {
  ScratchDir scratch;
  const fs::path folder = scratch / "OSPLOTM";
  make_folder(folder, Program::osplotm, with(sample, "OSPLOTM.CFG", ""));

  EXPECT_EQ(run_event(folder).status, 1);
  const std::string first_night = read_file(folder / "OSPLOTM.LOG");
  write_tree(folder, sample);
  EXPECT_EQ(run_event(folder).status, 0);
  EXPECT_EQ(read_file(folder / "OSPLOTM.LOG"), first_night) << "a clean run adds nothing";
  fs::remove_all(folder / "DISPLAY");
  EXPECT_EQ(run_event(folder).status, 255);

  const std::string log = read_file(folder / "OSPLOTM.LOG");
  ASSERT_TRUE(log.starts_with(first_night));
  const std::vector<std::string> lines = crlf_lines(log);
  ASSERT_EQ(lines.size(), 4u) << log;
  EXPECT_TRUE(is_dated(lines[0]));
  EXPECT_TRUE(lines[1].starts_with("osplotm: no configuration: ")) << lines[1];
  EXPECT_TRUE(is_dated(lines[2]));
  EXPECT_TRUE(lines[3].starts_with(texts::diagnostic_start + texts::path_not_found + " "))
      << lines[3];
}

}  // namespace
}  // namespace osplotm::test
