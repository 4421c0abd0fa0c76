// What a split of the source makes, found by reading the source as the
// split reads it and writing nothing: the files with their lines and bytes,
// and the counts that tell a source that splits in a surprising way. The
// check (osplotm --check) prints it; after a run its warnings go to
// standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace osplotm {

struct PlannedFile {
  std::int16_t number = 0;  // OSPLOT<number>.BBS
  std::int64_t first_line = 0;
  std::int64_t lines = 0;
  std::int64_t bytes = 0;  // every line with CR LF
  int screens = 0;         // its @CLS@ lines
  bool cut = false;        // it ends with a @PAUSE@ line
};

struct SourcePlan {
  std::int64_t lines = 0;
  std::int16_t clear_lines = 0;  // counted as the split counts them
  std::int64_t pause_lines = 0;
  // The first line that holds @CLS@ or @PAUSE@ only in other letters (0:
  // none), and whether a line holds an LF (which ends no line).
  std::int64_t small_letters_line = 0;
  std::int64_t lines_with_lf = 0;
  std::vector<PlannedFile> files;
  // The lines after the last file's end that went to no file.
  std::int64_t unwritten_from = 0;
  std::int64_t unwritten_lines = 0;
};

// Reads the source the configuration named into `plan`; a failure the split
// would meet (a name refused, an output file still open, a line too long)
// is raised where the split would meet it, with the files before it in the
// plan. Nothing is written.
void plan_split(SourcePlan& plan);

// The output directory's OSPLOT files above the last one the plan writes,
// by number: an earlier run's, which the board would still show.
std::vector<std::int16_t> files_left_above(const SourcePlan& plan);

// At most a few lines, each without "osplotm: warning: " and line end.
std::vector<std::string> split_warnings(const SourcePlan& plan,
                                        const std::vector<std::int16_t>& left_above);

// "OSPLOT3.BBS".
std::string output_name(std::int16_t number);

}  // namespace osplotm
