// Inside the platform layer only: what the parts written once for every
// build need of each build's host. Our layer maps a BeOS path beneath its
// root and makes each call through the test seam; on Haiku's kits a path is
// itself and a call is the call.
#pragma once

#include <sys/stat.h>

#include <string>

#include <SupportDefs.h>

namespace platform::host {

// The host path of an absolute BeOS path, or the status of why there is none.
status_t pathOf(const char* beosPath, std::string* host);

// open(2), flock(2), fstat(2), syncfs(2) where the host has it, and close(2):
// -1 with errno set when the call fails.
int open(const char* hostPath, int flags);
int flock(int fd, int operation);
int fstat(int fd, struct stat* st);
int syncfs(int fd);
void close(int fd);

// The status of a failure with errno err (never B_OK).
status_t statusOf(int err);

}  // namespace platform::host
