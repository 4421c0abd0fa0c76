#include "console/console_output.h"

#include "common/process_end.h"
#include "console/console.h"
#include "platform/clock.h"

namespace osplotm {
namespace {

// The least time between two refreshes while the run works.
constexpr std::int64_t refresh_interval_ms = 16;
// Bytes for a plain standard output gathered before they are written.
constexpr std::size_t stream_buffer_size = 16384;

}  // namespace

ConsoleOutput::ConsoleOutput(platform::StandardStreams& streams)
    : streams_(streams),
      to_terminal_(streams.output_is_terminal()),
      interactive_(to_terminal_ && streams.input_is_terminal()),
      last_refresh_ms_(platform::clock().steady_milliseconds()) {
  if (to_terminal_) {
    measure_terminal();
    // Until the first refresh the terminal shows what it showed before the
    // run: the cursor stays where it is.
    platform::keep_reset_sequence("\x1b[?7h\x1b[?25h\x1b[0m");
  }
}

// A second end signal, a crash and a stop end the screen without finish():
// their reset sequence is the bytes finish() would end with now, the fresh
// line below the screen's contents included.
void ConsoleOutput::update_reset_sequence(int fresh_row) {
  if (fresh_row == kept_fresh_row_) return;
  platform::keep_reset_sequence(renderer_.end_sequence(fresh_row));
  kept_fresh_row_ = fresh_row;
}

// Down only: the lower part, once shown, stays.
void ConsoleOutput::follow_the_cursor(const Console& model) {
  if (!keep_cursor_in_view_) return;
  const int last_row_shown = renderer_.top_row() + renderer_.rows_shown() - 1;
  if (model.cursor_row() <= last_row_shown) return;
  renderer_.show_from_row(model.cursor_row() - renderer_.rows_shown() + 1);
  kept_fresh_row_ = 0;
}

void ConsoleOutput::measure_terminal() {
  const platform::TerminalSize size = streams_.output_terminal_size();
  renderer_.set_terminal_size(size.rows, size.columns);
}

// After a stop or a resize the terminal may show anything, at any size.
void ConsoleOutput::forget_terminal() {
  measure_terminal();
  renderer_.forget_terminal();
  kept_fresh_row_ = 0;  // the size may have changed
}

void ConsoleOutput::add_bytes(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= stream_buffer_size) write_pending();
}

void ConsoleOutput::write_pending() {
  if (pending_.empty()) return;
  streams_.write_output(pending_);
  pending_.clear();
}

// A terminal that has not yet taken the last refresh (a slow link) gets none
// now: the changes wait in the model, and a later refresh draws the latest
// state, so the run does not go at the pace of the link. Asked at most once
// an interval; what the terminal has no room for waits with the streams.
void ConsoleOutput::refresh_if_due(Console& model) {
  const std::int64_t now = platform::clock().steady_milliseconds();
  if (now - last_refresh_ms_ < refresh_interval_ms) return;
  if (!to_terminal_) {
    refresh(model);
  } else if (streams_.output_waiting()) {
    last_refresh_ms_ = now;
  } else {
    render(model);
    streams_.write_output_if_room(pending_);
    pending_.clear();
    last_refresh_ms_ = platform::clock().steady_milliseconds();
  }
}

void ConsoleOutput::render(Console& model) {
  if (platform::take_repaint_request()) forget_terminal();
  follow_the_cursor(model);
  renderer_.render(model, model.changed_rows(), pending_);
  model.clear_changed_rows();
  update_reset_sequence(ConsoleRenderer::fresh_line_row(model));
}

void ConsoleOutput::refresh(Console& model) {
  if (to_terminal_) render(model);
  write_pending();
  last_refresh_ms_ = platform::clock().steady_milliseconds();
}

void ConsoleOutput::repaint(Console& model) {
  platform::take_repaint_request();
  if (to_terminal_) forget_terminal();
  refresh(model);
}

void ConsoleOutput::bell(Console& model) {
  if (to_terminal_) refresh(model);
  pending_ += '\a';
  write_pending();
}

void ConsoleOutput::finish(Console& model) {
  if (to_terminal_) {
    if (platform::take_repaint_request()) forget_terminal();
    follow_the_cursor(model);
    renderer_.render_end(model, pending_);
    model.clear_changed_rows();
  }
  write_pending();
}

void ConsoleOutput::end_for_signal() {
  end_process(status_for_signal(platform::caught_signal()));
}

}  // namespace osplotm
