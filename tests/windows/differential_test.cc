// The Windows program beside the Linux one: every run of the end-to-end
// tables, made by the Linux osplotm and by osplotm.exe under Wine, each in
// a fresh copy of the run's tree with standard output into a file. The exit
// status, standard output and every file of the tree must be byte for byte
// the same, OSPLOTM.ERR but for its time and date. Standard error has the
// same lines: the warnings byte for byte, a failure's diagnostic up to its
// file (the paths, the host's reason and a short name are each host's own).
// The program's own texts (standard error, --check, --help, --version) end
// their lines in the host's line end: LF on Linux, CR LF on Windows; the
// panel's stream on standard output is the same bytes on both.
//
// A run that ends with the 5-second wait goes on a terminal of its own
// instead, standard error still into a file, and a key ends the wait: its
// status, standard error and files are compared, not its screen (Wine's
// console draws the cells with sequences of its own; console_test.cc
// compares those). One successful run keeps standard output into a file
// and sits through the wait on both hosts, so that the streams of a
// successful run are compared too.
//
// Wine keeps a C: of its own for Windows' files and gives the host's "/"
// the drive Z:, so the Windows run's configuration writes an absolute name's
// drive as Z: where the Linux run's writes C:; nothing else differs.
//
// Run by the windows test preset (see CMakeLists.txt), which says where the
// Windows program, the Wine runner and the prefix are:
// OSPLOTM_WINDOWS_BINARY, OSPLOTM_WINE_RUN, OSPLOTM_WINEPREFIX.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "cases/failing_runs.h"
#include "cases/successful_runs.h"
#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/log_stamp.h"
#include "support/pty_process.h"
#include "support/vterm_screen.h"

namespace osplotm::test {
namespace {

namespace fs = std::filesystem;

struct Scenario {
  std::string name;
  FileTree setup;
  const char* read_only = nullptr;
  // The configuration names the source and the output directory by their
  // full paths, drive first: each run's own tree, as its host reaches it.
  std::string absolute_source = "";
  std::string absolute_output = "";
  // Checked here for the runs that only this comparison makes (the tables'
  // own tests check theirs); -1 for none.
  int status = -1;
  // The run ends with the 5-second wait: on a terminal, a key ends it.
  bool on_terminal = false;
  friend void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
};

std::vector<Scenario> every_scenario() {
  std::vector<Scenario> scenarios;
  bool first = true;
  for (const auto& run : successful::runs()) {
    scenarios.push_back(
        {std::string("Successful") + run.name, run.setup, nullptr, "", "", -1, !first});
    first = false;
  }
  for (const auto& run : failing::runs()) {
    scenarios.push_back({std::string("Failing") + run.name, run.setup, run.read_only});
  }
  const FileTree graphs = {{"GRAPHS.BBS", three_screens}, {"OUT/", ""}};
  scenarios.push_back({"AbsoluteNames", graphs, nullptr, "GRAPHS.BBS", "OUT", 0, true});
  scenarios.push_back({"AbsoluteNamesMissingSource", graphs, nullptr, "NONE.BBS", "OUT", 1});
  scenarios.push_back(
      {"AbsoluteNamesMissingDirectory", graphs, nullptr, "GRAPHS.BBS", "NOWHERE", 255});
  return scenarios;
}

// The same configuration for the Windows run: a line that starts with the
// drive C: starts with Z: instead.
std::string for_windows(const std::string& configuration) {
  static const std::regex drive_c(R"((^|\r\n?)[Cc]:)");
  return std::regex_replace(configuration, drive_c, "$1Z:");
}

std::string required_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set: run through the windows preset");
  }
  return value;
}

struct Started {
  pid_t child;
  fs::path output;
  fs::path errors;
};

// Starts `program` in `directory`, without a controlling terminal, standard
// input /dev/null, standard output and standard error into files beside the
// directory.
Started start(const std::vector<std::string>& program, const fs::path& directory) {
  const fs::path output = directory.parent_path() / (directory.filename().string() + ".stdout");
  const fs::path errors_path =
      directory.parent_path() / (directory.filename().string() + ".stderr");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    const int input = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || out < 0 || errors < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : program)
      arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  return {child, output, errors_path};
}

