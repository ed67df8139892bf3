// What the program needs of the system beyond the Be API, for telling a
// user where and why something failed.
#pragma once

#include <SupportDefs.h>

#include <string>

namespace platform {

// Where a BeOS path lies on the machine the tool runs on, as the user
// would look for it.
std::string hostPathOf(const char* beosPath);
// The system's reason for a failure status, in words.
std::string reasonOf(status_t status);

// An exclusive lock on a file, which tells a run still at work on the file
// from one that is gone: the system lets go of it when the process ends,
// however it ends. Released when the object goes.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of the plain file at beosPath (a link is not followed)
  // without waiting: B_OK, B_BUSY when someone else holds it, or the status
  // of what failed.
  status_t Take(const char* beosPath);

 private:
  int fd_ = -1;
};

}  // namespace platform
