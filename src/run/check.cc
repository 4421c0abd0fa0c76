#include "run/check.h"

#include <new>
#include <optional>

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
  set_origin(configuration_origin());
  begin_operation("opening for appending", configuration_file);
  const auto configuration = found(configuration_file);
  if (!configuration || configuration->status.size == 0) return false;
  if (!configuration->status.writable) {
    failure_detail().read_only = true;
    raise_error(error::path_file_access_error, Where::current());
  }
  return true;
}

std::string file_line(const SplitOutput& file) {
  return output_name(file.number) + ": " + std::to_string(file.lines) +
         (file.lines == 1 ? " line, " : " lines, ") + std::to_string(file.bytes) + " bytes\n";
}

// The output directory, once an open reached it, and the files planned.
void add_files(CheckResult& result, const SplitRecord& plan) {
  if (!plan.output_directory.empty()) {
    result.text += "output directory: " + state.output_dir + " = " + plan.output_directory + " (" +
                   plan.output_host_directory + ")\n";
  }
  for (const SplitOutput& file : plan.files) result.text += file_line(file);
}

void add_warnings(CheckResult& result, const SplitRecord& plan) {
  for (const std::string& warning : split_warnings(plan)) {
    result.text += one_line(std::string(warning_prefix) + warning) + "\n";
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

  // The run's test for the source, then the file a name without wildcards
  // names, for its host path.
  set_origin(source_origin());
  if (find_first(state.source_path).empty()) {
    result.text += notice_line(FailureKind::source_missing) + "\n";
    result.status = 1;
    return;
  }
  const CanonicalPath source = canonical_path(state.source_path);
  result.text += "source: " + state.source_path + " = " + source.path;
  if (!source.wildcard) {
    const auto matches = search_directory(source.path, SearchExtent::first_only);
    if (!matches.empty()) result.text += " (" + matches.front().host_path + ")";
  }
  result.text += "\n";

  SplitRecord plan;
  try {
    plan_split(plan);
  } catch (const RunTimeError&) {
    add_files(result, plan);
    throw;
  }
  add_files(result, plan);
  add_warnings(result, plan);
  add_screen_warnings(result, plan);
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
    keep_for_standard_error(std::string(warning_prefix) + warning);
  }
}

}  // namespace osplotm
