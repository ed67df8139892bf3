// The fault loop again, one level lower: strace makes a system call of the
// real binary fail, so the faults reach whatever Be API the binary is built
// on, our layer or Haiku's own kits, with no seam in either. For each kind of
// call the tool makes, its first occurrences each fail in turn, then the first
// of each other way the tool makes it, then some later ones at random; each
// once alone and once with every later call of that kind failing too. Every
// run is judged as the seam's loop judges it.
//
// The occurrences are counted in an unfaulted run traced whole, from the
// tool's first stat of the BeOS root on: the calls before it are the dynamic
// loader's and the C library's (and the sanitizers' start), and the count
// runs on past them. The random ones come from ROSTERHOP_FAULT_SEED when it
// is set, so a failing case can be run again as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/fault_judgement.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/needs.h"
#include "support/paths.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

// Every occurrence of a kind up to this many is made to fail, and this many
// of the rest besides, chosen at random.
constexpr size_t everyUpTo = 6;
constexpr size_t atRandom = 3;

// Enough contacts that, with entry names of 240 bytes, listing the source
// directory takes two reads of up to 32 KiB and a third that finds the end;
// every other one with a nickname long enough that the Gim-ICQ list takes
// two reads too, and the ICBM reader a second read of the attribute.
constexpr size_t sourceSize = 160;

const std::vector<Contact>& sourceContacts() {
  static const std::vector<Contact> contacts = [] {
    std::vector<Contact> mixed = mixedContacts(sourceSize);
    for (size_t i = 1; i < mixed.size(); i += 2) mixed[i].name += " " + std::string(1000, 'n');
    return mixed;
  }();
  return contacts;
}

// A source entry's name: the UIN, and for all but every tenth, non-digits
// up to 240 bytes, which the reader passes over.
std::string entryName(size_t index, const Contact& contact) {
  std::string name = std::to_string(contact.uin);
  if (index % 10 != 0) name.resize(240, '~');
  return name;
}

const char oldList[] = "O999\tOld friend\no1000\tAnother\n";

// The kinds of call a case fails, so that each case takes a few seconds:
// those that are made several times for each contact have groups of their
// own, and the last group is every kind the others leave.
struct CallGroup {
  const char* name;
  std::set<std::string> kinds;
};

const std::vector<CallGroup>& callGroups() {
  static const std::vector<CallGroup> groups = {
      {"Stats", {"newfstatat", "fstat", "stat", "lstat", "statx"}},
      {"Opens", {"openat", "openat2", "open", "creat", "close"}},
      {"Attributes",
       {"fgetxattr", "getxattr", "lgetxattr", "fsetxattr", "setxattr", "lsetxattr", "flistxattr", "listxattr",
        "llistxattr", "fremovexattr", "removexattr", "lremovexattr"}},
      {"Others", {}},
  };
  return groups;
}

bool inGroup(const CallGroup& group, const std::string& kind) {
  if (!group.kinds.empty()) return group.kinds.count(kind) != 0;
  for (const CallGroup& other : callGroups())
    if (other.kinds.count(kind)) return false;
  return true;
}

// A row: a fault loop's, and the kinds of call it fails.
using Case = std::tuple<FaultCase, const CallGroup*>;

// Every fault case with every group, but for the one pair whose run makes
// no call of its group: a Gim-ICQ list read and written where none was
// before touches no attribute.
std::vector<Case> everyCase() {
  std::vector<Case> cases;
  for (const FaultCase& c : everyFaultCase("Once", "FromThenOn"))
    for (const CallGroup& group : callGroups()) {
      const Direction& d = c.direction;
      if (d.fromGim && d.toGim && !d.targetExists && std::string(group.name) == "Attributes") continue;
      cases.push_back({c, &group});
    }
  return cases;
}

std::string nameOf(const Case& c) { return std::get<0>(c).name + std::get<1>(c)->name; }

void PrintTo(const Case& c, std::ostream* os) { *os << nameOf(c); }

