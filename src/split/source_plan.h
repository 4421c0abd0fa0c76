// The record of a split (the run's own, or the one osplotm --check makes
// without writing): what it makes and what in it looks surprising: the
// files with their lines and bytes, the lines no file got, codes in small
// letters, LF line ends and OSPLOT files an earlier run left. The split
// records it as it copies (last_split()); osplotm --check runs the same
// split with every open checked and nothing written (plan_split()). The
// warnings are made from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"

namespace osplotm {

struct SplitOutput {
  std::int16_t number = 0;  // OSPLOT<number>.BBS
  std::int64_t first_line = 0;
  std::int64_t lines = 0;
  std::int64_t bytes = 0;  // every line with CR LF
  int screens = 0;         // its @CLS@ lines
  bool ends_with_pause = false;
};

struct SplitRecord {
  std::int16_t clear_lines = 0;  // counted as the split counts them
  std::vector<SplitOutput> files;
  // Of the lines copied: the first that holds @cls@ or @pause@ in small
  // letters (0: none), and how many hold an LF (which ends no line).
  std::int64_t small_letters_line = 0;
  std::int64_t lines_with_lf = 0;
  // Whether the first line starts with a UTF-16 mark (saved as "Unicode").
  bool saved_as_utf16 = false;
  // The first line after the last file's end when there are more, which no
  // file got; 0 when every line went to a file.
  std::int64_t unwritten_from = 0;
  // The OSPLOT files of the output directory above the last one written,
  // by number: an earlier run's, which the board would still show.
  std::vector<std::int16_t> left_above;
  // Why the output directory could not be searched for them ("": it was).
  std::string left_above_unknown;
  // plan_split() alone: the output directory as a full DOS path and the
  // host directory it names, once the first file's open was checked.
  std::string output_directory;
  std::string output_host_directory;

  // A line copied into the last file, looked at once; whether it ends the
  // screen (holds "@PAUSE@").
  bool add_line(const Text& line);
  // The lines copied so far.
  std::int64_t lines_copied() const { return lines_copied_; }

 private:
  std::int64_t lines_copied_ = 0;
};

// What the split of this run made.
SplitRecord& last_split();

// The split the run would make, into `plan`: the same copy loop, each
// output's open checked as the run's open checks it and nothing written. A
// failure the split would meet (a name refused, an output file still open
// or refused by the host, a line too long) is raised where the split would
// meet it, with the files before it in the plan.
void plan_split(SplitRecord& plan);

// The output directory's OSPLOT files numbered above `last`, by number;
// entries whose status cannot be read are skipped.
std::vector<std::int16_t> files_left_above(std::int16_t last);

// The same into the record of a split that wrote every screen, above its
// last file; a directory that cannot be searched is noted, never raised.
void look_for_files_left_above(SplitRecord& record);

// At most a few lines, each without "osplotm: warning: " and line end.
std::vector<std::string> split_warnings(const SplitRecord& plan);

}  // namespace osplotm
