/*
 * Makes a system user on demand and runs work as that user, either through a setpriv prefix for a
 * command or in a forked child that drops root itself. The watcher child polls a directory,
 * collects the names it managed to open and prints them as it ends. It shares no memory with the
 * test, so a stop file in the watched directory carries the request to stop, and captured standard
 * output carries the names back.
 */
#include "support/other_users.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Where the watcher is told to stop: a name of the watched directory that
// it does not open.
constexpr char stopName[] = ".watcher-stop";

bool lookUp(const std::string& name, OtherUser* user) {
  const struct passwd* entry = getpwnam(name.c_str());
  if (!entry) return false;
  *user = {entry->pw_uid, entry->pw_gid};
  return true;
}

// Gives up root for good: user's group alone, then user.
void become(const OtherUser& user) {
  // The order matters: once setuid has given up root, the process may no longer change its groups
  // or group id.
  if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) {
    std::perror("becoming the other user");
    std::_Exit(2);
  }
}

}  // namespace

OtherUser otherUser(const std::string& name) {
  // Tests running at once may each try to make the user, and useradd fails
  // while another holds the password file's lock: whoever made it, it is
  // there afterwards.
  const std::string command =
      "useradd --system --user-group --no-create-home --shell /usr/sbin/nologin " + name + " >/dev/null 2>&1";
  OtherUser user;
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (lookUp(name, &user)) return user;
    // Success loops back to look the ids up; failure sleeps first, so 50 failures take at least
    // five seconds.
    if (std::system(command.c_str()) == 0) continue;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw std::runtime_error("useradd " + name + " failed");
}

std::vector<std::string> asUser(const OtherUser& user) {
  return {"setpriv", "--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid), "--clear-groups"};
}

DirectoryWatcher::DirectoryWatcher(const OtherUser& user, const std::string& dir)
    : stopFile_(dir + "/" + stopName), child_([user, dir] {
        become(user);
        std::set<std::string> opened;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        bool stopped = false;
        for (bool first = true; !stopped && std::chrono::steady_clock::now() < end; first = false) {
          if (DIR* listing = opendir(dir.c_str())) {
            while (const struct dirent* entry = readdir(listing)) {
              const std::string name = entry->d_name;
              // The rest of this listing is still tried before the loop ends.
              if (name == stopName) stopped = true;
              if (name == "." || name == ".." || name == stopName || opened.count(name)) continue;
              // O_NONBLOCK keeps a FIFO without a writer from hanging the watcher; O_NOFOLLOW
              // makes a symbolic link fail.
              const int fd = open((dir + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
              // A refused name is not remembered, so later passes try it again.
              if (fd < 0) continue;
              opened.insert(name);
              close(fd);
            }
            closedir(listing);
          }
          if (first) childReady();
        }
        for (const std::string& name : opened) std::printf("%s\n", name.c_str());
      }) {
  child_.release();
  child_.waitReady();
}

std::set<std::string> DirectoryWatcher::stop() {
  const int fd = open(stopFile_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  const ProcessRun run = child_.wait();
  // Removed only after the child has ended, since a pass could otherwise miss it.
  unlink(stopFile_.c_str());
  if (run.status != 0) throw std::runtime_error("the watcher failed: " + run.err);
  std::set<std::string> opened;
  std::istringstream lines(run.out);
  for (std::string name; std::getline(lines, name);) opened.insert(name);
  return opened;
}
