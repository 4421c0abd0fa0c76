// What --check tells about the screens of an output file and about the
// source: a table of files, each with the findings it must give.
#include "show/display_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace osplotm {
namespace {

// Each line ends in CR LF, the last one too, so the cursor is left at the start of the row below:
// after crlf_lines(24) it stands on row 25 with 24 rows used.
std::string crlf_lines(int count, const std::string& text = "line") {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += text + "\r\n";
  return bytes;
}

// One file and the exact findings it must give, in order. `name` also becomes part of the test's
// name, so it must be unique and hold letters and digits.
struct FindingsCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> findings;
  // GoogleTest calls this to describe a failing case; without it the raw bytes, control codes
  // included, would be dumped.
  friend void PrintTo(const FindingsCase& c, std::ostream* out) { *out << c.name; }
};

// Cases sit on both sides of each limit: 24 rows pass with a pause and 25 do not, 80 columns pass
// and 81 do not. Ten tabs reach column 80, so the x after them makes 81. The CP437 box matters
// because some of its byte pairs read as UTF-8, while others do not and so keep the finding away.
std::vector<FindingsCase> cases() {
  return {
      {"TwentyFourRowsAndThePrompt", "@CLS@" + crlf_lines(23) + "line@PAUSE@\r\n", {}},
      {"PauseOnARowOfItsOwn", "@CLS@" + crlf_lines(24) + "@PAUSE@\r\n", {}},
      {"TwentyFiveRowsAndThePrompt",
       "@CLS@" + crlf_lines(24) + "line@PAUSE@\r\n",
       {"OSPLOT1.BBS: its screen takes 25 rows, and a caller's 80 x 25 screen holds 24 above the "
        "pause prompt: the top row scrolls away"}},
      {"TwentySevenRowsWithoutAPause",
       "@CLS@" + crlf_lines(26) + "line\r\n",
       {"OSPLOT1.BBS: its screen takes 27 rows, and a caller's 80 x 25 screen holds 25: the top "
        "rows scroll away"}},
      {"EightyColumnsAndCodes",
       "@CLS@@0F@" + std::string(40, 'x') + "@1E@" + std::string(40, 'y') + "@PAUSE@\r\n",
       {}},
      {"EightyOneColumns",
       "@CLS@\r\n" + std::string(81, 'x') + "\r\n" + std::string(90, 'x') + "\r\n@PAUSE@\r\n",
       {"OSPLOT1.BBS line 2 is 81 columns wide, and a caller's screen wraps it after 80 (and 1 "
        "more line)"}},
      {"TabsCountToTheirStop",
       "@CLS@" + std::string(10, '\t') + "x\r\n@PAUSE@\r\n",
       {"OSPLOT1.BBS line 1 is 81 columns wide, and a caller's screen wraps it after 80"}},
      {"NonHexDigit",
       "@CLS@@0G@x @O7@y\r\n@PAUSE@\r\n",
       {"OSPLOT1.BBS line 1 holds \"@0G@\", which is no colour: a colour is two hex digits in "
        "capitals, such as @0F@ (1 more)"}},
      {"SmallHexDigit",
       "@CLS@\r\n@0f@x\r\n@PAUSE@\r\n",
       {"OSPLOT1.BBS line 2 holds \"@0f@\", which is no colour: a colour is two hex digits in "
        "capitals, such as @0F@"}},
      {"TwoLettersAreAMacro", "@CLS@@ID@ @NO@\r\n@PAUSE@\r\n", {}},
      {"Utf8BoxDrawing",
       "@CLS@\r\n\xe2\x94\x82 \xe2\x88\x9a\xce\xa9 \xe2\x94\x82\r\n@PAUSE@\r\n",
       {"OSPLOT1.BBS holds UTF-8 (from line 2), which a caller's CP437 screen shows as other "
        "characters: save the source as CP437, for instance with iconv -f UTF-8 -t CP437"}},
      {"Cp437BoxDrawing", "@CLS@\r\n\xda\xc4\xc4\xbf\r\n\xc4\xb3 \xb3\r\n@PAUSE@\r\n", {}},
  };
}

class OutputFindingsTable : public ::testing::TestWithParam<FindingsCase> {};

TEST_P(OutputFindingsTable, TellsWhatWillNotFit) {
  // Compares the whole list, so a finding too many fails as surely as a missing one.
  EXPECT_EQ(output_file_findings("OSPLOT1.BBS", GetParam().bytes), GetParam().findings);
}

INSTANTIATE_TEST_SUITE_P(Files, OutputFindingsTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFindings, EachScreenOfAFileIsCountedByNumber) {
  // The first screen takes one row. The second fills 25, and its last line feed scrolls: 24 rows
  // still on screen and 1 scrolled off still make 25, one more than fits above the prompt.
  const std::string bytes = "@CLS@a@PAUSE@\r\n@CLS@" + crlf_lines(25) + "@PAUSE@\r\n";
  ASSERT_EQ(output_file_findings("OSPLOT2.BBS", bytes).size(), 1u);
  EXPECT_TRUE(output_file_findings("OSPLOT2.BBS", bytes)
                  .front()
                  .starts_with("OSPLOT2.BBS: screen 2 takes 25 rows"));
}

TEST(SourceFindings, ASauceRecordAfterTheEndMark) {
  // 7 and 121 bytes make the 128 of a full record.
  std::string record = "SAUCE00" + std::string(121, ' ');
  EXPECT_EQ(source_file_findings("GRAPHS.BBS", "@CLS@\r\nx\r\n\x1a" + record),
            std::vector<std::string>{"GRAPHS.BBS ends in a SAUCE record after its end mark "
                                     "(0x1A): no output file holds it, and no caller sees it"});
  // The three that give nothing: a record with no end mark before it, an end mark with no record
  // after it, and an empty file.
  EXPECT_TRUE(source_file_findings("GRAPHS.BBS", "@CLS@\r\nx\r\n" + record).empty());
  EXPECT_TRUE(source_file_findings("GRAPHS.BBS", "@CLS@\r\nx\r\n\x1a").empty());
  EXPECT_TRUE(source_file_findings("GRAPHS.BBS", "").empty());
}

TEST(VisibleColumns, CodesCountNothing) {
  // Three and two letters make 5: @CLS@ does not send the count back to zero, and the macro counts
  // nothing however long its name.
  EXPECT_EQ(visible_columns("@0F@abc@CLS@@PAUSE@@USER@\x1b[1;31mde"), 5);
  // The a fills column 1, the tab moves the count to 8 and the b makes 9.
  EXPECT_EQ(visible_columns("a\tb"), 9);
  // BS takes the count from 3 to 2 and the d brings it back to 3.
  EXPECT_EQ(visible_columns("abc\bd"), 3);
  EXPECT_EQ(visible_columns("abcdef\nxy"), 6);
}

}  // namespace
}  // namespace osplotm
