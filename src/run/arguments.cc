/*
 * Turns the command line into a CommandLineAnswer and prints nothing itself: the texts go into
 * to_output or to_errors for the caller. answer_arguments walks the arguments from left to right
 * and leaves at the first one it recognises, either through a table that pairs an option with the
 * function building its answer, or through screens, which takes the arguments that remain as
 * files. When the walk recognises none, the default answer stands, a run, with a warning if there
 * were arguments. No state is kept between calls.
 */
#include "run/arguments.h"

#include <array>

#include "platform/plain_output.h"

namespace osplotm {
namespace {

constexpr std::string_view usage =
    "Usage: osplotm [--help | --version]\n"
    "       osplotm --check\n"
    "       osplotm --show FILE...\n"
    "       osplotm --html FILE... > screens.html\n"
    "\n"
    "Splits the multi-screen display file that OSPLOTM.CFG names into one\n"
    "display file per screen, OSPLOT1.BBS, OSPLOT2.BBS, ..., while it shows\n"
    "a status panel. Run it in the directory that holds OSPLOTM.CFG; it\n"
    "takes no arguments, and runs as without any it is given, after a\n"
    "warning on standard error that names them.\n"
    "\n"
    "OSPLOTM.CFG, read from the current directory: pairs of lines, the path\n"
    "of the source display file, then the output directory; the last pair\n"
    "counts. Its lines, and those of the source, end in CR LF (an LF alone\n"
    "ends no line).\n"
    "\n"
    "Exit status:\n"
    "  0        the screens were written\n"
    "  1        OSPLOTM.CFG or the source file is missing (logged in OSPLOTM.ERR);\n"
    "           or this help or the version could not be written, or a file\n"
    "           of --show or --html could not be read\n"
    "  255      any other error, reported on one line\n"
    "  128 + n  ended by signal n (the lines written so far are kept)\n"
    "\n"
    "      --check    take the run's steps short of writing: read OSPLOTM.CFG\n"
    "                 and the source, ask the host whether each file would\n"
    "                 open for this user, print the files a run would write,\n"
    "                 its warnings and its error, then the outcome; status 0:\n"
    "                 a run would succeed, 1: with warnings, 2: it would fail\n"
    "                 (the outcome line says with which status)\n"
    "      --show FILE...\n"
    "                 draw each screen of the display files as a caller's\n"
    "                 80 x 25 terminal shows it, a key at each @PAUSE@ (q or Esc\n"
    "                 ends); piped, the screens as UTF-8 text in colour, a form\n"
    "                 feed between two: osplotm --show OSPLOT1.BBS | less -R\n"
    "      --html FILE...\n"
    "                 write the screens as one HTML page, nothing outside it:\n"
    "                 osplotm --html OSPLOT*.BBS > screens.html\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n";

constexpr std::string_view copyright = "Copyright (c) 2026 the osplotm authors\n";

// A fresh answer asks for a run, so that has to be cleared here or the text would come with a
// split. The status stays 0.
CommandLineAnswer answered_with(std::string text) {
  CommandLineAnswer answer;
  answer.run = false;
  answer.to_output = std::move(text);
  return answer;
}

CommandLineAnswer help() {
  return answered_with(usage_text());
}

CommandLineAnswer version() {
  return answered_with(version_text());
}

// Carries no text: the check's lines are built by check_run.
CommandLineAnswer check() {
  CommandLineAnswer answer;
  answer.run = false;
  answer.check = true;
  return answer;
}

// An option that is answered instead of a run: one row each.
struct AnsweredOption {
  std::string_view name;
  CommandLineAnswer (*answer)();
};

// The rows hold functions, not texts, so the table can be constexpr while the help and version
// texts, which ask the platform for their last lines, are put together when wanted. A row added
// here is recognised at any position before --show or --html.
constexpr auto answered_options = std::to_array<AnsweredOption>({
    {"--help", help},
    {"-h", help},
    {"--version", version},
    {"--check", check},
});

// The match is exact: --Help or --help=x gives null. The pointer leads into the static table, so
// it stays valid after the return.
const AnsweredOption* answered_option(std::string_view argument) {
  for (const AnsweredOption& option : answered_options) {
    if (argument == option.name) return &option;
  }
  return nullptr;
}

// These names depend on the host and so cannot be rows of the table: /? asks for help on Windows
// and is an ordinary argument elsewhere.
bool host_help_option(std::string_view argument) {
  for (const std::string_view name : platform::host_help_options()) {
    if (argument == name) return true;
  }
  return false;
}

// Needs at least one argument, which answer_arguments sees to. Each is quoted as it stands, so
// that an empty one still shows, as ''.
std::string ignoring_warning(std::span<const std::string_view> arguments) {
  std::string warning =
      arguments.size() == 1 ? "osplotm: ignoring argument" : "osplotm: ignoring arguments";
  for (const std::string_view argument : arguments) {
    warning += " '";
    warning += argument;
    warning += "'";
  }
  warning += ": osplotm takes no arguments, see --help\n";
  return warning;
}

// The display files after --show or --html.
CommandLineAnswer screens(ScreensWanted wanted, std::string_view option,
                          std::span<const std::string_view> files) {
  CommandLineAnswer answer;
  answer.run = false;
  // Tested before the other fields are set, so a refused request leaves screens at none and files
  // empty.
  if (files.empty()) {
    answer.status = 1;
    answer.to_errors = "osplotm: " + std::string(option) + " needs a display file, see --help\n";
    return answer;
  }
  answer.screens = wanted;
  // Copies each view into a string of its own, so the answer does not depend on how long the
  // arguments live.
  answer.files.assign(files.begin(), files.end());
  return answer;
}

}  // namespace

std::string usage_text() {
  std::string text(usage);
  text += "\n";
  text += "For the whole story, see ";
  text += platform::documentation();
  text += ".";
  text += "\n";
  return text;
}

std::string version_text() {
  // OSPLOTM_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time.
  std::string text = "osplotm " OSPLOTM_VERSION "\n";
  text += copyright;
  text += "MIT licence: see ";
  text += platform::licence_text();
  text += "\n";
  return text;
}

CommandLineAnswer answer_arguments(std::span<const std::string_view> arguments) {
  // With NODE1 /B --version the first two match nothing and the third returns the version; the two
  // before it go unmentioned, because the warning is built only after the loop has ended without
  // an answer.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--show" || argument == "--html") {
      // When the option is the last argument, i + 1 equals the size and subspan gives an empty
      // span, which screens answers with status 1.
      return screens(argument == "--show" ? ScreensWanted::show : ScreensWanted::html, argument,
                     arguments.subspan(i + 1));
    }
    if (const AnsweredOption* option = answered_option(argument)) return option->answer();
    if (host_help_option(argument)) return help();
  }
  CommandLineAnswer answer;
  if (!arguments.empty()) answer.to_errors = ignoring_warning(arguments);
  return answer;
}

}  // namespace osplotm
