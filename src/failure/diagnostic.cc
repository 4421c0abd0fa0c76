/*
 * Turns the detail recorded with a failure into one line for standard error, and holds such lines
 * until they are taken. A line is put together by composed() from a headline, the file, the reason
 * that why() finds and the remedy that hint() finds; the last two read the same shared failure
 * detail and must agree on which case they see. When a name may be at fault, the hint checks it
 * against the DOS rules and can ask the host for a short name, a lookup after which the shared
 * detail is put back. Finished lines pass through one_line(), so control bytes in a file's name or
 * path cannot split them.
 */
#include "failure/diagnostic.h"

#include <cstdio>

#include "common/run_time_error.h"
#include "common/text.h"
#include "files/dos_drive.h"
#include "files/failure_detail.h"
#include "files/paths.h"
#include "platform/file_system.h"
#include "platform/host_errors.h"
#include "platform/plain_output.h"
#include "state/product.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr std::size_t longest_base = 8;
constexpr std::size_t longest_extension = 3;

// One string holds the lines kept so far. The reference lets the keeping function append to it and
// the taking one empty it.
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
  // The index is signed because a number of one or two digits makes it negative at once. Stopping
  // at 0 keeps a comma from the front: 1234567 gets one at 4, then at 1, giving "1,234,567", while
  // 123456 gets just the one at 3.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

// What one component breaks of the rules, or "".
std::string component_fault(std::string_view component) {
  const std::string quoted = "\"" + std::string(component) + "\"";
  // The component must not be empty, as front() and back() need a character; component_faults()
  // skips empty ones. Spaces at the ends are looked for before inner ones, because they are hard
  // to see and need the fuller message.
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
  // Without a dot the position is npos, and substr then gives the whole component as the base:
  // DISPLAYFILES counts as a base of 12 characters.
  const auto dot = component.find('.');
  const std::string_view base = component.substr(0, dot);
  if (base.size() > longest_base) {
    return std::string(base) + " is longer than 8 characters";
  }
  if (dot != std::string_view::npos) {
    const std::string_view extension = component.substr(dot + 1);
    // The second dot is looked for before the length, or A.TAR.GZ would be blamed for the six
    // characters of "TAR.GZ" instead of its two dots.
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

// What the action in the headline was done to: where the name came from if that is recorded, else
// the name itself.
std::string subject() {
  const FailureDetail& d = detail();
  return d.origin.empty() ? d.name : d.origin;
}

// The name without its directories, as the host may spell them too.
std::string bare_name(std::string_view path) {
  return last_part(path, "\\/");
}

// Whether a name starts with two separators, as a network path
// (\\server\share) does: DOS reads it as a path from the root of the
// current drive.
bool is_network_path(std::string_view name) {
  return name.size() >= 2 && is_separator(name[0]) && is_separator(name[1]);
}

// "\\server\share" of a network path.
std::string_view network_share(std::string_view name) {
  // Counting starts behind the two leading separators, which is_network_path() must have found. In
  // \\srv\pub\a.txt the separators at 5 and 9 are counted and the second ends the share, leaving
  // \\srv\pub. With fewer separators the whole name is returned.
  std::size_t end = 2;
  for (int separators = 0; end < name.size(); ++end) {
    if (is_separator(name[end]) && ++separators == 2) break;
  }
  return name.substr(0, end);
}

// Whether the name is given from a drive's root ("C:\BBS", "\BBS") rather
// than from the current directory.
bool from_the_root(std::string_view name) {
  // Without its drive, "C:BBS" is left as "BBS" and so counts as relative to that drive's current
  // directory, unlike "C:\BBS".
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  return !name.empty() && is_separator(name.front());
}

// The host directory that the part of a name before one of its components
// names, "" when there is none: asked only for a short name to offer, with
// the failure's detail kept as it was.
std::string host_directory_before(std::string_view name, std::size_t component_start) {
  const FailureDetail kept = failure_detail();
  std::string found;
  try {
    const Text directory = canonical_path(name.substr(0, component_start)).path;
    found = host_directory(directory).value_or(std::string());
  } catch (const RunTimeError&) {
    // Just an extra tip depends on this lookup, so a run-time error in it means no directory and
    // does not take the place of the failure being reported.
    found.clear();
  }
  // Placed after the catch so that it runs whether or not the lookup raised an error. The line is
  // still being composed from this record.
  failure_detail() = kept;
  return found;
}

// What the components of a name (no quotes in it) break of the rules, or "".
std::string component_faults(std::string_view name, bool offer_short_name) {
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view component = rest.substr(0, end);
    // The component is a view into the name itself, so the difference of the pointers is its
    // offset, drive included. In C:\BBS\DISPLAYFILES it is 7, and the part before it is C:\BBS\. A
    // copied component would break this.
    const auto component_start = static_cast<std::size_t>(component.data() - name.data());
    // The separator goes with its component, but the last component has none, and removing more
    // than is left is undefined.
    rest.remove_prefix(end == rest.size() ? end : end + 1);
    // Leading and doubled separators give empty components. ".." has to be let through here, since
    // component_fault() would report it as holding two dots.
    if (component.empty() || component == "." || component == "..") continue;
    std::string fault = component_fault(component);
    if (fault.empty()) continue;
    // The first faulty component ends the search, so a short name is looked up for that one at
    // most.
    if (offer_short_name) {
      const std::string directory = host_directory_before(name, component_start);
      const std::string shortened =
          directory.empty()
              ? std::string()
              : platform::short_name(platform::file_system().entry_path(directory, component));
      if (!shortened.empty()) fault += "; its short name is " + shortened + ", use that";
    }
    return fault;
  }
  // Reached when no component is at fault, so a bad component is named in preference to the
  // length.
  if (name.size() + 3 > max_path_length) return "the full path is longer than 129 characters";
  return {};
}

// The drive letters there are: "the only drive is C:", "the drives are C:,
// D: and Z:".
std::string drives_there_are() {
  std::vector<std::string> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (drive_exists(letter)) drives.push_back(std::string(1, letter) + ":");
  }
  if (drives.empty()) return "no drive is there";
  if (drives.size() == 1) return "the only drive is " + drives.front();
  std::string listed = drives.front();
  // Stops before the last drive, which "and" joins. With two drives the loop does not run, giving
  // "C: and D:".
  for (std::size_t at = 1; at + 1 < drives.size(); ++at) listed += ", " + drives[at];
  return "the drives are " + listed + " and " + drives.back();
}

