// Arms the fault seam of the test build from ROSTERHOP_FAULT before main runs:
//   ROSTERHOP_FAULT=CALL[@LEAF]:N[:ERRNO][:from]
//   ROSTERHOP_FAULT=write[@LEAF]:N:short[:from]
//   ROSTERHOP_FAULT=CALL[@LEAF]:N:kill
//   ROSTERHOP_FAULT=CALL[@LEAF]:N:SIGNAME
// picks the Nth host call of kind CALL ("write", "fsync", ... or "any" for
// every kind); with @LEAF, only calls on a file whose name (the last part of
// its path, for a descriptor the file it is open on) matches the shell
// pattern LEAF are counted, so "fsync@.user-*:1" is the sync of a new list
// (made under a hidden name) however many other calls come first. That call
// fails with ERRNO; without ERRNO
// each kind fails with an errno it really gives (ENOSPC for a write, EIO for
// a read, ...). With ":short", that write is made but puts fewer bytes than
// asked (half of them, at least one). With ":from", that call and every
// later one counted fail, or are short.
// With ":kill", the process is killed with SIGKILL before that call is made.
// With a signal's name (":SIGINT", ":SIGTERM", ":SIGHUP" or ":SIGPIPE") that
// signal is raised before the call, which is then made as usual.
// Several such settings, separated by commas, are each counted on their own:
// "rename:1:13,unlink:1:13" fails the first rename and the first removal.
// When ROSTERHOP_FAULT_LOG names a file, a line "fired CALL LEAF" is appended
// to it for every call made to fail or killed at.
//
// A setting that cannot be read, or names no kind of call, stops the run
// before it starts with a message on standard error and the status
// badFaultStatus, so a misspelt fault can never pass for a run it spared.
// So does a run that ends (exit(3), a return from main) with a setting that
// never fired, each of several judged on its own: a fault that matches no
// call never passes for one that was made. A run that a signal ends has
// fired its kill or signal, or was ended by someone else.
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/fault.h"

