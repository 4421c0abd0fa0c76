// osplotm --check and the screens a run would write: a screen too tall for
// the pause prompt, a line too wide, a colour with a wrong digit, UTF-8
// where CP437 belongs, a SAUCE record after the end mark. The check warns
// (status 1); the run on the same files writes what it wrote before and
// says nothing of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_tree.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace osplotm::test {
namespace {

// Ends each row in CR LF, so the cursor stands at the start of row count + 1 afterwards; zero
// gives an empty string.
std::string rows(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "row " + std::to_string(i) + "\r\n";
  return bytes;
}

struct ScreenCheck {
  const char* name;
  std::string source;
  std::vector<std::string> warnings;  // after "osplotm: warning: "
  std::vector<std::string> outputs;   // OSPLOT1.BBS, ... as the run writes them
  // GoogleTest finds this by argument-dependent lookup and shows the case's name where it would
  // otherwise dump the struct's bytes.
  friend void PrintTo(const ScreenCheck& c, std::ostream* out) { *out << c.name; }
};

// 7 + 121 = 128 bytes, the fixed length of a SAUCE record.
const std::string sauce = "SAUCE00" + std::string(121, ' ');

// The @CLS@ line takes a row itself: 1 + 22 rows leave the prompt on row 24, while 1 + 23 put
// "last" on row 25. A colour code takes no column, so @0F@ and 81 signs count as 81, not 85.
// Outputs repeat the source's bytes, faults included, except that the end mark and what follows it
// are left out.
std::vector<ScreenCheck> cases() {
  return {
      {"FitsWithThePrompt",
       "@CLS@\r\n" + rows(22) + "@PAUSE@\r\n",
       {},
       {"@CLS@\r\n" + rows(22) + "@PAUSE@\r\n"}},
      {"OneRowTooMany",
       "@CLS@\r\n" + rows(23) + "last@PAUSE@\r\n",
       {"OSPLOT1.BBS: its screen takes 25 rows, and a caller's 80 x 25 screen holds 24 above the "
        "pause prompt: the top row scrolls away"},
       {"@CLS@\r\n" + rows(23) + "last@PAUSE@\r\n"}},
      {"ALineTooWide",
       "@CLS@\r\n@0F@" + std::string(81, '=') + "\r\n@PAUSE@\r\n",
       {"OSPLOT1.BBS line 2 is 81 columns wide, and a caller's screen wraps it after 80"},
       {"@CLS@\r\n@0F@" + std::string(81, '=') + "\r\n@PAUSE@\r\n"}},
      {"AColourWithALetterO",
       "@CLS@\r\n@O7@text\r\n@PAUSE@\r\n@CLS@\r\n@07@fine\r\n@PAUSE@\r\n",
       {"OSPLOT1.BBS line 2 holds \"@O7@\", which is no colour: a colour is two hex digits in "
        "capitals, such as @0F@"},
       {"@CLS@\r\n@O7@text\r\n@PAUSE@\r\n", "@CLS@\r\n@07@fine\r\n@PAUSE@\r\n"}},
      {"SavedAsUtf8",
       "@CLS@\r\n@0F@\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\n@PAUSE@\r\n",
       {"OSPLOT1.BBS holds UTF-8 (from line 2), which a caller's CP437 screen shows as other "
        "characters: save the source as CP437, for instance with iconv -f UTF-8 -t CP437"},
       {"@CLS@\r\n@0F@\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\n@PAUSE@\r\n"}},
      {"ASauceRecord",
       "@CLS@\r\n\xda\xc4\xbf\r\n@PAUSE@\r\n\x1a" + sauce,
       {"GRAPHS.BBS ends in a SAUCE record after its end mark (0x1A): no output file holds it, "
        "and no caller sees it"},
       {"@CLS@\r\n\xda\xc4\xbf\r\n@PAUSE@\r\n"}},
  };
}

// Keeps the warnings in printed order, without their prefix, and drops the plan's other lines.
std::vector<std::string> warnings_in(const std::string& text) {
  constexpr std::string_view prefix = "osplotm: warning: ";
  std::vector<std::string> warnings;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without LF runs to the end of the text. Left at npos, end + 1 would wrap to 0
    // and the loop would start over for ever.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.starts_with(prefix)) warnings.push_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return warnings;
}

// Two trees, because the run fills OUT while the check's tree must still equal the setup.
class ScreenCheckTest : public ::testing::TestWithParam<ScreenCheck> {
 protected:
  ScratchDir checked_;
  ScratchDir run_;
};

TEST_P(ScreenCheckTest, TheCheckWarnsAndTheRunIsAsBefore) {
  const ScreenCheck& c = GetParam();
  const FileTree setup = {
      {"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n"}, {"GRAPHS.BBS", c.source}, {"OUT/", ""}};
  write_tree(checked_.path(), setup);
  write_tree(run_.path(), setup);

  const ProgramRun check = run_without_terminal(checked_.path(), {"--check"});
  // --check prints its warnings on standard output, so standard error stays empty even with status
  // 1.
  EXPECT_EQ(warnings_in(check.output), c.warnings) << check.output;
  EXPECT_EQ(check.status, c.warnings.empty() ? 0 : 1);
  EXPECT_EQ(check.errors, "");
  EXPECT_EQ(read_tree(checked_.path()), setup);

  // With no terminal no key can end the closing wait, so every case takes about five seconds.
  const ProgramRun run = run_without_terminal(run_.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  FileTree written = setup;
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    written["OUT/OSPLOT" + std::to_string(i + 1) + ".BBS"] = c.outputs[i];
  }
  // Comparing whole trees also catches a file too many, and any change to the source or the
  // configuration.
  EXPECT_EQ(read_tree(run_.path()), written);
}

// The case names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Sources, ScreenCheckTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace osplotm::test
