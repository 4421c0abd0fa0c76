// The end-to-end table of runs that write every screen and end with status
// 0: the tree each starts in, the source and where its screens go. The
// terminal runs (successful_runs_test.cc) and the comparison of the hosts
// (windows/differential_test.cc) both go through it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cases/display_file_model.h"
#include "support/file_tree.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace successful {

// One pair of lines: the source first, then the output directory. with_source holds this pair
// fixed while the source varies; with_configuration does the reverse and varies the lines.
inline const std::string configuration = "GRAPHS.BBS\r\nOUT\r\n";

// An aggregate, so a row that stops after setup gets the default source and directory. A row whose
// configuration sends the screens elsewhere has to give both, as TheBundledSample does with
// DISPLAY.
struct SuccessfulRun {
  const char* name;
  FileTree setup;
  std::string source = "GRAPHS.BBS";  // in setup
  std::string output_dir = "OUT";     // relative to the run directory
  friend void PrintTo(const SuccessfulRun& run, std::ostream* out) { *out << run.name; }
};

// The key that ends in a slash stands for a directory. Without OUT/ the run could not write its
// first screen and would belong in the table of failures.
inline SuccessfulRun with_source(const char* name, std::string source) {
  return {name, {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", std::move(source)}, {"OUT/", ""}}};
}

inline SuccessfulRun with_configuration(const char* name, std::string lines) {
  return {name, {{"OSPLOTM.CFG", std::move(lines)}, {"GRAPHS.BBS", three_screens}, {"OUT/", ""}}};
}

// Puts both codes of a screen on one line, so the count of lines equals the count of screens. With
// 12 screens the last names, such as OSPLOT10.BBS, reach twelve characters; 99 is the most that
// fits, since OSPLOT100 has nine characters before the dot.
inline std::string screens(int count) {
  std::string source;
  for (int screen = 1; screen <= count; ++screen) {
    source += "@CLS@@0E@Screen " + std::to_string(screen) + " @PAUSE@\r\n";
  }
  return source;
}

// The s suffix on the NulsAndEndOfText source keeps its full length. As a plain literal it would
// be cut at the first NUL, leaving just "@CLS@a". The names become test names in the comparison of
// the two modes, so they must stay unique and hold letters, digits or underscores.
inline std::vector<SuccessfulRun> runs() {
  using namespace std::string_literals;
  return {with_source("ThreeScreens", three_screens),
          with_source("LinesAheadOfTheFirstScreen", "Board statistics\r\n\r\n" + three_screens),
          with_source("MorePausesThanScreens", three_screens + "after\r\n@PAUSE@\r\nmore\r\n"),
          with_source("OnePauseFewerWithLinesAfterTheLast",
                      "@CLS@a\r\n@PAUSE@\r\n@CLS@b\r\nc\r\n@0F@d"),
          with_source("OnePauseFewerWithNothingAfterTheLast", "@CLS@a\r\n@CLS@b\r\n@PAUSE@\r\n"),
          with_source("NoScreenAtAll", "text\r\n@PAUSE@\r\n@cls@\r\n"),
          with_source("EmptySource", ""),
          with_source("CarriageReturnsOnly", "@CLS@a\rb\r@PAUSE@\r@CLS@c\r@PAUSE@\r"),
          with_source("LineFeedsOnly", "@CLS@a\nb\n@PAUSE@\n@CLS@c\n@PAUSE@\n"),
          with_source("NulsAndEndOfText",
                      "@CLS@a\0b\r\n\0@PAUSE@\r\n@CLS@\r\n@PAUSE@\r\n\x1A@CLS@\r\n@PAUSE@\r\n"s),
          with_source("NamesOfTwelveCharacters", screens(12)),
          with_source("NinetyNineScreens", screens(99)),
          SuccessfulRun{"EarlierFilesRewrittenOrLeft",
                        {{"OSPLOTM.CFG", configuration},
                         {"GRAPHS.BBS", three_screens},
                         {"OUT/", ""},
                         {"OUT/OSPLOT9.BBS", "older\r\n"}}},
          SuccessfulRun{"TheBundledSample",
                        {{"OSPLOTM.CFG", read_file(OSPLOTM_SOURCE_DIR "/examples/OSPLOTM.CFG")},
                         {"GRAPHS.BBS", read_file(OSPLOTM_SOURCE_DIR "/examples/GRAPHS.BBS")},
                         {"DISPLAY/", ""}},
                        "GRAPHS.BBS",
                        "DISPLAY"},
          with_configuration("TwoPairs", "NONE.BBS\r\nNOWHERE\r\nGRAPHS.BBS\r\nOUT\r\n"),
          with_configuration("NoLineEndAfterTheLastLine", "GRAPHS.BBS\r\nOUT"),
          with_configuration("DirectoryWithItsBackslash", "GRAPHS.BBS\r\nOUT\\\r\n"),
          with_configuration("NamesInLowerCase", "graphs.bbs\r\nout\r\n"),
          with_configuration("CarriageReturnsOnlyInTheConfiguration", "GRAPHS.BBS\rOUT\r"),
          with_configuration("DotsInTheDirectory", ".\\GRAPHS.BBS\r\nOUT\\..\\OUT\\.\r\n")};
}

}  // namespace successful
}  // namespace osplotm::test
