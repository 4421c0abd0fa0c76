// Real host conditions met by a whole run, each produced for real in the run
// directory or in the child that runs the program: a read-only display file,
// a directory or a link to /dev/full where a display file or the log is to
// be written, a file where the output directory should be, a lowered limit
// of open files, a removed working directory, one deeper than a full path
// can hold, an unknown drive, a name the rules refuse. Each ends with its
// report and status 255 (the log faults after the failure notice), and the
// run directory afterwards holds exactly what the table says.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>

#include "cases/display_file_model.h"
#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/reliability_child_run.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

namespace fs = std::filesystem;

const std::string configuration = "GRAPHS.BBS\r\nOUT\r\n";
const std::string old_log = "an older entry\r\n";

// The run directory as the test reads it back: links as "-> target" rather
// than what they lead to (/dev/full reads as endless zeros).
FileTree read_directory(const fs::path& root) {
  FileTree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = it->path().lexically_relative(root).string();
    if (it->is_symlink()) {
      tree[relative] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[relative + "/"] = "";
    } else {
      tree[relative] = read_file(it->path());
    }
  }
  return tree;
}

std::string screen(int n) {
  return expected_split(three_screens).files.at(static_cast<std::size_t>(n - 1));
}

struct HostFault {
  const char* name;
  FileTree setup;  // "-> /dev/full" makes a link
  std::function<void()> in_child = [] {};
  std::string message;    // the report's text
  FileTree changes = {};  // the entries that differ afterwards
  const char* read_only = nullptr;
  friend void PrintTo(const HostFault& fault, std::ostream* out) { *out << fault.name; }
};

FileTree split_run(FileTree extra = {}) {
  FileTree tree = {{"OSPLOTM.CFG", configuration},
                   {"GRAPHS.BBS", three_screens},
                   {"OSPLOTM.ERR", old_log},
                   {"OUT/", ""}};
  for (auto& [name, bytes] : extra) tree[name] = bytes;
  return tree;
}

// Allows exactly one more open file: enough for the source, not for an
// output file beside it.
void one_more_open_file() {
  const int lowest_free = ::dup(0);
  ::close(lowest_free);
  const rlimit limit{static_cast<rlim_t>(lowest_free + 1), static_cast<rlim_t>(lowest_free + 1)};
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

void in_a_removed_directory() {
  if (::mkdir("GONE", 0700) != 0 || ::chdir("GONE") != 0 || ::rmdir("../GONE") != 0) ::_exit(120);
}

// A working directory whose full DOS path alone is 130 characters.
void in_a_directory_too_deep() {
  std::string here = fs::current_path().string();
  while (here.size() < 130) {
    here += "/" + std::string(std::min<std::size_t>(130 - here.size(), 8), 'D');
    if (::mkdir(here.c_str(), 0700) != 0) ::_exit(120);
  }
  if (::chdir(here.c_str()) != 0) ::_exit(120);
}

const HostFault faults[] = {
    {.name = "ReadOnlySecondFile",
     .setup = split_run({{"OUT/OSPLOT2.BBS", "older\r\n"}}),
     .message = texts::path_file_access_error,
     .changes = {{"OUT/OSPLOT1.BBS", screen(1)}},
     .read_only = "OUT/OSPLOT2.BBS"},
    {.name = "DirectoryForTheSecondFile",
     .setup = split_run({{"OUT/OSPLOT2.BBS/", ""}}),
     .message = texts::path_file_access_error,
     .changes = {{"OUT/OSPLOT1.BBS", screen(1)}}},
    {.name = "SecondFileALinkToDevFull",
     .setup = split_run({{"OUT/OSPLOT2.BBS", "-> /dev/full"}}),
     .message = texts::disk_full,
     .changes = {{"OUT/OSPLOT1.BBS", screen(1)}}},
    {.name = "OutputDirectoryIsAFile",
     .setup = split_run({{"OSPLOTM.CFG", "GRAPHS.BBS\r\nGRAPHS.BBS\r\n"}}),
     .message = texts::path_not_found},
    {.name = "NoHandleForTheOutputFile",
     .setup = split_run(),
     .in_child = one_more_open_file,
     .message = texts::too_many_files},
    {.name = "WorkingDirectoryRemoved",
     .setup = split_run(),
     .in_child = in_a_removed_directory,
     .message = texts::device_unavailable},
    {.name = "WorkingDirectoryTooDeep",
     .setup = split_run(),
     .in_child = in_a_directory_too_deep,
     .message = texts::bad_file_name},
    {.name = "UnknownDrive",
     .setup = split_run({{"OSPLOTM.CFG", "D:\\STATS\\GRAPHS.BBS\r\nOUT\r\n"}}),
     .message = texts::device_unavailable},
    {.name = "RefusedName",
     .setup = split_run({{"OSPLOTM.CFG", "GRAPHS+1.BBS\r\nOUT\r\n"}}),
     .message = texts::bad_file_name},
    {.name = "ReadOnlyLog",
     .setup = {{"GRAPHS.BBS", three_screens}, {"OSPLOTM.ERR", old_log}},
     .message = texts::path_file_access_error,
     .read_only = "OSPLOTM.ERR"},
    {.name = "LogALinkToDevFull",
     .setup = {{"GRAPHS.BBS", three_screens}, {"OSPLOTM.ERR", "-> /dev/full"}},
     .message = texts::disk_full},
    {.name = "LogADirectory",
     .setup = {{"OSPLOTM.CFG", "NONE.BBS\r\nOUT\r\n"}, {"OSPLOTM.ERR/", ""}},
     .message = texts::path_file_access_error},
};

std::string escaped(const std::string& literal) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(literal, special, R"(\$&)");
}

class HostFaults : public ::testing::TestWithParam<HostFault> {};

TEST_P(HostFaults, EndWithTheirReportAndLeaveTheFilesAsTheTableSays) {
  const HostFault& fault = GetParam();
  ScratchDir directory;
  FileTree plain = fault.setup;
  std::erase_if(plain, [](const auto& entry) { return entry.second.starts_with("-> "); });
  write_tree(directory.path(), plain);
  for (const auto& [name, bytes] : fault.setup) {
    if (bytes.starts_with("-> ")) fs::create_symlink(bytes.substr(3), directory / name);
  }
  if (fault.read_only) make_read_only(directory / fault.read_only);

  const ChildRun run = run_program_in_child(directory.path(), [&](auto&) { fault.in_child(); });

  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(std::regex_search(
      run.output, std::regex(escaped("\r\n" + fault.message + texts::in_module_at_address) +
                             "[0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
      << run.output.substr(run.output.size() > 120 ? run.output.size() - 120 : 0);

  FileTree expected = fault.setup;
  for (const auto& [name, bytes] : fault.changes) expected[name] = bytes;
  // The failure notice removes the empty configuration the probe made.
  if (!fault.setup.contains("OSPLOTM.CFG")) expected.erase("OSPLOTM.CFG");
  FileTree files = read_directory(directory.path());
  for (auto it = files.begin(); it != files.end();) {
    // What the child made to stand in (the deep directories) is no concern.
    it = it->first.starts_with("DDDD") ? files.erase(it) : std::next(it);
  }
  EXPECT_EQ(files, expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, HostFaults, ::testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::test
