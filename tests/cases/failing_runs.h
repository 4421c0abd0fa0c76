// The end-to-end table of runs that end in a failure: reported (status 1)
// or a run-time error (status 255), the tree each starts in and what it
// leaves. The runs with standard output into a file (failing_runs_test.cc)
// and the comparison of the hosts (windows/differential_test.cc) both go
// through it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cases/display_file_model.h"
#include "cases/expected_stream.h"
#include "cases/texts.h"
#include "support/file_tree.h"

namespace osplotm::test {
namespace failing {

enum class Stage {
  configuration,  // fails before anything is split
  split,          // fails while the screens are written
};

struct FailingRun {
  const char* name;
  FileTree setup;
  int status;           // 1: reported and logged; 255: a run-time error
  std::string message;  // the log message, or the run-time error's text
  Stage stage = Stage::configuration;
  // For failures while splitting: the source whose screens were written
  // before the failure ("" when none could be), their directory, and the
  // name in file_field when the run ended.
  std::string source = "";
  std::string output_dir = "";
  std::string last_shown = "";
  const char* read_only = nullptr;
  friend void PrintTo(const FailingRun& run, std::ostream* out) { *out << run.name; }
};

inline std::string hundred_screens() {
  std::string source;
  for (int screen = 1; screen <= 100; ++screen) {
    source += "@CLS@ screen " + std::to_string(screen) + " @PAUSE@\r\n";
  }
  return source;
}

inline std::vector<FailingRun> runs() {
  return {
      // Reported failures: the notice, the log, status 1.
      FailingRun{"NoConfigurationNewLog", {}, 1, texts::no_configuration},
      FailingRun{
          "EmptyConfigurationEarlierLog",
          {{"OSPLOTM.CFG", ""}, {"OSPLOTM.ERR", log_separator + "older\r\n" + log_separator}},
          1,
          texts::no_configuration},
      // The empty OSPLOTM.CFG goes; the configuration beside it, spelled
      // in small letters, stays byte for byte.
      FailingRun{"EmptyConfigurationBesideOneInSmallLetters",
                 {{"OSPLOTM.CFG", ""}, {"osplotm.cfg", "SRC.BBS\r\nOUT\r\n"}},
                 1,
                 texts::no_configuration},
      FailingRun{"NoConfigurationEmptyLog", {{"OSPLOTM.ERR", ""}}, 1, texts::no_configuration},
      FailingRun{"SourceMissingNameInLowerCase",
                 {{"OSPLOTM.CFG", "stats\\graphs.bbs\r\nOUT\r\n"}, {"STATS/", ""}, {"OUT/", ""}},
                 1,
                 texts::no_source("GRAPHS.BBS")},
      FailingRun{"SourcePathEndsInBackslash",
                 {{"OSPLOTM.CFG", "STATS\\\r\nOUT\r\n"}, {"STATS/", ""}},
                 1,
                 texts::no_source("")},
      FailingRun{"SourceIsABareName",
                 {{"OSPLOTM.CFG", "graphs.bbs\r\nOUT\r\n"}, {"OSPLOTM.ERR", "x\r\n"}},
                 1,
                 texts::no_source("GRAPHS.BBS")},
      FailingRun{"OnlyTheLastPairCounts",
                 {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\nNONE.BBS\r\nOUT\r\n"},
                  {"GRAPHS.BBS", three_screens}},
                 1,
                 texts::no_source("NONE.BBS")},

      // Run-time errors while the configuration is read.
      FailingRun{"BlankLineAfterTheLastPair",
                 {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n\r\n"}, {"GRAPHS.BBS", three_screens}},
                 255,
                 texts::input_past_end},
      FailingRun{
          "ThreeLines",
          {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\nGRAPHS.BBS\r\n"}, {"GRAPHS.BBS", three_screens}},
          255,
          texts::input_past_end},
      FailingRun{"LoneLineEnd", {{"OSPLOTM.CFG", "\r\n"}}, 255, texts::input_past_end},
      FailingRun{"ReadOnlyConfiguration",
                 {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", three_screens}},
                 255,
                 texts::path_file_access_error,
                 Stage::configuration,
                 "",
                 "",
                 "",
                 "OSPLOTM.CFG"},
      FailingRun{
          "WildcardsPassTheTestButCannotBeOpened",
          {{"OSPLOTM.CFG", "GRAPH?.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", three_screens}, {"OUT/", ""}},
          255,
          texts::bad_file_name},
      FailingRun{"EmptyFirstLinePassesTheTestButCannotBeOpened",
                 {{"OSPLOTM.CFG", "\r\nOUT\r\n"}, {"OUT/", ""}},
                 255,
                 texts::bad_file_name_or_number},

      // Run-time errors while the screens are written.
      FailingRun{"OutputDirectoryMissing",
                 {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nNOWHERE\r\n"}, {"GRAPHS.BBS", three_screens}},
                 255,
                 texts::path_not_found,
                 Stage::split,
                 "",
                 "",
                 "OSPLOT1.BBS"},
      FailingRun{"TwoPauseLinesFewerThanScreens",
                 {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
                  {"GRAPHS.BBS", "@CLS@A\r\nx\r\n@PAUSE@\r\n@CLS@B\r\ny\r\n@CLS@C\r\nz\r\n"},
                  {"OUT/", ""}},
                 255,
                 texts::file_already_open,
                 Stage::split,
                 "GRAPHS.BBS",
                 "OUT",
                 "OSPLOT3.BBS"},
      FailingRun{"TheHundredthScreen",
                 {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"},
                  {"GRAPHS.BBS", hundred_screens()},
                  {"OUT/", ""}},
                 255,
                 texts::bad_file_name,
                 Stage::split,
                 "GRAPHS.BBS",
                 "OUT",
                 "OSPLOT100.BBS"},
      FailingRun{"AnOutputFileThatIsTheSource",
                 {{"OSPLOTM.CFG", "out\\osplot1.bbs\r\nOUT\r\n"},
                  {"OUT/", ""},
                  {"OUT/OSPLOT1.BBS", three_screens}},
                 255,
                 texts::file_already_open,
                 Stage::split,
                 "",
                 "",
                 "OSPLOT1.BBS"}};
}

}  // namespace failing
}  // namespace osplotm::test