// The source list of UIN 1 and, when wanted, what UIN 2 held before: an
// old list with private bits, or person files with data and attributes of
// their own, for two contacts the source holds and one it does not.
void makeFixture(const TempRoot& root, const Direction& d) {
  const std::vector<Contact>& source = sourceContacts();
  writeSourceList(root, d.fromGim, source, entryName);
  if (!d.targetExists) return;
  if (d.toGim) {
    writeOldList(root, oldList);
    return;
  }
  Attrs old = writtenAttrs("Old name", false);
  old[xattrOf("META:email")] = typedString("old@example.org\0"s);
  makePerson(root, contactsDir(2) + "/999", old, "the stranger's picture");
  // Each attribute the run writes differs from the old one, so that a file
  // left part written shows.
  old[xattrOf("BEOS:TYPE")] = typedMimeString("application/x-person\0"s);
  old[xattrOf("BECQ:authorised")] = typedString("0\0"s);
  for (const Contact& known : {source.front(), source[sourceSize / 2]}) {
    old[xattrOf("BECQ:onlinealert")] = writtenAttrs("", known.notify == 0).at(xattrOf("BECQ:onlinealert"));
    makePerson(root, contactsDir(2) + "/" + std::to_string(known.uin), old, "a picture");
  }
}

// One system call as strace logs it: "PID name(arguments) = result".
struct Call {
  std::string name;
  std::string text;  // without the process id
};

std::vector<Call> callsIn(const std::string& log) {
  static const std::regex call("\\d+\\s+(([a-z_0-9]+)\\(.*)");
  std::vector<Call> calls;
  std::smatch m;
  for (const std::string& line : linesOf(log))
    if (std::regex_match(line, m, call)) calls.push_back({m[2], m[1]});
  return calls;
}

// The string arguments of a call, as strace quotes them.
std::vector<std::string> stringsIn(const std::string& text) {
  std::vector<std::string> strings;
  for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
    size_t end = at + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    strings.push_back(text.substr(at + 1, end - at - 1));
    at = end;
  }
  return strings;
}

// The first argument, up to its comma.
std::string firstArgument(const std::string& text) {
  size_t open = text.find('(');
  return text.substr(open + 1, text.find_first_of(",)", open) - open - 1);
}

// A string of a call with each run of three digits or more (a UIN, a
// process id) as one '#', and each long run of one character as one.
std::string withoutNumbers(const std::string& string) {
  std::string out;
  for (size_t i = 0; i < string.size();) {
    size_t run = i + 1;
    bool digits = std::isdigit(static_cast<unsigned char>(string[i]));
    while (run < string.size() &&
           (digits ? std::isdigit(static_cast<unsigned char>(string[run])) != 0 : string[run] == string[i]))
      ++run;
    if (digits && run - i >= 3)
      out += '#';
    else if (!digits && run - i > 3)
      out += string.substr(i, 1) + '*';
    else
      out += string.substr(i, run - i);
    i = run;
  }
  return out;
}

// Whether a string of a call names something, a path or an attribute,
// rather than holding bytes read or written.
bool isName(const std::string& string) { return string.rfind('/', 0) == 0 || string.rfind("user.", 0) == 0; }

// What tells one call from another of its kind, from one run to the next:
// the descriptor or directory it starts from and the first name it is
// given, a path of the root's without the root's own.
std::string identityOf(const Call& call, const std::string& root) {
  std::string first = firstArgument(call.text);
  std::string identity = call.name + "(" + (first.rfind('"', 0) == 0 ? "" : first);
  // A listing's names are what it gives back, which a failed one does not.
  const bool lists = call.name.find("listxattr") != std::string::npos;
  if (lists && first.rfind('"', 0) != 0) return identity + ")";
  for (const std::string& string : stringsIn(call.text)) {
    if (!isName(string)) continue;
    if (identity.back() != '(') identity += ", ";
    const bool inRoot = string.rfind(root, 0) == 0 && (string.size() == root.size() || string[root.size()] == '/');
    identity += "\"" + withoutNumbers(inRoot ? string.substr(root.size()) : string) + "\"";
    break;
  }
  return identity + ")";
}

