// The whole split against an oracle: random sources (mixes of "@CLS@" and
// "@PAUSE@" lines, CR, LF, NUL and 0x1A bytes, long lines) are split by the
// program, in-process with the console off-screen, and by a small oracle
// written here over the whole file in memory (the lines as the file rules
// of cases/display_file_model.h give them); the output directories must
// agree file for file, and so must the run-time error that ends the split.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cases/display_file_model.h"
#include "common/run_time_error.h"
#include "console/console.h"
#include "files/text_channel.h"
#include "split/splitter.h"
#include "state/program_state.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

using Files = std::map<std::string, std::string>;

struct Outcome {
  Files files;    // the output directory
  int error = 0;  // the run-time error that ended the split, 0 for none
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

bool has(const std::string& line, const char* code) {
  return line.find(code) != std::string::npos;
}

Outcome oracle_split(const std::string& source) {
  Outcome outcome;
  const std::vector<std::string> lines = text_lines(source);
  for (const std::string& line : lines) {
    if (line.size() >= 32767) {
      outcome.error = error::illegal_function_call;
      return outcome;
    }
  }
  const auto screens = std::count_if(lines.begin(), lines.end(),
                                     [](const auto& line) { return has(line, "@CLS@"); });
  auto next = lines.begin();
  bool left_open = false;
  for (long screen = 1; screen <= screens; ++screen) {
    if (screen == 100) {
      outcome.error = error::bad_file_name;
      break;
    }
    if (left_open) {
      outcome.error = error::file_already_open;
      break;
    }
    const auto pause =
        std::find_if(next, lines.end(), [](const auto& line) { return has(line, "@PAUSE@"); });
    const auto end = pause == lines.end() ? pause : pause + 1;
    std::string& file = outcome.files["OSPLOT" + std::to_string(screen) + ".BBS"];
    for (auto line = next; line != end; ++line) file += *line + "\r\n";
    left_open = pause == lines.end();
    next = end;
  }
  return outcome;
}

// The program: split_display_file on the console model alone, the channels
// closed afterwards as the end of the run closes them.
Outcome program_split(const std::string& source) {
  ScratchDir directory;
  WorkingDirectory here(directory.path());
  directory.write("GRAPHS.BBS", source);
  std::filesystem::create_directory(directory / "OUT");
  set_start_state();
  state.source_path = "GRAPHS.BBS";
  state.output_dir = "OUT\\";
  console() = Console{};

  Outcome outcome;
  try {
    split_display_file();
  } catch (const RunTimeError& raised) {
    outcome.error = raised.number;
  }
  close_all_quietly();
  for (const auto& entry : std::filesystem::directory_iterator(directory / "OUT")) {
    outcome.files[entry.path().filename().string()] = read_file(entry.path());
  }
  EXPECT_EQ(directory.read("GRAPHS.BBS"), source) << "the source was changed";
  return outcome;
}

// A random source: lines of the two codes (in capitals and not), text and
// now and then a very long line, ended in the ways text files end lines or
// not at all, with NULs strewn in and at times a 0x1A. One in twenty has
// a hundred screens or more.
std::string random_source(std::mt19937& random) {
  const auto pick = [&](int below) { return static_cast<int>(random() % below); };
  static const char* const pieces[] = {
      "@CLS@",   "@PAUSE@",   "text",           "",         "@cls@",
      "@Pause@", "x@PAUSE@y", "@CLS@@0F@Title", "\xDB\xB1", "@CLS@ and @PAUSE@"};
  static const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\n\r", "\r\r\n", ""};
  const bool many_screens = pick(20) == 0;
  const int lines = many_screens ? 100 + pick(20) : pick(40);
  std::string source;
  for (int line = 0; line < lines; ++line) {
    if (many_screens) {
      source += pick(10) == 0 ? "text" : "@CLS@ screen @PAUSE@";
    } else if (pick(150) == 0) {
      source += std::string(32700 + pick(140), 'L');  // around the longest line
    } else {
      source += pieces[pick(std::size(pieces))];
    }
    if (pick(10) == 0) source.insert(source.size() - pick(3) % (source.size() + 1), 1, '\0');
    source += many_screens ? "\r\n" : ends[pick(std::size(ends))];
    if (pick(200) == 0) source += '\x1A';
  }
  return source;
}

TEST(SplitDifferential, TheProgramSplitsRandomSourcesAsTheOracleDoes) {
  int failures = 0;
  int ended_by_an_error = 0;
  for (unsigned seed = 1; seed <= 300 && failures < 3; ++seed) {
    std::mt19937 random(seed);
    const std::string source = random_source(random);
    const Outcome wanted = oracle_split(source);
    const Outcome got = program_split(source);
    if (wanted.error != 0) ++ended_by_an_error;
    if (!(got == wanted)) {
      ++failures;
      std::string differing;
      for (const auto& [name, bytes] : wanted.files) {
        if (!got.files.contains(name) || got.files.at(name) != bytes) differing += " " + name;
      }
      ADD_FAILURE() << "seed " << seed << ": error " << got.error << " (wanted " << wanted.error
                    << "), " << got.files.size() << " files (wanted " << wanted.files.size()
                    << "), differing:" << differing;
    }
  }
  // The sources reach both kinds of end.
  EXPECT_GT(ended_by_an_error, 10);
  EXPECT_LT(ended_by_an_error, 250);
}

}  // namespace
}  // namespace osplotm::test
