// Another program on a file: opens the file named by the first argument with
// the access of the second ("r", "w" or "rw") and the share mode of the third
// (any of "r", "w", "d" for reading, writing and deleting, "-" for none), and
// closes it again. The exit status is 0 when the open was granted, else the
// system's error code. Used by the file-sharing tests as the viewer, the
// editor or the other run that meets a file a run holds.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

DWORD access_of(const char* letters) {
  DWORD access = 0;
  if (std::strchr(letters, 'r') != nullptr) access |= GENERIC_READ;
  if (std::strchr(letters, 'w') != nullptr) access |= GENERIC_WRITE;
  return access;
}

DWORD share_of(const char* letters) {
  DWORD share = 0;
  if (std::strchr(letters, 'r') != nullptr) share |= FILE_SHARE_READ;
  if (std::strchr(letters, 'w') != nullptr) share |= FILE_SHARE_WRITE;
  if (std::strchr(letters, 'd') != nullptr) share |= FILE_SHARE_DELETE;
  return share;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 1000;
  const HANDLE file = ::CreateFileA(argv[1], access_of(argv[2]), share_of(argv[3]), nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  ::CloseHandle(file);
  return 0;
}
