/*
 * These tests pin the text operations at their edges, then the location and message that a
 * run-time error is reported with. The last one walks the source tree on disk, so the directory
 * named by OSPLOTM_SOURCE_DIR must exist when the tests run.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "cases/texts.h"

namespace osplotm {
namespace {

TEST(Text, NumberTextPutsASignCharacterAhead) {
  EXPECT_EQ(number_text(0), " 0");
  EXPECT_EQ(number_text(7), " 7");
  EXPECT_EQ(number_text(100), " 100");
  EXPECT_EQ(number_text(-12), "-12");
  EXPECT_EQ(number_text(-32768), "-32768");
  EXPECT_EQ(number_text(32767), " 32767");
}

TEST(Text, FindTextIsOneBasedAndExact) {
  EXPECT_EQ(find_text("", "@CLS@"), 0);
  EXPECT_EQ(find_text("", ""), 0);
  EXPECT_EQ(find_text("x", ""), 1);
  EXPECT_EQ(find_text("ab@CLS@", "@CLS@"), 3);
  EXPECT_EQ(find_text("@cls@", "@CLS@"), 0);
  EXPECT_EQ(find_text("@CLS", "@CLS@"), 0);
}

TEST(Text, UpperCaseChangesOnlyAsciiLetters) {
  // In code page 437, 0x84 and 0x81 are accented small letters and must stay; "{" is the byte just
  // after "z".
  EXPECT_EQ(upper_case("graphs.bbs \x84\x81z{"), "GRAPHS.BBS \x84\x81Z{");
}

TEST(Text, TrimsRemoveOnlyBlanks) {
  EXPECT_EQ(trim_left("  \tx "), "\tx ");
  EXPECT_EQ(trim_right(" x\t  "), " x\t");
  EXPECT_EQ(trim_left("   "), "");
  EXPECT_EQ(trim_right("   "), "");
}

TEST(Text, NameAfterLastBackslashIsTheLastPartOfADosPath) {
  EXPECT_EQ(last_part("C:\\STATS\\OSPLOT1.BBS"), "OSPLOT1.BBS");
  EXPECT_EQ(last_part("GRAPHS.BBS"), "GRAPHS.BBS");
  EXPECT_EQ(last_part("OUT\\"), "");
  EXPECT_EQ(last_part("a/b.bbs"), "a/b.bbs");
  EXPECT_EQ(last_part("a/b.bbs", "\\/"), "b.bbs");
  EXPECT_EQ(last_part("C:\\OUT/", "\\/"), "");
}

TEST(Text, ErrorsAreIllegalFunctionCall) {
  // Gives 0 when nothing is thrown, so a missing error fails the comparison with 5.
  auto number_of = [](auto&& operation) {
    try {
      operation();
    } catch (const RunTimeError& e) {
      return e.number;
    }
    return 0;
  };
  EXPECT_EQ(number_of([] { concat(Text(32767, 'x'), "y"); }), 5);
  EXPECT_EQ(concat(Text(32766, 'x'), "y").size(), 32767u);
}

TEST(RunTimeError, LocationsNameTheCallingLine) {
  const Where here = Where::current();
  const std::string text = location_text(here);
  ASSERT_EQ(text.size(), 9u);
  EXPECT_EQ(text[4], ':');
  EXPECT_EQ(text.substr(5), [&] {
    // Room for four digits and the terminating NUL.
    char line[5];
    std::snprintf(line, sizeof line, "%04X", here.line());
    return std::string(line);
  }());
  // The default arguments take the position of this call, so the same file gives another line
  // number.
  EXPECT_NE(location_text(Where::current()), text);
  EXPECT_EQ(error_text(53), test::texts::file_not_found);
  EXPECT_EQ(error_text(1), test::texts::unprintable_error);
}

// The report's location must tell one failing call from every other, so no
// two source files of the program may share the code of their name.
TEST(RunTimeError, EverySourceFileHasItsOwnLocationCode) {
  std::map<std::string, std::string> file_of_code;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(OSPLOTM_SOURCE_DIR "/src")) {
    const std::string path = entry.path().string();
    if (!path.ends_with(".cc") && !path.ends_with(".h")) continue;
    // The line is a placeholder: only the four digits before the colon are compared.
    const std::string code = location_text(Where::current(path.c_str(), 1)).substr(0, 4);
    // When the code is already taken, emplace keeps the earlier entry and returns it, so the
    // message can name both files.
    const auto [at, added] = file_of_code.emplace(code, path);
    EXPECT_TRUE(added) << path << " and " << at->second << " share " << code;
  }
  // A walk that found no sources would otherwise pass without having compared anything.
  EXPECT_GT(file_of_code.size(), 20u);
}

}  // namespace
}  // namespace osplotm
