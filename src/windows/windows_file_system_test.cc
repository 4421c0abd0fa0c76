// The Windows host's file system on the real file system (Wine's in CI):
// share modes, the read-only attribute, missing paths, the drives, the
// identity of a file, and names in UTF-16 read as CP437.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host_errors.h"
#include "support/scratch_dir.h"

namespace osplotm::platform {
namespace {

namespace fs = std::filesystem;

// gtest builds a new fixture for each test, so every test starts with its own directory object and
// file system and opens its own handles.
class WindowsFiles : public ::testing::Test {
 protected:
  // A name may hold a backslash to reach below the scratch directory, as "NOWHERE\\DATA" does.
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // The error of opening `name` in `mode` while `held` is open in `held_mode`.
  HostError open_while_held(OpenMode held_mode, OpenMode mode) {
    // The checks here are EXPECT, since gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    int held = -1;
    EXPECT_EQ(files.open(path("DATA"), held_mode, held), 0);
    int second = -1;
    const HostError failure = files.open(path("DATA"), mode, second);
    // The held handle is closed only after the second open has been tried, or there would be no
    // conflict to meet. The second is closed only when it was opened.
    if (failure == 0) files.close(second);
    files.close(held);
    return failure;
  }

  test::ScratchDir dir;
  // Members are initialised in the order they are declared, so made_ has to stand before the
  // reference that is bound to what it owns.
  const std::unique_ptr<FileSystem> made_ = new_host_file_system();
  FileSystem& files = *made_;
};

TEST_F(WindowsFiles, ReadersShareAFileThatAWriterHoldsAlone) {
  dir.write("DATA", "old text\r\n");
  EXPECT_EQ(open_while_held(OpenMode::read, OpenMode::read), 0);
  struct Conflict {
    OpenMode held;
    OpenMode wanted;
  };
  // Each pair has a writing mode on at least one side, and the order matters: a reader keeps a
  // later writer out, and a writer keeps a later reader out.
  for (const Conflict conflict : {Conflict{OpenMode::read, OpenMode::truncate_write},
                                  Conflict{OpenMode::read, OpenMode::read_write},
                                  Conflict{OpenMode::truncate_write, OpenMode::read},
                                  Conflict{OpenMode::write, OpenMode::read},
                                  Conflict{OpenMode::read_write, OpenMode::read_write},
                                  Conflict{OpenMode::write, OpenMode::truncate_write}}) {
    const HostError failure = open_while_held(conflict.held, conflict.wanted);
    EXPECT_EQ(failure, static_cast<HostError>(ERROR_SHARING_VIOLATION))
        << static_cast<int>(conflict.held) << " then " << static_cast<int>(conflict.wanted);
    // The sharing row of the error table fits any operation, so opening for input and for output
    // give the same number.
    EXPECT_EQ(error_number(HostOperation::open_output, failure), error::permission_denied);
    EXPECT_EQ(error_number(HostOperation::open_input, failure), error::permission_denied);
  }
  // An output refused for sharing has not emptied the file.
  dir.write("DATA", "old text\r\n");
  EXPECT_NE(open_while_held(OpenMode::read, OpenMode::truncate_write), 0);
  EXPECT_EQ(dir.read("DATA"), "old text\r\n");
}

TEST_F(WindowsFiles, TheReadOnlyAttributeRefusesWritingAsAnAccessError) {
  dir.write("DATA", "kept\r\n");
  // The attribute is set through Win32 itself, so the test does not lean on the file system class
  // to prepare its own case.
  ASSERT_TRUE(::SetFileAttributesW((dir / "DATA").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  EntryStatus status;
  ASSERT_EQ(files.status(path("DATA"), status), 0);
  EXPECT_FALSE(status.writable);
  int handle = -1;
  for (const OpenMode mode : {OpenMode::truncate_write, OpenMode::read_write, OpenMode::write}) {
    const HostError failure = files.open(path("DATA"), mode, handle);
    // Should an open succeed against expectation, its handle is closed at once, so the next mode
    // is not refused for sharing instead of for the attribute.
    if (failure == 0) files.close(handle);
    EXPECT_EQ(failure, static_cast<HostError>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(access_refused(failure));
    // A refusal by attribute gives path_file_access_error, where a sharing conflict gives
    // permission_denied; the two must stay apart.
    EXPECT_EQ(error_number(HostOperation::open_output, failure), error::path_file_access_error);
  }
  EXPECT_EQ(files.remove(path("DATA")), static_cast<HostError>(ERROR_ACCESS_DENIED));
  ASSERT_EQ(files.open(path("DATA"), OpenMode::read, handle), 0);
  files.close(handle);
  // The refused opens included truncate_write, so whole contents show that the refusal came before
  // any emptying.
  EXPECT_EQ(dir.read("DATA"), "kept\r\n");

  ::SetFileAttributesW((dir / "DATA").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  // The same call must now give the other answer, so status has to read the attribute afresh each
  // time.
  ASSERT_EQ(files.status(path("DATA"), status), 0);
  EXPECT_TRUE(status.writable);
}

TEST_F(WindowsFiles, MissingFilesAndDirectoriesNameNothing) {
  dir.write("DATA", "");
  EntryStatus status;
  // Three ways to be missing: no such file, no such directory, and a file used as if it were a
  // directory. Windows may give them different codes, so only is_no_such_file is asked.
  for (const std::string missing : {"NONE", "NOWHERE\\DATA", "DATA\\INSIDE"}) {
    const HostError failure = files.status(path(missing), status);
    EXPECT_NE(failure, 0) << missing;
    EXPECT_TRUE(is_no_such_file(failure)) << missing << ": " << failure;
  }
  int handle = -1;
  HostError failure = files.open(path("NONE"), OpenMode::read, handle);
  // Here the number matters as well: a missing last name is file_not_found, a missing directory on
  // the way is path_not_found.
  EXPECT_EQ(error_number(HostOperation::open_input, failure), error::file_not_found);
  failure = files.open(path("NOWHERE\\NEW"), OpenMode::create_write, handle);
  EXPECT_EQ(error_number(HostOperation::create, failure), error::path_not_found);
  failure = files.remove(path("NONE"));
  EXPECT_EQ(error_number(HostOperation::remove, failure), error::file_not_found);
  std::vector<std::string> names;
  failure = files.list_directory(path("NOWHERE"), names);
  EXPECT_EQ(error_number(HostOperation::search, failure), error::path_not_found);
}

// can_open and can_remove ask Windows with the call's own access and sharing
// and change nothing: another program's share mode, the read-only
// attribute, a name that is taken and a missing directory are told as the
// open and the removal tell them.
TEST_F(WindowsFiles, CanOpenAnswersAsTheOpenWouldAndChangesNothing) {
  dir.write("DATA", "bytes\r\n");
  EXPECT_EQ(files.can_open(path("DATA"), OpenMode::truncate_write), 0);
  EXPECT_EQ(files.can_open(path("DATA"), OpenMode::create_write), ERROR_FILE_EXISTS);
  EXPECT_EQ(files.can_open(path("NEW"), OpenMode::create_write), 0);
  EXPECT_EQ(files.can_open(path("NEW"), OpenMode::read), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(files.can_open(path("NOWHERE\\NEW"), OpenMode::create_write), ERROR_PATH_NOT_FOUND);
  // The answer for creating NEW was 0, yet asking must not leave the file behind.
  EXPECT_FALSE(dir.exists("NEW"));

  // A viewer that lets others read but not write.
  const HANDLE viewer =
      ::CreateFileW((dir / "DATA").wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The viewer shares reading alone, so both a writing open and a removal, which needs delete
  // access, must be refused while it is open.
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(files.can_open(path("DATA"), OpenMode::read), 0);
  EXPECT_EQ(files.can_open(path("DATA"), OpenMode::truncate_write), ERROR_SHARING_VIOLATION);
  int handle = -1;
  // The real open is tried beside the question, to show that both give the same code.
  EXPECT_EQ(files.open(path("DATA"), OpenMode::truncate_write, handle), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(files.can_remove(path("DATA")), ERROR_SHARING_VIOLATION);
  ::CloseHandle(viewer);
  // This asks about removal without removing: the lines below still need DATA to be there.
  EXPECT_EQ(files.can_remove(path("DATA")), 0);
  EXPECT_EQ(files.can_remove(path("NEW")), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(::SetFileAttributesW((dir / "DATA").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(files.can_open(path("DATA"), OpenMode::write), ERROR_ACCESS_DENIED);
  EXPECT_EQ(files.can_remove(path("DATA")), ERROR_ACCESS_DENIED);
  EXPECT_EQ(files.can_open(path("DATA"), OpenMode::read), 0);
  ASSERT_TRUE(::SetFileAttributesW((dir / "DATA").wstring().c_str(), FILE_ATTRIBUTE_NORMAL));
  // Contents are compared last, after every question about truncating, writing and removing has
  // been put.
  EXPECT_EQ(dir.read("DATA"), "bytes\r\n");
}

TEST_F(WindowsFiles, ANewFileIsCreatedOnceAndWrittenAsGiven) {
  int handle = -1;
  ASSERT_EQ(files.open(path("NEW"), OpenMode::create_write, handle), 0);
  std::size_t taken = 0;
  // The five bytes are a, CR, LF, b and 0x1A. Neither the line end nor the 0x1A may be translated,
  // dropped or taken as the end.
  ASSERT_EQ(files.write(handle, "a\r\nb\x1A", 5, taken), 0);
  EXPECT_EQ(taken, 5u);
  EXPECT_EQ(files.close(handle), 0);
  EXPECT_EQ(dir.read("NEW"), "a\r\nb\x1A");
  // create_write never reopens an existing file, so the second call fails even though the first
  // handle is closed.
  const HostError failure = files.open(path("NEW"), OpenMode::create_write, handle);
  EXPECT_EQ(error_number(HostOperation::create, failure), error::path_file_access_error);
}

TEST_F(WindowsFiles, ReadsAndSeeksHandOutTheFileAsItIs) {
  // The length is 131849 bytes, no multiple of the 512-byte block: 257 full blocks leave 265
  // bytes, so the last read has to come back short.
  std::string bytes(2 * 64 * 1024 + 777, '\0');
  // The cast keeps the low eight bits: i = 1 gives 7919 >> 3 = 989, which is stored as 0xDD. Bytes
  // of all sorts turn up, so a text translation would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  dir.write("DATA", bytes);
  int handle = -1;
  ASSERT_EQ(files.open(path("DATA"), OpenMode::read, handle), 0);
  std::string read;
  char block[512];
  // got starts at 1 only to enter the loop; a read that succeeds with 0 bytes marks the end.
  for (std::size_t got = 1; got != 0;) {
    ASSERT_EQ(files.read(handle, block, sizeof block, got), 0);
    read.append(block, got);
  }
  EXPECT_EQ(read, bytes);
  // The file has been read to its end, so this seek must go back, counting from the start: the
  // next four bytes are those at offsets 3 to 6.
  ASSERT_EQ(files.seek(handle, 3), 0);
  std::size_t got = 0;
  ASSERT_EQ(files.read(handle, block, 4, got), 0);
  EXPECT_EQ(std::string(block, got), bytes.substr(3, 4));
  EXPECT_EQ(files.close(handle), 0);
}

TEST_F(WindowsFiles, GatheredWritesCarryTheBytesAsTheyAre) {
  int handle = -1;
  ASSERT_EQ(files.open(path("NEW"), OpenMode::create_write, handle), 0);
  std::size_t taken = 0;
  const std::string first = "first\r\n";
  const std::string second(3000, 'x');
  ASSERT_EQ(files.write_gathered(handle, first, second, taken), 0);
  // taken counts both parts together, 7 + 3000 = 3007 bytes.
  EXPECT_EQ(taken, first.size() + second.size());
  ASSERT_EQ(files.close(handle), 0);
  EXPECT_EQ(dir.read("NEW"), first + second);

  ASSERT_EQ(files.open(path("NEW"), OpenMode::read, handle), 0);
  std::string read;
  for (;;) {
    char bytes[512];
    std::size_t got = 0;
    ASSERT_EQ(files.read(handle, bytes, sizeof bytes, got), 0);
    // The end is a successful read of nothing, not an error.
    if (got == 0) break;
    read.append(bytes, got);
  }
  EXPECT_EQ(read, first + second);
  files.close(handle);
}

TEST_F(WindowsFiles, OneFileUnderTwoNamesHasOneIdentity) {
  dir.write("DATA", "x");
  // OTHER has the same contents as DATA, so an identity drawn from size or bytes would fail the
  // comparison below.
  dir.write("OTHER", "x");
  EntryStatus upper;
  EntryStatus lower;
  EntryStatus other;
  ASSERT_EQ(files.status(path("DATA"), upper), 0);
  // Windows finds a file whatever the case of its name, so "data" reaches DATA.
  ASSERT_EQ(files.status(path("data"), lower), 0);
  ASSERT_EQ(files.status(path("OTHER"), other), 0);
  EXPECT_EQ(upper.identity, lower.identity);
  EXPECT_NE(upper.identity, other.identity);
  EXPECT_EQ(upper.kind, EntryKind::regular);
  EXPECT_EQ(upper.size, 1);
  int handle = -1;
  ASSERT_EQ(files.open(path("Data"), OpenMode::read, handle), 0);
  EntryStatus opened;
  ASSERT_EQ(files.file_status(handle, opened), 0);
  // An open handle and a path must give the same identity, or an open file could not be matched
  // with a name.
  EXPECT_EQ(opened.identity, upper.identity);
  files.close(handle);
  EntryStatus directory;
  ASSERT_EQ(files.status(dir.path().string(), directory), 0);
  EXPECT_EQ(directory.kind, EntryKind::directory);
}

// Names come as CP437 bytes: É is 0x90; a name with a character that no
// code shows is no DOS name and is left out.
TEST_F(WindowsFiles, NamesAreListedInCp437AndNamesItCannotSpellAreLeftOut) {
  fs::create_directory(dir / "SUB");
  const fs::path sub = dir / "SUB";
  for (const wchar_t* name : {L"CAF\u00C9.BBS", L"PLAIN.TXT", L"EURO\u20AC.TXT"}) {
    // The files are made with wide names, so the name conversion under test has no part in
    // preparing them.
    std::FILE* file = _wfopen((sub / name).wstring().c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  std::vector<std::string> names;
  ASSERT_EQ(files.list_directory(sub.string(), names), 0);
  // The order of a directory listing is not relied on, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CAF\x90.BBS", "PLAIN.TXT"}));
  EntryStatus status;
  // A listed name has to lead back to its file: the 0x90 byte is turned into É again on the way.
  EXPECT_EQ(files.status(files.entry_path(sub.string(), "CAF\x90.BBS"), status), 0);

  fs::create_directory(dir / "EMPTY");
  // The vector starts with an entry, to show that a listing replaces what the caller passes in,
  // even when it finds nothing.
  names = {"left over"};
  EXPECT_EQ(files.list_directory(path("EMPTY"), names), 0);
  EXPECT_TRUE(names.empty());
}

// The drives are Windows' own: those it has, the current one, and a
// current directory for each.
TEST(WindowsDrives, AreTheHostsDrivesWithTheirCurrentDirectories) {
  const std::unique_ptr<FileSystem> made_ = new_host_file_system();
  FileSystem& files = *made_;
  wchar_t working[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, working), 0u);
  const char current = files.current_drive();
  // The first character of the working directory is taken as its drive, so the tests must run from
  // a path with a drive letter.
  EXPECT_EQ(current, static_cast<char>(std::towupper(working[0])));
  EXPECT_TRUE(files.drive_exists(current));

  const DWORD present = ::GetLogicalDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // Bit 0 of the mask is A:, so C: is bit 2, tested as (present >> 2) & 1.
    EXPECT_EQ(files.drive_exists(letter), ((present >> (letter - 'A')) & 1) != 0) << letter;
  }
  EXPECT_FALSE(files.drive_exists('1'));
  // Only capital letters name a drive here; a caller has to raise the case first.
  EXPECT_FALSE(files.drive_exists('c'));
  EXPECT_EQ(files.root_path('D'), "D:\\");
  // The root already ends in a backslash and gets no second one, while "D:\\BBS" needs one added.
  EXPECT_EQ(files.entry_path("D:\\", "A.TXT"), "D:\\A.TXT");
  EXPECT_EQ(files.entry_path("D:\\BBS", "A.TXT"), "D:\\BBS\\A.TXT");

  std::string directory;
  ASSERT_EQ(files.current_directory(current, directory), 0);
  EXPECT_EQ(directory, fs::path(working).string());

  char missing = 'A';
  while (missing <= 'Z' && files.drive_exists(missing)) ++missing;
  // The search stops past Z when every letter is in use; the test needs one free letter.
  ASSERT_LE(missing, 'Z');
  const HostError failure = files.current_directory(missing, directory);
  EXPECT_EQ(error_number(HostOperation::current_directory, failure), error::device_unavailable);
}

TEST(WindowsDrives, EachDriveKeepsItsOwnCurrentDirectory) {
  const std::unique_ptr<FileSystem> made_ = new_host_file_system();
  FileSystem& files = *made_;
  const char current = files.current_drive();
  // The drive must not be the current one, whose directory comes from the process itself.
  const char other = current == 'C' ? 'Z' : 'C';
  ASSERT_TRUE(files.drive_exists(other)) << "Wine has C: and Z:";
  wchar_t windows_dir[MAX_PATH];
  ASSERT_GT(::GetWindowsDirectoryW(windows_dir, MAX_PATH), 0u);
  ASSERT_EQ(std::towupper(windows_dir[0]), L'C');
  // Windows keeps the directory of each other drive in an environment variable named like "=C:",
  // with the equals sign as part of the name.
  const std::wstring variable = std::wstring(L"=") + static_cast<wchar_t>(other) + L":";
  // For C: the Windows directory serves, as it is sure to exist; the check above makes certain
  // that it lies on C:.
  const std::wstring remembered = other == 'C' ? windows_dir : L"Z:\\tmp";
  ASSERT_TRUE(::SetEnvironmentVariableW(variable.c_str(), remembered.c_str()));

  std::string directory;
  ASSERT_EQ(files.current_directory(other, directory), 0);
  EXPECT_EQ(directory, fs::path(remembered).string());
  ::SetEnvironmentVariableW(variable.c_str(), nullptr);

  // The variable has just been deleted by setting it to null, so for C: the answer falls back to
  // "C:\\".
  ASSERT_EQ(files.current_directory(other, directory), 0);
  EXPECT_EQ(directory, (std::string(1, other) + ":\\")) << "a drive never visited: its root";
}

}  // namespace
}  // namespace osplotm::platform
