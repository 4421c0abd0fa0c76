// The file system of a Windows host, through the Win32 calls on UTF-16
// names. The drives are Windows' own: those it has, the current one, and
// each drive's current directory. Host paths are CP437 bytes
// ("D:\BBS\GRAPHS.BBS"), converted at each call. Files are shared with
// Windows' share modes: every open, for reading or writing, lets others
// read the file and no one else write it. A reader that shares writing is
// neither kept out nor keeps the run out; another writer, a reader that
// denies writers (of a file the run writes) and another run's open that
// conflicts fail with ERROR_SHARING_VIOLATION and change nothing.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "windows/windows_names.h"

namespace osplotm::platform {

namespace {

class WindowsFileSystem final : public FileSystem {
 public:
  char current_drive() override;
  bool drive_exists(char drive) override;
  HostError current_directory(char drive, std::string& path) override;
  std::string root_path(char drive) override;
  std::string entry_path(const std::string& directory, std::string_view name) override;
  HostError list_directory(const std::string& directory, std::vector<std::string>& names) override;
  HostError status(const std::string& path, EntryStatus& status) override;
  HostError open(const std::string& path, OpenMode mode, int& handle) override;
  HostError can_open(const std::string& path, OpenMode mode) override;
  HostError file_status(int handle, EntryStatus& status) override;
  HostError read(int handle, char* into, std::size_t count, std::size_t& got) override;
  HostError write(int handle, const char* bytes, std::size_t count, std::size_t& taken) override;
  // Two writes: Windows gathers only unbuffered, sector-aligned writes.
  HostError write_gathered(int handle, std::span<const char> first, std::span<const char> second,
                           std::size_t& taken) override;
  HostError seek(int handle, std::int64_t position) override;
  HostError close(int handle) override;
  HostError remove(const std::string& path) override;
  HostError truncate(int handle, std::int64_t length) override;
  HostError can_remove(const std::string& path) override;
};

// The program's handles are indexes into this table, for the whole process.
struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
};
std::vector<OpenFile> open_files;

OpenFile* find_open(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= open_files.size()) return nullptr;
  OpenFile& file = open_files[static_cast<std::size_t>(handle)];
  return file.handle == INVALID_HANDLE_VALUE ? nullptr : &file;
}

HostError last_error() {
  return static_cast<HostError>(::GetLastError());
}

// A name or path no CP437 text can spell: such a path names nothing.
constexpr HostError unspellable = ERROR_INVALID_NAME;

struct Access {
  DWORD desired;
  DWORD share;
  DWORD disposition;
};

// Every open lets others read the file and no one else write it. So a
// reader that shares writing (a board showing its display files, a viewer)
// is let in, and keeps no run out; another writer, and another run's input
// or output, is refused as a sharing violation; a reader that denies
// writers keeps the run's outputs out, and the run's inputs stay readable.
Access access_for(OpenMode mode) {
  constexpr DWORD others_read = FILE_SHARE_READ;
  switch (mode) {
    case OpenMode::read:
      return {GENERIC_READ, others_read, OPEN_EXISTING};
    case OpenMode::write:
      return {GENERIC_WRITE, others_read, OPEN_EXISTING};
    case OpenMode::read_write:
      return {GENERIC_READ | GENERIC_WRITE, others_read, OPEN_EXISTING};
    case OpenMode::truncate_write:
      return {GENERIC_WRITE, others_read, TRUNCATE_EXISTING};
    case OpenMode::create_write:
      return {GENERIC_WRITE, others_read, CREATE_NEW};
    case OpenMode::create_read_write:
      return {GENERIC_READ | GENERIC_WRITE, others_read, CREATE_NEW};
  }
  return {GENERIC_READ, others_read, OPEN_EXISTING};
}

