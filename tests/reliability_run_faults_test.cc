// The whole run under host faults: every call of every kind that a run makes
// (opens, reads, writes, closes, lookups, listings, the working directory,
// removal) is made to fail in turn, once, in a child running the program.
// Whatever fails while the run reads or writes, it ends with the numbered
// report and status 255; a failure once every screen is written (the look
// for an earlier run's files) ends it as without the fault, status 0, with a
// warning that the look failed;
// the source display file and the configuration are unchanged; the log is
// only ever added to; every byte the host took stays in its file; every
// output file holds the start of its screen, in whole lines but for the
// bytes a full disk cut; earlier output files are complete; files the run
// did not reach are as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cases/display_file_model.h"
#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/reliability_child_run.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

using platform::FileSystemCall;
namespace fs = std::filesystem;

constexpr std::array<const char*, platform::file_system_calls> call_names = {"current_directory",
                                                                             "list_directory",
                                                                             "status",
                                                                             "open",
                                                                             "can_open",
                                                                             "file_status",
                                                                             "read",
                                                                             "write",
                                                                             "seek",
                                                                             "close",
                                                                             "remove",
                                                                             "can_remove"};

// Lines of 510 characters: with their CR LF each fills the 512-byte buffer
// exactly, so every write to the host carries whole lines.
std::string line_of(const std::string& text) {
  return text + std::string(510 - text.size(), '.') + "\r\n";
}

const std::string source = line_of("@CLS@ Callers") + line_of("\xDB\xDB\xDB") + line_of("@PAUSE@") +
                           line_of("@CLS@ Uploads") + line_of("\xB1\xB1") + line_of("@PAUSE@") +
                           line_of("@CLS@ Downloads") + line_of("@PAUSE@");
const std::string configuration = "GRAPHS.BBS\r\nOUT\r\n";
const std::string older_log = log_separator + texts::no_source("OLD.BBS") + "\r\n" + log_separator;
const std::string left_by_an_earlier_run = "from an earlier run\r\n";

// The run directory: OSPLOT3.BBS and OSPLOT9.BBS are there from an earlier
// run; the run rewrites the one and leaves the other.
FileTree splitting_run() {
  return {{"OSPLOTM.CFG", configuration},
          {"GRAPHS.BBS", source},
          {"OSPLOTM.ERR", older_log},
          {"OUT/", ""},
          {"OUT/OSPLOT3.BBS", left_by_an_earlier_run},
          {"OUT/OSPLOT9.BBS", left_by_an_earlier_run}};
}

std::string log_entry(const std::string& message) {
  return message + "\r\nTime: 00:00:00    Date: 01-01-2000\r\n" + log_separator;
}

struct Scenario {
  const char* name;
  FileTree setup;
  int clean_status;         // without a fault
  std::string log_message;  // for the foreseen failures
  friend void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
};

const Scenario scenarios[] = {
    {"Split", splitting_run(), 0, ""},
    {"NoConfiguration",
     {{"GRAPHS.BBS", source}, {"OSPLOTM.ERR", older_log}},
     1,
     texts::no_configuration},
    {"NoSource",
     {{"OSPLOTM.CFG", "NONE.BBS\r\nOUT\r\n"}, {"OSPLOTM.ERR", older_log}, {"OUT/", ""}},
     1,
     texts::no_source("NONE.BBS")},
};

std::string escaped(const std::string& literal) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(literal, special, R"(\$&)");
}

bool ends_with_report(const std::string& output, const std::string& message) {
  static const std::string location = "[0-9A-F]{4}:[0-9A-F]{4}\r\n$";
  return std::regex_search(
      output, std::regex(escaped("\r\n" + message + texts::in_module_at_address) + location));
}

bool is_prefix(const std::string& part, const std::string& whole) {
  return whole.compare(0, part.size(), part) == 0 && part.size() <= whole.size();
}

struct Fault {
  FileSystemCall call;
  platform::HostError host_error;  // 0: a short write of 100 bytes
  int after;
  std::string message;
  std::string what() const {
    return std::string(call_names[static_cast<std::size_t>(call)]) + " #" +
           std::to_string(after + 1) +
           (host_error == 0 ? " short" : " errno " + std::to_string(host_error));
  }
};

