#include "support/other_users.h"

#include <pwd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

bool lookUp(const std::string& name, OtherUser* user) {
  const struct passwd* entry = getpwnam(name.c_str());
  if (!entry) return false;
  *user = {name, entry->pw_uid, entry->pw_gid};
  return true;
}

}  // namespace

OtherUser otherUser(const std::string& name) {
  OtherUser user;
  if (lookUp(name, &user)) return user;
  // Another test may make the same user at the same moment: whoever made
  // it, it is there afterwards.
  const std::string command =
      "useradd --system --user-group --no-create-home --shell /usr/sbin/nologin " + name + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 && !lookUp(name, &user))
    throw std::runtime_error("useradd " + name + " failed");
  if (!lookUp(name, &user)) throw std::runtime_error("no user " + name + " after useradd");
  return user;
}

std::vector<std::string> asUser(const OtherUser& user) {
  return {"setpriv", "--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid), "--clear-groups"};
}
