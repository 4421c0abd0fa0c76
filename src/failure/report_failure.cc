#include "failure/report_failure.h"

#include <string_view>

#include "common/process_end.h"
#include "console/console.h"
#include "failure/diagnostic.h"
#include "failure/log_time.h"
#include "files/failure_detail.h"
#include "files/paths.h"
#include "files/text_channel.h"
#include "panel/colours.h"
#include "panel/panel_fields.h"
#include "state/product.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr int log_channel = 1;

// Over "Processing Graph: " and the first four cells of file_field; the line
// end after it moves the cursor to the next row without scrolling.
constexpr std::string_view error_label = "Error ......          ";
// Over "One Moment Please ......", ending in column 79.
constexpr std::string_view log_pointer = "Check OSPLOTM.ERR for information.";

constexpr int double_horizontal_line = 0xCD;  // ═
constexpr int log_separator_length = 79;

constexpr int final_cursor_row = 20;
constexpr int final_cursor_column = 1;

Text log_message(FailureKind kind) {
  if (kind == FailureKind::config_missing) {
    return concat(concat("Could not find config file (", configuration_file), ").");
  }
  return concat(concat("Could not find source file (", upper_case(last_part(state.source_path))),
                ").");
}

void show_notice() {
  set_colour(colour::blinking(colour::light_red), colour::black);
  place_cursor(label_line.row, label_line.column, 0);
  put_line(error_label);
  set_colour(colour::yellow, colour::black);
  place_cursor(message_line.row, message_line.column, 0);
  put_text(log_pointer);
}

// The message, when it happened, a separator; a separator ahead of all that
// when the log is new, so that every entry stands between two of them.
void append_log_entry(std::string_view message) {
  const Text log_separator =
      repeat_char(log_separator_length, char_from_code(double_horizontal_line));
  open_append(error_log_file, log_channel);
  if (length(log_channel) == 0) write_line(log_channel, log_separator);
  write_line(log_channel, message);
  // The time first, the date right after it.
  const Text time = time_text();
  const Text date = date_text();
  write_line(log_channel, "Time: " + time + "    Date: " + date);
  write_line(log_channel, log_separator);
  close_all();
}

}  // namespace

// The empty configuration is removed as report_failure removes it; one the
// probe would create is this user's in a directory it may write, and goes.
// The log is opened on the channel and in the mode append_log_entry opens it.
void check_report(FailureKind kind, bool configuration_there) {
  if (kind == FailureKind::config_missing && configuration_there) {
    check_remove(configuration_file);
  }
  set_origin("the error log " + std::string(error_log_file));
  check_open(error_log_file, log_channel, ChannelMode::append);
}

void report_failure(FailureKind kind) {
  keep_for_standard_error(notice_line(kind));
  show_notice();
  for (int beep_count = 0; beep_count < beeps; ++beep_count) beep();
  // The existence probe created or found this file empty; it does not stay.
  if (kind == FailureKind::config_missing) remove_file(configuration_file);
  set_origin("the error log " + std::string(error_log_file));
  append_log_entry(log_message(kind));
  place_cursor(final_cursor_row, final_cursor_column, 0);
  end_process(1);
}

}  // namespace osplotm
