// The console, the chart and the spinner, off-screen and with a terminal
// attached, and the renderer's refresh on its own.
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "console/console_output.h"
#include "console/console_renderer.h"
#include "panel/chart.h"
#include "panel/panel.h"
#include "panel/spinner.h"
#include "state/program_state.h"
#include "support/bench_support.h"

namespace osplotm::bench {
namespace {

// The program-wide console as a run finds it, off-screen or on a terminal
// that only counts the bytes it is sent, with the panel drawn.
class ConsoleScene {
 public:
  explicit ConsoleScene(bool on_terminal) : output_(terminal_) {
    console() = Console{};
    set_start_state();
    if (on_terminal) console().attach_output(&output_);
    on_terminal_ = on_terminal;
    draw_panel();
    state.chart_preset = 1;
  }
  ~ConsoleScene() {
    console().attach_output(nullptr);
    console() = Console{};
  }
  ConsoleScene(const ConsoleScene&) = delete;
  ConsoleScene& operator=(const ConsoleScene&) = delete;

  void report(benchmark::State& bench) {
    if (on_terminal_) output_.refresh(console());
    bench.counters["terminal_bytes_per_op"] = benchmark::Counter(
        static_cast<double>(terminal_.bytes_written), benchmark::Counter::kAvgIterations);
    bench.counters["terminal_writes"] = static_cast<double>(terminal_.writes);
  }

 private:
  CountingTerminal terminal_;
  ConsoleOutput output_;
  bool on_terminal_ = false;
};

// The file_field name: two placements and two texts.
void BM_put_text(benchmark::State& bench) {
  ConsoleScene scene(bench.range(0) != 0);
  for (auto _ : bench) {
    place_cursor(6, 64, 0);
    put_text("OSPLOT12.BBS");
  }
  scene.report(bench);
}
BENCHMARK(BM_put_text)->ArgName("terminal")->Arg(0)->Arg(1);

void BM_spinner_step(benchmark::State& bench) {
  ConsoleScene scene(bench.range(0) != 0);
  for (auto _ : bench) spinner_step();
  scene.report(bench);
}
BENCHMARK(BM_spinner_step)->ArgName("terminal")->Arg(0)->Arg(1);

// One whole chart frame, the presets in their cycle.
void BM_chart_step(benchmark::State& bench) {
  ConsoleScene scene(bench.range(0) != 0);
  for (auto _ : bench) chart_step();
  scene.report(bench);
}
BENCHMARK(BM_chart_step)->ArgName("terminal")->Arg(0)->Arg(1);

// The renderer bringing a terminal from one chart frame (with the spinner
// turned) to the next: what each refresh of the copy pass sends.
void BM_refresh_chart_frame(benchmark::State& bench) {
  ConsoleScene scene(false);
  console().clear_changed_rows();
  constexpr int frame_count = 20;  // every pairing of spinner and chart phase
  std::vector<Console> frames;
  for (int i = 0; i < frame_count; ++i) {
    spinner_step();
    chart_step();
    frames.push_back(console());
    console().clear_changed_rows();
  }
  ConsoleRenderer renderer;
  std::string out;
  renderer.render(frames.back(), 0x1FFFFFF, out);
  std::size_t bytes = 0;
  int i = 0;
  for (auto _ : bench) {
    out.clear();
    renderer.render(frames[static_cast<std::size_t>(i)],
                    frames[static_cast<std::size_t>(i)].changed_rows(), out);
    bytes += out.size();
    i = (i + 1) % frame_count;
  }
  bench.counters["bytes_per_refresh"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_refresh_chart_frame);

// The first refresh of a run: the whole panel onto a terminal that shows
// nothing of it yet.
void BM_refresh_whole_panel(benchmark::State& bench) {
  ConsoleScene scene(false);
  const Console panel = console();
  std::string out;
  for (auto _ : bench) {
    ConsoleRenderer renderer;
    out.clear();
    renderer.render(panel, 0x1FFFFFF, out);
    benchmark::DoNotOptimize(out.data());
  }
  bench.counters["bytes_per_refresh"] = static_cast<double>(out.size());
}
BENCHMARK(BM_refresh_whole_panel);

}  // namespace
}  // namespace osplotm::bench
