// DOS names on a Windows host: the drives are Windows' drives, each with
// its own current directory, and a name finds its file as on the other
// hosts.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cwctype>
#include <filesystem>
#include <string>

#include "common/run_time_error.h"
#include "files/dos_drive.h"
#include "files/paths.h"
#include "support/scratch_dir.h"

namespace osplotm {
namespace {

namespace fs = std::filesystem;

// Gives the number of the RunTimeError that canonical_path raises for the name, or 0 when it
// returns. Another kind of exception passes through to the test runner.
int error_of_path(const std::string& name) {
  try {
    canonical_path(name);
  } catch (const RunTimeError& raised) {
    return raised.number;
  }
  return 0;
}

class WindowsDosDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "stats" / "Old");
    dir.write("stats/DATA", "");
  }
  // current_directory gives the names below the root with no backslash at either end, so both are
  // added here: for C:\TEMP\X the parts "C:\", "TEMP\X" and "\" make the path.
  std::string here_in_dos() const {
    return std::string{current_drive(), ':', '\\'} + current_directory(current_drive()) + "\\";
  }

  // Must stay declared ahead of `here`, which is built from its path. Members are destroyed in
  // reverse, so `here` goes first; Windows will not remove a directory that is still a process's
  // working directory.
  test::ScratchDir dir;
  test::WorkingDirectory here{dir.path()};
};

TEST_F(WindowsDosDrive, TheCurrentDriveAndDirectoryAreWindowsOwn) {
  const std::wstring working = fs::current_path().wstring();
  EXPECT_EQ(current_drive(), static_cast<char>(std::towupper(working[0])));
  const std::string current = current_directory(current_drive());
  EXPECT_EQ(current.find_first_of("abcdefghijklmnopqrstuvwxyz/"), std::string::npos) << current;
  EXPECT_NE(current.front(), '\\');
  std::string last = dir.path().filename().string();
  for (char& c : last) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(current.ends_with("\\" + last)) << current;
  EXPECT_EQ(host_directory(here_in_dos()), fs::current_path().string())
      << "the working directory as Windows spells it";
}

// Windows finds a name in any case, so the DOS spelling names the host's
// directory as it stands.
TEST_F(WindowsDosDrive, DirectoriesAreFoundInAnyCase) {
  const fs::path working = fs::current_path();
  const auto stats = host_directory(here_in_dos() + "STATS\\");
  ASSERT_TRUE(stats.has_value());
  // Compared as files and not as text, since the spelling that comes back may be the DOS one.
  EXPECT_TRUE(fs::equivalent(*stats, working / "stats")) << *stats;
  const auto old = host_directory(here_in_dos() + "STATS/OLD\\");
  ASSERT_TRUE(old.has_value());
  EXPECT_TRUE(fs::equivalent(*old, working / "stats" / "Old")) << *old;
  EXPECT_EQ(host_directory("Z:\\"), "Z:\\");
  EXPECT_EQ(host_directory(here_in_dos() + "NONE\\"), std::nullopt);
  EXPECT_EQ(host_directory(here_in_dos() + "STATS\\DATA\\"), std::nullopt);
  EXPECT_EQ(host_directory(here_in_dos() + "ST*\\"), std::nullopt);
  EXPECT_EQ(find_host_entry((working / "stats").string(), "OLD")->status.kind,
            platform::EntryKind::directory);
}

// D:NAME lies in D:'s current directory, whichever drive is current.
TEST_F(WindowsDosDrive, ADriveLetterWithoutABackslashStartsInThatDrivesCurrentDirectory) {
  // Picks a letter other than the current drive's, so that the directory found cannot come from
  // the working directory.
  const char other = current_drive() == 'Z' ? 'C' : 'Z';
  // Windows remembers a drive's current directory in an environment variable named after the
  // drive, such as "=Z:".
  const std::wstring variable = std::wstring(L"=") + static_cast<wchar_t>(other) + L":";
  const fs::path remembered = dir.path() / "stats";
  ASSERT_TRUE(::SetEnvironmentVariableW(variable.c_str(), remembered.wstring().c_str()));
  const std::string stats_in_dos = current_directory(other);
  ::SetEnvironmentVariableW(variable.c_str(), nullptr);
  EXPECT_TRUE(stats_in_dos.ends_with("\\STATS")) << stats_in_dos;

  // Set again because canonical_path asks for the directory anew. The variable belongs to the
  // whole process, so it is in place just around the call that reads it.
  ASSERT_TRUE(::SetEnvironmentVariableW(variable.c_str(), remembered.wstring().c_str()));
  const std::string full = canonical_path((std::string(1, other) + ":") + "data").path;
  ::SetEnvironmentVariableW(variable.c_str(), nullptr);
  EXPECT_EQ(full, (std::string(1, other) + ":\\") + stats_in_dos + "\\DATA");
  // The leading backslash starts at the root, so the drive's current directory, unset by now,
  // plays no part.
  EXPECT_EQ(canonical_path((std::string(1, other) + ":") + "\\X.TXT").path,
            (std::string(1, other) + ":") + "\\X.TXT");
}

// A drive's current directory is spelled from the names below its root:
// the Windows directory is one name, a drive never visited its root.
TEST(WindowsDrives, ADrivesCurrentDirectoryIsTheNamesBelowItsRoot) {
  const char other = current_drive() == 'C' ? 'Z' : 'C';
  ASSERT_TRUE(drive_exists(other)) << "Wine has C: and Z:";
  wchar_t windows_dir[MAX_PATH];
  ASSERT_GT(::GetWindowsDirectoryW(windows_dir, MAX_PATH), 0u);
  ASSERT_EQ(std::towupper(windows_dir[0]), L'C');
  const std::wstring variable = std::wstring(L"=") + static_cast<wchar_t>(other) + L":";
  const std::wstring remembered = other == 'C' ? windows_dir : L"Z:\\tmp";
  ASSERT_TRUE(::SetEnvironmentVariableW(variable.c_str(), remembered.c_str()));
  const std::string one_name = current_directory(other);
  ::SetEnvironmentVariableW(variable.c_str(), nullptr);
  // For "Z:\tmp" the cut takes off "Z:\" and leaves "tmp", so the name expected is "TMP".
  std::string expected = fs::path(remembered.substr(3)).string();
  for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(one_name, expected);
  EXPECT_EQ(current_directory(other), "") << "a drive never visited: its root";
}

TEST_F(WindowsDosDrive, ADriveWindowsDoesNotHaveIsUnavailable) {
  char missing = 'A';
  while (missing <= 'Z' && drive_exists(missing)) ++missing;
  // With every letter taken the loop ends one past Z, and the test stops here.
  ASSERT_LE(missing, 'Z');
  EXPECT_EQ(error_of_path((std::string(1, missing) + ":") + "\\X.TXT"), error::device_unavailable);
  // X.TXT need not exist: canonical_path checks the drive and the spelling and does not look for
  // the file.
  EXPECT_EQ(error_of_path("Z:\\X.TXT"), 0);
}

}  // namespace
}  // namespace osplotm