namespace {

using platform::HostCall;
using platform::HostTarget;

// The status of a run stopped by a setting that cannot be read, or ended
// with one that never fired.
constexpr int badFaultStatus = 125;

struct Setting {
  std::string text;  // as ROSTERHOP_FAULT gives it
  std::string call;  // a kind's name, or "any"
  std::string leaf;  // a shell pattern; empty for any file
  long number = 0;
  int err = 0;  // 0: the kind's usual errno
  bool fromThenOn = false;
  bool shorten = false;  // the call is made, shorter
  bool kill = false;
  int signal = 0;  // raised before the call, which then goes on
  long seen = 0;   // calls counted so far
};

// The signals a run may be sent at a chosen call.
struct NamedSignal {
  const char* name;
  int signal;
};
constexpr NamedSignal namedSignals[] = {
    {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGPIPE", SIGPIPE}};

std::vector<Setting> wanted;

bool isCallName(const std::string& name) {
  if (name == "any") return true;
  // The kinds are numbered from 0; past the last, a kind has no name.
  for (int kind = 0;; ++kind) {
    std::string known = platform::hostCallName(static_cast<HostCall>(kind));
    if (known == "unknown") return false;
    if (known == name) return true;
  }
}

// Reads "CALL[@LEAF]:N" and what may follow into setting; what is wrong with
// it, or "" when nothing is.
std::string parse(const std::string& text, Setting* setting) {
  size_t colon = text.find(':');
  if (colon == std::string::npos) return "no call number";
  std::string operation = text.substr(0, colon);
  size_t at = operation.find('@');
  setting->call = operation.substr(0, at);
  if (at != std::string::npos) {
    setting->leaf = operation.substr(at + 1);
    if (setting->leaf.empty()) return "an empty file name after '@'";
  }
  if (!isCallName(setting->call)) return "\"" + setting->call + "\" is no kind of host call";
  const char* rest = text.c_str() + colon + 1;
  char* end = nullptr;
  errno = 0;
  setting->number = std::strtol(rest, &end, 10);
  if (end == rest || errno || setting->number < 1) return "the call number is not a whole number from 1 on";
  if (*end == ':' && end[1] >= '0' && end[1] <= '9') {
    rest = end + 1;
    setting->err = static_cast<int>(std::strtol(rest, &end, 10));
  }
  std::string mode = *end == ':' ? end + 1 : end;
  if (*end == ':' && (mode.empty() || mode.back() == ':')) return "nothing after the last ':'";
  if (mode.rfind("short", 0) == 0 && (mode.size() == 5 || mode[5] == ':')) {
    setting->shorten = true;
    mode.erase(0, mode.size() == 5 ? 5 : 6);
    if (setting->call != "write") return "only a write can be short";
    if (setting->err) return "a short write has no errno";
  }
  setting->fromThenOn = mode == "from";
  setting->kill = mode == "kill";
  for (const NamedSignal& named : namedSignals)
    if (mode == named.name) setting->signal = named.signal;
  if (!mode.empty() && !setting->fromThenOn && (setting->shorten || (!setting->kill && !setting->signal)))
    return "\"" + mode + "\" is neither an errno, \"short\", \"from\", \"kill\" nor a signal's name";
  if ((setting->kill || setting->signal) && setting->err) return "a call killed or signalled at has no errno";
  return "";
}

int usualErrno(HostCall call) {
  switch (call) {
    case HostCall::Write:
    case HostCall::SetXattr:
      return ENOSPC;
    case HostCall::Open:
    case HostCall::Dup:
      return EMFILE;
    case HostCall::Mkdir:
    case HostCall::Rename:
    case HostCall::Link:
    case HostCall::Unlink:
      return EACCES;
    case HostCall::Chmod:
    case HostCall::Chown:
      return EPERM;
    default:
      return EIO;
  }
}

// The name of the file a call works on; "" when it has none.
std::string leafOf(HostTarget target) {
  std::string path;
  if (target.path) {
    path = target.path;
  } else if (target.fd >= 0) {
    char link[4096];
    std::string proc = "/proc/self/fd/" + std::to_string(target.fd);
    ssize_t size = readlink(proc.c_str(), link, sizeof link);
    if (size > 0) path.assign(link, static_cast<size_t>(size));
  }
  return path.substr(path.rfind('/') + 1);
}

void logFired(HostCall call, const std::string& leaf) {
  const char* log = std::getenv("ROSTERHOP_FAULT_LOG");
  if (!log || !*log) return;
  // Raw calls, so the log itself never passes through the seam.
  int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  std::string line = std::string("fired ") + platform::hostCallName(call) + " " + leaf + "\n";
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
  close(fd);
}

// What setting makes of this call: 0, or the errno it fails with.
int decideFor(Setting& setting, HostCall call, HostTarget target) {
  if (setting.call != "any" && setting.call != platform::hostCallName(call)) return 0;
  if (!setting.leaf.empty() && fnmatch(setting.leaf.c_str(), leafOf(target).c_str(), 0) != 0) return 0;
  ++setting.seen;
  if (setting.seen != setting.number && !(setting.fromThenOn && setting.seen > setting.number)) return 0;
  logFired(call, leafOf(target));
  if (setting.kill) raise(SIGKILL);
  if (setting.signal) {
    raise(setting.signal);
    return 0;
  }
  if (setting.shorten) return platform::shortenCall;
  return setting.err ? setting.err : usualErrno(call);
}

// Every setting counts the call; the first that fails or shortens it decides.
int decide(HostCall call, HostTarget target) {
  int err = 0;
  for (Setting& setting : wanted) {
    int chosen = decideFor(setting, call, target);
    if (!err) err = chosen;
  }
  return err;
}

// At the run's end: the first setting that never fired, said, ends the run
// with badFaultStatus.
void failUnfired() {
  for (const Setting& setting : wanted) {
    if (setting.seen >= setting.number) continue;
    std::fprintf(stderr, "rosterhop_faulty: ROSTERHOP_FAULT=%s: %s never fired: the run made %ld such call%s\n",
                 std::getenv("ROSTERHOP_FAULT"), setting.text.c_str(), setting.seen, setting.seen == 1 ? "" : "s");
    std::_Exit(badFaultStatus);
  }
}

struct ArmFromEnvironment {
  ArmFromEnvironment() {
    const char* settings = std::getenv("ROSTERHOP_FAULT");
    if (!settings || !*settings) return;
    std::string rest = settings;
    for (size_t comma; !rest.empty(); rest.erase(0, comma == std::string::npos ? comma : comma + 1)) {
      comma = rest.find(',');
      Setting setting;
      setting.text = rest.substr(0, comma);
      std::string problem = parse(setting.text, &setting);
      if (!problem.empty()) {
        std::fprintf(stderr, "rosterhop_faulty: ROSTERHOP_FAULT=%s: %s\n", settings, problem.c_str());
        std::_Exit(badFaultStatus);
      }
      wanted.push_back(setting);
    }
    platform::setFaultHook(decide);
    std::atexit(failUnfired);
  }
} armFromEnvironment;

}  // namespace