// Whether the failure is met with a name that the configuration gave, for
// a reason of the name rather than a refusal of the host.
bool met_with_a_configured_name() {
  const FailureDetail& d = detail();
  // The origin is recognised by its opening words, so rewording it where it is recorded calls for
  // the same change here.
  const bool configured = d.origin.starts_with("the configuration") ||
                          d.origin.starts_with("the source file") ||
                          d.origin.starts_with("the output file");
  return configured && d.host_error == 0 && !d.read_only && !d.held;
}

// Why the host said no, as far as it is known; "" when the headline says
// all there is.
std::string why(int number) {
  const FailureDetail& d = detail();
  // hint() tests the same condition and then names the Unicode file as the cause. A reason given
  // here would blame a name that was merely misread.
  if (configuration_notes().saved_as_utf16 && met_with_a_configured_name()) return {};
  if (number == error::bad_file_name && d.path_too_long) {
    return "its full path is longer than 129 characters, the longest a DOS path may be";
  }
  std::string reason;
  // missing_is_no_directory has two meanings. With a missing component recorded, that component
  // exists but is no directory; without one, the file itself turned out to be a directory. The
  // first meaning must therefore be tested first.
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
  // A recorded reason stands alone or follows in brackets what was found above. The general
  // sentences below serve when neither gave anything.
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
  // The headline comes separately from the number because notice_line() pairs a headline of its
  // own with the reason and hint of a missing file.
  const FailureDetail& d = detail();
  std::string line = "osplotm: ";
  line += headline;
  if (!d.action.empty()) line += " " + d.action + " " + subject();
  const std::string reason = why(number);
  line += ": " + which_file() + ": " + (reason.empty() ? hint_text : reason + ", " + hint_text);
  return line;
}

bool names_configuration() {
  // The backslash keeps a name such as MYOSPLOTM.CFG from matching. The second test serves when
  // the bare name is what was recorded.
  return detail().full_path.ends_with("\\OSPLOTM.CFG") || detail().name == "OSPLOTM.CFG";
}