struct Finished {
  int status = -1;
  std::string output;
  std::vector<std::string> errors;  // the lines osplotm wrote, not Wine's own
};

// Each host's line end for the program's own texts.
enum class LineEnd { lf, crlf };

// The lines of `text`, each without its line end. Each must end in `end`,
// the last one too; a line that does not is a failure of the calling test.
std::vector<std::string> lines_of(const std::string& text, LineEnd end) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t lf = text.find('\n', at);
    std::string line = text.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
    const bool cr = line.ends_with('\r');
    if (cr) line.pop_back();
    if (lf == std::string::npos || cr != (end == LineEnd::crlf) ||
        line.find('\r') != std::string::npos) {
      ADD_FAILURE() << "not ended in " << (end == LineEnd::crlf ? "CR LF" : "LF") << ": \""
                    << text.substr(at, lf == std::string::npos ? std::string::npos : lf + 1 - at)
                    << "\"";
    }
    lines.push_back(std::move(line));
    at = lf == std::string::npos ? text.size() : lf + 1;
  }
  return lines;
}

// The lines of standard error that osplotm wrote, each checked for its
// line end: Wine may add lines of its own ("0024:fixme:..."), ended in LF.
std::vector<std::string> program_lines(const std::string& errors, LineEnd end) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < errors.size()) {
    const std::size_t lf = errors.find('\n', at);
    const std::string line =
        errors.substr(at, lf == std::string::npos ? std::string::npos : lf + 1 - at);
    if (line.starts_with(texts::diagnostic_start)) {
      for (std::string& told : lines_of(line, end)) lines.push_back(std::move(told));
    }
    at = lf == std::string::npos ? errors.size() : lf + 1;
  }
  return lines;
}

// Runs `program` in `directory` on a terminal of its own, standard error into
// a file beside the directory, and types a key every 100 ms once the run
// shows that it is done, until it has ended: a key typed before the wait
// began does not count. `end` is the line end of its host.
Finished finish_on_terminal(const std::vector<std::string>& program, const fs::path& directory,
                            LineEnd end) {
  const fs::path errors_path =
      directory.parent_path() / (directory.filename().string() + ".stderr");
  PtyProcess run(
      [&] {
        const int errors = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0) return 126;
        std::vector<char*> arguments;
        for (const std::string& argument : program)
          arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        ::execv(arguments[0], arguments.data());
        return 127;
      },
      {directory, false});
  const auto done = [](const std::string& output) {
    return screen_shows(output, texts::success_message);
  };
  Finished finished;
  if (run.read_until(done, std::chrono::seconds(60))) {
    for (int attempt = 0; attempt < 200 && run.running(); ++attempt) {
      run.send("x");
      if (run.wait_for_exit(std::chrono::milliseconds(100))) break;
    }
  }
  finished.status = run.wait(std::chrono::seconds(60));
  finished.errors = program_lines(read_file(errors_path), end);
  fs::remove(errors_path);
  return finished;
}

// A diagnostic up to the file it names; a warning whole.
std::string host_free_part(const std::string& line) {
  if (line.starts_with(texts::warning_start)) return line;
  return line.substr(0, line.find(": ", texts::diagnostic_start.size()));
}

// The run's end; `end` is the line end of its host.
Finished finish(const Started& started, LineEnd end) {
  int wait_status = 0;
  while (::waitpid(started.child, &wait_status, 0) < 0) {
  }
  Finished finished;
  finished.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  finished.output = read_file(started.output);
  finished.errors = program_lines(read_file(started.errors), end);
  fs::remove(started.output);
  fs::remove(started.errors);
  return finished;
}

