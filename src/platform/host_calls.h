// Inside the platform layer only: what the parts written once for every
// build need of each build's host. Our layer resolves a BeOS path within its
// root and makes each call through the test seam; on Haiku's kits a path is
// itself and a call is the call.
#pragma once

#include <sys/stat.h>

#include <SupportDefs.h>

namespace platform::host {

// open(2) of an absolute BeOS path, flock(2), fstat(2), syncfs(2) where the
// host has it, and close(2): -1 with errno set when the call fails.
int open(const char* beosPath, int flags);
int flock(int fd, int operation);
int fstat(int fd, struct stat* st);
int syncfs(int fd);
void close(int fd);

// The status of a failure with errno err (never B_OK).
status_t statusOf(int err);

}  // namespace platform::host
