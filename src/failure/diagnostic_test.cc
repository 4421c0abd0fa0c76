#include "failure/diagnostic.h"

#include <gtest/gtest.h>

#include <string>

#include "files/failure_detail.h"

namespace osplotm {
namespace {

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
  };
  for (const NameCase& name_case : cases) {
    EXPECT_EQ(name_fault(name_case.given), name_case.fault) << name_case.name;
  }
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
            "osplotm: Path/File access error writing the output file OSPLOT2.BBS (directory "
            "from OSPLOTM.CFG line 2): C:\\BBS\\OUT\\OSPLOT2.BBS (/bbs/OUT/OSPLOT2.BBS): the "
            "file is read-only, make it writable (chmod u+w /bbs/OUT/OSPLOT2.BBS; on Windows "
            "attrib -r)");
  set_origin("");
}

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
  const SaidOnce cases[] = {
      {"InputPastEnd", 62, reading("DATA.TXT"),
       "osplotm: Input past end of file reading DATA.TXT: DATA.TXT: the file ends where a line "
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
  };
  for (const SaidOnce& said : cases) {
    failure_detail() = said.detail;
    EXPECT_EQ(diagnostic_line(said.number), said.line) << said.name;
  }
  failure_detail() = FailureDetail{};
}

}  // namespace
}  // namespace osplotm
