// The command line as the program reads it, on each host: the answered
// options wherever they stand, the first of them answering; every other
// argument named in one warning, and the run.
#include "run/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace osplotm {
namespace {

#ifdef _WIN32
// A constant rather than more #ifdefs, so that both hosts' expectations are compiled everywhere
// and chosen by plain conditions.
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

// The kind of answer a case expects; the test compares help and version with the full texts of
// usage_text and version_text.
enum class Answer { run, help, version };

struct ArgumentsCase {
  const char* name;
  std::vector<std::string_view> arguments;
  Answer answer;
  std::string warning;  // for a run
  // GoogleTest finds this through argument-dependent lookup and shows a failing case by its name
  // instead of its bytes.
  friend void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }
};

// The cases that hold on every host come first, then two whose outcome depends on it, which is why
// the list is built by a function and not written as a constant.
std::vector<ArgumentsCase> cases() {
  std::vector<ArgumentsCase> all = {
      {"None", {}, Answer::run, ""},
      {"Help", {"--help"}, Answer::help, ""},
      {"ShortHelp", {"-h"}, Answer::help, ""},
      {"Version", {"--version"}, Answer::version, ""},
      {"HelpAfterAnArgument", {"x", "--help"}, Answer::help, ""},
      {"VersionAfterTwo", {"NODE1", "/B", "--version"}, Answer::version, ""},
      {"TheFirstAnsweredOne", {"--version", "-h"}, Answer::version, ""},
      {"AnythingAfterHelp", {"-h", "x"}, Answer::help, ""},
      {"ANodeNumber",
       {"NODE1"},
       Answer::run,
       "osplotm: ignoring argument 'NODE1': osplotm takes no arguments, see --help\n"},
      {"TwoArguments",
       {"NODE1", "/B"},
       Answer::run,
       "osplotm: ignoring arguments 'NODE1' '/B': osplotm takes no arguments, see --help\n"},
      {"HelpMisspelt",
       {"--hlep"},
       Answer::run,
       "osplotm: ignoring argument '--hlep': osplotm takes no arguments, see --help\n"},
      {"AnEmptyOne",
       {""},
       Answer::run,
       "osplotm: ignoring argument '': osplotm takes no arguments, see --help\n"},
      {"ADash",
       {"-"},
       Answer::run,
       "osplotm: ignoring argument '-': osplotm takes no arguments, see --help\n"},
  };
  // The host's own help options: answered on Windows, arguments elsewhere.
  for (const std::string_view option : {"/?", "-?"}) {
    // Expected only where the option is no help option. NODE1 stands before it, so there are two
    // arguments and the warning takes the plural.
    const std::string warning = "osplotm: ignoring arguments 'NODE1' '" + std::string(option) +
                                "': osplotm takes no arguments, see --help\n";
    // The names spell the options out, because GoogleTest allows no slash or question mark in a
    // test's name. The option can be stored as a view, since it points at a string literal that
    // outlives the loop.
    all.push_back({option == "/?" ? "SlashQuestionMark" : "DashQuestionMark",
                   {"NODE1", option},
                   windows ? Answer::help : Answer::run,
                   windows ? "" : warning});
  }
  return all;
}

// Needs no set-up, as answer_arguments depends on nothing but its arguments and the host; the
// class ties the parameter type to the tests.
class ArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsTest, AnswersOrRunsAfterItsWarning) {
  const ArgumentsCase& c = GetParam();
  const CommandLineAnswer answer = answer_arguments(c.arguments);
  // Holds for each kind of answer here: ignored arguments are a warning and do not change the
  // status.
  EXPECT_EQ(answer.status, 0);
  // Each branch also checks the stream that should stay empty, so that a help answer which still
  // carried a warning about an earlier argument would fail.
  switch (c.answer) {
    case Answer::run:
      EXPECT_TRUE(answer.run);
      EXPECT_EQ(answer.to_output, "");
      EXPECT_EQ(answer.to_errors, c.warning);
      break;
    case Answer::help:
      EXPECT_FALSE(answer.run);
      EXPECT_EQ(answer.to_output, usage_text());
      EXPECT_EQ(answer.to_errors, "");
      break;
    case Answer::version:
      EXPECT_FALSE(answer.run);
      EXPECT_EQ(answer.to_output, version_text());
      EXPECT_EQ(answer.to_errors, "");
      break;
  }
}

// The case's name becomes the last part of the test's name, so it must be unique in the list and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(CommandLines, ArgumentsTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --show and --html take every argument after them as a display file, an
// answered option among them too; an option before them answers first.
struct ScreensCase {
  const char* name;
  std::vector<std::string_view> arguments;
  ScreensWanted wanted;
  std::vector<std::string> files;
  std::string error;  // without files: status 1 and this line
  friend void PrintTo(const ScreensCase& c, std::ostream* out) { *out << c.name; }
};

