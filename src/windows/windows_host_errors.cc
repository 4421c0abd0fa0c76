#include <windows.h>

#include <array>
#include <string>

#include "platform/host_error_table.h"
#include "platform/host_errors.h"
#include "windows/windows_names.h"

namespace osplotm::platform {

namespace {

using Op = HostOperation;

// Any operation: the conditions that mean the same wherever they are met.
constexpr Op any = any_operation;

constexpr HostError code(DWORD windows_error) {
  return static_cast<HostError>(windows_error);
}

// The Win32 error codes of a Windows host. Read from the top; the first row
// whose operation and host error fit wins.
constexpr auto mappings = std::to_array<HostErrorRow>({
    // The drive's current directory cannot be learned.
    {Op::current_directory, 0, error::device_unavailable},

    // Disk full, on a write or when a close writes the last bytes out.
    {Op::write, code(ERROR_DISK_FULL), error::disk_full},
    {Op::write, code(ERROR_HANDLE_DISK_FULL), error::disk_full},
    {Op::close, code(ERROR_DISK_FULL), error::disk_full},
    {Op::close, code(ERROR_HANDLE_DISK_FULL), error::disk_full},
    // A directory (or a disk) with no room for another entry.
    {Op::create, code(ERROR_DISK_FULL), error::too_many_files},
    {Op::create, code(ERROR_HANDLE_DISK_FULL), error::too_many_files},

    // Missing files and directories.
    {any, code(ERROR_FILE_NOT_FOUND), error::file_not_found},
    {any, code(ERROR_PATH_NOT_FOUND), error::path_not_found},
    {any, code(ERROR_DIRECTORY), error::path_not_found},
    {any, code(ERROR_BAD_PATHNAME), error::path_not_found},

    // Access refused: the read-only attribute, a directory of that name, a
    // file that exists already.
    {any, code(ERROR_ACCESS_DENIED), error::path_file_access_error},
    {any, code(ERROR_FILE_EXISTS), error::path_file_access_error},
    {any, code(ERROR_ALREADY_EXISTS), error::path_file_access_error},
    {any, code(ERROR_CURRENT_DIRECTORY), error::path_file_access_error},
    // Held by another program, or write-protected.
    {any, code(ERROR_SHARING_VIOLATION), error::permission_denied},
    {any, code(ERROR_LOCK_VIOLATION), error::permission_denied},
    {any, code(ERROR_WRITE_PROTECT), error::permission_denied},
    {any, code(ERROR_DRIVE_LOCKED), error::permission_denied},
    // No handle left.
    {any, code(ERROR_TOO_MANY_OPEN_FILES), error::too_many_files},
    // A name the host cannot hold.
    {any, code(ERROR_INVALID_NAME), error::bad_file_name},
    {any, code(ERROR_FILENAME_EXCED_RANGE), error::bad_file_name},
    // The drive itself.
    {any, code(ERROR_NOT_READY), error::disk_not_ready},
    {any, code(ERROR_NO_MEDIA_IN_DRIVE), error::disk_not_ready},
    {any, code(ERROR_UNRECOGNIZED_MEDIA), error::disk_media_error},
    {any, code(ERROR_NOT_DOS_DISK), error::disk_media_error},
    {any, code(ERROR_CRC), error::disk_media_error},
    {any, code(ERROR_SECTOR_NOT_FOUND), error::disk_media_error},
    {any, code(ERROR_WRITE_FAULT), error::device_fault},
    {any, code(ERROR_INVALID_DRIVE), error::device_unavailable},
    {any, code(ERROR_BAD_UNIT), error::device_unavailable},
    {any, code(ERROR_DEV_NOT_EXIST), error::device_unavailable},
    {any, code(ERROR_BAD_NETPATH), error::device_unavailable},
    {any, code(ERROR_SEM_TIMEOUT), error::device_timeout},
    {any, code(ERROR_READ_FAULT), error::device_io_error},
    {any, code(ERROR_GEN_FAILURE), error::device_io_error},
    {any, code(ERROR_NOT_ENOUGH_MEMORY), error::out_of_memory},
    {any, code(ERROR_OUTOFMEMORY), error::out_of_memory},
    // A failure no row names is read by operation (host_error_table.h).
});

}  // namespace

int error_number(HostOperation operation, HostError host_error) {
  return number_in_table(mappings, operation, host_error);
}

bool is_no_such_file(HostError host_error) {
  return host_error == code(ERROR_FILE_NOT_FOUND) || host_error == code(ERROR_PATH_NOT_FOUND) ||
         host_error == code(ERROR_DIRECTORY) || host_error == code(ERROR_INVALID_NAME) ||
         host_error == code(ERROR_BAD_PATHNAME);
}

// No call here is cut short by a signal.
bool interrupted(HostError) {
  return false;
}

bool access_refused(HostError host_error) {
  return host_error == code(ERROR_ACCESS_DENIED);
}

bool already_exists(HostError host_error) {
  return host_error == code(ERROR_FILE_EXISTS) || host_error == code(ERROR_ALREADY_EXISTS);
}

// Windows' own message for a code in one language, "" when it has none.
std::wstring system_message(HostError host_error, DWORD language) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(host_error), language, reinterpret_cast<wchar_t*>(&message), 0,
      nullptr);
  std::wstring text = length != 0 ? std::wstring(message, length) : std::wstring();
  if (message != nullptr) LocalFree(message);
  return text;
}

