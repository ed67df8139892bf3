// The person files of the benchmark's lists and its floor program, written
// with plain host calls through one open directory, in the form the shared
// toolkit gives them; the rest of the forms is the toolkit's.
#pragma once

#include <cstddef>

#include "support/files.h"
#include "support/forms.h"

namespace bench {

using ::readWhole;

// The four typed attributes of a person file, on its open descriptor fd, in
// the writer's order; then fd closed. False when any of those calls failed.
bool writeAttrsAndClose(int fd, const char* nickname, size_t nicknameLength, bool alert);

// One person file in the open contacts directory dirFd: opened, or created
// where it is missing, its data kept as the tool keeps it; then its four
// typed attributes, then closed. uin is the file's name, as text. False when
// any of those calls failed.
bool writePersonFile(int dirFd, const char* uin, const char* nickname, size_t nicknameLength, bool alert);

}  // namespace bench
