// The display-file splitter: one OSPLOT<n>.BBS per screen of the source.
#pragma once

#include <cstdint>

#include "common/text.h"

namespace osplotm {

struct SplitRecord;

// Where the split puts what it copies: the run writes the files and moves
// the panel; osplotm --check holds each file's channel dry and writes
// nothing. The copy loop is the same for both.
class SplitSink {
 public:
  virtual ~SplitSink() = default;
  // Opens the output file (channel 2) of `path`.
  virtual void open(const Text& path) = 0;
  virtual void write(const Text& line) = 0;
  // After every copied line, before a pause line closes the file.
  virtual void line_copied() = 0;
  // After every copied line that does not end a screen.
  virtual void pace() = 0;
};

// Splits the source into `sink`, recording what it makes in `record`.
void split_into(SplitSink& sink, SplitRecord& record);

// The run's split, recorded in last_split().
void split_display_file();

// The number of source lines that hold "@CLS@", read through channel 1 and
// closed again; the count stops at the largest screen number there is.
std::int16_t count_screens();

// A count to 20000 after every copied line that does not end a screen.
void idle_delay();

}  // namespace osplotm