std::string configuration_hint() {
  const FailureDetail& d = detail();
  if (d.line_holds_lf) return "lines of OSPLOTM.CFG must end in CR LF; this one ends in LF";
  const std::int64_t lines = d.line_number - 1;
  if (d.last_line_empty && lines > 0 && (d.first_empty_line == 0 || d.first_empty_line == lines)) {
    return "line " + grouped(lines) +
           " is blank and starts a new pair: remove the blank line after the last pair";
  }
  const std::string count = "OSPLOTM.CFG has " + grouped(lines) +
                            (lines == 1 ? " line" : " lines") +
                            "; it needs pairs of lines, the source file, then the output directory";
  if (d.first_empty_line > 0) {
    return "line " + grouped(d.first_empty_line) +
           " is blank and shifts the pairs after it: remove the blank line (" + count + ")";
  }
  return count;
}

std::string fault_or(std::string_view otherwise) {
  const FailureDetail& d = detail();
  if (d.path_too_long) {
    // A rooted name can itself be made shorter; a relative one owes its full length to the current
    // directory as well.
    return from_the_root(d.name) ? "name it by a shorter path"
                                 : "start osplotm in a directory of a shorter path";
  }
  const std::string fault = name_fault(d.name, true);
  return fault.empty() ? std::string(otherwise) : fault;
}

// The failure's own name is not the file's: a name joined from the output
// directory line and an output file's name outgrew the longest string
// before it was opened.
bool output_directory_too_long(int number) {
  // The same error number also stands for a line too long to read, so the action "reading" rules
  // that case out. Then the length the joined name would have had decides.
  return number == error::illegal_function_call && detail().action != "reading" &&
         state.output_dir.size() + output_file_name(1).size() > max_text_length;
}

std::string output_directory_line() {
  std::string_view directory = state.output_dir;
  // The line below adds a backslash of its own after the dots, so one at the end is dropped and is
  // not counted in the length either.
  if (directory.ends_with('\\')) directory.remove_suffix(1);
  constexpr std::size_t shown = 20;
  return std::string("osplotm: ") + error_text(error::illegal_function_call) + " naming " +
         output_origin(output_file_name(1)) + ": " + std::string(directory.substr(0, shown)) +
         "...\\" + output_file_name(1) + ": the output directory is " +
         grouped(static_cast<std::int64_t>(directory.size())) +
         " characters long, and a file name after it passes 32,767, name it by a path of at "
         "most 129 characters";
}

// A file that is missing, or a directory where it should be.
std::string missing_file_hint() {
  const FailureDetail& d = detail();
  if (d.missing.empty() && d.missing_is_no_directory) {
    return "name the file in it, not the directory";
  }
  return fault_or("correct the path");
}

std::string hint(int number) {
  const FailureDetail& d = detail();
  if (configuration_notes().saved_as_utf16 && met_with_a_configured_name()) {
    return "OSPLOTM.CFG is saved as Unicode; save it as ANSI";
  }
  // A cause known to the host is closer to the trouble than the DOS number, so its remedy goes
  // first. A host error of 0 means none was recorded, and a cause of "other" falls through to the
  // number.
  if (const auto cause = platform::cause_of(d.host_error);
      d.host_error != 0 && cause != platform::HostCause::other) {
    return platform::remedy(cause);
  }
  switch (number) {
    case error::input_past_end:
      if (names_configuration()) return configuration_hint();
      return "the file was cut short or is still being written";
    case error::bad_file_name:
      // OSPLOT100 has 9 characters, one more than a base may have. The output directory must be
      // free of faults itself; otherwise fault_or() names what is wrong with it.
      if (d.name.ends_with(output_file_name(100)) && name_fault(state.output_dir).empty()) {
        return "at most 99 screens are written (OSPLOT100.BBS is no DOS name): the source "
               "has more @CLS@ lines";
      }
      return fault_or(
          "a DOS name has at most 8 characters, a dot and 3 more, none of \" + , : "
          "; < = > [ ] |");
    case error::bad_file_name_or_number:
      if (!d.name.empty()) return "the name is refused";
      return "line " + grouped(state.source_line) +
             " of OSPLOTM.CFG, which names the source file, is blank: name the file there";
    case error::path_not_found:
      if (d.missing_is_no_directory) {
        return "move the file " + d.missing +
               " away or name the directory that is to receive "
               "the files";
      }
      return fault_or("create the directory " + d.missing + " or correct the path");
    case error::file_not_found:
      return missing_file_hint();
    case error::illegal_function_call:
      // With CR LF expected, a file with bare LF ends can look like one huge line, so converting
      // it is the remedy, not splitting a line.
      if (d.line_number > 0 && d.line_holds_lf) {
        return "its lines end in LF only: convert it to CR LF";
      }
      return "no line may be that long: split it";
    case error::path_file_access_error:
      if (d.read_only) {
        // The advice is carried out on the host, so the host's path is used when it is known.
        return "make it writable (" +
               platform::make_writable(d.host_path.empty() ? d.name : d.host_path) + ")";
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
      if (!d.reason.empty()) return "the drive's current directory cannot be read: was it removed?";
      if (d.name.size() >= 2 && d.name[1] == ':') {
        return "there is no drive " + upper_case(d.name.substr(0, 2)) + " here (" +
               drives_there_are() + "): name a path on one of them";
      }
      return "no such drive";
    case error::disk_full:
      return "make room on the disk";
    case error::too_many_files:
      return "the directory takes no more files";
    default:
      return "see the troubleshooting table in " + std::string(platform::documentation());
  }
}

}  // namespace

