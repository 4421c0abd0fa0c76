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
  tell_at_end("osplotm: first");
  tell_at_end("osplotm: second");
  EXPECT_EQ(take_lines_told(), "osplotm: first\nosplotm: second\n");
  EXPECT_EQ(take_lines_told(), "");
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

}  // namespace
}  // namespace osplotm
