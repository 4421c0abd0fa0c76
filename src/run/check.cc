#include "run/check.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "failure/diagnostic.h"
#include "files/directory_search.h"
#include "files/failure_detail.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "run/check_screens.h"
#include "run/configuration.h"
#include "split/source_plan.h"
#include "state/product.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr std::string_view warning_prefix = "osplotm: warning: ";
constexpr int configuration_channel = 1;

// How a run would end, as far as the check found: the status, and the
// lines it would tell.
struct Ending {
  int status = 0;
  std::string what;                 // for a failure: which, for the outcome line
  std::size_t run_warnings = 0;     // the lines the run would warn with
  std::size_t screen_warnings = 0;  // of the check alone, not the run's
};

// "1 warning", "2 warnings".
std::string counted(std::int64_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

// A failure notice ends the run before anything is split: its line, then
// the entry the notice appends to OSPLOTM.ERR, whose open is checked as
// the run's (a log that cannot be appended ends the run with its error).
Ending notice(CheckResult& result, FailureKind kind, bool configuration_there = true) {
  result.text += notice_line(kind) + "\n";
  check_report(kind, configuration_there);
  return {1, "the failure notice, logged in OSPLOTM.ERR"};
}

std::string file_line(const SplitOutput& file) {
  return output_file_name(file.number) + ": " + counted(file.lines, "line") + ", " +
         std::to_string(file.bytes) + " bytes\n";
}

// The output directory, once an open reached it, and the files planned.
void add_files(CheckResult& result, const SplitRecord& plan) {
  if (!plan.output_directory.empty()) {
    result.text += "output directory: " + state.output_dir + " = " + plan.output_directory + " (" +
                   plan.output_host_directory + ")\n";
  }
  for (const SplitOutput& file : plan.files) result.text += file_line(file);
}

// The run's own steps, each checked where the run takes it: the probe's
// open of OSPLOTM.CFG for appending (which creates a missing one), the
// pairs, the search for the source, then the split with every open checked.
Ending check_into(CheckResult& result, SplitRecord& plan) {
  set_origin(configuration_origin());
  const OpenAnswer probe =
      check_open(configuration_file, configuration_channel, ChannelMode::append);
  if (probe.size == 0) return notice(result, FailureKind::config_missing, probe.exists);
  read_configuration_pairs();
  close_all();

  // The run's test for the source, then the file a name without wildcards
  // names, for its host path.
  set_origin(source_origin());
  if (find_first(state.source_path).empty()) return notice(result, FailureKind::source_missing);
  const CanonicalPath source = canonical_path(state.source_path);
  result.text += "source: " + state.source_path + " = " + source.path;
  if (!source.wildcard) {
    const auto matches = search_directory(source.path, SearchExtent::first_only);
    if (!matches.empty()) result.text += " (" + matches.front().host_path + ")";
  }
  result.text += "\n";

  try {
    plan_split(plan);
  } catch (const RunTimeError&) {
    add_files(result, plan);
    throw;
  }
  add_files(result, plan);
  const std::vector<std::string> warnings = split_warnings(plan);
  for (const std::string& warning : warnings) {
    result.text += one_line(std::string(warning_prefix) + warning) + "\n";
  }
  return {0, "", warnings.size(), add_screen_warnings(result, plan)};
}

std::int64_t bytes_planned(const SplitRecord& plan) {
  std::int64_t bytes = 0;
  for (const SplitOutput& file : plan.files) bytes += file.bytes;
  return bytes;
}

// The last line: the class of the outcome, and what the check could not
// ask without writing.
void add_outcome(CheckResult& result, const Ending& ending, const SplitRecord& plan) {
  if (ending.status != 0) {
    result.status = 2;
    result.text += "outcome: a run would fail with status " + std::to_string(ending.status) + " (" +
                   ending.what + ")\n";
    return;
  }
  result.status = ending.run_warnings == 0 && ending.screen_warnings == 0 ? 0 : 1;
  result.text += "outcome: a run would succeed";
  if (ending.run_warnings != 0)
    result.text += " with " + counted(static_cast<std::int64_t>(ending.run_warnings), "warning");
  result.text += " (status 0)";
  if (ending.screen_warnings != 0) {
    result.text += "; " + counted(static_cast<std::int64_t>(ending.screen_warnings), "warning") +
                   " of the screens, which the check alone gives";
  }
  if (const std::int64_t bytes = bytes_planned(plan); bytes != 0) {
    result.text += "; whether the disk takes the " + std::to_string(bytes) +
                   " bytes shows only when they are written";
  }
  result.text += "\n";
}

}  // namespace

CheckResult check_run() {
  set_start_state();
  CheckResult result;
  SplitRecord plan;
  Ending ending;
  try {
    ending = check_into(result, plan);
  } catch (const RunTimeError& raised) {
    result.text += diagnostic_line(raised.number) + "\n";
    ending = {255, error_text(raised.number)};
  } catch (const std::bad_alloc&) {
    result.text += diagnostic_line(error::out_of_memory) + "\n";
    ending = {255, error_text(error::out_of_memory)};
  }
  close_all_quietly();
  add_outcome(result, ending, plan);
  return result;
}

void tell_split_warnings() {
  for (const std::string& warning : split_warnings(last_split())) {
    keep_for_standard_error(std::string(warning_prefix) + warning);
  }
}

}  // namespace osplotm