// A fresh directory whose full path is a DOS path too (/tmp/DF123456), so
// that a configuration can name it.
class DosNamedDir {
 public:
  DosNamedDir() {
    static std::mt19937 names{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const fs::path candidate =
          fs::path("/tmp") / ("DF" + std::to_string(100000 + names() % 900000));
      std::error_code failure;
      if (fs::create_directory(candidate, failure)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot make a directory in /tmp");
  }
  ~DosNamedDir() {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  DosNamedDir(const DosNamedDir&) = delete;
  DosNamedDir& operator=(const DosNamedDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// The DOS spelling of an absolute host path on `drive`: "/tmp/DF1/LINUX"
// gives "C:\TMP\DF1\LINUX".
std::string dos_path(char drive, const fs::path& host) {
  std::string dos(1, drive);
  dos += ':';
  for (const auto& part : host.relative_path()) {
    dos += '\\';
    for (const char c : part.string())
      dos += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return dos;
}

class HostsAgree : public ::testing::TestWithParam<Scenario> {
 protected:
  DosNamedDir scratch_;
};

TEST_P(HostsAgree, StatusOutputAndEveryFileAreTheSame) {
  const Scenario& scenario = GetParam();
  const std::string windows_binary = required_environment("OSPLOTM_WINDOWS_BINARY");
  const std::string wine_run = required_environment("OSPLOTM_WINE_RUN");
  required_environment("OSPLOTM_WINEPREFIX");

  const fs::path linux_tree = scratch_ / "LINUX";
  const fs::path windows_tree = scratch_ / "WINDOWS";
  FileTree linux_setup = scenario.setup;
  FileTree windows_setup = scenario.setup;
  if (!scenario.absolute_source.empty()) {
    linux_setup["OSPLOTM.CFG"] = dos_path('C', linux_tree / scenario.absolute_source) + "\r\n" +
                                 dos_path('C', linux_tree / scenario.absolute_output) + "\r\n";
    // The Windows run names its own tree, in the Linux run's spelling first.
    windows_setup["OSPLOTM.CFG"] = dos_path('C', windows_tree / scenario.absolute_source) + "\r\n" +
                                   dos_path('C', windows_tree / scenario.absolute_output) + "\r\n";
  }
  if (windows_setup.contains("OSPLOTM.CFG")) {
    windows_setup["OSPLOTM.CFG"] = for_windows(windows_setup["OSPLOTM.CFG"]);
  }
  fs::create_directories(linux_tree);
  fs::create_directories(windows_tree);
  write_tree(linux_tree, linux_setup);
  write_tree(windows_tree, windows_setup);
  if (scenario.read_only) {
    make_read_only(linux_tree / scenario.read_only);
    make_read_only(windows_tree / scenario.read_only);
  }

  Finished on_linux;
  Finished on_windows;
  if (scenario.on_terminal) {
    on_linux = finish_on_terminal({OSPLOTM_BINARY}, linux_tree, LineEnd::lf);
    on_windows = finish_on_terminal({wine_run, windows_binary}, windows_tree, LineEnd::crlf);
  } else {
    // Both at once: each may pay the 5-second wait.
    const Started linux_started = start({OSPLOTM_BINARY}, linux_tree);
    const Started windows_started = start({wine_run, windows_binary}, windows_tree);
    on_linux = finish(linux_started, LineEnd::lf);
    on_windows = finish(windows_started, LineEnd::crlf);
  }

  if (scenario.status >= 0) {
    EXPECT_EQ(on_linux.status, scenario.status);
  }
  EXPECT_EQ(on_windows.status, on_linux.status);
  EXPECT_EQ(on_windows.output, on_linux.output);
  ASSERT_EQ(on_windows.errors.size(), on_linux.errors.size());
  for (std::size_t line = 0; line < on_linux.errors.size(); ++line) {
    EXPECT_EQ(host_free_part(on_windows.errors[line]), host_free_part(on_linux.errors[line]));
  }
  FileTree linux_files = read_tree(linux_tree);
  FileTree windows_files = read_tree(windows_tree);
  for (FileTree* files : {&linux_files, &windows_files}) {
    if (files->contains("OSPLOTM.ERR")) {
      (*files)["OSPLOTM.ERR"] = without_time_and_date(files->at("OSPLOTM.ERR"));
    }
  }
  // Each configuration as it was written; then they differ as written.
  if (windows_files.contains("OSPLOTM.CFG") && linux_files.contains("OSPLOTM.CFG")) {
    EXPECT_EQ(windows_files["OSPLOTM.CFG"], windows_setup["OSPLOTM.CFG"]);
    EXPECT_EQ(linux_files["OSPLOTM.CFG"], linux_setup["OSPLOTM.CFG"]);
    windows_files.erase("OSPLOTM.CFG");
    linux_files.erase("OSPLOTM.CFG");
  }
  EXPECT_EQ(windows_files, linux_files);
}

INSTANTIATE_TEST_SUITE_P(EndToEndTable, HostsAgree, ::testing::ValuesIn(every_scenario()),
                         [](const auto& info) { return info.param.name; });

// What the Windows program's diagnostics say of their own: Windows' reason
// (FormatMessage, not the C library's words), Windows' own fix first, the
// drives there are and, for a directory or a file whose name is no DOS
// name, its short name, which reaches it.
struct WindowsDiagnostic {
  const char* name;
  FileTree setup;
  int status;
  std::vector<std::string> words;
  const char* read_only = nullptr;
  friend void PrintTo(const WindowsDiagnostic& run, std::ostream* out) { *out << run.name; }
};

const std::string two_screens = "@CLS@a\r\n@PAUSE@\r\n@CLS@b\r\n@PAUSE@\r\n";

const WindowsDiagnostic windows_diagnostics[] = {
    {"OutputDirectoryMissing",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nNOWHERE\r\n"}, {"GRAPHS.BBS", two_screens}},
     255,
     {texts::path_not_found + " writing the output file OSPLOT1.BBS", "no NOWHERE in Z:\\",
      "create the directory NOWHERE"}},
    {"SourceInADirectoryOfALongSpacedName",
     {{"OSPLOTM.CFG", "Wildcat Stats\\Graphs.bbs\r\nOUT\r\n"},
      {"Wildcat Stats/Graphs.bbs", two_screens},
      {"OUT/", ""}},
     1,
     {"no source file", "\"Wildcat Stats\" holds a space; its short name is "}},
    {"OutputDirectoryOfTenCharacters",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nDISPLAYFILES\r\n"},
      {"GRAPHS.BBS", two_screens},
      {"DISPLAYFILES/", ""}},
     255,
     {"DISPLAYFILES is longer than 8 characters; its short name is "}},
    {"SourceOfALongSpacedName",
     {{"OSPLOTM.CFG", "Graph Statistics.bbs\r\nOUT\r\n"},
      {"Graph Statistics.bbs", two_screens},
      {"OUT/", ""}},
     255,
     {"Bad file name", "\"Graph Statistics.bbs\" holds a space; its short name is "}},
    {"ReadOnlyOutputFile",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
      {"GRAPHS.BBS", two_screens},
      {"OUT/", ""},
      {"OUT/OSPLOT2.BBS", "older\r\n"}},
     255,
     {"the file is read-only, make it writable (attrib -r Z:\\", "; on Linux chmod u+w)"},
     "OUT/OSPLOT2.BBS"},
    {"OutputDirectoryOnANetworkPath",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\n\\\\server\\bbs\\DISPLAY\r\n"}, {"GRAPHS.BBS", two_screens}},
     255,
     {texts::path_not_found, "\\\\server\\bbs is a network path",
      "map a drive letter to the share (net use "}},
    {"OutputDirectoryOnAMissingDrive",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nQ:\\DISPLAY\r\n"}, {"GRAPHS.BBS", two_screens}},
     255,
     {"Device unavailable",
      "there is no drive Q: here (the drives are C:", " Z:): name a path on one of them"}},
};

class WindowsDiagnosticTest : public ::testing::TestWithParam<WindowsDiagnostic> {
 protected:
  DosNamedDir scratch_;
};

TEST_P(WindowsDiagnosticTest, GivesWindowsReasonAndTheShortNameThatReachesTheFile) {
  const WindowsDiagnostic& run = GetParam();
  const std::string windows_binary = required_environment("OSPLOTM_WINDOWS_BINARY");
  const std::string wine_run = required_environment("OSPLOTM_WINE_RUN");
  required_environment("OSPLOTM_WINEPREFIX");
  const fs::path tree = scratch_ / "WINDOWS";
  fs::create_directories(tree);
  write_tree(tree, run.setup);
  if (run.read_only) make_read_only(tree / run.read_only);

  const Finished finished = finish(start({wine_run, windows_binary}, tree), LineEnd::crlf);

  EXPECT_EQ(finished.status, run.status);
  ASSERT_EQ(finished.errors.size(), 1u);
  const std::string& line = finished.errors.front();
  for (const std::string& word : run.words) {
    EXPECT_NE(line.find(word), std::string::npos) << "'" << word << "' not in: " << line;
  }
  // Windows' words for the reason, not the C library's, nor a bare code.
  EXPECT_EQ(line.find("No such file or directory"), std::string::npos) << line;
  EXPECT_EQ(line.find("Windows error"), std::string::npos) << line;

  // The short name the hint gives reaches the directory.
  const auto named = line.find("its short name is ");
  if (named == std::string::npos) return;
  const std::size_t from = named + std::string_view("its short name is ").size();
  const std::string short_name = line.substr(from, line.find(',', from) - from);
  FileTree fixed = run.setup;
  std::string configuration = fixed["OSPLOTM.CFG"];
  for (const char* long_name : {"Wildcat Stats", "DISPLAYFILES", "Graph Statistics.bbs"}) {
    if (const auto at = configuration.find(long_name); at != std::string::npos) {
      configuration.replace(at, std::string_view(long_name).size(), short_name);
    }
  }
  write_tree(tree, {{"OSPLOTM.CFG", configuration}});
  fs::remove(tree / "OSPLOTM.ERR");
  // It splits, so it ends with the wait: on a terminal, a key ends it.
  const Finished again = finish_on_terminal({wine_run, windows_binary}, tree, LineEnd::crlf);
  EXPECT_EQ(again.status, 0) << configuration;
  EXPECT_TRUE(again.errors.empty());
}

// One setup in a tree for each host, beside each other in `scratch`, and
// each host's program run in its own with `arguments`.
struct BothRuns {
  fs::path linux_tree;
  fs::path windows_tree;
  Finished on_linux;
  Finished on_windows;
};
BothRuns run_on_both_hosts(const fs::path& scratch, const FileTree& setup,
                           const std::vector<std::string>& arguments) {
  const std::string windows_binary = required_environment("OSPLOTM_WINDOWS_BINARY");
  const std::string wine_run = required_environment("OSPLOTM_WINE_RUN");
  required_environment("OSPLOTM_WINEPREFIX");
  BothRuns runs{scratch / "LINUX", scratch / "WINDOWS", {}, {}};
  for (const fs::path& tree : {runs.linux_tree, runs.windows_tree}) {
    fs::create_directories(tree);
    write_tree(tree, setup);
  }
  std::vector<std::string> on_linux{OSPLOTM_BINARY};
  std::vector<std::string> on_windows{wine_run, windows_binary};
  on_linux.insert(on_linux.end(), arguments.begin(), arguments.end());
  on_windows.insert(on_windows.end(), arguments.begin(), arguments.end());
  runs.on_linux = finish(start(on_linux, runs.linux_tree), LineEnd::lf);
  runs.on_windows = finish(start(on_windows, runs.windows_tree), LineEnd::crlf);
  return runs;
}

// osplotm.exe --check prints the plan osplotm --check prints: the same
// lines, but for the paths of the source and the output directory, the same
// outcome and status; neither changes a file.
TEST(CheckOnBothHosts, PrintsTheSamePlanAndChangesNothing) {
  DosNamedDir scratch;
  const FileTree setup = {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
                          {"GRAPHS.BBS", "@CLS@a\r\n@PAUSE@\r\n@CLS@b\r\n@CLS@c\r\n@PAUSE@\r\n"},
                          {"OUT/", ""},
                          {"OUT/OSPLOT5.BBS", "older\r\n"}};
  const auto [linux_tree, windows_tree, on_linux, on_windows] =
      run_on_both_hosts(scratch.path(), setup, {"--check"});

  EXPECT_EQ(on_linux.status, 1);
  EXPECT_EQ(on_windows.status, on_linux.status);
  // Line by line; the two with a path up to their " = ".
  const std::vector<std::string> linux_lines = program_lines(on_linux.output, LineEnd::lf);
  const std::vector<std::string> windows_lines = lines_of(on_windows.output, LineEnd::crlf);
  const std::vector<std::string> linux_all = lines_of(on_linux.output, LineEnd::lf);
  ASSERT_EQ(windows_lines.size(), linux_all.size()) << on_windows.output;
  ASSERT_EQ(linux_all.size(), 8u) << on_linux.output;  // the outcome last
  for (std::size_t line = 0; line < linux_all.size(); ++line) {
    const std::string& linux_line = linux_all[line];
    const std::string& windows_line = windows_lines[line];
    EXPECT_EQ(windows_line.substr(0, windows_line.find(" = ")),
              linux_line.substr(0, linux_line.find(" = ")));
  }
  EXPECT_EQ(linux_lines.size(), 2u) << "two warnings";
  EXPECT_EQ(read_tree(linux_tree), setup);
  EXPECT_EQ(read_tree(windows_tree), setup);
}

// --show to a file and --html: the screens' text and the page byte for
// byte the same but for each host's line end; a file that cannot be read, the same line up to the
// host's reason. And the screen warnings of --check, the same lines.
struct ScreensCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  friend void PrintTo(const ScreensCase& c, std::ostream* out) { *out << c.name; }
};

class ScreensOnBothHosts : public ::testing::TestWithParam<ScreensCase> {};

TEST_P(ScreensOnBothHosts, WriteTheSameBytes) {
  const ScreensCase& c = GetParam();
  const std::string windows_binary = required_environment("OSPLOTM_WINDOWS_BINARY");
  const std::string wine_run = required_environment("OSPLOTM_WINE_RUN");
  required_environment("OSPLOTM_WINEPREFIX");
  DosNamedDir scratch;
  const FileTree setup = {
      {"GRAPHS.BBS", read_file(fs::path(OSPLOTM_SOURCE_DIR) / "examples" / "GRAPHS.BBS")},
      {"CODES.BBS", "@CLS@@1F@<&>\x01\xdb\tTAB\nLF@9C@blink@USER@\x1b[5;10H\x1b[1;33mESC\r\n" +
                        std::string(85, '=') + "@PAUSE@\r\n@CLS@two\x1a" + "SAUCE00"}};
  const fs::path linux_tree = scratch / "LINUX";
  const fs::path windows_tree = scratch / "WINDOWS";
  for (const fs::path& tree : {linux_tree, windows_tree}) {
    fs::create_directories(tree);
    write_tree(tree, setup);
  }
  std::vector<std::string> on_linux_command = {OSPLOTM_BINARY};
  std::vector<std::string> on_windows_command = {wine_run, windows_binary};
  for (const std::string& argument : c.arguments) {
    on_linux_command.push_back(argument);
    on_windows_command.push_back(argument);
  }
  const Finished on_linux = finish(start(on_linux_command, linux_tree), LineEnd::lf);
  const Finished on_windows = finish(start(on_windows_command, windows_tree), LineEnd::crlf);

  EXPECT_EQ(on_linux.status, c.status);
  EXPECT_EQ(on_windows.status, on_linux.status);
  // Each line in the host's own line end, as every text of osplotm's.
  std::string linux_in_crlf;
  for (const char byte : on_linux.output) {
    if (byte == '\n') linux_in_crlf += '\r';
    linux_in_crlf += byte;
  }
  EXPECT_EQ(on_windows.output, linux_in_crlf);
  if (c.status == 0) {
    EXPECT_FALSE(on_linux.output.empty());
  }
  ASSERT_EQ(on_windows.errors.size(), on_linux.errors.size());
  for (std::size_t line = 0; line < on_linux.errors.size(); ++line) {
    const std::string& linux_line = on_linux.errors[line];
    EXPECT_EQ(on_windows.errors[line].substr(0, linux_line.find("': ")),
              linux_line.substr(0, linux_line.find("': ")));
  }
  EXPECT_EQ(read_tree(linux_tree), setup);
  EXPECT_EQ(read_tree(windows_tree), setup);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ScreensOnBothHosts,
    ::testing::Values(ScreensCase{"ShowTheSample", {"--show", "GRAPHS.BBS"}, 0},
                      ScreensCase{"ShowTwoFiles", {"--show", "CODES.BBS", "GRAPHS.BBS"}, 0},
                      ScreensCase{"HtmlOfTwoFiles", {"--html", "GRAPHS.BBS", "CODES.BBS"}, 0},
                      ScreensCase{"HtmlOfAPattern", {"--html", "*.bbs"}, 0},
                      ScreensCase{"AMissingFile", {"--show", "NONE.BBS"}, 1},
                      ScreensCase{"APatternThatMatchesNothing", {"--show", "NONE*.BBS"}, 1},
                      ScreensCase{"NoFile", {"--html"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckOnBothHosts, TellsTheSameScreenWarnings) {
  DosNamedDir scratch;
  std::string tall = "@CLS@\r\n";
  for (int row = 1; row <= 24; ++row) tall += "row\r\n";
  const FileTree setup = {
      {"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
      {"GRAPHS.BBS", tall + "@O7@\xe2\x94\x80@PAUSE@\r\n\x1a" + "SAUCE00" + std::string(121, ' ')},
      {"OUT/", ""}};
  const auto [linux_tree, windows_tree, on_linux, on_windows] =
      run_on_both_hosts(scratch.path(), setup, {"--check"});
  EXPECT_EQ(on_linux.status, 1);
  EXPECT_EQ(on_windows.status, 1);
  const std::vector<std::string> linux_warnings = program_lines(on_linux.output, LineEnd::lf);
  EXPECT_EQ(linux_warnings.size(), 4u) << on_linux.output;
  EXPECT_EQ(program_lines(on_windows.output, LineEnd::crlf), linux_warnings);
}

// --help and --version: the same lines on both hosts, each in its host's
// line end; the help's last line names each host's own documentation, the
// version's licence line each package's own file.
TEST(AnsweredOptionsOnBothHosts, TheSameLinesInEachHostsLineEnd) {
  const std::string windows_binary = required_environment("OSPLOTM_WINDOWS_BINARY");
  const std::string wine_run = required_environment("OSPLOTM_WINE_RUN");
  required_environment("OSPLOTM_WINEPREFIX");
  DosNamedDir scratch;
  fs::create_directories(scratch / "LINUX");
  fs::create_directories(scratch / "WINDOWS");
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const Finished on_linux =
        finish(start({OSPLOTM_BINARY, option}, scratch / "LINUX"), LineEnd::lf);
    const Finished on_windows =
        finish(start({wine_run, windows_binary, option}, scratch / "WINDOWS"), LineEnd::crlf);
    EXPECT_EQ(on_linux.status, 0);
    EXPECT_EQ(on_windows.status, 0);
    const std::vector<std::string> linux_lines = lines_of(on_linux.output, LineEnd::lf);
    const std::vector<std::string> windows_lines = lines_of(on_windows.output, LineEnd::crlf);
    ASSERT_EQ(windows_lines.size(), linux_lines.size()) << on_windows.output;
    ASSERT_GE(linux_lines.size(), 2u);
    const std::size_t same = std::string_view(option) == "--help" ? linux_lines.size() - 1 : 1;
    for (std::size_t line = 0; line < same; ++line) {
      EXPECT_EQ(windows_lines[line], linux_lines[line]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, WindowsDiagnosticTest, ::testing::ValuesIn(windows_diagnostics),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::test
