// Users other than root, for tests of who may open what the tool makes: a
// user made once on this machine, the tool run as that user, a process of
// the test's that becomes that user to watch a directory.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

#include "support/process.h"

struct OtherUser {
  uid_t uid;
  gid_t gid;  // the user's own group, its only one
};

// The user name, made with useradd (a system user with a group of its own,
// no home) where it does not exist yet. Needs root; throws when it cannot.
OtherUser otherUser(const std::string& name);

// A program to run the tool by (buildCommand) as user, in user's own group
// alone.
std::vector<std::string> asUser(const OtherUser& user);

// A process that, as user, lists the host directory dir again and again and
// opens each file it finds there for reading, until stop() or a minute.
class DirectoryWatcher {
 public:
  // Returns once the watcher has listed the directory once.
  DirectoryWatcher(const OtherUser& user, const std::string& dir);
  // The names of the files it could open, once it has stopped.
  std::set<std::string> stop();

 private:
  std::string stopFile_;
  Child child_;
};
