#include "run/check.h"

#include <new>

#include "failure/diagnostic.h"
#include "files/directory_search.h"
#include "files/dos_drive.h"
#include "files/failure_detail.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "run/run.h"
#include "split/source_plan.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr std::string_view configuration_file = "OSPLOTM.CFG";
constexpr std::string_view warning_prefix = "osplotm: warning: ";

// The one file a name means, as a search finds it; nullopt when there is none.
std::optional<SearchMatch> found(std::string_view name) {
  const Text path = canonical_path(name).path;
  failure_detail().full_path = path;
  auto matches = search_directory(path, SearchExtent::first_only);
  if (matches.empty()) return std::nullopt;
  failure_detail().host_path = matches.front().host_path;
  return std::move(matches.front());
}

// The configuration as the run's probe finds it: there, not empty, and
// writable (the probe opens it for appending). False when a run would end
// with the notice.
bool configuration_there() {
  set_origin(configuration_file);
  begin_operation("opening for appending", configuration_file);
  const auto configuration = found(configuration_file);
  if (!configuration || configuration->status.size == 0) return false;
  if (!configuration->status.writable) {
    failure_detail().read_only = true;
    raise_error(error::path_file_access_error, Where::current());
  }
  return true;
}

// The output directory as the first output file's open would find it.
std::string output_directory_line() {
  const Text first = concat(state.output_dir, output_name(1));
  set_origin(output_origin(output_name(1)));
  begin_operation("writing", first);
  const Text full = canonical_path(first).path;
  failure_detail().full_path = full;
  const std::string_view directory = std::string_view(full).substr(0, full.find_last_of('\\') + 1);
  const auto host = host_directory(directory);
  if (!host) raise_error(error::path_not_found, Where::current());
  return "output directory: " + state.output_dir + " = " + std::string(directory) + " (" + *host +
         ")\n";
}

// An output file that is there and read-only refuses the run.
void check_existing_output(std::int16_t number) {
  const Text path = concat(state.output_dir, output_name(number));
  set_origin(output_origin(output_name(number)));
  begin_operation("writing", path);
  if (const auto file = found(path); file && !file->status.writable) {
    failure_detail().read_only = true;
    raise_error(error::path_file_access_error, Where::current());
  }
}

std::string file_line(const PlannedFile& file) {
  return output_name(file.number) + ": " + std::to_string(file.lines) +
         (file.lines == 1 ? " line, " : " lines, ") + std::to_string(file.bytes) + " bytes\n";
}

void add_warnings(CheckResult& result, const SourcePlan& plan) {
  for (const std::string& warning : split_warnings(plan)) {
    result.text += std::string(warning_prefix) + warning + "\n";
    result.status = 1;
  }
}

void check_into(CheckResult& result) {
  if (!configuration_there()) {
    result.text += notice_line(FailureKind::config_missing) + "\n";
    result.status = 1;
    return;
  }
  read_configuration_pairs();
  close_all();

  set_origin(source_origin());
  begin_operation("looking for", state.source_path);
  const auto source = found(state.source_path);
  if (!source) {
    result.text += notice_line(FailureKind::source_missing) + "\n";
    result.status = 1;
    return;
  }
  result.text += "source: " + state.source_path + " = " + failure_detail().full_path + " (" +
                 source->host_path + ")\n";

  SourcePlan plan;
  try {
    plan_split(plan);
  } catch (const RunTimeError&) {
    for (const PlannedFile& file : plan.files) result.text += file_line(file);
    throw;
  }
  if (!plan.files.empty()) result.text += output_directory_line();
  for (const PlannedFile& file : plan.files) {
    check_existing_output(file.number);
    result.text += file_line(file);
  }
  add_warnings(result, plan);
}

}  // namespace

CheckResult check_run() {
  set_start_state();
  CheckResult result;
  try {
    check_into(result);
  } catch (const RunTimeError& raised) {
    result.text += diagnostic_line(raised.number) + "\n";
    result.status = 1;
  } catch (const std::bad_alloc&) {
    result.text += diagnostic_line(error::out_of_memory) + "\n";
    result.status = 1;
  }
  close_all_quietly();
  return result;
}

void tell_split_warnings() {
  for (const std::string& warning : split_warnings(last_split())) {
    tell_at_end(std::string(warning_prefix) + warning);
  }
}

}  // namespace osplotm