class ScreensArgumentsTest : public ::testing::TestWithParam<ScreensCase> {};

TEST_P(ScreensArgumentsTest, TakeTheFilesAfterThem) {
  const ScreensCase& c = GetParam();
  const CommandLineAnswer answer = answer_arguments(c.arguments);
  EXPECT_FALSE(answer.run);
  EXPECT_FALSE(answer.check);
  // A case without files still names the mode it asked for, but the answer must not carry it:
  // screens returns with the error before it sets the mode. So ShowWithoutAFile lists show and
  // expects none.
  EXPECT_EQ(answer.screens, c.error.empty() ? c.wanted : ScreensWanted::none);
  EXPECT_EQ(answer.files, c.files);
  // An empty error in the case means success, so this one field decides the expected mode, status
  // and line together.
  EXPECT_EQ(answer.status, c.error.empty() ? 0 : 1);
  EXPECT_EQ(answer.to_errors, c.error);
  EXPECT_EQ(answer.to_output, "");
}

// AFileNamedLikeAnOption guards the early return: --help after --show must end up in files and not
// be answered. HtmlWithoutAFile puts NODE1 first to show that an argument before the option
// neither counts as a file nor gets a warning.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ScreensArgumentsTest,
    ::testing::Values(
        ScreensCase{"Show", {"--show", "OSPLOT1.BBS"}, ScreensWanted::show, {"OSPLOT1.BBS"}, ""},
        ScreensCase{
            "HtmlOfTwo", {"--html", "A.BBS", "B.BBS"}, ScreensWanted::html, {"A.BBS", "B.BBS"}, ""},
        ScreensCase{"AFileNamedLikeAnOption",
                    {"--show", "--help", "-"},
                    ScreensWanted::show,
                    {"--help", "-"},
                    ""},
        ScreensCase{"ShowWithoutAFile",
                    {"--show"},
                    ScreensWanted::show,
                    {},
                    "osplotm: --show needs a display file, see --help\n"},
        ScreensCase{"HtmlWithoutAFile",
                    {"NODE1", "--html"},
                    ScreensWanted::html,
                    {},
                    "osplotm: --html needs a display file, see --help\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reverse of AFileNamedLikeAnOption: here --version stands first, so the walk ends before it
// reaches --show, and A.BBS is never taken as a file.
TEST(ScreensArgumentsTest, AnOptionBeforeThemAnswersFirst) {
  const std::vector<std::string_view> arguments = {"--version", "--show", "A.BBS"};
  const CommandLineAnswer answer = answer_arguments(arguments);
  EXPECT_EQ(answer.screens, ScreensWanted::none);
  EXPECT_EQ(answer.to_output, version_text());
}

// The version, the copyright and the licence, a line each; the licence
// where this host's packages hold its text.
TEST(VersionTextTest, NamesTheVersionTheAuthorsAndTheLicence) {
  // Written out and not taken from platform::licence_text, so that a wrong path there makes the
  // test fail.
  const std::string licence =
      windows ? "LICENSE.txt beside osplotm.exe" : "/usr/share/doc/osplotm/copyright or LICENSE";
  // The adjacent literals are joined by the compiler before the first +, which then adds a
  // std::string to one literal.
  EXPECT_EQ(version_text(), "osplotm " OSPLOTM_VERSION
                            "\n"
                            "Copyright (c) 2026 the osplotm authors\n"
                            "MIT licence: see " +
                                licence + "\n");
}

// The help ends by saying where the documentation is on this host: the
// manual page, or the README beside the program on Windows.
TEST(UsageTextTest, EndsWithWhereTheHostsDocumentationIs) {
  const std::string usage = usage_text();
  EXPECT_TRUE(usage.starts_with("Usage: osplotm [--help | --version]\n"));
  // Includes the final full stop and line end, so text added after the pointer to the
  // documentation fails the test.
  const std::string last = windows ? "For the whole story, see README.txt beside osplotm.exe.\n"
                                   : "For the whole story, see osplotm(1).\n";
  EXPECT_TRUE(usage.ends_with(last)) << usage;
  // The other host's document must not be named anywhere in the text, not just in the last line.
  EXPECT_EQ(usage.find(windows ? "osplotm(1)" : "README.txt"), std::string::npos);
  // Looks for a row of the exit status table, where a number follows two spaces. The status 2 of
  // --check does not match, as it is written "2:" in running text.
  EXPECT_EQ(usage.find("  2 "), std::string::npos) << "no status for a refused argument";
}

}  // namespace
}  // namespace osplotm
