// Reading and writing text-file channels, and making full paths.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "files/paths.h"
#include "files/text_channel.h"
#include "support/bench_support.h"
#include "support/scratch_dir.h"

namespace osplotm::bench {
namespace {

constexpr int channel = 1;

// `take_line` over a file of lines of range(0) bytes, opened again whenever
// it runs out (the reopen is not timed).
template <typename TakeLine>
void read_lines(benchmark::State& bench, TakeLine take_line) {
  const auto line_length = static_cast<std::size_t>(bench.range(0));
  const int lines = static_cast<int>(std::max<std::size_t>(64, (8u << 20) / (line_length + 2)));
  test::ScratchDir scratch;
  test::WorkingDirectory here(scratch.path());
  scratch.write("SOURCE.BBS", plain_lines(lines, line_length));
  open_input("SOURCE.BBS", channel);
  for (auto _ : bench) {
    if (at_end(channel) != 0) {
      bench.PauseTiming();
      close_all();
      open_input("SOURCE.BBS", channel);
      bench.ResumeTiming();
    }
    benchmark::DoNotOptimize(take_line());
  }
  close_all();
  bench.SetItemsProcessed(bench.iterations());
  bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(line_length + 2));
}

void BM_read_line(benchmark::State& bench) {
  read_lines(bench, [] { return read_line(channel); });
}
BENCHMARK(BM_read_line)->Arg(80)->Arg(16 * 1024);

// The counting pass's look at a line: the line never made.
void BM_read_line_contains(benchmark::State& bench) {
  read_lines(bench, [] { return read_line_contains(channel, "@CLS@"); });
}
BENCHMARK(BM_read_line_contains)->Arg(80)->Arg(16 * 1024);

// write_line of range(0)-byte texts into a file that is emptied again every
// 64 MB (not timed).
void BM_write_line(benchmark::State& bench) {
  const auto line_length = static_cast<std::size_t>(bench.range(0));
  const std::string text(line_length, 'x');
  const std::int64_t lines_per_file = std::max<std::int64_t>(1, (64 << 20) / (line_length + 2));
  test::ScratchDir scratch;
  test::WorkingDirectory here(scratch.path());
  open_output("OUTPUT.BBS", channel);
  std::int64_t written = 0;
  for (auto _ : bench) {
    if (written == lines_per_file) {
      bench.PauseTiming();
      close_all();
      open_output("OUTPUT.BBS", channel);
      written = 0;
      bench.ResumeTiming();
    }
    write_line(channel, text);
    ++written;
  }
  close_all();
  bench.SetItemsProcessed(bench.iterations());
  bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(line_length + 2));
}
BENCHMARK(BM_write_line)->Arg(80)->Arg(16 * 1024);

// Opening and closing an output file: canonical path, host look-up, create
// or truncate, once per screen of a split.
void BM_open_output_and_close(benchmark::State& bench) {
  test::ScratchDir scratch;
  test::WorkingDirectory here(scratch.path());
  std::filesystem::create_directory("DISPLAY");
  for (auto _ : bench) {
    open_output("DISPLAY\\OSPLOT12.BBS", 2);
    close(2);
  }
}
BENCHMARK(BM_open_output_and_close);

void BM_canonical_path(benchmark::State& bench, const char* name) {
  test::ScratchDir scratch;
  test::WorkingDirectory here(scratch.path());
  for (auto _ : bench) benchmark::DoNotOptimize(canonical_path(name));
}
BENCHMARK_CAPTURE(BM_canonical_path, bare_name, "GRAPHS.BBS");
BENCHMARK_CAPTURE(BM_canonical_path, full_path, "C:\\WC\\DISPLAY\\OSPLOT12.BBS");
BENCHMARK_CAPTURE(BM_canonical_path, relative_dots, "..\\wc\\.\\display\\osplot12.bbs");

}  // namespace
}  // namespace osplotm::bench
