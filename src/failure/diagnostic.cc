#include "failure/diagnostic.h"

#include "common/run_time_error.h"
#include "common/text.h"
#include "files/failure_detail.h"
#include "files/paths.h"
#include "platform/file_system.h"
#include "platform/host_errors.h"
#include "platform/plain_output.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr std::size_t longest_base = 8;
constexpr std::size_t longest_extension = 3;
constexpr std::string_view output_limit_name = "OSPLOT100.BBS";

std::string& lines_told() {
  static std::string lines;
  return lines;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// 40000 as "40,000".
std::string grouped(std::int64_t number) {
  std::string digits = std::to_string(number);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

// What one component breaks of the rules, or "".
std::string component_fault(std::string_view component) {
  const std::string quoted = "\"" + std::string(component) + "\"";
  if (component.front() == ' ' || component.back() == ' ') {
    return quoted + " starts or ends in a space, which becomes part of the name";
  }
  if (component.find(' ') != std::string_view::npos) return quoted + " holds a space";
  for (const char c : component) {
    if (is_refused(c)) {
      return quoted + " holds the character '" + std::string(1, c) + "', which no DOS name holds";
    }
    if (c == '*' || c == '?') return quoted + " holds a wildcard, which names no one file";
  }
  const auto dot = component.find('.');
  const std::string_view base = component.substr(0, dot);
  if (base.size() > longest_base) {
    return std::string(base) + " is longer than 8 characters";
  }
  if (dot != std::string_view::npos) {
    const std::string_view extension = component.substr(dot + 1);
    if (extension.find('.') != std::string_view::npos) return quoted + " holds two dots";
    if (extension.size() > longest_extension) {
      return quoted + " has an extension longer than 3 characters";
    }
  }
  return {};
}

const FailureDetail& detail() {
  return failure_detail();
}

// The file as far as it is known: the DOS full path, the host path after it.
std::string which_file() {
  const FailureDetail& d = detail();
  std::string file = d.full_path.empty() ? d.name : d.full_path;
  if (file.empty()) file = "(no name)";
  if (!d.host_path.empty()) file += " (" + d.host_path + ")";
  return file;
}

std::string subject() {
  const FailureDetail& d = detail();
  return d.origin.empty() ? d.name : d.origin;
}

// The name without its directories.
std::string bare_name(std::string_view path) {
  return std::string(path.substr(path.find_last_of("\\/") + 1));
}

// Why the host said no, as far as it is known; "" when the headline says
// all there is.
std::string why(int number) {
  const FailureDetail& d = detail();
  std::string reason;
  if (!d.missing.empty()) {
    reason = d.missing_is_no_directory ? d.missing + " in " + d.missing_in + " is no directory"
                                       : "no " + d.missing + " in " + d.missing_in;
    if (d.missing_error != 0) reason += " (" + platform::host_error_text(d.missing_error) + ")";
  } else if (d.read_only) {
    reason = "the file is read-only";
  } else if (d.missing_is_no_directory) {
    reason = "it is a directory";
  } else if (d.channel_in_use) {
    reason = "its channel is still open";
  }
  if (!d.reason.empty()) reason += reason.empty() ? d.reason : " (" + d.reason + ")";
  if (!reason.empty()) return reason;
  switch (number) {
    case error::input_past_end:
      return "the file ends where a line should be";
    case error::illegal_function_call:
      if (d.line_number > 0) {
        return "line " + grouped(d.line_number) + " of " + bare_name(d.name) +
               " is 32,767 bytes long or more";
      }
      return "a line is 32,767 bytes long or more";
    case error::bad_file_name:
      return "no DOS name";
    case error::file_not_found:
      return "no such file";
    default:
      return {};
  }
}

// The line for a failure, with its headline.
std::string composed(std::string_view headline, int number, const std::string& hint_text) {
  const FailureDetail& d = detail();
  std::string line = "osplotm: ";
  line += headline;
  if (!d.action.empty()) line += " " + d.action + " " + subject();
  const std::string reason = why(number);
  line += ": " + which_file() + ": " + (reason.empty() ? hint_text : reason + ", " + hint_text);
  return line;
}

bool names_configuration() {
  return detail().full_path.ends_with("\\OSPLOTM.CFG") || detail().name == "OSPLOTM.CFG";
}

std::string configuration_hint() {
  const FailureDetail& d = detail();
  if (d.line_holds_lf) return "lines of OSPLOTM.CFG must end in CR LF; this one ends in LF";
  const std::int64_t lines = d.line_number - 1;
  if (d.last_line_empty && lines > 0) {
    return "line " + grouped(lines) +
           " is blank and starts a new pair: remove the blank line after the last pair";
  }
  return "OSPLOTM.CFG has " + grouped(lines) + (lines == 1 ? " line" : " lines") +
         "; it needs pairs of lines, the source file, then the output directory";
}

std::string fault_or(std::string_view otherwise) {
  const FailureDetail& d = detail();
  const std::string fault = name_fault(d.name, d.missing_in);
  return fault.empty() ? std::string(otherwise) : fault;
}

std::string hint(int number) {
  const FailureDetail& d = detail();
  switch (number) {
    case error::input_past_end:
      if (names_configuration()) return configuration_hint();
      return "the file was cut short or is still being written";
    case error::bad_file_name:
      if (d.name.ends_with(output_limit_name) && name_fault(state.output_dir).empty()) {
        return "at most 99 screens are written (OSPLOT100.BBS is no DOS name): the source "
               "has more @CLS@ lines";
      }
      return fault_or(
          "a DOS name has at most 8 characters, a dot and 3 more, none of \" + , : "
          "; < = > [ ] |");
    case error::bad_file_name_or_number:
      return d.name.empty() ? "the line that names it is empty" : "the name is refused";
    case error::path_not_found:
      if (d.missing_is_no_directory) {
        return "move the file " + d.missing +
               " away or name the directory that is to receive "
               "the files";
      }
      return fault_or("create the directory " + d.missing + " or correct the path");
    case error::file_not_found:
      return fault_or("correct the path");
    case error::illegal_function_call:
      if (d.line_number > 0 && d.line_holds_lf) {
        return "its lines end in LF only: convert it to CR LF";
      }
      return "no line may be that long: split it";
    case error::path_file_access_error:
      if (d.read_only) {
        return "make it writable (chmod u+w " + (d.host_path.empty() ? d.name : d.host_path) +
               "; on Windows attrib -r)";
      }
      if (d.missing_is_no_directory) return "move that directory away or rename it";
      return "let the user that runs osplotm write there";
    case error::permission_denied:
      if (d.held) return bare_name(d.name) + " is open in another program";
      return "let the user that runs osplotm open it";
    case error::file_already_open:
      if (d.channel_in_use) {
        return "the screen before it has no @PAUSE@ line: give every @CLS@ line its @PAUSE@ "
               "line";
      }
      return "the source is one of the output files: move it or name another output directory";
    case error::device_unavailable:
      return d.reason.empty() ? "no such drive"
                              : "the drive's current directory cannot be read: was it removed?";
    case error::disk_full:
      return "make room on the disk";
    case error::too_many_files:
      return "the directory takes no more files";
    default:
      return "see the troubleshooting table in " + std::string(platform::documentation());
  }
}

}  // namespace

std::string name_fault(std::string_view name, const std::string& host_directory) {
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view component = rest.substr(0, end);
    rest.remove_prefix(end == rest.size() ? end : end + 1);
    if (component.empty() || component == "." || component == "..") continue;
    std::string fault = component_fault(component);
    if (fault.empty()) continue;
    if (!host_directory.empty()) {
      auto& files = platform::file_system();
      const std::string shortened =
          platform::short_name(files.entry_path(host_directory, component));
      if (!shortened.empty()) fault += "; its short name is " + shortened + ", use that";
    }
    return fault;
  }
  if (name.size() + 3 > max_path_length) return "the full path is longer than 129 characters";
  return {};
}

std::string diagnostic_line(int number) {
  return composed(error_text(number), number, hint(number));
}

std::string notice_line(FailureKind kind) {
  if (kind == FailureKind::config_missing) {
    return "osplotm: no configuration: " + which_file() +
           ": OSPLOTM.CFG is missing or empty, start osplotm in the directory that holds it "
           "(pairs of lines ending in CR LF)";
  }
  return composed("no source file", error::file_not_found, fault_or("correct the path"));
}

void keep_for_standard_error(std::string_view line) {
  lines_told() += line;
  lines_told() += '\n';
}

std::string take_kept_lines() {
  std::string lines = std::move(lines_told());
  lines_told().clear();
  return lines;
}

}  // namespace osplotm
