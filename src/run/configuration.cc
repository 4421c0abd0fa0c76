#include "failure/report_failure.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "run/run.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr std::string_view configuration_file = "OSPLOTM.CFG";
constexpr int configuration_channel = 1;

}  // namespace

void load_configuration() {
  // Opening for appending creates a missing file, empty, and leaves an
  // existing one as it is; either way its length tells whether there is
  // anything to read.
  open_append(configuration_file, configuration_channel);
  const std::int32_t size = length(configuration_channel);
  close_all();
  if (size == 0) report_failure(FailureKind::config_missing);

  // Pairs of lines, source then output directory; the last pair wins. The
  // second line of a pair is read without asking whether there is one.
  open_input(configuration_file, configuration_channel);
  while (!at_end(configuration_channel)) {
    state.source_path = read_line(configuration_channel);
    state.output_dir = read_line(configuration_channel);
    if (state.output_dir.empty() || state.output_dir.back() != '\\') {
      state.output_dir = concat(state.output_dir, "\\");
    }
  }
  close_all();

  if (find_first(state.source_path).empty()) report_failure(FailureKind::source_missing);
}

}  // namespace osplotm