// What one fault may leave, checked against what a run without it leaves.
void check_run_with_fault(const Scenario& scenario, const Fault& fault, const FileTree& clean) {
  SCOPED_TRACE(fault.what());
  ScratchDir directory;
  write_tree(directory.path(), scenario.setup);
  const ChildRun run = run_program_in_child(directory.path(), [&](auto& faulty) {
    if (fault.host_error == 0) {
      faulty.shorten_write(100, fault.after);
    } else {
      faulty.fail(fault.call, fault.host_error, fault.after);
    }
  });
  ASSERT_TRUE(run.fault_met);
  if (run.status == 0 && scenario.clean_status == 0) {
    // Met after the last screen: the run's files are the clean run's.
    EXPECT_TRUE(fault.call == FileSystemCall::list_directory ||
                fault.call == FileSystemCall::status ||
                fault.call == FileSystemCall::current_directory);
    EXPECT_EQ(read_tree(directory.path()), clean);
    return;
  }
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(ends_with_report(run.output, fault.message))
      << run.output.substr(run.output.size() > 120 ? run.output.size() - 120 : 0);

  FileTree files = read_tree(directory.path());
  // Never changed: the source, the configuration (but that the probe may
  // have made a missing one, empty, and the failure notice removed it).
  if (scenario.setup.contains("GRAPHS.BBS")) {
    EXPECT_EQ(files["GRAPHS.BBS"], source);
  }
  if (scenario.setup.contains("OSPLOTM.CFG")) {
    EXPECT_EQ(files["OSPLOTM.CFG"], scenario.setup.at("OSPLOTM.CFG"));
  } else if (files.contains("OSPLOTM.CFG")) {
    EXPECT_EQ(files["OSPLOTM.CFG"], "");
  }
  // The log: the old entries, then the new one whole or not at all (a
  // failed append is cut back).
  const std::string whole_log =
      older_log + (scenario.log_message.empty() ? "" : log_entry(scenario.log_message));
  EXPECT_TRUE(files["OSPLOTM.ERR"] == older_log || files["OSPLOTM.ERR"] == whole_log)
      << files["OSPLOTM.ERR"];

  // Every byte the host took is still in its file, written from its start.
  for (const auto& [path, bytes] : run.taken) {
    if (fs::path(path).filename() == "OSPLOTM.ERR") continue;
    EXPECT_EQ(fs::file_size(path), bytes) << path;
  }

  // The screens: a prefix of the split, file after file.
  const ExpectedSplit split = expected_split(source);
  bool reached_the_end = false;
  for (std::size_t n = 1; n <= 9; ++n) {
    const std::string name = "OUT/OSPLOT" + std::to_string(n) + ".BBS";
    const bool was_there = scenario.setup.contains(name);
    if (n > split.files.size() || reached_the_end) {
      // Not reached: as it was.
      EXPECT_EQ(files.contains(name), was_there) << name;
      if (was_there) {
        EXPECT_EQ(files[name], scenario.setup.at(name)) << name;
      }
      continue;
    }
    if (!files.contains(name) || (was_there && files[name] == scenario.setup.at(name))) {
      reached_the_end = true;
      continue;
    }
    const std::string& wanted = split.files[n - 1];
    const std::string& got = files[name];
    EXPECT_TRUE(is_prefix(got, wanted)) << name;
    if (fault.host_error != 0 && fault.message != texts::disk_full) {
      EXPECT_EQ(got.size() % 512, 0u) << name << ": a line was cut";
    }
    if (got != wanted) reached_the_end = true;
  }
}

class RunFaults : public ::testing::TestWithParam<Scenario> {};

TEST_P(RunFaults, EveryFailingCallEndsTheRunWithItsReportAndLosesNothing) {
  const Scenario& scenario = GetParam();

  // Without a fault: the run as it should be, and how many calls of each
  // kind it makes.
  ScratchDir clean;
  write_tree(clean.path(), scenario.setup);
  const ChildRun reference = run_program_in_child(clean.path(), [](auto&) {});
  ASSERT_EQ(reference.status, scenario.clean_status) << reference.output;

  std::vector<Fault> faults;
  for (std::size_t kind = 0; kind < call_names.size(); ++kind) {
    const auto call = static_cast<FileSystemCall>(kind);
    const std::string message = call == FileSystemCall::current_directory
                                    ? texts::device_unavailable
                                    : texts::device_io_error;
    for (int after = 0; after < reference.calls[kind]; ++after) {
      faults.push_back({call, EIO, after, message});
      if (call == FileSystemCall::write) {
        faults.push_back({call, ENOSPC, after, texts::disk_full});
        faults.push_back({call, 0, after, texts::disk_full});
      }
    }
  }
  ASSERT_GT(faults.size(), 20u);

  const FileTree clean_tree = read_tree(clean.path());
  for (const Fault& fault : faults) check_run_with_fault(scenario, fault, clean_tree);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunFaults, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::test
