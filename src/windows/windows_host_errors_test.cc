/*
 * Checks how Windows error codes turn into the program's error numbers and into advice in words. A
 * table of operation, code and number goes through error_number first; then come the yes-or-no
 * questions asked of a code. The third test goes from a code through cause_of to a HostCause, and
 * from causes to the text of remedy. The last one looks at two texts that name Windows commands.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>

#include "platform/host_errors.h"

namespace osplotm::platform {
namespace {

using Op = HostOperation;

struct MappingCase {
  Op operation;
  // Kept as the DWORD that the Windows macros fit and GetLastError returns; the cast to HostError
  // is made at the call.
  DWORD host_error;
  int number;
};

TEST(WindowsHostErrors, MapByOperationAndWindowsErrorCode) {
  // The operation matters as much as the code: ERROR_DISK_FULL is disk_full for write and close
  // but too_many_files for create, and ERROR_PATH_NOT_FOUND is path_not_found for open_output but
  // device_unavailable for current_directory. A new row needs both.
  const MappingCase cases[] = {
      {Op::open_input, ERROR_FILE_NOT_FOUND, error::file_not_found},
      {Op::remove, ERROR_FILE_NOT_FOUND, error::file_not_found},
      {Op::open_output, ERROR_PATH_NOT_FOUND, error::path_not_found},
      {Op::create, ERROR_PATH_NOT_FOUND, error::path_not_found},
      {Op::search, ERROR_PATH_NOT_FOUND, error::path_not_found},
      {Op::open_append, ERROR_ACCESS_DENIED, error::path_file_access_error},
      {Op::remove, ERROR_ACCESS_DENIED, error::path_file_access_error},
      {Op::create, ERROR_FILE_EXISTS, error::path_file_access_error},
      {Op::open_output, ERROR_SHARING_VIOLATION, error::permission_denied},
      {Op::open_input, ERROR_SHARING_VIOLATION, error::permission_denied},
      {Op::write, ERROR_LOCK_VIOLATION, error::permission_denied},
      {Op::remove, ERROR_SHARING_VIOLATION, error::permission_denied},
      {Op::create, ERROR_WRITE_PROTECT, error::permission_denied},
      {Op::open_input, ERROR_TOO_MANY_OPEN_FILES, error::too_many_files},
      {Op::write, ERROR_DISK_FULL, error::disk_full},
      {Op::write, ERROR_HANDLE_DISK_FULL, error::disk_full},
      {Op::close, ERROR_DISK_FULL, error::disk_full},
      {Op::create, ERROR_DISK_FULL, error::too_many_files},
      {Op::open_input, ERROR_NOT_READY, error::disk_not_ready},
      {Op::read, ERROR_UNRECOGNIZED_MEDIA, error::disk_media_error},
      {Op::write, ERROR_WRITE_FAULT, error::device_fault},
      {Op::open_input, ERROR_INVALID_DRIVE, error::device_unavailable},
      {Op::read, ERROR_GEN_FAILURE, error::device_io_error},
      {Op::open_input, ERROR_NOT_ENOUGH_MEMORY, error::out_of_memory},
      {Op::open_input, ERROR_FILENAME_EXCED_RANGE, error::bad_file_name},
      {Op::current_directory, ERROR_PATH_NOT_FOUND, error::device_unavailable},
      // Anything else, by operation.
      {Op::open_input, ERROR_INVALID_PARAMETER, error::file_not_found},
      {Op::open_output, ERROR_INVALID_PARAMETER, error::too_many_files},
      {Op::open_append, ERROR_INVALID_PARAMETER, error::path_file_access_error},
      {Op::read, ERROR_INVALID_PARAMETER, error::device_io_error},
  };
  for (const MappingCase& c : cases) {
    // EXPECT lets the loop go on after a mismatch, and since all rows fail at this same line, the
    // message has to tell which one it was.
    EXPECT_EQ(error_number(c.operation, static_cast<HostError>(c.host_error)), c.number)
        << "operation " << static_cast<int>(c.operation) << ", error " << c.host_error;
  }
}

TEST(WindowsHostErrors, TellNothingFoundAndAccessRefusedApart) {
  for (const DWORD nothing : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND}) {
    EXPECT_TRUE(is_no_such_file(static_cast<HostError>(nothing))) << nothing;
  }
  // A file that is locked or a drive that is not ready says nothing about whether the name exists,
  // so these must not pass for a missing file.
  for (const DWORD other : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_NOT_READY}) {
    EXPECT_FALSE(is_no_such_file(static_cast<HostError>(other))) << other;
  }
  EXPECT_TRUE(access_refused(ERROR_ACCESS_DENIED));
  // Narrower than the number mapping: a sharing violation maps to permission_denied, yet does not
  // count as refused access.
  EXPECT_FALSE(access_refused(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(access_refused(ERROR_FILE_NOT_FOUND));
  // Windows has two codes for a name already taken: CreateFileW with CREATE_NEW gives the first,
  // CreateDirectoryW the second.
  EXPECT_TRUE(already_exists(ERROR_FILE_EXISTS));
  EXPECT_TRUE(already_exists(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(already_exists(ERROR_ACCESS_DENIED));
}

// A file too large for the file system, no handle left and a
// write-protected disk each have a cause of their own, told in Windows'
// terms; a full disk and a refused access have none.
TEST(WindowsHostErrors, TellTheCausesThatWantTheirOwnFix) {
  const std::pair<DWORD, HostCause> causes[] = {
      {ERROR_FILE_TOO_LARGE, HostCause::file_size_limit},
      {ERROR_TOO_MANY_OPEN_FILES, HostCause::open_file_limit},
      {ERROR_WRITE_PROTECT, HostCause::read_only_volume},
      {ERROR_DISK_FULL, HostCause::other},
      {ERROR_ACCESS_DENIED, HostCause::other},
  };
  for (const auto& [host_error, cause] : causes) {
    EXPECT_EQ(cause_of(static_cast<HostError>(host_error)), cause) << host_error;
  }
  // Only the telling words are looked for, so the rest of each sentence may change freely.
  EXPECT_NE(remedy(HostCause::file_size_limit).find("NTFS"), std::string::npos);
  EXPECT_NE(remedy(HostCause::open_file_limit).find("close other programs"), std::string::npos);
  EXPECT_NE(remedy(HostCause::read_only_volume).find("write-protected"), std::string::npos);
  EXPECT_EQ(remedy(HostCause::other), "");
}

// Windows' own way first: attrib, a mapped drive letter.
TEST(WindowsHostErrors, SayWindowsOwnFixFirst) {
  // The whole text is compared, path and Linux half included.
  EXPECT_EQ(make_writable("C:\\BBS\\OSPLOTM.CFG"),
            "attrib -r C:\\BBS\\OSPLOTM.CFG; on Linux chmod u+w");
  EXPECT_TRUE(reach_network_share().starts_with("map a drive letter to the share (net use "));
}

}  // namespace
}  // namespace osplotm::platform
