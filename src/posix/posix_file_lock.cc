#include "posix/posix_file_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace osplotm::platform {

HostError lock_failure(int lock_errno) {
  switch (lock_errno) {
    case EAGAIN:
    case EACCES:
      return EAGAIN;
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
      return 0;
    default:
      return lock_errno;
  }
}

HostError hold_file(int descriptor, Sharing sharing) {
  struct flock lock {};
  lock.l_type = sharing == Sharing::shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  lock.l_pid = 0;  // as open-file-description locks require
  // Linux: open-file-description locks; a BSD or macOS port needs flock(2).
  if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0) return 0;
  return lock_failure(errno);
}

HostError held_elsewhere(int descriptor, Sharing sharing) {
  struct flock lock {};
  lock.l_type = sharing == Sharing::shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  lock.l_pid = 0;
  // Linux: open-file-description locks; a BSD or macOS port needs flock(2).
  // A lock call that fails tells nothing: the open itself will say.
  if (::fcntl(descriptor, F_OFD_GETLK, &lock) != 0) return 0;
  return lock.l_type == F_UNLCK ? 0 : EAGAIN;
}

}  // namespace osplotm::platform