// Windows' own message, in English where it has one (the rest of the line
// is English), else in the user's language; its line end and full stop
// taken off; the code when it has none that CP437 can show.
std::string host_error_text(HostError host_error) {
  std::wstring text = system_message(host_error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (text.empty()) text = system_message(host_error, 0);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "Windows error " + std::to_string(host_error);
  const std::optional<std::string> shown = cp437_name(text);
  return shown ? *shown : "Windows error " + std::to_string(host_error);
}

bool held_by_another(HostError host_error) {
  return host_error == code(ERROR_SHARING_VIOLATION) || host_error == code(ERROR_LOCK_VIOLATION);
}

std::string short_name(const std::string& host_path) {
  const std::wstring wide = wide_name(host_path);
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetShortPathNameW(wide.c_str(), buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::wstring_view shortened(buffer, length);
  shortened = shortened.substr(shortened.find_last_of(L"\\/") + 1);
  const std::wstring_view original =
      std::wstring_view(wide).substr(std::wstring_view(wide).find_last_of(L"\\/") + 1);
  if (shortened == original) return {};
  const std::optional<std::string> shown = cp437_name(shortened);
  return shown ? *shown : std::string();
}

// ERROR_FILE_TOO_LARGE is the file system's largest file (FAT32's 4 GiB);
// ERROR_TOO_MANY_OPEN_FILES the handles the system gives out; a
// write-protected disk takes no writes.
HostCause cause_of(HostError host_error) {
  switch (host_error) {
    case code(ERROR_FILE_TOO_LARGE):
      return HostCause::file_size_limit;
    case code(ERROR_TOO_MANY_OPEN_FILES):
      return HostCause::open_file_limit;
    case code(ERROR_WRITE_PROTECT):
      return HostCause::read_only_volume;
    default:
      return HostCause::other;
  }
}

std::string remedy(HostCause cause) {
  switch (cause) {
    case HostCause::file_size_limit:
      return "the drive's file system holds no file that large (FAT32 holds 4 GiB at most): "
             "name a directory on an NTFS drive";
    case HostCause::open_file_limit:
      return "Windows gives out no more open files: close other programs and run osplotm again";
    case HostCause::read_only_volume:
      return "the disk is write-protected: take the protection off or name a directory on "
             "another drive";
    case HostCause::other:
      break;
  }
  return {};
}

std::string make_writable(const std::string& host_path) {
  return "attrib -r " + host_path + "; on Linux chmod u+w";
}

std::string reach_network_share() {
  return "map a drive letter to the share (net use S: \\\\server\\share) and name the path on "
         "that drive";
}

}  // namespace osplotm::platform