// The way a call is made, with what changes from one contact to the next
// taken out: numbers and addresses, names of person files and the bytes of
// data. Paths and attribute names stay, without their numbers.
std::string shapeOf(const Call& call) {
  std::string shape;
  const std::string& text = call.text;
  for (size_t at = 0; at < text.size();) {
    char c = text[at];
    if (c == '"') {
      size_t end = at + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      std::string string = text.substr(at + 1, end - at - 1);
      shape += '"';
      if (isName(string)) shape += withoutNumbers(string);
      shape += '"';
      at = end + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) &&
               (at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))) {
      while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]))) ++at;
      if (at < text.size() && text[at] == 'x') ++at;
      while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]))) ++at;
      shape += '#';
    } else {
      shape += c;
      ++at;
    }
  }
  return shape;
}

// Calls that are no file's: the memory, process and signal bookkeeping of
// the C library and the sanitizers, which the loop leaves alone.
bool isFileCall(const std::string& name) {
  static const std::set<std::string> others = {"brk",
                                               "mmap",
                                               "munmap",
                                               "mprotect",
                                               "madvise",
                                               "mremap",
                                               "exit",
                                               "exit_group",
                                               "getpid",
                                               "gettid",
                                               "getppid",
                                               "umask",
                                               "rt_sigaction",
                                               "rt_sigprocmask",
                                               "rt_sigreturn",
                                               "sigaltstack",
                                               "getrandom",
                                               "futex",
                                               "sched_yield",
                                               "sched_getaffinity",
                                               "clock_gettime",
                                               "gettimeofday",
                                               "nanosleep",
                                               "clock_nanosleep",
                                               "prlimit64",
                                               "getrlimit",
                                               "set_tid_address",
                                               "set_robust_list",
                                               "rseq",
                                               "arch_prctl",
                                               "prctl",
                                               "execve",
                                               "pipe",
                                               "pipe2",
                                               "kill",
                                               "tgkill",
                                               "tkill",
                                               "getuid",
                                               "geteuid",
                                               "getgid",
                                               "getegid",
                                               "uname",
                                               "sysinfo"};
  return !others.count(name);
}

// An error each kind of call can really give: a full disk for what writes,
// a refusal for what opens or makes or removes an entry, or changes an
// owner or bits, no lock for what locks, no descriptor left for what
// duplicates one, and for the rest EIO, which any file system may give.
std::string errorFor(const std::string& name) {
  static const std::set<std::string> writes = {"write",     "pwrite64",  "writev",   "pwritev",
                                               "pwritev2",  "fsetxattr", "setxattr", "lsetxattr",
                                               "fallocate", "ftruncate", "truncate"};
  static const std::set<std::string> entries = {"open",     "openat", "openat2",   "creat",      "mkdir",
                                                "mkdirat",  "access", "faccessat", "faccessat2", "unlink",
                                                "unlinkat", "rmdir",  "rename",    "renameat",   "renameat2",
                                                "link",     "linkat", "symlink",   "symlinkat"};
  static const std::set<std::string> owners = {"chown", "fchown", "fchownat", "lchown", "chmod", "fchmod", "fchmodat"};
  if (writes.count(name)) return "ENOSPC";
  if (entries.count(name)) return "EACCES";
  if (owners.count(name)) return "EPERM";
  if (name == "flock" || name == "fcntl") return "ENOLCK";
  if (name == "dup" || name == "dup2" || name == "dup3") return "EMFILE";
  return "EIO";
}

// The sanitizers probe memory by writing it to a pipe they make for it and
// close at once: pipe2, one write, two closes. That write may fail only as
// they expect, and none of those calls is the tool's. They follow one
// another, so they are told apart in a log of every call as in one of just
// a few kinds.
class SanitizerProbes {
 public:
  // Whether call belongs to a probe; call is the next one of the log.
  bool isProbe(const Call& call) {
    static const std::regex pipe("pipe2?\\(\\[(\\d+), (\\d+)\\].*");
    std::smatch m;
    if (std::regex_match(call.text, m, pipe)) {
      open_ = {m[1], m[2]};
      writeEnd_ = m[2];
      return true;
    }
    std::string fd = firstArgument(call.text);
    bool probe = (call.name == "write" && fd == writeEnd_) || (call.name == "close" && open_.count(fd));
    if (!probe) open_.clear();
    if (probe && call.name == "close") open_.erase(fd);
    writeEnd_.clear();
    return probe;
  }

