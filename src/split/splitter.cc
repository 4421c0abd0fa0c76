#include "split/splitter.h"

#include <cstdint>
#include <limits>

#include "common/text.h"
#include "files/failure_detail.h"
#include "files/text_channel.h"
#include "panel/chart.h"
#include "panel/panel.h"
#include "panel/spinner.h"
#include "platform/clock.h"
#include "split/source_plan.h"
#include "state/product.h"
#include "state/program_state.h"

namespace osplotm {
namespace {

constexpr int source_channel = 1;
constexpr int output_channel = 2;
// The count idle_delay makes.
constexpr std::int16_t idle_steps = 20000;

// Copies source lines into the open output file up to and including the next
// pause line, which closes it. When the source runs out first, the output
// channel stays open. The line's storage is the same for every line.
void copy_screen(Text& current_line, SplitRecord& record, SplitSink& sink) {
  while (!at_end(source_channel)) {
    read_line(source_channel, current_line);
    sink.write(current_line);
    const bool ends_screen = record.add_line(current_line);
    sink.line_copied();
    if (ends_screen) {
      close(output_channel);
      return;
    }
    sink.pace();
  }
}

// The run's split: the file field shows each file as it is opened, and the
// panel moves with every line copied.
class WritingSink final : public SplitSink {
 public:
  void open(const Text& path) override {
    show_in_file_field(upper_case(last_part(path)));
    open_output(path, output_channel);
  }
  void write(const Text& line) override { write_line(output_channel, line); }
  void line_copied() override { spinner_step(); }
  void pace() override {
    chart_step();
    idle_delay();
  }
};

}  // namespace

// The count stops at the largest screen number there is: more screens than
// that could never be written anyway (the hundredth name is refused), and a
// count that wrapped round to a negative number would end the run as if
// nothing were there. Each line is only looked at where it was read, never
// made into a string.
std::int16_t count_screens() {
  set_origin(source_origin());
  open_input(state.source_path, source_channel);
  std::int16_t screen_count = 0;
  // The number of the line read, for the diagnostic of a line too long.
  std::int64_t& line_number = failure_detail().line_number;
  while (!at_end(source_channel)) {
    ++line_number;
    if (read_line_contains(source_channel, clear_screen_code) &&
        screen_count < std::numeric_limits<std::int16_t>::max()) {
      ++screen_count;
    }
  }
  close_all();
  return screen_count;
}

void split_into(SplitSink& sink, SplitRecord& record) {
  const std::int16_t screen_count = count_screens();
  record = SplitRecord{};
  record.clear_lines = screen_count;

  state.chart_preset = 1;
  set_origin(source_origin());
  open_input(state.source_path, source_channel);
  Text current_line;
  for (std::int16_t screen_number = 1; screen_number <= screen_count; ++screen_number) {
    const std::string name = output_file_name(screen_number);
    set_origin(output_origin(name));
    sink.open(concat(state.output_dir, name));
    record.files.push_back({.number = screen_number});
    copy_screen(current_line, record, sink);
  }
  // Whether lines are left that no file got, and which files of an
  // earlier run the board would still show.
  if (!at_end(source_channel)) record.unwritten_from = record.lines_copied() + 1;
  close_all();
  if (!record.files.empty()) look_for_files_left_above(record);
}

void split_display_file() {
  WritingSink sink;
  split_into(sink, last_split());
}

// A count to 20000 on the clock's counter (the host's counts; a test's
// notes the count).
void idle_delay() {
  platform::clock().count_idle(idle_steps);
}

}  // namespace osplotm
