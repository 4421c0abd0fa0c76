// DOS file sharing on a POSIX host, with open-file-description locks on the
// whole file: they belong to the open file, not to the process, so two
// channels of one run are held apart as two runs are, and they go with the
// last close of the file. They bind only programs that lock too: a board
// reading its display files or an editor takes no locks and is not kept out.
#pragma once

#include "platform/file_system.h"

namespace osplotm::platform {

enum class Sharing {
  shared,     // for reading: other readers may hold the file too
  exclusive,  // for writing: no one else may hold it
};

// Holds the file open on `descriptor` as `sharing` says, never waiting: 0;
// EAGAIN when another open file holds it in a way that conflicts; another
// errno when the lock call fails otherwise.
HostError hold_file(int descriptor, Sharing sharing);

// Whether another open file holds the file of `descriptor` in a way that
// `sharing` conflicts with, holding nothing: EAGAIN when it does, 0 when it
// does not or the host cannot tell.
HostError held_elsewhere(int descriptor, Sharing sharing);

// What a failed lock call answers the open: EAGAIN for a conflict (the host
// may say EACCES for it, which to an open means permission bits); 0 when the
// host cannot lock the file at all, so that it is opened without the lock
// rather than refused: a file system without locks (ENOLCK, EOPNOTSUPP), or
// a kernel that knows no open-file-description locks (EINVAL).
HostError lock_failure(int lock_errno);

}  // namespace osplotm::platform
