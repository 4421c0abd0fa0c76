#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/host_errors.h"

namespace osplotm::platform {
namespace {

using Op = HostOperation;

struct MappingCase {
  Op operation;
  HostError host_error;
  int number;
};

TEST(HostErrors, MapByOperationAndHostError) {
  const MappingCase cases[] = {
      // Missing: the file for an input or a removal, else a directory.
      {Op::open_input, ENOENT, error::file_not_found},
      {Op::remove, ENOENT, error::file_not_found},
      {Op::open_output, ENOENT, error::path_not_found},
      {Op::create, ENOENT, error::path_not_found},
      {Op::look_up, ENOTDIR, error::path_not_found},
      {Op::search, ENOENT, error::path_not_found},
      // Refused.
      {Op::open_input, EACCES, error::path_file_access_error},
      {Op::open_append, EPERM, error::path_file_access_error},
      {Op::write, EACCES, error::path_file_access_error},
      {Op::remove, EACCES, error::path_file_access_error},
      {Op::open_output, EISDIR, error::path_file_access_error},
      // Write-protected, busy or locked.
      {Op::open_output, EROFS, error::permission_denied},
      {Op::create, EROFS, error::permission_denied},
      {Op::remove, EROFS, error::permission_denied},
      {Op::write, EROFS, error::permission_denied},
      {Op::open_output, ETXTBSY, error::permission_denied},
      {Op::open_input, EBUSY, error::permission_denied},
      {Op::write, EAGAIN, error::permission_denied},
      // No handle left.
      {Op::open_input, EMFILE, error::too_many_files},
      {Op::create, ENFILE, error::too_many_files},
      {Op::search, EMFILE, error::too_many_files},
      // No space: on a write the disk is full; on a create the directory is.
      {Op::write, ENOSPC, error::disk_full},
      {Op::write, EDQUOT, error::disk_full},
      {Op::write, EFBIG, error::disk_full},
      {Op::close, ENOSPC, error::disk_full},
      {Op::create, ENOSPC, error::too_many_files},
      {Op::create, EDQUOT, error::too_many_files},
      // The name, the drive, memory.
      {Op::create, ENAMETOOLONG, error::bad_file_name},
      {Op::look_up, ENAMETOOLONG, error::bad_file_name},
      {Op::read, EIO, error::device_io_error},
      {Op::write, EIO, error::device_io_error},
      {Op::close, EIO, error::device_io_error},
      {Op::open_input, ENOMEDIUM, error::disk_not_ready},
      {Op::look_up, EMEDIUMTYPE, error::disk_media_error},
      {Op::open_output, ENXIO, error::device_unavailable},
      {Op::open_input, ENOMEM, error::out_of_memory},
      {Op::read, ENOMEM, error::out_of_memory},
      // The current directory cannot be learned, whatever the reason.
      {Op::current_directory, ENOENT, error::device_unavailable},
      {Op::current_directory, EACCES, error::device_unavailable},
      {Op::current_directory, 0, error::device_unavailable},
      // Any other refusal, by operation.
      {Op::open_input, EINVAL, error::file_not_found},
      {Op::open_output, EINVAL, error::too_many_files},
      {Op::open_append, EINVAL, error::path_file_access_error},
      {Op::create, EINVAL, error::path_file_access_error},
      {Op::write, EINVAL, error::path_file_access_error},
      {Op::remove, EINVAL, error::file_not_found},
      {Op::read, EINVAL, error::device_io_error},
      {Op::seek, ESPIPE, error::device_io_error},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_number(c.operation, c.host_error), c.number)
        << "operation " << static_cast<int>(c.operation) << ", errno " << c.host_error;
  }
}

TEST(HostErrors, TellWhatNamesNothingAndWhatIsRefused) {
  EXPECT_TRUE(is_no_such_file(ENOENT));
  EXPECT_TRUE(is_no_such_file(ENOTDIR));
  EXPECT_FALSE(is_no_such_file(EACCES));
  EXPECT_FALSE(is_no_such_file(EIO));
  EXPECT_TRUE(access_refused(EACCES));
  EXPECT_TRUE(access_refused(EPERM));
  EXPECT_FALSE(access_refused(EROFS));
  EXPECT_FALSE(access_refused(ENOENT));
  EXPECT_TRUE(already_exists(EEXIST));
  EXPECT_FALSE(already_exists(EACCES));
  EXPECT_FALSE(already_exists(EAGAIN));
}

// A file-size limit, the open-file limit and a read-only mount each have a
// cause of their own, told with the shell's or the system's way out; a full
// disk, the system's file table and a permission have none.
TEST(HostErrors, TellTheCausesThatWantTheirOwnFix) {
  const std::pair<HostError, HostCause> causes[] = {
      {EFBIG, HostCause::file_size_limit},  {EMFILE, HostCause::open_file_limit},
      {EROFS, HostCause::read_only_volume}, {ENOSPC, HostCause::other},
      {ENFILE, HostCause::other},           {EACCES, HostCause::other},
  };
  for (const auto& [host_error, cause] : causes) {
    EXPECT_EQ(cause_of(host_error), cause) << host_error;
  }
  EXPECT_NE(remedy(HostCause::file_size_limit).find("(ulimit -f unlimited)"), std::string::npos);
  EXPECT_NE(remedy(HostCause::open_file_limit).find("(ulimit -n 64)"), std::string::npos);
  EXPECT_NE(remedy(HostCause::read_only_volume).find("mounted read-only"), std::string::npos);
  EXPECT_EQ(remedy(HostCause::other), "");
}

// This host's own way first.
TEST(HostErrors, SayTheHostsOwnFixFirst) {
  EXPECT_EQ(make_writable("/bbs/OSPLOTM.CFG"), "chmod u+w /bbs/OSPLOTM.CFG; on Windows attrib -r");
  EXPECT_EQ(reach_network_share(), "mount the share and name the directory it is mounted on");
}

}  // namespace
}  // namespace osplotm::platform
