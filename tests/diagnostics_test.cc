// What the built program tells on standard error, with standard output into
// a file: one line for the failure that ends a run, beside the report and
// the log that stay as they were; warnings for a source that splits in a
// surprising way, beside files and a status that stay as they were; nothing
// for a clean run. And osplotm --check, which reads as a run reads and
// writes nothing. A run that splits ends with the 5-second wait: those
// runs go on a terminal whose key ends it, standard error still into a
// file; one clean run without a terminal sits through the wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <regex>
#include <string>
#include <vector>

#include "cases/check_outcome.h"
#include "cases/display_file_model.h"
#include "cases/expected_stream.h"
#include "cases/failing_runs.h"
#include "cases/successful_runs.h"
#include "cases/texts.h"
#include "support/file_tree.h"
#include "support/program_run.h"
#include "support/reliability_child_run.h"
#include "support/scratch_dir.h"
#include "support/terminal_run.h"
#include "support/under_emulator.h"

namespace osplotm::test {
namespace {

// Must stay above the tables that copy it. Objects of one source file are initialised in the order
// of their definitions, so a table placed earlier would copy a string that is not yet constructed.
const std::string configuration = "GRAPHS.BBS\r\nOUT\r\n";
const std::string two_screens =
    "@CLS@Callers\r\n\xDB\xDB\r\n@PAUSE@\r\n@CLS@Uploads\r\n@PAUSE@\r\n";

// Puts a backslash before each character that has a meaning in a regular expression, so that a
// report matches literally: "(OSPLOTM.CFG)" becomes "\(OSPLOTM\.CFG\)". In the replacement, $&
// stands for the matched character.
std::string escaped(const std::string& literal) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(literal, special, R"(\$&)");
}

// Counts line feeds, not pieces of text: "a\nb" gives 1. A caller that wants whole lines must also
// check that the text ends in a line feed.
std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each entry may be a phrase, and is looked for on its own, so the order in the text does not
// matter. The expectations are not fatal, so one failing case lists all the phrases it lacks.
void expect_words(const std::string& text, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    EXPECT_NE(text.find(word), std::string::npos) << "'" << word << "' not in: " << text;
  }
}

// The files a clean split of `source` into OUT leaves beside the setup.
FileTree after_split(const FileTree& setup, const std::string& source) {
  // Starting from the setup keeps the configuration, the source and earlier files in the
  // expectation. An older OSPLOT file whose number the split reaches is replaced below; one with a
  // higher number stays as it was.
  FileTree expected = setup;
  const ExpectedSplit split = expected_split(source);
  for (std::size_t n = 1; n <= split.files.size(); ++n) {
    // File names count from 1 and the vector from 0: files[0] is expected as OUT/OSPLOT1.BBS.
    expected["OUT/OSPLOT" + std::to_string(n) + ".BBS"] = split.files[n - 1];
  }
  return expected;
}

// Holds a write lock on a file as another program would (an open file
// description's lock, which binds every open of the file).
class HeldFile {
 public:
  // A write lock needs a descriptor that is open for writing, hence O_RDWR although nothing is
  // written.
  explicit HeldFile(const std::filesystem::path& path) : descriptor_(::open(path.c_str(), O_RDWR)) {
    // The empty braces matter: a zero start and length, counted from SEEK_SET, cover the whole
    // file, and this kind of lock requires l_pid to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait. If the lock cannot be had at once, the case ends here instead of
    // running the program against a file that nobody holds.
    if (descriptor_ < 0 || ::fcntl(descriptor_, F_OFD_SETLK, &lock) != 0) {
      throw std::runtime_error("cannot hold " + path.string());
    }
  }
  // The lock belongs to the open file description and goes when its last descriptor is closed, so
  // the object must outlive the run it is meant to disturb.
  ~HeldFile() { ::close(descriptor_); }
  // A copy would close the same descriptor a second time and could end the lock while the other
  // object still counts on it.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  int descriptor_;
};

// ---------------------------------------------------------------- failures

struct Failure {
  const char* name;
  FileTree setup;
  int status;
  std::string report;              // the run-time error's text, or the log's message
  std::vector<std::string> words;  // in the stderr line: the file, the cause
  const char* read_only = nullptr;
  const char* held = nullptr;
  void (*in_child)() = nullptr;  // just before the program starts
  friend void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }
};

// The text has no carriage return, so to a reader that ends lines at CR it is a single line. At 19
// bytes a turn the loop stops after 2106 turns with 40014 bytes, well over the 32,767 that the
// expected message names.
std::string lf_only_source_over_32k() {
  std::string source;
  while (source.size() < 40000) source += "@CLS@ a graph line\n";
  return source;
}

// The configuration as Notepad saves it as "Unicode": UTF-16, little
// endian, after its mark FF FE.
std::string saved_as_unicode(std::string_view text) {
  std::string saved = "\xFF\xFE";
  for (const char c : text) {
    saved += c;
    saved += '\0';
  }
  return saved;
}