  // Whether a failure of call, a probe's, changes what the probe finds: a
  // close comes after it.
  static bool misleads(const Call& call) { return call.name != "close"; }

 private:
  std::set<std::string> open_;  // the descriptors of the pipe just made
  std::string writeEnd_;        // until its one write
};

// One fault: the nth call of a kind fails, or that one and every later one.
struct Fault {
  std::string kind;
  size_t nth;
  std::string identity;  // of that call in the unfaulted run
};

// The occurrences to fail of the group's kinds, kind by kind, from the
// unfaulted run's calls; rootPrefix is how the tool's first path of the
// BeOS root begins (on our layer, the root's own, which it opens first).
std::vector<Fault> chooseFaults(const std::vector<Call>& calls, const CallGroup& group, const std::string& root,
                                const std::string& rootPrefix, std::mt19937& random) {
  struct Occurrence {
    size_t nth;
    const Call* call;
  };
  std::map<std::string, std::vector<Occurrence>> byKind;
  std::map<std::string, size_t> seen;
  SanitizerProbes probes;
  bool started = false;
  for (const Call& call : calls) {
    size_t nth = ++seen[call.name];
    started = started || call.text.find("\"" + rootPrefix) != std::string::npos;
    if (probes.isProbe(call) || !started || !isFileCall(call.name) || !inGroup(group, call.name)) continue;
    byKind[call.name].push_back({nth, &call});
  }
  std::vector<Fault> faults;
  for (const auto& [kind, occurrences] : byKind) {
    std::vector<bool> chosen(occurrences.size());
    std::set<std::string> shapes;
    for (size_t i = 0; i < occurrences.size(); ++i) {
      bool pick = i < everyUpTo || shapes.count(shapeOf(*occurrences[i].call)) == 0;
      shapes.insert(shapeOf(*occurrences[i].call));
      chosen[i] = pick;
    }
    std::vector<size_t> rest;
    for (size_t i = 0; i < occurrences.size(); ++i)
      if (!chosen[i]) rest.push_back(i);
    std::shuffle(rest.begin(), rest.end(), random);
    for (size_t i = 0; i < rest.size() && i < atRandom; ++i) chosen[rest[i]] = true;
    for (size_t i = 0; i < occurrences.size(); ++i)
      if (chosen[i]) faults.push_back({kind, occurrences[i].nth, identityOf(*occurrences[i].call, root)});
  }
  return faults;
}

// strace with its log at logPath, over the tool's run: LeakSanitizer
// cannot work under a tracer, so a sanitized tool runs without it.
std::vector<std::string> strace(const std::string& logPath, const std::vector<std::string>& options) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> command = {
      "strace", "-f", "-o", logPath, "-E", "ASAN_OPTIONS="s + (asan && *asan ? asan + ":"s : "") + "detect_leaks=0"};
  command.insert(command.end(), options.begin(), options.end());
  return command;
}

uint32_t chooseSeed() {
  const char* given = std::getenv("ROSTERHOP_FAULT_SEED");
  return given && *given ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10)) : std::random_device()();
}

std::string leafOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class SyscallFaultLoopTest : public ::testing::TestWithParam<Case> {};

