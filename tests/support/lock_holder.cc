/*
 * Forks a child that opens the file, takes the flock and signals ready; the constructor releases
 * it and blocks until then.
 */
#include "support/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

LockHolder::LockHolder(const std::string& hostPath, bool shared)
    : child_([hostPath, shared] {
        int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
        // LOCK_NB turns a lock held elsewhere into an immediate failure, not a wait.
        if (fd < 0 || flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
          std::fprintf(stderr, "cannot lock %s: %s\n", hostPath.c_str(), std::strerror(errno));
          _exit(1);
        }
        childReady();
        liveUntilKilled();
      }) {
  child_.release();
  child_.waitReady();
}
