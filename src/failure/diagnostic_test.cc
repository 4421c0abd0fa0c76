#include "failure/diagnostic.h"

#include <gtest/gtest.h>

#include <string>

#include "cases/texts.h"
#include "doubles/forwarding_file_system.h"
#include "files/failure_detail.h"
#include "platform/file_system.h"
#include "platform/host_errors.h"
#include "state/program_state.h"
#include "support/host_error_codes.h"

namespace osplotm {
namespace {

namespace texts = test::texts;

// given and fault are std::string because some cases build them at run time; name only labels a
// failed check.
struct NameCase {
  const char* name;
  std::string given;
  std::string fault;  // "" for a DOS name
};

// The first rule a name breaks, component by component, as the hint says it.
TEST(NameFaultTest, TellsTheFirstRuleANameBreaks) {
  const NameCase cases[] = {
      {"DosNames", "C:\\STATS\\GRAPHS.BBS", ""},
      {"DotsAndDrive", "D:..\\OUT\\.\\A.B", ""},
      {"LongBase", "GRAPHSTATISTICS.BBS", "GRAPHSTATISTICS is longer than 8 characters"},
      {"LongDirectory", "C:\\BBS\\DISPLAYFILES\\", "DISPLAYFILES is longer than 8 characters"},
      {"Space", "MY GRAPHS.BBS", "\"MY GRAPHS.BBS\" holds a space"},
      {"TrailingSpace", "OUT \\",
       "\"OUT \" starts or ends in a space, which becomes part of the name"},
      {"RefusedCharacter", "A+B.BBS",
       "\"A+B.BBS\" holds the character '+', which no DOS name holds"},
      {"Wildcard", "GRAPH?.BBS", "\"GRAPH?.BBS\" holds a wildcard, which names no one file"},
      {"LongExtension", "GRAPHS.TEXT", "\"GRAPHS.TEXT\" has an extension longer than 3 characters"},
      {"TwoDots", "A.B.C", "\"A.B.C\" holds two dots"},
      {"LongComponentInALongPath", "AAAAAAAA\\" + std::string(121, 'A'),
       std::string(121, 'A') + " is longer than 8 characters"},
      {"LongPathOfShortNames",
       [] {
         std::string path;
         while (path.size() < 130) path += "\\ABCDEFGH";
         return path;
       }(),
       "the full path is longer than 129 characters"},
      // Quotes first, then what the name breaks without them.
      {"InQuotes", "\"C:\\BBS\\DISPLAY\"",
       "\"C:\\BBS\\DISPLAY\" is in quotes, which are no part of a name: remove them"},
      {"InQuotesWithASpace", "\"C:\\BBS\\Display Files\"\\OSPLOT1.BBS",
       "\"C:\\BBS\\Display Files\" is in quotes, which are no part of a name: remove them; "
       "then \"Display Files\" holds a space"},
      {"OneQuote", "\"GRAPHS.BBS", "it holds a quote (\"), which no DOS name holds: remove it"},
      {"NetworkPath", "\\\\server\\bbs\\DISPLAY\\OSPLOT1.BBS",
       "\\\\server\\bbs is a network path, which DOS names do not reach: " +
           platform::reach_network_share()},
      {"NetworkPathOfSlashes", "//server/bbs",
       "//server/bbs is a network path, which DOS names do not reach: " +
           platform::reach_network_share()},
  };
  for (const NameCase& name_case : cases) {
    EXPECT_EQ(name_fault(name_case.given), name_case.fault) << name_case.name;
  }
}

// Bytes a file gave are shown escaped, so that a diagnostic is one line and
// nothing of it reaches the terminal as a control; the rest stays as it is.
TEST(OneLineTest, EscapesControlBytesAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\BBS\\GRAPHS.BBS", "C:\\BBS\\GRAPHS.BBS"},
      {"A\rB\nC\tD", "A\\rB\\nC\\tD"},
      {"GRA\x1b[31mPHS", "GRA\\x1b[31mPHS"},
      {std::string("\0\x01\x1a\x7f", 4), "\\x00\\x01\\x1a\\x7f"},
      {"\xDB\xB0 \xFF\xFE", "\xDB\xB0 \xFF\xFE"},  // glyphs of code page 437
  };
  for (const auto& [given, shown] : cases) EXPECT_EQ(one_line(given), shown) << shown;
}

// Each kept line is one line, whatever bytes it was given.
TEST(LinesToldTest, AreKeptOnOneLineEach) {
  keep_for_standard_error("osplotm: warning: A\rB\x1b");
  EXPECT_EQ(take_kept_lines(), "osplotm: warning: A\\rB\\x1b\n");
}

// The lines are kept in order and handed over once.
TEST(LinesToldTest, AreTakenOnceInTheirOrder) {
  keep_for_standard_error("osplotm: first");
  keep_for_standard_error("osplotm: second");
  EXPECT_EQ(take_kept_lines(), "osplotm: first\nosplotm: second\n");
  EXPECT_EQ(take_kept_lines(), "");
}

// The line is made of what the failing operation noted: what it did and
// where the name came from, the file, the reason, the hint.
TEST(DiagnosticLineTest, SaysWhatFailedWhichFileWhyAndWhatToDo) {
  set_origin("the output file OSPLOT2.BBS (directory from OSPLOTM.CFG line 2)");
  begin_operation("writing", "OUT\\OSPLOT2.BBS");
  FailureDetail& detail = failure_detail();
  detail.full_path = "C:\\BBS\\OUT\\OSPLOT2.BBS";
  detail.host_path = "/bbs/OUT/OSPLOT2.BBS";
  detail.read_only = true;
  EXPECT_EQ(diagnostic_line(75),
            texts::diagnostic_start + texts::path_file_access_error +
                " writing the output file OSPLOT2.BBS (directory "
                "from OSPLOTM.CFG line 2): C:\\BBS\\OUT\\OSPLOT2.BBS (/bbs/OUT/OSPLOT2.BBS): the "
                "file is read-only, make it writable (" +
                platform::make_writable("/bbs/OUT/OSPLOT2.BBS") + ")");
  set_origin("");
}

// One complete failure detail with the error number it is reported under and the whole line
// expected.
struct SaidOnce {
  const char* name;
  int number;
  FailureDetail detail;
  std::string line;
};

// The headline, the reason and the hint each say their part once: where
// the host gave no reason and none is known, the hint follows the file.
TEST(DiagnosticLineTest, SaysTheReasonOnceAndTheHintOnce) {
  const auto reading = [](std::string name) {
    FailureDetail detail;
    detail.action = "reading";
    detail.name = std::move(name);
    return detail;
  };
  FailureDetail long_lf_line = reading("GRAPHS.BBS");
  long_lf_line.line_number = 1204;
  long_lf_line.line_holds_lf = true;
  FailureDetail long_line = long_lf_line;
  long_line.line_holds_lf = false;
  FailureDetail full = reading("OUT.TXT");
  full.action = "writing";
  FailureDetail too_deep = reading("OSPLOTM.CFG");
  too_deep.action = "opening for appending";
  too_deep.path_too_long = true;
  FailureDetail too_long = too_deep;
  too_long.name = "C:\\BBS\\" + std::string(60, 'A') + "\\" + std::string(60, 'B');
  FailureDetail blank_first = reading("OSPLOTM.CFG");
  blank_first.line_number = 4;
  blank_first.first_empty_line = 1;
  FailureDetail blank_last = blank_first;
  blank_last.first_empty_line = 3;
  blank_last.last_line_empty = true;
  FailureDetail a_directory = reading("GRAPHS.BBS");
  a_directory.action = "opening";
  a_directory.host_path = "/bbs/GRAPHS.BBS";
  a_directory.missing_is_no_directory = true;
  const SaidOnce cases[] = {
      {"InputPastEnd", 62, reading("DATA.TXT"),
       texts::diagnostic_start + texts::input_past_end +
           " reading DATA.TXT: DATA.TXT: the file ends where a line "
           "should be, the file was cut short or is still being written"},
      {"LongLineOfLfOnlyLines", 5, long_lf_line,
       "osplotm: Illegal function call reading GRAPHS.BBS: GRAPHS.BBS: line 1,204 of GRAPHS.BBS "
       "is 32,767 bytes long or more, its lines end in LF only: convert it to CR LF"},
      {"LongLine", 5, long_line,
       "osplotm: Illegal function call reading GRAPHS.BBS: GRAPHS.BBS: line 1,204 of GRAPHS.BBS "
       "is 32,767 bytes long or more, no line may be that long: split it"},
      {"LongLineNotCounted", 5, reading("GRAPHS.BBS"),
       "osplotm: Illegal function call reading GRAPHS.BBS: GRAPHS.BBS: a line is 32,767 bytes "
       "long or more, no line may be that long: split it"},
      {"BadFileName", 64, reading("GRAPHS.BBS"),
       "osplotm: Bad file name reading GRAPHS.BBS: GRAPHS.BBS: no DOS name, a DOS name has at "
       "most 8 characters, a dot and 3 more, none of \" + , : ; < = > [ ] |"},
      {"DiskFullWithoutTheHostsWords", 61, full,
       "osplotm: Disk full writing OUT.TXT: OUT.TXT: make room on the disk"},
      {"PathTooLongInTheCurrentDirectory", 64, too_deep,
       "osplotm: Bad file name opening for appending OSPLOTM.CFG: OSPLOTM.CFG: its full path is "
       "longer than 129 characters, the longest a DOS path may be, start osplotm in a "
       "directory of a shorter path"},
      {"PathTooLongFromTheRoot", 64, too_long,
       "osplotm: Bad file name opening for appending " + too_long.name + ": " + too_long.name +
           ": its full path is longer than 129 characters, the longest a DOS path may be, name "
           "it by a shorter path"},
      {"BlankFirstLine", 62, blank_first,
       texts::diagnostic_start + texts::input_past_end +
           " reading OSPLOTM.CFG: OSPLOTM.CFG: the file ends where a "
           "line should be, line 1 is blank and shifts the pairs after it: remove the blank line "
           "(OSPLOTM.CFG has 3 lines; it needs pairs of lines, the source file, then the output "
           "directory)"},
      {"BlankLineAfterTheLastPair", 62, blank_last,
       texts::diagnostic_start + texts::input_past_end +
           " reading OSPLOTM.CFG: OSPLOTM.CFG: the file ends where a "
           "line should be, line 3 is blank and starts a new pair: remove the blank line after the "
           "last pair"},
      {"ADirectoryWhereTheFileShouldBe", 53, a_directory,
       "osplotm: File not found opening GRAPHS.BBS: GRAPHS.BBS (/bbs/GRAPHS.BBS): it is a "
       "directory, name the file in it, not the directory"},
  };
  for (const SaidOnce& said : cases) {
    failure_detail() = said.detail;
    EXPECT_EQ(diagnostic_line(said.number), said.line) << said.name;
  }
  failure_detail() = FailureDetail{};
}

// A limit, or a disk that takes no writes, is told by its cause and this
// host's way out of it, whatever number the failure is read as.
TEST(DiagnosticLineTest, TellsAHostLimitByItsCause) {
  struct Limit {
    int number;
    platform::HostError host_error;
  };
  for (const Limit limit : {Limit{61, test::file_too_large}, Limit{67, test::too_many_open_files},
                            Limit{70, test::read_only_volume}}) {
    begin_operation("writing", "OUT\\OSPLOT1.BBS");
    failure_detail().host_error = limit.host_error;
    const std::string remedy = platform::remedy(platform::cause_of(limit.host_error));
    EXPECT_FALSE(remedy.empty()) << limit.host_error;
    EXPECT_EQ(diagnostic_line(limit.number),
              std::string("osplotm: ") + error_text(limit.number) +
                  " writing OUT\\OSPLOT1.BBS: OUT\\OSPLOT1.BBS: " + remedy);
  }
  failure_detail() = FailureDetail{};
}

// Once the configuration is seen to be saved as UTF-16, a failure with a
// name it gave is told as that, whatever the name broke.
TEST(DiagnosticLineTest, TellsAConfigurationSavedAsUnicode) {
  configuration_notes().saved_as_utf16 = true;
  set_origin("the configuration OSPLOTM.CFG (line 4)");
  begin_operation("reading", "OSPLOTM.CFG");
  failure_detail().line_number = 4;
  failure_detail().line_holds_lf = true;
  EXPECT_EQ(diagnostic_line(62),
            texts::diagnostic_start + texts::input_past_end +
                " reading the configuration OSPLOTM.CFG (line 4): "
                "OSPLOTM.CFG: OSPLOTM.CFG is saved as Unicode; save it as ANSI");
  set_origin("the source file (OSPLOTM.CFG line 1)");
  begin_operation("looking for", "\xFF\xFEGRAPHS.BBS");
  EXPECT_EQ(notice_line(FailureKind::source_missing),
            "osplotm: no source file looking for the source file (OSPLOTM.CFG line 1): "
            "\xFF\xFEGRAPHS.BBS: OSPLOTM.CFG is saved as Unicode; save it as ANSI");
  // The error log is no name of the configuration's.
  set_origin("the error log OSPLOTM.ERR");
  begin_operation("opening for appending", "OSPLOTM.ERR");
  failure_detail().read_only = true;
  EXPECT_EQ(diagnostic_line(75).find("Unicode"), std::string::npos);
  configuration_notes() = ConfigurationNotes{};
  set_origin("");
  failure_detail() = FailureDetail{};
}

// The output directory line can be too long for a file name after it: the
// failure names the line, not the file opened before it.
TEST(DiagnosticLineTest, TellsAnOutputDirectoryTooLongForAFileName) {
  set_start_state();
  state.source_line = 1;
  state.output_dir = std::string(32760, 'A') + "\\";
  set_origin(source_origin());
  begin_operation("opening", "GRAPHS.BBS");
  EXPECT_EQ(diagnostic_line(5),
            "osplotm: Illegal function call naming the output file OSPLOT1.BBS (directory from "
            "OSPLOTM.CFG line 2): AAAAAAAAAAAAAAAAAAAA...\\OSPLOT1.BBS: the output directory is "
            "32,760 characters long, and a file name after it passes 32,767, name it by a path "
            "of at most 129 characters");
  // A line of the source too long is still the source's.
  begin_operation("reading", "GRAPHS.BBS");
  failure_detail().line_number = 7;
  EXPECT_EQ(diagnostic_line(5).find("output directory"), std::string::npos);
  set_start_state();
  set_origin("");
  failure_detail() = FailureDetail{};
}

// The drives a missing drive's hint names are the host's.
class ThreeDrives final : public platform::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  bool drive_exists(char drive) override { return drive == 'C' || drive == 'D' || drive == 'Z'; }
};

TEST(DiagnosticLineTest, NamesTheDrivesThereAreForAMissingOne) {
  ThreeDrives drives(platform::file_system());
  platform::set_file_system(&drives);
  begin_operation("writing", "q:\\DISPLAY\\OSPLOT1.BBS");
  EXPECT_EQ(diagnostic_line(68),
            "osplotm: Device unavailable writing q:\\DISPLAY\\OSPLOT1.BBS: "
            "q:\\DISPLAY\\OSPLOT1.BBS: there is no drive Q: here (the drives are C:, D: and Z:): "
            "name a path on one of them");
  platform::set_file_system(nullptr);
  failure_detail() = FailureDetail{};
}

}  // namespace
}  // namespace osplotm
