#include <array>
#include <cerrno>
#include <cstring>

#include "platform/host_error_table.h"
#include "platform/host_errors.h"

namespace osplotm::platform {

namespace {

using Op = HostOperation;

// Any operation: the conditions that mean the same wherever they are met.
constexpr Op any = any_operation;

// The errno values of a POSIX host. Read from the top; the first row whose operation and host error
// fit wins.
constexpr auto mappings = std::to_array<HostErrorRow>({
    // The drive's current directory cannot be learned (it was removed, say).
    {Op::current_directory, 0, error::device_unavailable},

    // Disk full, on a write or when a close writes the last bytes out.
    {Op::write, ENOSPC, error::disk_full},
    {Op::write, EDQUOT, error::disk_full},
    {Op::write, EFBIG, error::disk_full},
    {Op::close, ENOSPC, error::disk_full},
    {Op::close, EDQUOT, error::disk_full},
    // A directory with no room for another entry.
    {Op::create, ENOSPC, error::too_many_files},
    {Op::create, EDQUOT, error::too_many_files},

    // Missing files and directories.
    {Op::open_input, ENOENT, error::file_not_found},
    {Op::remove, ENOENT, error::file_not_found},
    {any, ENOENT, error::path_not_found},
    {any, ENOTDIR, error::path_not_found},
    {any, ELOOP, error::path_not_found},

    // Access refused: a directory of that name, permission bits, the host's
    // refusal to remove.
    {any, EACCES, error::path_file_access_error},
    {any, EPERM, error::path_file_access_error},
    {any, EISDIR, error::path_file_access_error},
    {any, EEXIST, error::path_file_access_error},
    // Write-protected, or held by another program (busy, locked).
    {any, EROFS, error::permission_denied},
    {any, ETXTBSY, error::permission_denied},
    {any, EBUSY, error::permission_denied},
    {any, EAGAIN, error::permission_denied},
    // No handle left.
    {any, EMFILE, error::too_many_files},
    {any, ENFILE, error::too_many_files},
    // A name the host cannot hold.
    {any, ENAMETOOLONG, error::bad_file_name},
    // The drive itself.
    // Linux: ENOMEDIUM and EMEDIUMTYPE have no BSD or macOS counterpart.
    {any, ENOMEDIUM, error::disk_not_ready},
    {any, EMEDIUMTYPE, error::disk_media_error},
    {any, ENXIO, error::device_unavailable},
    {any, ENODEV, error::device_unavailable},
    {any, ETIMEDOUT, error::device_timeout},
    {any, EIO, error::device_io_error},
    {any, ENOMEM, error::out_of_memory},
    // A failure no row names is read by operation (host_error_table.h).
});

}  // namespace

int error_number(HostOperation operation, HostError host_error) {
  return number_in_table(mappings, operation, host_error);
}

bool is_no_such_file(HostError host_error) {
  return host_error == ENOENT || host_error == ENOTDIR;
}

bool interrupted(HostError host_error) {
  return host_error == EINTR;
}

bool access_refused(HostError host_error) {
  return host_error == EACCES || host_error == EPERM;
}

bool already_exists(HostError host_error) {
  return host_error == EEXIST;
}

std::string host_error_text(HostError host_error) {
  return std::strerror(host_error);
}

// A lock another open file description holds is refused with EAGAIN (or,
// by some file systems, EACCES, which permissions give too).
bool held_by_another(HostError host_error) {
  return host_error == EAGAIN || host_error == EWOULDBLOCK;
}

std::string short_name(const std::string&) {
  return {};
}

// EFBIG is a limit the shell set (ulimit -f; SIGXFSZ is ignored, so the
// write fails) or the file system's largest file; EMFILE this process's
// limit of open files (ENFILE, the whole system's, is left to the table's
// words); EROFS a file system mounted read-only.
HostCause cause_of(HostError host_error) {
  switch (host_error) {
    case EFBIG:
      return HostCause::file_size_limit;
    case EMFILE:
      return HostCause::open_file_limit;
    case EROFS:
      return HostCause::read_only_volume;
    default:
      return HostCause::other;
  }
}

std::string remedy(HostCause cause) {
  switch (cause) {
    case HostCause::file_size_limit:
      return "a file-size limit stops the file there: raise it (ulimit -f unlimited) in the "
             "shell that starts osplotm";
    case HostCause::open_file_limit:
      return "the limit of open files is reached: raise it (ulimit -n 64) in the shell that "
             "starts osplotm";
    case HostCause::read_only_volume:
      return "the file system is mounted read-only: remount it read-write (mount -o "
             "remount,rw) or name a directory on another";
    case HostCause::other:
      break;
  }
  return {};
}

std::string make_writable(const std::string& host_path) {
  return "chmod u+w " + host_path + "; on Windows attrib -r";
}

std::string reach_network_share() {
  return "mount the share and name the directory it is mounted on";
}

}  // namespace osplotm::platform