// Quotes, which no DOS name holds, are named first, then what the name
// breaks without them; a network path is no DOS name at all.
std::string name_fault(std::string_view name, bool offer_short_name) {
  // Tested first because component_faults() skips the empty components before the server and could
  // find nothing wrong with such a name.
  if (is_network_path(name)) {
    return std::string(network_share(name)) +
           " is a network path, which DOS names do not reach: " + platform::reach_network_share();
  }
  const auto first_quote = name.find('"');
  if (first_quote == std::string_view::npos) return component_faults(name, offer_short_name);
  const auto last_quote = name.rfind('"');
  std::string fault = first_quote == last_quote
                          ? "it holds a quote (\"), which no DOS name holds: remove it"
                          : std::string(name.substr(first_quote, last_quote - first_quote + 1)) +
                                " is in quotes, which are no part of a name: remove them";
  std::string unquoted(name);
  std::erase(unquoted, '"');
  // Goes through name_fault() again, not straight to the components, so that a network path inside
  // quotes is recognised. With the quotes erased, it calls itself once at most. "C:\MY DIR" in
  // quotes is told to lose them, "; then" that "MY DIR" holds a space.
  const std::string then = name_fault(unquoted, offer_short_name);
  if (!then.empty()) fault += "; then " + then;
  return fault;
}

std::string diagnostic_line(int number) {
  // Checked before composing, since the recorded detail does not name the file whose name grew too
  // long.
  if (output_directory_too_long(number)) return one_line(output_directory_line());
  return one_line(composed(error_text(number), number, hint(number)));
}

std::string notice_line(FailureKind kind) {
  if (kind == FailureKind::config_missing) {
    return one_line("osplotm: no configuration: " + which_file() +
                    ": OSPLOTM.CFG is missing or empty, start osplotm in the directory that "
                    "holds it (pairs of lines ending in CR LF)");
  }
  // Any kind but config_missing ends here, and file_not_found supplies both the reason and the
  // hint.
  return one_line(composed("no source file", error::file_not_found, hint(error::file_not_found)));
}

// CR, LF and tab by their usual escapes, any other control byte (and DEL)
// as \xHH.
std::string one_line(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and be taken for control bytes;
    // as unsigned they pass unchanged.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code != 0x7F) {
      shown += c;
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else {
      // Room for the backslash, the x, two hex digits and the closing NUL: byte 0x1B becomes \x1b.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", code);
      shown += escape;
    }
  }
  return shown;
}

void keep_for_standard_error(std::string_view line) {
  // A line that was escaped before is not changed by a second pass, since the escapes are
  // printable and backslashes are left alone.
  lines_told() += one_line(line);
  lines_told() += '\n';
}

std::string take_kept_lines() {
  std::string lines = std::move(lines_told());
  // A string that was moved from holds an unspecified value, so it is cleared to make sure that no
  // line is handed out twice.
  lines_told().clear();
  return lines;
}

}  // namespace osplotm