HostError status_of(HANDLE handle, EntryStatus& status) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) {
    // A device (NUL, CON) has no file information.
    if (::GetFileType(handle) == FILE_TYPE_CHAR) {
      status = EntryStatus{};
      status.kind = EntryKind::device;
      status.writable = true;
      return 0;
    }
    return last_error();
  }
  status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::directory
                : (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0  ? EntryKind::device
                                                                        : EntryKind::regular;
  status.writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  status.identity = {info.dwVolumeSerialNumber,
                     (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  status.size =
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  return 0;
}

// Windows refuses to write or remove a file with the read-only attribute;
// asked first, so that the rule holds for every user (a Wine run as root
// is let through by the host).
bool refused_as_read_only(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wide_name(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring search_pattern(const std::string& directory) {
  std::wstring pattern = wide_name(directory);
  if (pattern.empty() || (pattern.back() != L'\\' && pattern.back() != L'/')) pattern += L'\\';
  pattern += L'*';
  return pattern;
}

// The full path of a drive-relative name, as Windows resolves it: "D:"
// alone gives the current directory of drive D:.
HostError full_path(const std::wstring& name, std::wstring& path) {
  path.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0) return last_error();
    if (length < path.size()) {
      path.resize(length);
      return 0;
    }
    path.resize(length);
  }
}

}  // namespace

char WindowsFileSystem::current_drive() {
  std::wstring path;
  if (full_path(L".", path) != 0 || path.size() < 2 || path[1] != L':') return '\0';
  const wchar_t letter = path[0];
  return letter >= L'a' && letter <= L'z' ? static_cast<char>(letter - L'a' + 'A')
                                          : static_cast<char>(letter);
}

bool WindowsFileSystem::drive_exists(char drive) {
  if (drive < 'A' || drive > 'Z') return false;
  return (::GetLogicalDrives() >> (drive - 'A') & 1) != 0;
}

HostError WindowsFileSystem::current_directory(char drive, std::string& path) {
  if (!drive_exists(drive)) return ERROR_INVALID_DRIVE;
  std::wstring wide;
  if (const HostError failure = full_path(std::wstring{static_cast<wchar_t>(drive), L':'}, wide)) {
    return failure;
  }
  // The root keeps its "\", no other directory ends in one.
  if (wide.size() > 3 && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  std::optional<std::string> spelled = cp437_name(wide);
  if (!spelled) return unspellable;
  path = std::move(*spelled);
  return 0;
}

std::string WindowsFileSystem::root_path(char drive) {
  return std::string{drive, ':', '\\'};
}

std::string WindowsFileSystem::entry_path(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  path.append(name);
  return path;
}

HostError WindowsFileSystem::list_directory(const std::string& directory,
                                            std::vector<std::string>& names) {
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW(search_pattern(directory).c_str(), FindExInfoBasic,
                                           &found, FindExSearchNameMatch, nullptr, 0);
  names.clear();
  if (search == INVALID_HANDLE_VALUE) {
    const HostError failure = last_error();
    return failure == ERROR_FILE_NOT_FOUND || failure == ERROR_NO_MORE_FILES ? 0 : failure;
  }
  HostError failure = 0;
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    // A name that CP437 cannot spell is no DOS name: no search finds it.
    if (std::optional<std::string> spelled = cp437_name(name)) names.push_back(std::move(*spelled));
  } while (::FindNextFileW(search, &found));
  if (::GetLastError() != ERROR_NO_MORE_FILES) failure = last_error();
  ::FindClose(search);
  return failure;
}

// Opened for no access at all, the entry can be looked at whoever holds it.
HostError WindowsFileSystem::status(const std::string& path, EntryStatus& status) {
  const HANDLE handle = ::CreateFileW(wide_name(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  const HostError failure = status_of(handle, status);
  ::CloseHandle(handle);
  return failure;
}

HostError WindowsFileSystem::open(const std::string& path, OpenMode mode, int& handle) {
  auto slot = std::find_if(open_files.begin(), open_files.end(), [](const OpenFile& file) {
    return file.handle == INVALID_HANDLE_VALUE;
  });
  if (slot == open_files.end()) {
    try {
      open_files.emplace_back();
    } catch (const std::bad_alloc&) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
    slot = open_files.end() - 1;
  }
  const Access access = access_for(mode);
  if (mode != OpenMode::read && refused_as_read_only(path)) return ERROR_ACCESS_DENIED;
  const HANDLE opened = ::CreateFileW(wide_name(path).c_str(), access.desired, access.share,
                                      nullptr, access.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error();
  slot->handle = opened;
  handle = static_cast<int>(slot - open_files.begin());
  return 0;
}

namespace {

// The directory a host path's last component is in, its root with its "\".
std::string directory_of(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return ".";
  return path.substr(0, separator == 2 && path[1] == ':' ? 3 : separator);
}

// Opened as `open` would open it, for the same access and sharing, but only
// if it exists, and closed again: the host's own answer, the other
// programs' share modes included, with nothing created or emptied.
HostError try_existing(const std::string& path, OpenMode mode) {
  const Access access = access_for(mode);
  const HANDLE opened = ::CreateFileW(wide_name(path).c_str(), access.desired, access.share,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error();
  ::CloseHandle(opened);
  return 0;
}

// A new file: the name free, and the directory opened for adding a file.
HostError try_creating(const std::string& path) {
  if (::GetFileAttributesW(wide_name(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
    return ERROR_FILE_EXISTS;
  }
  const HostError missing = last_error();
  if (missing != ERROR_FILE_NOT_FOUND) return missing;
  const HANDLE directory =
      ::CreateFileW(wide_name(directory_of(path)).c_str(), FILE_ADD_FILE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return last_error();
  ::CloseHandle(directory);
  return 0;
}

}  // namespace

HostError WindowsFileSystem::can_open(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::create_write || mode == OpenMode::create_read_write) {
    return try_creating(path);
  }
  if (mode != OpenMode::read && refused_as_read_only(path)) return ERROR_ACCESS_DENIED;
  return try_existing(path, mode);
}

HostError WindowsFileSystem::file_status(int handle, EntryStatus& status) {
  const OpenFile* file = find_open(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  return status_of(file->handle, status);
}

namespace {

HostError read_some(HANDLE handle, char* into, std::size_t count, std::size_t& got) {
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  DWORD n = 0;
  if (!::ReadFile(handle, into, asked, &n, nullptr)) {
    const HostError failure = last_error();
    got = 0;
    // The far end of a pipe closed: the end of the data.
    return failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF ? 0 : failure;
  }
  got = n;
  return 0;
}

}  // namespace

HostError WindowsFileSystem::read(int handle, char* into, std::size_t count, std::size_t& got) {
  got = 0;
  const OpenFile* file = find_open(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  return read_some(file->handle, into, count, got);
}

HostError WindowsFileSystem::write(int handle, const char* bytes, std::size_t count,
                                   std::size_t& taken) {
  taken = 0;
  const OpenFile* file = find_open(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  while (taken < count) {
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count - taken, 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(file->handle, bytes + taken, asked, &n, nullptr)) return last_error();
    if (n == 0) break;
    taken += n;
  }
  return 0;
}

HostError WindowsFileSystem::write_gathered(int handle, std::span<const char> first,
                                            std::span<const char> second, std::size_t& taken) {
  if (const HostError failure = write(handle, first.data(), first.size(), taken)) return failure;
  if (taken < first.size()) return 0;
  std::size_t second_taken = 0;
  const HostError failure = write(handle, second.data(), second.size(), second_taken);
  taken += second_taken;
  return failure;
}

HostError WindowsFileSystem::seek(int handle, std::int64_t position) {
  OpenFile* file = find_open(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (!::SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN)) return last_error();
  return 0;
}

HostError WindowsFileSystem::close(int handle) {
  OpenFile* file = find_open(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  const HANDLE closing = std::exchange(file->handle, INVALID_HANDLE_VALUE);
  // The slot is free even when the close reports a failure, so the handle
  // is never closed twice.
  return ::CloseHandle(closing) ? 0 : last_error();
}

HostError WindowsFileSystem::remove(const std::string& path) {
  if (refused_as_read_only(path)) return ERROR_ACCESS_DENIED;
  return ::DeleteFileW(wide_name(path).c_str()) ? 0 : last_error();
}

// The end of the file is set where the file pointer stands: it goes there
// and then back.
HostError WindowsFileSystem::truncate(int handle, std::int64_t length) {
  OpenFile* file = find_open(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  LARGE_INTEGER none{};
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(file->handle, none, &position, FILE_CURRENT)) return last_error();
  LARGE_INTEGER to;
  to.QuadPart = length;
  if (!::SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN)) return last_error();
  const HostError failure = ::SetEndOfFile(file->handle) ? 0 : last_error();
  ::SetFilePointerEx(file->handle, position, nullptr, FILE_BEGIN);
  return failure;
}

// Opened for deleting alone, sharing everything, and closed again: Windows'
// own answer, the share modes of the programs that hold the file included.
HostError WindowsFileSystem::can_remove(const std::string& path) {
  if (refused_as_read_only(path)) return ERROR_ACCESS_DENIED;
  const HANDLE opened = ::CreateFileW(wide_name(path).c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error();
  ::CloseHandle(opened);
  return 0;
}

std::unique_ptr<FileSystem> new_host_file_system() {
  return std::make_unique<WindowsFileSystem>();
}

}  // namespace osplotm::platform
