#include "run/check_screens.h"

#include "common/text.h"
#include "files/directory_search.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "show/display_findings.h"
#include "show/host_file.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr int source_channel = 1;

void add_warning_lines(CheckResult& result, const std::vector<std::string>& findings) {
  for (const std::string& finding : findings) {
    result.text += "osplotm: warning: " + finding + "\n";
    result.status = 1;
  }
}

// The lines of each planned file, each ended CR LF, findings told file by file.
void add_output_findings(CheckResult& result, const SplitRecord& plan) {
  open_input(state.source_path, source_channel);
  std::int64_t lines_read = 0;
  Text line;
  for (const SplitOutput& file : plan.files) {
    std::string bytes;
    if (file.lines > 0) {
      for (; lines_read < file.first_line - 1; ++lines_read) read_line(source_channel, line);
      for (std::int64_t i = 0; i < file.lines; ++i, ++lines_read) {
        read_line(source_channel, line);
        bytes += line;
        bytes += "\r\n";
      }
    }
    add_warning_lines(result, output_file_findings(output_name(file.number), bytes));
  }
  close_all();
}

// The source as it lies on disk, for what lies after its end mark.
void add_source_findings(CheckResult& result) {
  const auto matches =
      search_directory(canonical_path(state.source_path).path, SearchExtent::first_only);
  if (matches.empty()) return;
  std::string bytes;
  platform::HostError failure = 0;
  if (!read_host_file(matches.front().host_path, bytes, failure)) return;
  add_warning_lines(result, source_file_findings(matches.front().name, bytes));
}

}  // namespace

void add_screen_warnings(CheckResult& result, const SplitRecord& plan) {
  add_output_findings(result, plan);
  add_source_findings(result);
}

}  // namespace osplotm
