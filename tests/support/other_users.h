// Users other than root, for tests of who may open what the tool makes: a
// user made once on this machine, and the tool run as that user.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct OtherUser {
  std::string name;
  uid_t uid;
  gid_t gid;  // the user's own group, its only one
};

// The user name, made with useradd (a system user with a group of its own,
// no home) where it does not exist yet. Needs root; throws when it cannot.
OtherUser otherUser(const std::string& name);

// A program to run the tool by (buildCommand) as user, in user's own group
// alone.
std::vector<std::string> asUser(const OtherUser& user);
