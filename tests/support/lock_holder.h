// A live process holding a lock on a file, as a live run holds the lock of
// a file it is writing: the tool must leave that file alone.
#pragma once

#include <string>

#include "support/process.h"

// A child that holds an flock(2) lock on a host file until the object goes:
// an exclusive one, as a writer holds, or a shared one, as a reader holds.
class LockHolder {
 public:
  // Returns once the child holds the lock; throws, with the child's reason,
  // when it cannot take it (the file cannot be opened, or another holds it).
  explicit LockHolder(const std::string& hostPath, bool shared = false);

 private:
  Child child_;
};
