/*
 * Checks what a split's record notes and what is told from it, with no split run and no file
 * written. The warning rows build records by hand, pass them to split_warnings() and compare the
 * complete list, so a warning too many, too few or out of order fails. The other test starts a
 * step earlier: it feeds single lines to add_line() and looks at the fields that changes. The
 * warnings name the source, which is not in the record, so the fixture sets it in the program-wide
 * state.
 */
#include "split/source_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "state/program_state.h"

namespace osplotm {
namespace {

// What the record of a split saw, and the warnings it makes of it.
struct WarningRow {
  // Becomes part of the test's name in GoogleTest, so it must be unique and hold no spaces or
  // punctuation.
  const char* name;
  SplitRecord seen;
  std::vector<std::string> told;
  friend void PrintTo(const WarningRow& row, std::ostream* out) { *out << row.name; }
};

// A file of one screen closed by its pause line. The byte count is only a filler (3 lines give
// 12), as no expected warning quotes it.
SplitOutput paired(std::int16_t number, std::int64_t first, std::int64_t lines) {
  return {.number = number,
          .first_line = first,
          .lines = lines,
          .bytes = lines * 4,
          .screens = 1,
          .ends_with_pause = true};
}

// The files go in directly and not through add_line(), so lines_copied() stays 0 in these records.
SplitRecord record(std::int16_t clear_lines, std::vector<SplitOutput> files) {
  SplitRecord seen;
  seen.clear_lines = clear_lines;
  seen.files = std::move(files);
  return seen;
}

// Takes its object by value and returns the changed copy, so rows can share `two` without altering
// it for each other.
template <typename Seen, typename Change>
Seen with(Seen seen, Change change) {
  change(seen);
  return seen;
}

std::vector<WarningRow> rows() {
  const SplitRecord two = record(2, {paired(1, 1, 3), paired(2, 4, 2)});
  return {
      {"PairedScreensTellNothing", two, {}},
      {"NoClearScreenLine", record(0, {}), {"GRAPHS.BBS holds no @CLS@ line: no file was written"}},
      {"NoPauseAtTheEnd",
       record(2, {paired(1, 1, 3),
                  {.number = 2, .first_line = 4, .lines = 2, .bytes = 8, .screens = 1}}),
       {"GRAPHS.BBS has 2 @CLS@ lines, but its @PAUSE@ lines do not pair with them: OSPLOT2.BBS "
        "has no @PAUSE@ line and holds the rest of the file"}},
      {"TwoScreensInOneFileAndAnEmptyOne",
       record(3, {with(paired(1, 1, 5), [](SplitOutput& file) { file.screens = 2; }),
                  {.number = 2, .ends_with_pause = false}}),
       {"GRAPHS.BBS has 3 @CLS@ lines, but its @PAUSE@ lines do not pair with them: OSPLOT1.BBS "
        "holds 2 screens (lines 1 to 5), OSPLOT2.BBS is empty"}},
      {"APauseTooMany",
       record(2, {paired(1, 1, 2), with(paired(2, 3, 1), [](SplitOutput& f) { f.screens = 0; })}),
       {"GRAPHS.BBS has 2 @CLS@ lines, but its @PAUSE@ lines do not pair with them: OSPLOT2.BBS "
        "holds no @CLS@ line (a @PAUSE@ line too many ended the screen before it)"}},
      {"LinesAfterTheLastPause",
       with(two, [](SplitRecord& seen) { seen.unwritten_from = 6; }),
       {"the lines of GRAPHS.BBS from line 6 on come after the last file's @PAUSE@ line and went "
        "to no file"}},
      {"SmallLetters",
       with(two, [](SplitRecord& seen) { seen.small_letters_line = 4; }),
       {"line 4 of GRAPHS.BBS holds @cls@ or @pause@ in small letters, which do not count: write "
        "@CLS@ and @PAUSE@ in capitals"}},
      {"LineFeeds",
       with(two, [](SplitRecord& seen) { seen.lines_with_lf = 3; }),
       {"the lines of GRAPHS.BBS look like they end in LF only (an LF alone ends no line): "
        "convert it to CR LF"}},
      {"NinetyNineFiles",
       [] {
         // As many @CLS@ lines as files, each paired, so the limit is the one thing left to tell.
         SplitRecord seen = record(99, {});
         for (std::int16_t n = 1; n <= 99; ++n) seen.files.push_back(paired(n, n, 1));
         return seen;
       }(),
       {"99 files were written, the most there can be: a 100th screen fails"}},
      {"OneFileLeftAbove",
       with(two, [](SplitRecord& seen) { seen.left_above = {9}; }),
       {"OSPLOT9.BBS in the output directory is left from an earlier run, and the board would "
        "still show it"}},
      {"TwoFilesLeftAbove",
       with(two,
            [](SplitRecord& seen) {
              seen.left_above = {3, 7};
            }),
       {"OSPLOT3.BBS and OSPLOT7.BBS in the output directory are left from an earlier run, and "
        "the board would still show them"}},
      {"ManyFilesLeftAbove",
       with(two,
            [](SplitRecord& seen) {
              // From three files on, a count and the two end names stand for the list. The count
              // is of the entries (3), not of the span from 3 to 12.
              seen.left_above = {3, 4, 12};
            }),
       {"3 files from OSPLOT3.BBS to OSPLOT12.BBS in the output directory are left from an "
        "earlier run, and the board would still show them"}},
      {"TheDirectoryCouldNotBeSearched",
       with(two, [](SplitRecord& seen) { seen.left_above_unknown = "Permission denied"; }),
       {"could not look for OSPLOT files an earlier run left in the output directory "
        "(Permission denied)"}},
      {"EachInItsOrder",
       with(record(1, {{.number = 1, .lines = 1, .bytes = 3, .screens = 1}}),
            [](SplitRecord& seen) {
              // The order told is that of split_warnings(): pairing, small letters, line feeds,
              // files left. The order of these assignments has no part in it.
              seen.lines_with_lf = 1;
              seen.small_letters_line = 1;
              seen.left_above = {2};
            }),
       {"GRAPHS.BBS has 1 @CLS@ line, but its @PAUSE@ lines do not pair with them: OSPLOT1.BBS "
        "has no @PAUSE@ line and holds the rest of the file",
        "line 1 of GRAPHS.BBS holds @cls@ or @pause@ in small letters, which do not count: write "
        "@CLS@ and @PAUSE@ in capitals",
        "the lines of GRAPHS.BBS look like they end in LF only (an LF alone ends no line): "
        "convert it to CR LF",
        "OSPLOT2.BBS in the output directory is left from an earlier run, and the board would "
        "still show it"}},
  };
}

class SplitWarnings : public ::testing::TestWithParam<WarningRow> {
 protected:
  SplitWarnings() {
    // Must come first, since it resets the whole state, source_path included.
    set_start_state();
    // A directory and small letters, while the warnings say GRAPHS.BBS: they show the last part of
    // the path in capitals.
    state.source_path = "stats\\graphs.bbs";
  }
};

TEST_P(SplitWarnings, TellWhatTheRecordSaw) {
  EXPECT_EQ(split_warnings(GetParam().seen), GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(Records, SplitWarnings, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the record notes of each copied line, looked at once.
struct LineRow {
  const char* line;
  bool ends_screen;
  int screens;
  bool small_letters;
  bool lf;
};

TEST(SplitRecordLines, NoteEachCodeAndLineFeedOfALine) {
  for (const LineRow& row : {
           // Codes may touch, as in @@CLS@@PAUSE@, and one line may count for both. Mixed case
           // such as @Cls@ is neither a code nor noted as small letters, and a code without its
           // last @ is nothing.
           LineRow{"plain", false, 0, false, false},
           LineRow{"@CLS@", false, 1, false, false},
           LineRow{"x@PAUSE@y", true, 0, false, false},
           LineRow{"@@CLS@@PAUSE@", true, 1, false, false},
           LineRow{"@cls@", false, 0, true, false},
           LineRow{"@pause@", false, 0, true, false},
           LineRow{"@Cls@ @Pause@", false, 0, false, false},
           LineRow{"a\nb", false, 0, false, true},
           LineRow{"@CLS@\n@pause@ @PAUSE", false, 1, true, true},
           LineRow{"@CLS", false, 0, false, false},
       }) {
    SCOPED_TRACE(row.line);
    SplitRecord seen;
    // add_line() counts into the last file of the record, so there must be one.
    seen.files.push_back({.number = 1});
    EXPECT_EQ(seen.add_line(row.line), row.ends_screen);
    EXPECT_EQ(seen.files.back().screens, row.screens);
    EXPECT_EQ(seen.files.back().ends_with_pause, row.ends_screen);
    EXPECT_EQ(seen.small_letters_line, row.small_letters ? 1 : 0);
    EXPECT_EQ(seen.lines_with_lf, row.lf ? 1 : 0);
    // The two more are the CR LF: "plain" makes 7 bytes.
    EXPECT_EQ(seen.files.back().bytes, static_cast<std::int64_t>(std::string(row.line).size()) + 2);
  }
}

}  // namespace
}  // namespace osplotm
