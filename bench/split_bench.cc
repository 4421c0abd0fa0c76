// The copy pass line by line: what each copied line costs beyond the count
// of idle_delay, and the whole split of a synthetic source.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "console/console.h"
#include "console/console_output.h"
#include "files/text_channel.h"
#include "panel/chart.h"
#include "panel/panel.h"
#include "panel/spinner.h"
#include "split/splitter.h"
#include "state/program_state.h"
#include "support/bench_support.h"
#include "support/scratch_dir.h"

namespace osplotm::bench {
namespace {

// The count after each copied line that does not end a screen, alone.
void BM_idle_delay(benchmark::State& bench) {
  for (auto _ : bench) idle_delay();
}
BENCHMARK(BM_idle_delay);

// A run's surroundings: the panel drawn on the program-wide console (on a
// counting terminal when asked), in a scratch directory holding the source.
class SplitScene {
 public:
  SplitScene(bool on_terminal, const std::string& source) : output_(terminal_) {
    console() = Console{};
    set_start_state();
    scratch_.write("GRAPHS.BBS", source);
    std::filesystem::create_directory("DISPLAY");
    state.source_path = "GRAPHS.BBS";
    state.output_dir = "DISPLAY\\";
    if (on_terminal) console().attach_output(&output_);
    on_terminal_ = on_terminal;
    draw_panel();
  }
  ~SplitScene() {
    close_all_quietly();
    console().attach_output(nullptr);
    console() = Console{};
  }
  SplitScene(const SplitScene&) = delete;
  SplitScene& operator=(const SplitScene&) = delete;

  void report(benchmark::State& bench, std::int64_t lines) {
    if (on_terminal_) output_.refresh(console());
    bench.counters["terminal_bytes"] = benchmark::Counter(
        static_cast<double>(terminal_.bytes_written), benchmark::Counter::kAvgIterations);
    bench.counters["per_line"] = benchmark::Counter(
        static_cast<double>(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }

 private:
  test::ScratchDir scratch_;
  test::WorkingDirectory here_{scratch_.path()};
  CountingTerminal terminal_;
  ConsoleOutput output_;
  bool on_terminal_ = false;
};

// One copied line that does not end a screen, as the copy pass does it but
// without idle_delay: read, write, spinner, chart frame (and, on a terminal,
// the share of the refreshes). range(0): terminal attached; range(1): the
// line's length.
void BM_copied_line(benchmark::State& bench) {
  const auto line_length = static_cast<std::size_t>(bench.range(1));
  const int lines = static_cast<int>(std::max<std::size_t>(64, (8u << 20) / (line_length + 2)));
  SplitScene scene(bench.range(0) != 0, plain_lines(lines, line_length));
  state.chart_preset = 1;
  open_input(state.source_path, 1);
  open_output("DISPLAY\\OSPLOT1.BBS", 2);
  for (auto _ : bench) {
    if (at_end(1) != 0) {
      bench.PauseTiming();
      close_all();
      open_input(state.source_path, 1);
      open_output("DISPLAY\\OSPLOT1.BBS", 2);
      bench.ResumeTiming();
    }
    const Text current_line = read_line(1);
    write_line(2, current_line);
    spinner_step();
    chart_step();
  }
  close_all();
  scene.report(bench, bench.iterations());
}
BENCHMARK(BM_copied_line)
    ->ArgNames({"terminal", "length"})
    ->Args({0, 80})
    ->Args({1, 80})
    ->Args({1, 16 * 1024});

// The seconds one idle_delay takes, from a thousand in a row.
double idle_delay_seconds() {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) idle_delay();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 1000;
}

// The whole split_display_file, both passes, idle_delay included, of 99
// screens of range(1) lines in all of range(2) bytes each. The count alone
// is timed right before and right after each split (not timed itself), so
// that what the split costs beyond it ("beyond_idle" per line) is taken
// at the processor's speed of that moment.
void BM_split_display_file(benchmark::State& bench) {
  const int lines = static_cast<int>(bench.range(1));
  const int counted = lines - 99;  // all but the pause lines
  SplitScene scene(bench.range(0) != 0,
                   display_file(99, lines, static_cast<std::size_t>(bench.range(2))));
  double beyond = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    const double idle_before = idle_delay_seconds();
    state.spinner_phase = 1;
    bench.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    split_display_file();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench.PauseTiming();
    const double idle = (idle_before + idle_delay_seconds()) / 2;
    beyond += seconds - counted * idle;
    bench.ResumeTiming();
  }
  scene.report(bench, bench.iterations() * lines);
  bench.counters["beyond_idle"] = benchmark::Counter(
      beyond / lines, benchmark::Counter::kAvgIterations, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_split_display_file)
    ->ArgNames({"terminal", "lines", "length"})
    ->Args({0, 100000, 80})
    ->Args({1, 100000, 80})
    ->Args({0, 1287, 16 * 1024})
    ->Args({1, 1287, 16 * 1024})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osplotm::bench

namespace osplotm::bench {
namespace {

// A chart frame and the count, one after the other as the copy pass has
// them: whether each costs more next to the other than alone.
void BM_chart_step_then_idle_delay(benchmark::State& bench) {
  SplitScene scene(true, "");
  state.chart_preset = 1;
  for (auto _ : bench) {
    chart_step();
    idle_delay();
  }
  scene.report(bench, bench.iterations());
}
BENCHMARK(BM_chart_step_then_idle_delay);

}  // namespace
}  // namespace osplotm::bench