// One screen of one line of 30,000 bytes: more than the 16 KiB a file may
// grow to below, though the run's standard output stays below it.
std::string one_long_screen() {
  return "@CLS@\r\n" + std::string(30000, 'x') + "\r\n@PAUSE@\r\n";
}

void files_of_at_most_16_kib() {
  const rlimit limit{16 * 1024, 16 * 1024};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Exactly one more open file: enough for the source, not for an output
// file beside it.
void one_more_open_file() {
  const int lowest_free = ::dup(0);
  ::close(lowest_free);
  const rlimit limit{static_cast<rlim_t>(lowest_free + 1), static_cast<rlim_t>(lowest_free + 1)};
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// A working directory whose full DOS path passes 129 characters, the
// configuration in it.
FileTree in_a_directory_too_deep() {
  std::string deep;
  while (deep.size() < 130) deep += "DDDDDDDD/";
  return {{deep + "OSPLOTM.CFG", configuration}, {deep + "GRAPHS.BBS", two_screens}};
}

// Screens 1 to 99 give names that fit eight characters and three; the hundredth would need
// OSPLOT100.BBS, with nine before the dot.
std::string hundred_screens() {
  std::string source;
  for (int screen = 1; screen <= 100; ++screen)
    source += "@CLS@ " + std::to_string(screen) + " @PAUSE@\r\n";
  return source;
}

const Failure failures[] = {
    // The configuration.
    {"NoConfiguration",
     {},
     1,
     texts::no_configuration,
     {"no configuration", "OSPLOTM.CFG", "missing or empty", "start osplotm in the directory"}},
    {"ConfigurationWithLfLineEnds",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\nOUT\n"}},
     255,
     texts::input_past_end,
     {"reading the configuration OSPLOTM.CFG (line 2)",
      "lines of OSPLOTM.CFG must end in CR LF; this one ends in LF"}},
    {"ConfigurationOfOneLine",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\n"}},
     255,
     texts::input_past_end,
     {"the configuration OSPLOTM.CFG (line 2)", "OSPLOTM.CFG has 1 line;", "pairs of lines"}},
    {"BlankLineAfterTheLastPair",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT\r\n\r\n"}, {"GRAPHS.BBS", two_screens}},
     255,
     texts::input_past_end,
     {"line 3 is blank", "remove the blank line"}},
    {"BlankFirstLine",
     {{"OSPLOTM.CFG", "\r\n" + configuration}, {"GRAPHS.BBS", two_screens}},
     255,
     texts::input_past_end,
     {"line 1 is blank and shifts the pairs after it: remove the blank line",
      "OSPLOTM.CFG has 3 lines"}},
    {"BlankSourceLine",
     {{"OSPLOTM.CFG", "\r\nOUT\r\n"}, {"GRAPHS.BBS", two_screens}},
     255,
     "Bad file name or number",
     {"line 1 of OSPLOTM.CFG, which names the source file, is blank"}},
    {"ConfigurationSavedAsUnicode",
     {{"OSPLOTM.CFG", saved_as_unicode(configuration)}, {"GRAPHS.BBS", two_screens}},
     255,
     texts::input_past_end,
     {"reading the configuration OSPLOTM.CFG",
      ": OSPLOTM.CFG is saved as Unicode; save it as ANSI"}},
    {"ConfigurationSavedAsUnicodeWithAnEvenLineCount",
     {{"OSPLOTM.CFG", saved_as_unicode("GRAPHS.BBS\r\nOUT")}, {"GRAPHS.BBS", two_screens}},
     1,
     texts::no_source_start + "\xFF\xFEGRAPHS.BBS).",
     {"no source file", ": OSPLOTM.CFG is saved as Unicode; save it as ANSI"}},
    {"SourceInADirectoryOfALongSpacedName",
     {{"OSPLOTM.CFG", "Wildcat Stats\\Graphs.bbs\r\nOUT\r\n"},
      {"Wildcat Stats/Graphs.bbs", two_screens}},
     1,
     texts::no_source("GRAPHS.BBS"),
     {"no source file", "OSPLOTM.CFG line 1", "\"Wildcat Stats\" holds a space"}},
    {"SourceMissing",
     {{"OSPLOTM.CFG", "NONE.BBS\r\nOUT\r\n"}},
     1,
     texts::no_source("NONE.BBS"),
     {"\\NONE.BBS", "OSPLOTM.CFG line 1", "no such file"}},
    {"SourceIsADirectory",
     {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS/", ""}, {"OUT/", ""}},
     1,
     texts::no_source("GRAPHS.BBS"),
     {"no source file", "/GRAPHS.BBS): it is a directory, name the file in it"}},
    {"SourceOnANetworkPath",
     {{"OSPLOTM.CFG", "\\\\server\\bbs\\GRAPHS.BBS\r\nOUT\r\n"}},
     1,
     texts::no_source("GRAPHS.BBS"),
     {"\\\\server\\bbs is a network path, which DOS names do not reach: mount the share"}},
    {"ControlBytesInTheSourceName",
     {{"OSPLOTM.CFG", "GRA\x1b[7mPHS.BBS\r\nOUT\r\n"}},
     255,
     "Bad file name",
     {": GRA\\x1b[7mPHS.BBS: ", "holds the character '\\x1b'"}},
    // A CR right after an LF stays in the line.
    {"LineEndsInTheSourceName",
     {{"OSPLOTM.CFG", "GRAPHS\n\r.BBS\r\nOUT\r\n"}},
     255,
     "Bad file name",
     {": GRAPHS\\n\\r.BBS: ", "holds the character '\\n'"}},
    // Names.
    {"SourceNameLongerThanEight",
     {{"OSPLOTM.CFG", "GRAPHSTATISTICS.BBS\r\nOUT\r\n"}},
     255,
     texts::bad_file_name,
     {"GRAPHSTATISTICS.BBS", "OSPLOTM.CFG line 1", "GRAPHSTATISTICS is longer than 8 characters"}},
    {"WorkingDirectoryTooDeep",
     in_a_directory_too_deep(),
     255,
     "Bad file name",
     {"opening for appending the configuration OSPLOTM.CFG",
      "its full path is longer than 129 characters",
      "start osplotm in a directory of a shorter path"}},
    {"OutputDirectoryInQuotes",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\n\"C:\\BBS\\Display Files\"\r\n"}, {"GRAPHS.BBS", two_screens}},
     255,
     "Bad file name",
     {"\"C:\\BBS\\Display Files\" is in quotes, which are no part of a name: remove them; "
      "then \"Display Files\" holds a space"}},
    {"SourceNameWithASpace",
     {{"OSPLOTM.CFG", "MY GRAPHS.BBS\r\nOUT\r\n"}},
     255,
     texts::bad_file_name,
     {"MY GRAPHS.BBS", "holds a space"}},
    {"TheHundredthScreen",
     {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", hundred_screens()}, {"OUT/", ""}},
     255,
     texts::bad_file_name,
     {"OSPLOT100.BBS", "at most 99 screens"}},
    // Directories.
    {"OutputDirectoryMissing",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nNOWHERE\r\n"}, {"GRAPHS.BBS", two_screens}},
     255,
     texts::path_not_found,
     {"OSPLOT1.BBS", "OSPLOTM.CFG line 2", "no NOWHERE in /", "No such file or directory",
      "create the directory NOWHERE"}},
    {"OutputDirectoryOfTenCharacters",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nDISPLAYFILES\r\n"},
      {"GRAPHS.BBS", two_screens},
      {"DISPLAYFILES/", ""}},
     255,
     texts::path_not_found,
     {"DISPLAYF.ILE", "DISPLAYFILES is longer than 8 characters"}},
    {"OutputDirectoryWithATrailingSpace",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nOUT \r\n"}, {"GRAPHS.BBS", two_screens}, {"OUT/", ""}},
     255,
     texts::path_not_found,
     {"\"OUT \" starts or ends in a space"}},
    {"OutputDirectoryOnANetworkPath",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\n\\\\server\\bbs\\DISPLAY\r\n"}, {"GRAPHS.BBS", two_screens}},
     255,
     texts::path_not_found,
     {"\\\\server\\bbs is a network path", "mount the share and name the directory"}},
    {"OutputDirectoryOnAMissingDrive",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\nQ:\\DISPLAY\r\n"}, {"GRAPHS.BBS", two_screens}},
     255,
     "Device unavailable",
     {"Q:\\DISPLAY\\OSPLOT1.BBS", "there is no drive Q: here (the only drive is C:)"}},
    {"OutputDirectoryLineTooLong",
     {{"OSPLOTM.CFG", "GRAPHS.BBS\r\n" + std::string(32760, 'A') + "\r\n"},
      {"GRAPHS.BBS", two_screens}},
     255,
     "Illegal function call",
     {"naming the output file OSPLOT1.BBS (directory from OSPLOTM.CFG line 2)",
      "the output directory is 32,760 characters long"}},
    {"OutputDirectoryIsAPlainFile",
     {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", two_screens}, {"OUT", "a file\r\n"}},
     255,
     texts::path_not_found,
     {"OUT in /", "is no directory", "move the file OUT away"}},
    // Permissions.
    {"ReadOnlyConfiguration",
     {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", two_screens}},
     255,
     texts::path_file_access_error,
     {"opening for appending the configuration OSPLOTM.CFG", "/OSPLOTM.CFG)", "read-only",
      "make it writable (chmod u+w /", "; on Windows attrib -r)"},
     "OSPLOTM.CFG"},
    {"ReadOnlyOutputFile",
     {{"OSPLOTM.CFG", configuration},
      {"GRAPHS.BBS", two_screens},
      {"OUT/", ""},
      {"OUT/OSPLOT2.BBS", "older\r\n"}},
     255,
     texts::path_file_access_error,
     {"the output file OSPLOT2.BBS", "read-only", "attrib -r"},
     "OUT/OSPLOT2.BBS"},
    // Sharing.
    {"OutputFileHeldByAnotherProgram",
     {{"OSPLOTM.CFG", configuration},
      {"GRAPHS.BBS", two_screens},
      {"OUT/", ""},
      {"OUT/OSPLOT2.BBS", "older\r\n"}},
     255,
     texts::permission_denied,
     {"OSPLOT2.BBS is open in another program"},
     nullptr,
     "OUT/OSPLOT2.BBS"},
    // Limits of the process.
    {"OutputFileOverTheFileSizeLimit",
     {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", one_long_screen()}, {"OUT/", ""}},
     255,
     "Disk full",
     {"writing the output file OSPLOT1.BBS", "File too large",
      "a file-size limit stops the file there: raise it (ulimit -f unlimited)"},
     nullptr,
     nullptr,
     files_of_at_most_16_kib},
    {"NoOpenFileLeftForTheOutputFile",
     {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", two_screens}, {"OUT/", ""}},
     255,
     "Too many files",
     {"writing the output file OSPLOT1.BBS", "Too many open files",
      "the limit of open files is reached: raise it (ulimit -n"},
     nullptr,
     nullptr,
     one_more_open_file},
    // A line too long.
    {"LfOnlySourceOver32K",
     {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", lf_only_source_over_32k()}, {"OUT/", ""}},
     255,
     texts::illegal_function_call,
     {"reading the source file", "line 1 of GRAPHS.BBS is 32,767 bytes long or more",
      "its lines end in LF only"}},
    {"AScreenWithoutItsPause",
     {{"OSPLOTM.CFG", configuration},
      {"GRAPHS.BBS", "@CLS@A\r\n@PAUSE@\r\n@CLS@B\r\n@CLS@C\r\n"},
      {"OUT/", ""}},
     255,
     texts::file_already_open,
     {"OSPLOT3.BBS", "has no @PAUSE@ line"}},
};

class FailureTest : public ::testing::TestWithParam<Failure> {
 protected:
  ScratchDir scratch_;
};

TEST_P(FailureTest, ReportsAsEverAndTellsTheFileAndTheCauseOnStandardError) {
  const Failure& failure = GetParam();
  // Under qemu-user the limit of open files is the emulator's, and the
  // script that starts it, which need more of them than the program.
  if (under_qemu_user && failure.in_child == one_more_open_file) {
    GTEST_SKIP() << "the open-file limit reaches qemu-user, not the program";
  }
  write_tree(scratch_.path(), failure.setup);
  if (failure.read_only) make_read_only(scratch_ / failure.read_only);
  std::optional<HeldFile> held;
  if (failure.held) held.emplace(scratch_ / failure.held);

  // A run in a directory of the tree: the one that holds its configuration.
  std::filesystem::path directory = scratch_.path();
  for (const auto& [name, bytes] : failure.setup) {
    if (name.ends_with("/OSPLOTM.CFG")) directory /= name.substr(0, name.rfind('/'));
  }

  const ProgramRun run = run_without_terminal(directory, {}, OutputTo::file, failure.in_child);

  EXPECT_EQ(run.status, failure.status);
  if (failure.status == 1) {
    EXPECT_EQ(run.output, panel_stream() + failure_notice_stream());
    EXPECT_NE(read_file(directory / "OSPLOTM.ERR").find(failure.report), std::string::npos);
  } else {
    EXPECT_TRUE(std::regex_search(run.output, std::regex(escaped(report_start(failure.report)) +
                                                         "[0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
        << run.output.substr(run.output.size() > 160 ? run.output.size() - 160 : 0);
    EXPECT_FALSE(std::filesystem::exists(directory / "OSPLOTM.ERR"));
  }
  ASSERT_EQ(line_count(run.errors), 1u) << run.errors;
  EXPECT_TRUE(run.errors.starts_with(texts::diagnostic_start)) << run.errors;
  EXPECT_TRUE(run.errors.ends_with("\n"));
  // No byte a file gave reaches the terminal as it is.
  EXPECT_EQ(run.errors.find_first_of(std::string("\r\x1b\0", 3)), std::string::npos);
  expect_words(run.errors, failure.words);
}

INSTANTIATE_TEST_SUITE_P(Runs, FailureTest, ::testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

// The notice's entry cannot be added to a read-only log: the run ends with
// the error met there, told as the error log's, after the notice's line.
TEST(ErrorLogFailureTest, IsToldAsTheErrorLogsAfterTheNotice) {
  ScratchDir scratch;
  const FileTree setup = {{"OSPLOTM.CFG", "NONE.BBS\r\nOUT\r\n"},
                          {"OSPLOTM.ERR", "an older entry\r\n"}};
  write_tree(scratch.path(), setup);
  make_read_only(scratch / "OSPLOTM.ERR");

  const ProgramRun run = run_without_terminal(scratch.path());

  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(read_tree(scratch.path()), setup);
  ASSERT_EQ(line_count(run.errors), 2u) << run.errors;
  const std::string notice = run.errors.substr(0, run.errors.find('\n'));
  const std::string failure = run.errors.substr(notice.size() + 1);
  expect_words(notice, {"osplotm: no source file looking for the source file"});
  expect_words(failure,
               {texts::diagnostic_start + texts::path_file_access_error +
                    " opening for appending the error log "
                    "OSPLOTM.ERR: ",
                "\\OSPLOTM.ERR (/", "the file is read-only, make it writable (chmod u+w "});
  EXPECT_EQ(failure.find("source"), std::string::npos) << failure;
}

void files_of_at_most_64_bytes() {
  const rlimit limit{64, 64};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A file-size limit that the output file meets, and then standard error
// too, with the diagnostic line: the run still ends with its status, the
// line cut at the limit, rather than killed by SIGXFSZ as it ends.
TEST(FileSizeLimitOnStandardErrorTest, EndsTheRunWithItsStatus) {
  ScratchDir scratch;
  write_tree(scratch.path(),
             {{"OSPLOTM.CFG", configuration},
              {"GRAPHS.BBS", "@CLS@\r\n" + std::string(200, 'x') + "\r\n@PAUSE@\r\n"},
              {"OUT/", ""}});

  const ProgramRun run =
      run_without_terminal(scratch.path(), {}, OutputTo::closed, files_of_at_most_64_bytes);

  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.errors.size(), 64u) << run.errors;
  EXPECT_TRUE(run.errors.starts_with(texts::diagnostic_start + texts::disk_full)) << run.errors;
}

// A file system mounted read-only refuses the output file's creation
// (EROFS, error 70): told as such, not as a permission of the user.
TEST(ReadOnlyFileSystemTest, IsToldAsMountedReadOnly) {
  const FileTree setup = {
      {"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", "@CLS@a\r\n@PAUSE@\r\n"}, {"OUT/", ""}};
  // The output file's open is a clean run's last.
  ScratchDir clean;
  write_tree(clean.path(), setup);
  const ChildRun counted = run_program_in_child(clean.path(), [](auto&) {});
  ASSERT_EQ(counted.status, 0);
  const int opens = counted.calls[static_cast<std::size_t>(platform::FileSystemCall::open)];

  ScratchDir scratch;
  write_tree(scratch.path(), setup);
  const ChildRun run =
      run_program_in_child(scratch.path(), [&](platform::FaultyFileSystem& faulty) {
        faulty.fail(platform::FileSystemCall::open, EROFS, opens - 1);
      });

  EXPECT_TRUE(run.fault_met);
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.output.find("Permission denied in module OSPLOTM"), std::string::npos);
  ASSERT_EQ(line_count(run.errors), 1u) << run.errors;
  expect_words(run.errors,
               {"osplotm: Permission denied writing the output file OSPLOT1.BBS",
                "Read-only file system", "the file system is mounted read-only: remount it"});
  EXPECT_EQ(run.errors.find("let the user"), std::string::npos) << run.errors;
}

// ---------------------------------------------------------------- warnings

struct Surprise {
  const char* name;
  // Must hold a GRAPHS.BBS, since the test computes the expected files from that entry and at()
  // throws when it is absent.
  FileTree setup;
  std::vector<std::string> words;  // in the warnings
  friend void PrintTo(const Surprise& surprise, std::ostream* out) { *out << surprise.name; }
};

// Gives only the tree, unlike the function of the same name in the successful namespace, which
// gives a whole run.
FileTree with_source(std::string source) {
  return {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", std::move(source)}, {"OUT/", ""}};
}

std::string screens(int count) {
  std::string source;
  for (int screen = 1; screen <= count; ++screen)
    source += "@CLS@" + std::to_string(screen) + "@PAUSE@\r\n";
  return source;
}

const Surprise surprises[] = {
    {"NoClearScreenLine",
     with_source("text\r\n@PAUSE@\r\n"),
     {"GRAPHS.BBS holds no @CLS@ line: no file was written"}},
    {"AnExtraPause",
     with_source("@CLS@a\r\n@PAUSE@\r\nb\r\n@PAUSE@\r\n@CLS@c\r\n@PAUSE@\r\n"),
     {"OSPLOT2.BBS holds no @CLS@ line (a @PAUSE@ line too many ended the screen before it)",
      "from line 5 on", "went to no file"}},
    {"OneScreenWithoutItsPause",
     with_source("@CLS@a\r\nb\r\n"),
     {"GRAPHS.BBS has 1 @CLS@ line, but",
      "OSPLOT1.BBS has no @PAUSE@ line and holds the rest of the file"}},
    {"AMissingPause",
     with_source("@CLS@a\r\n@PAUSE@\r\n@CLS@b\r\n@CLS@c\r\n@PAUSE@\r\n"),
     {"3 @CLS@ lines", "OSPLOT2.BBS holds 2 screens (lines 3 to 5)", "OSPLOT3.BBS is empty"}},
    {"CodesInSmallLetters",
     with_source("@CLS@a\r\n@pause@\r\nb\r\n@PAUSE@\r\n"),
     {"line 2 of GRAPHS.BBS holds @cls@ or @pause@ in small letters"}},
    {"TextAfterTheLastCut",
     with_source(two_screens + "trailer\r\nmore\r\n"),
     {"from line 6 on come after the last file's @PAUSE@ line"}},
    {"LfOnlySource",
     with_source("@CLS@a\nb\n@PAUSE@\n@CLS@c\n@PAUSE@\n"),
     {"the lines of GRAPHS.BBS look like they end in LF only", "convert it to CR LF"}},
    {"NinetyNineScreens", with_source(screens(99)), {"99 files were written"}},
    {"FilesLeftFromAnEarlierRun",
     {{"OSPLOTM.CFG", configuration},
      {"GRAPHS.BBS", two_screens},
      {"OUT/", ""},
      {"OUT/OSPLOT3.BBS", "older\r\n"},
      {"OUT/OSPLOT7.BBS", "older\r\n"}},
     {"OSPLOT3.BBS and OSPLOT7.BBS", "left from an earlier run", "board would still show"}},
};

class SurpriseTest : public ::testing::TestWithParam<Surprise> {
 protected:
  ScratchDir scratch_;
};

TEST_P(SurpriseTest, SplitsAsEverAndWarnsOnStandardError) {
  const Surprise& surprise = GetParam();
  write_tree(scratch_.path(), surprise.setup);

  const TerminalRun run = run_ending_the_wait(scratch_.path());

  EXPECT_TRUE(run.reached_wait) << run.output;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_tree(scratch_.path()),
            after_split(surprise.setup, surprise.setup.at("GRAPHS.BBS")));
  EXPECT_GE(line_count(run.errors), 1u);
  EXPECT_LE(line_count(run.errors), 4u) << run.errors;
  for (std::size_t at = 0; at < run.errors.size(); at = run.errors.find('\n', at) + 1) {
    EXPECT_EQ(run.errors.compare(at, texts::warning_start.size(), texts::warning_start), 0)
        << run.errors;
  }
  expect_words(run.errors, surprise.words);
}

INSTANTIATE_TEST_SUITE_P(Sources, SurpriseTest, ::testing::ValuesIn(surprises),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- clean runs

struct Clean {
  const char* name;
  // Only the configuration varies between these cases; the source and the directory are fixed in
  // the test.
  std::string configuration;
  friend void PrintTo(const Clean& clean, std::ostream* out) { *out << clean.name; }
};

// In TheLastOfTwoPairs the first pair names a source and a directory that the setup lacks, so a
// run that acted on it could not end cleanly.
const Clean clean_runs[] = {
    {"PairsWithCrLf", configuration},
    {"TheLastOfTwoPairs", "NONE.BBS\r\nNOWHERE\r\n" + configuration},
    // Notepad's "UTF-8 with BOM": the mark before the first line is skipped.
    {"ByteOrderMarkBeforeTheFirstLine", "\xEF\xBB\xBF" + configuration},
};

class CleanRunTest : public ::testing::TestWithParam<Clean> {
 protected:
  ScratchDir scratch_;
};

TEST_P(CleanRunTest, WritesEveryScreenAndNothingOnStandardError) {
  const FileTree setup = {
      {"OSPLOTM.CFG", GetParam().configuration}, {"GRAPHS.BBS", two_screens}, {"OUT/", ""}};
  write_tree(scratch_.path(), setup);

  const TerminalRun run = run_ending_the_wait(scratch_.path());

  EXPECT_TRUE(run.reached_wait) << run.output;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_tree(scratch_.path()), after_split(setup, two_screens));
  EXPECT_EQ(run.errors, "");
}

// Without a terminal no key can end the wait: the run sits through its
// five seconds, and its standard output is the panel's stream and the four
// beeps.
TEST(CleanRunWithoutATerminalTest, WaitsItsFiveSecondsAndEndsWithTheBeeps) {
  ScratchDir scratch;
  const FileTree setup = {
      {"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", two_screens}, {"OUT/", ""}};
  write_tree(scratch.path(), setup);

  const ProgramRun run = run_without_terminal(scratch.path());

  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with(panel_stream()));
  EXPECT_TRUE(run.output.ends_with(four_beeps)) << run.output;
  EXPECT_EQ(read_tree(scratch.path()), after_split(setup, two_screens));
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Configurations, CleanRunTest, ::testing::ValuesIn(clean_runs),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ --check

struct Check {
  const char* name;
  FileTree setup;
  // That of --check, which differs from the run's: 1 stands for warnings and for failures alike,
  // even where the run itself would end with 255.
  int status;
  // One entry for each line of the output, each a prefix. The prefixes stop before anything that
  // depends on the scratch directory.
  std::vector<std::string> lines;  // at the start of lines of the plan, in order
  const char* read_only = nullptr;
  friend void PrintTo(const Check& check, std::ostream* out) { *out << check.name; }
};

const Check checks[] = {
    {"CleanSetup",
     {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", two_screens}, {"OUT/", ""}},
     0,
     {"source: GRAPHS.BBS = C:\\", "output directory: OUT\\ = C:\\",
      "OSPLOT1.BBS: 3 lines, 27 bytes", "OSPLOT2.BBS: 2 lines, 23 bytes",
      "outcome: a run would succeed (status 0); whether the disk takes the 50 bytes shows only "
      "when they are written"}},
    {"SourceWithWarnings",
     {{"OSPLOTM.CFG", configuration},
      {"GRAPHS.BBS", "@CLS@a\r\n@PAUSE@\r\n@CLS@b\r\n@CLS@c\r\n@PAUSE@\r\n"},
      {"OUT/", ""},
      {"OUT/OSPLOT9.BBS", "older\r\n"}},
     1,
     {"source: GRAPHS.BBS", "output directory: OUT\\", "OSPLOT1.BBS: 2 lines",
      "OSPLOT2.BBS: 3 lines", "OSPLOT3.BBS: 0 lines",
      "osplotm: warning: GRAPHS.BBS has 3 @CLS@ lines",
      "osplotm: warning: OSPLOT9.BBS in the output directory is left",
      "outcome: a run would succeed with 2 warnings (status 0)"}},
    {"NoConfiguration",
     {{"GRAPHS.BBS", two_screens}},
     2,
     {texts::no_configuration_diagnostic + "C:\\",
      "outcome: a run would fail with status 1 (the failure notice, logged in OSPLOTM.ERR)"}},
    {"EmptyConfiguration",
     {{"OSPLOTM.CFG", ""}},
     2,
     {texts::no_configuration_diagnostic + "C:\\", "outcome: a run would fail with status 1"}},
    {"OutputDirectoryMissing",
     {{"OSPLOTM.CFG", configuration}, {"GRAPHS.BBS", two_screens}},
     2,
     {"source: GRAPHS.BBS",
      texts::diagnostic_start + texts::path_not_found + " writing the output file OSPLOT1.BBS",
      "outcome: a run would fail with status 255 (Path not found)"}},
    {"AScreenWithoutItsPause",
     {{"OSPLOTM.CFG", configuration},
      {"GRAPHS.BBS", "@CLS@A\r\n@PAUSE@\r\n@CLS@B\r\n@CLS@C\r\n"},
      {"OUT/", ""}},
     2,
     {"source: GRAPHS.BBS", "output directory: OUT\\", "OSPLOT1.BBS: 2 lines",
      "OSPLOT2.BBS: 2 lines",
      texts::diagnostic_start + texts::file_already_open + " writing the output file OSPLOT3.BBS",
      "outcome: a run would fail with status 255 (File already open)"}},
    // The run would stop at the read-only fifth file, long before the
    // hundredth screen.
    {"AReadOnlyOutputFileBeforeTheHundredthScreen",
     {{"OSPLOTM.CFG", configuration},
      {"GRAPHS.BBS", hundred_screens()},
      {"OUT/", ""},
      {"OUT/OSPLOT5.BBS", "older\r\n"}},
     2,
     {"source: GRAPHS.BBS", "output directory: OUT\\", "OSPLOT1.BBS: 1 line, ",
      "OSPLOT2.BBS: 1 line, ", "OSPLOT3.BBS: 1 line, ", "OSPLOT4.BBS: 1 line, ",
      texts::diagnostic_start + texts::path_file_access_error +
          " writing the output file OSPLOT5.BBS",
      "outcome: a run would fail with status 255 (Path/File access error)"},
     "OUT/OSPLOT5.BBS"},
};

class CheckTest : public ::testing::TestWithParam<Check> {
 protected:
  ScratchDir scratch_;
};

// The diagnostics belong to the plan here and go to standard output, in contrast to a run, so
// standard error must stay empty even for a setup that fails.
TEST_P(CheckTest, PrintsThePlanAndChangesNothing) {
  const Check& check = GetParam();
  write_tree(scratch_.path(), check.setup);
  if (check.read_only) make_read_only(scratch_ / check.read_only);

  const ProgramRun run = run_without_terminal(scratch_.path(), {"--check"});

  EXPECT_EQ(run.status, check.status);
  EXPECT_EQ(run.errors, "");
  // Nothing made, emptied or removed: no OSPLOT file, no log, no probe.
  EXPECT_EQ(read_tree(scratch_.path()), check.setup);
  // Fatal, because the walk below needs a line for each entry. With too few lines, find would give
  // npos, and adding 1 would wrap round to the start of the text.
  ASSERT_EQ(line_count(run.output), check.lines.size()) << run.output;
  std::size_t at = 0;
  for (const std::string& line : check.lines) {
    EXPECT_EQ(run.output.compare(at, line.size(), line), 0)
        << "'" << line << "' expected in: " << run.output;
    at = run.output.find('\n', at) + 1;
  }
  // An escape character would mean that cursor or colour sequences had been written among the
  // lines.
  EXPECT_EQ(run.output.find('\x1B'), std::string::npos) << "no panel";
}

INSTANTIATE_TEST_SUITE_P(Setups, CheckTest, ::testing::ValuesIn(checks),
                         [](const auto& info) { return std::string(info.param.name); });

// --check beside the run, on every setup of the end-to-end tables: the
// check ends with the diagnostic the run ends with, warns as the run warns,
// and plans the lines and bytes of each file the run writes.
struct TableSetup {
  std::string name;
  FileTree setup;
  bool succeeds;
  const char* read_only = nullptr;
  friend void PrintTo(const TableSetup& setup, std::ostream* out) { *out << setup.name; }
};

std::vector<TableSetup> every_setup() {
  std::vector<TableSetup> setups;
  for (const auto& run : successful::runs()) setups.push_back({run.name, run.setup, true});
  for (const auto& run : failing::runs())
    setups.push_back({run.name, run.setup, false, run.read_only});
  return setups;
}

// Splits at line feeds and drops them. Blank lines are kept and a closing line feed adds no empty
// entry: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    // Without a further line feed, end is npos; the length is then huge and substr stops at the
    // end of the text.
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// A line with the run directory, as the host and as DOS spell it, named
// "<dir>": the check and the run run in directories of their own.
std::string in_any_directory(std::string line, const std::filesystem::path& directory) {
  std::string dos = "C:" + directory.string();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  std::transform(dos.begin(), dos.end(), dos.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  for (const std::string& spelled : {directory.string(), dos}) {
    for (auto at = line.find(spelled); at != std::string::npos; at = line.find(spelled, at)) {
      line.replace(at, spelled.size(), "<dir>");
    }
  }
  return line;
}

class CheckBesideTheRun : public ::testing::TestWithParam<TableSetup> {
 protected:
  // The run changes its directory, so the check gets one of its own, with the same setup still
  // untouched.
  ScratchDir checked_;
  ScratchDir run_;
};

TEST_P(CheckBesideTheRun, TellsWhatTheRunDoes) {
  const TableSetup& setup = GetParam();
  for (const ScratchDir* scratch : {&checked_, &run_}) {
    write_tree(scratch->path(), setup.setup);
    if (setup.read_only) make_read_only(*scratch / setup.read_only);
  }

  const ProgramRun check = run_without_terminal(checked_.path(), {"--check"});
  // A successful run's wait ends on a key; a failing run has none.
  ProgramRun run;
  if (setup.succeeds) {
    const TerminalRun on_terminal = run_ending_the_wait(run_.path());
    EXPECT_TRUE(on_terminal.reached_wait) << on_terminal.output;
    run = {on_terminal.status, on_terminal.output, on_terminal.errors};
  } else {
    run = run_without_terminal(run_.path());
  }

  const std::vector<std::string> told = lines_of(run.errors);
  std::vector<std::string> planned = lines_of(check.output);
  EXPECT_EQ(check.status, run.status != 0 ? 2 : told.empty() ? 0 : 1) << check.output;
  if (run.status != 0) {
    EXPECT_NE(check.output.find(check_failure_outcome(run.status)), std::string::npos)
        << check.output;
  }
  // The warnings and the diagnostic, the same lines.
  std::vector<std::string> check_told;
  for (const std::string& line : planned) {
    if (line.starts_with(texts::diagnostic_start)) check_told.push_back(line);
  }
  ASSERT_EQ(check_told.size(), told.size()) << check.output << "\n--\n" << run.errors;
  for (std::size_t line = 0; line < told.size(); ++line) {
    EXPECT_EQ(in_any_directory(check_told[line], checked_.path()),
              in_any_directory(told[line], run_.path()));
  }
  // Each file the run wrote, as planned.
  const FileTree before = setup.setup;
  const FileTree after = read_tree(run_.path());
  for (const auto& [name, bytes] : after) {
    const auto slash = name.rfind('/');
    const std::string file = name.substr(slash == std::string::npos ? 0 : slash + 1);
    if (!file.starts_with("OSPLOT") || !file.ends_with(".BBS")) continue;
    if (before.contains(name) && before.at(name) == bytes) continue;
    // Every line ends in CR LF; none of the tables' lines holds one.
    std::size_t lines = 0;
    for (auto at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) {
      ++lines;
    }
    const std::string wanted = file + ": " + std::to_string(lines) +
                               (lines == 1 ? " line, " : " lines, ") +
                               std::to_string(bytes.size()) + " bytes";
    EXPECT_NE(std::find(planned.begin(), planned.end(), wanted), planned.end())
        << wanted << " not in: " << check.output;
  }
  EXPECT_EQ(read_tree(checked_.path()), setup.setup);
}

INSTANTIATE_TEST_SUITE_P(EndToEndTables, CheckBesideTheRun, ::testing::ValuesIn(every_setup()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace osplotm::test