TEST_P(SyscallFaultLoopTest, NothingIsLostWhicheverSystemCallFails) {
  NEEDS_STRACE();
  const auto& [faultCase, group] = GetParam();
  const Direction& direction = faultCase.direction;
  const std::string name = nameOf(GetParam());
  const ToolBuild build(ROSTERHOP_BINARY);
  const Conversion conversion{direction, sourceContacts()};
  const std::vector<std::string> args = conversionArgs(direction);

  // The unfaulted run, traced whole: the calls to count, and what a run
  // that succeeds must give.
  TempRoot wholeRoot(false);
  makeFixture(wholeRoot, direction);
  std::string wholeLog = wholeRoot.dir() + "/strace.log";
  ToolRun reference = runTool(args, wholeRoot.dir(), {}, build, strace(wholeLog, {}));
  ASSERT_EQ(0, reference.status) << "the unfaulted run under strace (Debian's strace package) failed:\n"
                                 << reference.out << reference.err;
  const WholeRun whole{takeSnapshot(wholeRoot), reference.out};
  const std::string rootPrefix = build.rootAtBoot ? "/boot/" : wholeRoot.dir();

  uint32_t seed = chooseSeed();
  std::mt19937 random(seed);
  std::vector<Fault> faults = chooseFaults(callsIn(readWhole(wholeLog)), *group, wholeRoot.dir(), rootPrefix, random);
  ASSERT_FALSE(faults.empty()) << "the unfaulted run makes no call of the group " << group->name;
  std::printf("%s: seed %u (ROSTERHOP_FAULT_SEED=%u runs these faults again)\n", name.c_str(), seed, seed);

  std::map<std::string, int> runsOfKind;
  for (const Fault& fault : faults) {
    TempRoot root(false);
    makeFixture(root, direction);
    Snapshot before = takeSnapshot(root);
    std::string log = root.dir() + "/strace.log";
    std::string inject = "inject=" + fault.kind + ":error=" + errorFor(fault.kind) +
                         ":when=" + std::to_string(fault.nth) + (faultCase.fromThenOn ? "+" : "");
    // Only the faulted kind stops the tool, and the sanitizers' pipes, which
    // tell their probes apart.
    ToolRun run = runTool(args, root.dir(), {}, build,
                          strace(log, {"--seccomp-bpf", "-e", "trace=" + fault.kind + ",pipe2", "-e", inject}));
    SCOPED_TRACE("strace -e " + inject + " (" + fault.identity + "), seed " + std::to_string(seed) + "\n" + run.out +
                 run.err);

    std::vector<Call> injected;
    SanitizerProbes probes;
    for (const Call& call : callsIn(readWhole(log))) {
      bool probe = probes.isProbe(call);
      if (call.text.find("(INJECTED)") == std::string::npos) continue;
      ASSERT_FALSE(probe && SanitizerProbes::misleads(call))
          << "a sanitizer's own probe was made to fail: " << call.text;
      if (!probe) injected.push_back(call);
    }
    ASSERT_FALSE(injected.empty()) << "strace's log shows no injection";
    ASSERT_EQ(fault.identity, identityOf(injected.front(), root.dir()))
        << "the fault hit another call than the one counted";

    Faults suffered;
    suffered.any = true;
    suffered.fromThenOn = faultCase.fromThenOn;
    suffered.removalFailed = [&](const std::string&, const std::string& entry) {
      return std::any_of(injected.begin(), injected.end(), [&](const Call& call) {
        std::vector<std::string> strings = stringsIn(call.text);
        return std::regex_match(call.name, std::regex("unlink(at)?|rename(at2?)?")) && !strings.empty() &&
               leafOf(strings[0]) == entry;
      });
    };
    for (const Call& call : injected) {
      std::string fd = firstArgument(call.text);
      bool output = call.name == "write" || call.name == "writev";
      suffered.outLost = suffered.outLost || (output && fd == "1");
      suffered.errLost = suffered.errLost || (output && fd == "2");
    }
    checkNothingLost(conversion, run, before, takeSnapshot(root), whole, suffered);
    ++runsOfKind[fault.kind];
  }
  std::string kinds;
  for (const auto& [kind, runs] : runsOfKind) kinds += " " + kind + " " + std::to_string(runs);
  std::printf("%s: %zu runs with injected faults:%s\n", name.c_str(), faults.size(), kinds.c_str());
}

INSTANTIATE_TEST_SUITE_P(Directions, SyscallFaultLoopTest, ::testing::ValuesIn(everyCase()),
                         [](const ::testing::TestParamInfo<Case>& info) { return nameOf(info.param); });

}  // namespace
