// Times rosterhop end to end against the floor program and cp -a, and prints
// the ratios, the user CPU per contact, the growth with size and the peak
// memory.
//
//   rosterhop_bench --tool BIN --floor BIN --scratch DIR [--sizes N,N,...]
//                   [--markdown FILE]
//
// Every figure is the median of several whole-process runs; the tool, the
// floor and cp -a take turns within each round so that drift in the machine
// falls on all of them alike, and a ratio is the median of the ratios of the
// runs side by side in one round. Lists are generated in DIR, which must be on a
// file system with user extended attributes.
#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms.h"

extern char** environ;

namespace {

const char settings[] = "/boot/home/config/settings";
const size_t largestIcbmList = 50000;  // larger lists are for gim to gim only

struct Options {
  std::string tool, floor, scratch, markdown;
  std::vector<size_t> sizes{5000, 50000, 500000};
};

const char floorWork[] =
    "The floor takes in a Gim-ICQ list with one read and a contacts directory with one "
    "listing and, per person file, one open, two attribute reads and one close; it writes a "
    "Gim-ICQ list with one write of the whole new text, one sync and one rename, and an ICBM "
    "list with, per person file, one create-or-empty, four attribute writes and one close.";

// ---- processes --------------------------------------------------------------

struct Sample {
  double seconds;
  double userSeconds;
  long peakKib;
};

std::string readAllOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? bench::readWhole(path) : std::string();
}

// Runs argv with ROSTERHOP_ROOT=root, standard output and error to files;
// the wall time from fork to reaping and the child's peak resident size.
Sample runTimed(const std::vector<std::string>& argv, const std::string& root,
                const std::string& outPath, const std::string& errPath, int* status) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "ROSTERHOP_", 10) != 0) env.push_back(*e);
  env.push_back("ROSTERHOP_ROOT=" + root);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);

  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  int wstatus = 0;
  rusage usage{};
  if (wait4(pid, &wstatus, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  clock_gettime(CLOCK_MONOTONIC, &end);
  *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return {double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9,
          double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6, usage.ru_maxrss};
}

int removeOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void removeTree(const std::string& path) {
  if (nftw(path.c_str(), removeOne, 32, FTW_DEPTH | FTW_PHYS) != 0 && errno != ENOENT)
    throw std::runtime_error("cannot remove " + path);
}

// ---- the measured programs --------------------------------------------------

double perContactMicros(double seconds, size_t contacts) { return seconds * 1e6 / double(contacts); }

// One program in one scenario: how to reset its target, how to run it, and
// what a good run leaves in its output.
struct Contender {
  std::string label;
  std::vector<std::string> argv;
  std::function<void()> resetTarget;  // for a fresh target; untimed
  std::string expect;                 // a text its standard output must hold
  std::vector<Sample> samples;
};

struct Direction {
  const char* from;
  const char* to;
};
const Direction directions[] = {
    {"gim", "icbm"}, {"icbm", "icbm"}, {"icbm", "gim"}, {"gim", "gim"}};

std::string directionName(const Direction& d) { return std::string(d.from) + " to " + d.to; }

struct Result {
  std::string direction;
  size_t contacts;
  bool existing;
  double tool, floor, cp;  // median seconds; cp 0 where it does not apply
  double ratio;            // median of the tool's time over the floor's, round by round
  double toolUser, floorUser;  // median user CPU seconds
  long peakKib;                // the tool's largest peak over its runs
  size_t listBytes;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double median(const std::vector<Sample>& samples, double Sample::*field) {
  std::vector<double> values;
  for (const Sample& s : samples) values.push_back(s.*field);
  return median(values);
}

class Bench {
 public:
  explicit Bench(Options options) : o_(std::move(options)) {}

  void run() {
    for (size_t n : o_.sizes) {
      prepareLists(n);
      for (const Direction& d : directions) {
        bool icbmInvolved = std::strcmp(d.from, "icbm") == 0 || std::strcmp(d.to, "icbm") == 0;
        if (n > largestIcbmList && icbmInvolved) continue;
        for (bool existing : {false, true}) measure(d, n, existing);
      }
      removeTree(root(n));  // a large size's files would crowd the next
    }
  }

  const std::vector<Result>& results() const { return results_; }

 private:
  std::string root(size_t n) const { return o_.scratch + "/" + std::to_string(n); }
  std::string host(size_t n, const std::string& beos) const { return root(n) + beos; }
  static std::string gimList(int uin) {
    return std::string(settings) + "/GimICQ/user-" + std::to_string(uin);
  }
  static std::string settingsDir(int uin) {
    return std::string(settings) + "/BeCQ-" + std::to_string(uin);
  }

  // The source lists of n contacts as UIN 1 holds them, in both forms.
  void prepareLists(size_t n) {
    std::printf("generating %zu contacts...\n", n);
    std::fflush(stdout);
    std::vector<bench::Contact> contacts = bench::makeContacts(n);
    std::string text = bench::gimText(contacts);
    listBytes_ = text.size();
    bench::makeDirs(host(n, std::string(settings) + "/GimICQ"));
    bench::writeWhole(host(n, gimList(1)), text);
    if (n > largestIcbmList) return;
    std::string contactsDir = host(n, settingsDir(1) + "/contacts");
    bench::makeDirs(contactsDir);
    int dirFd = open(contactsDir.c_str(), O_RDONLY | O_DIRECTORY);
    for (const bench::Contact& c : contacts) {
      std::string uin = std::to_string(c.uin);
      if (dirFd < 0 || !bench::writePersonFile(dirFd, uin.c_str(), c.nickname.data(),
                                               c.nickname.size(), c.alert))
        throw std::runtime_error("cannot write the ICBM list in " + contactsDir);
    }
    close(dirFd);
  }

  std::vector<Contender> contenders(const Direction& d, size_t n) const {
    bool toGim = std::strcmp(d.to, "gim") == 0;
    std::string count = std::to_string(n);
    std::string toolSource = std::strcmp(d.from, "gim") == 0 ? gimList(1) : settingsDir(1) + "/contacts";
    // The tool writes UIN 2, the floor UIN 3, cp -a UIN 4.
    std::string toolTarget = host(n, toGim ? gimList(2) : settingsDir(2));
    std::string floorTarget = host(n, toGim ? gimList(3) : settingsDir(3) + "/contacts");
    std::string floorReset = host(n, toGim ? gimList(3) : settingsDir(3));
    std::vector<Contender> list{
        {"rosterhop",
         {o_.tool, "1", d.from, "to", "2", d.to},
         [toolTarget] { removeTree(toolTarget); },
         "Wrote " + count + " contacts",
         {}},
        {"floor",
         {o_.floor, d.from, host(n, toolSource), d.to, floorTarget},
         [floorReset] { removeTree(floorReset); },
         "",
         {}},
    };
    if (std::strcmp(d.from, "icbm") == 0 && !toGim) {
      std::string cpDir = host(n, settingsDir(4));
      list.push_back({"cp -a",
                      {"cp", "-a", "-T", host(n, settingsDir(1) + "/contacts"), cpDir + "/contacts"},
                      [cpDir] {
                        removeTree(cpDir);
                        bench::makeDirs(cpDir);
                      },
                      "",
                      {}});
    }
    return list;
  }

  Sample runOnce(Contender& c, size_t n) {
    std::string out = o_.scratch + "/out.txt", err = o_.scratch + "/err.txt";
    int status = 0;
    Sample s = runTimed(c.argv, root(n), out, err, &status);
    std::string printed = readAllOf(out), complaint = readAllOf(err);
    if (status != 0 || printed.find(c.expect) == std::string::npos ||
        (c.label == "rosterhop" && !complaint.empty()))
      throw std::runtime_error(c.label + " failed (status " + std::to_string(status) +
                               ") on " + std::to_string(n) + " contacts: " +
                               complaint.substr(0, 300) + printed.substr(0, 300));
    return s;
  }

  void measure(const Direction& d, size_t n, bool existing) {
    std::vector<Contender> cs = contenders(d, n);
    // Creating 50,000 person files takes seconds: fewer rounds there, and
    // more where a run is short and the machine's noise is large beside it.
    bool toIcbm = std::strcmp(d.to, "icbm") == 0;
    int runs = !toIcbm ? 9 : n >= 50000 ? 3 : 5;
    std::printf("%-13s %8zu contacts, %s target: ", directionName(d).c_str(), n,
                existing ? "existing" : "fresh");
    std::fflush(stdout);
    // An existing target is one a first, untimed run has left behind.
    if (existing)
      for (Contender& c : cs) runOnce(c, n);
    for (int r = 0; r < runs; ++r) {
      for (size_t k = 0; k < cs.size(); ++k) {
        Contender& c = cs[(r + k) % cs.size()];
        if (!existing) c.resetTarget();
        sync();  // no write-back of an earlier run lands in this one
        c.samples.push_back(runOnce(c, n));
      }
      std::printf(".");
      std::fflush(stdout);
    }
    std::vector<double> ratios;
    for (int r = 0; r < runs; ++r)
      ratios.push_back(cs[0].samples[r].seconds / cs[1].samples[r].seconds);
    Result res{directionName(d),
               n,
               existing,
               median(cs[0].samples, &Sample::seconds),
               median(cs[1].samples, &Sample::seconds),
               cs.size() > 2 ? median(cs[2].samples, &Sample::seconds) : 0.0,
               median(ratios),
               median(cs[0].samples, &Sample::userSeconds),
               median(cs[1].samples, &Sample::userSeconds),
               0,
               listBytes_};
    for (const Sample& s : cs[0].samples) res.peakKib = std::max(res.peakKib, s.peakKib);
    std::printf(" rosterhop %.3f s, floor %.3f s (x%.2f; user %.2f µs a contact, floor %.2f)",
                res.tool, res.floor, res.ratio, perContactMicros(res.toolUser, n),
                perContactMicros(res.floorUser, n));
    if (res.cp > 0) std::printf(", cp -a %.3f s (x%.2f)", res.cp, res.tool / res.cp);
    std::printf(", peak %.1f MiB\n", res.peakKib / 1024.0);
    results_.push_back(res);
    // Leave the scratch disk as it was for the next scenario's fresh runs.
    if (existing)
      for (Contender& c : cs) c.resetTarget();
  }

  Options o_;
  size_t listBytes_ = 0;
  std::vector<Result> results_;
};

// ---- the report -------------------------------------------------------------

const double mib = 1024.0 * 1024.0;

double budgetMib(const Result& r) { return 1.5 * double(r.listBytes) / mib + 8.0; }

// The same direction and target at the next smaller size, if measured.
const Result* previous(const std::vector<Result>& all, const Result& r) {
  const Result* best = nullptr;
  for (const Result& o : all)
    if (o.direction == r.direction && o.existing == r.existing && o.contacts * 10 == r.contacts)
      best = &o;
  return best;
}

struct Goal {
  std::string what;
  bool met;
};

// The bound on the tool's time over the floor's, or 0 where none is set: a
// Gim-ICQ list copied at the largest size, and every size into an ICBM
// target (icbm to gim reads person files, which the floor's own reading
// already does nearly as fast as the tool can).
double ratioBound(const Result& r) {
  if (r.direction == "gim to gim") return r.contacts >= 500000 ? 1.5 : 0;
  if (r.direction == "gim to icbm" || r.direction == "icbm to icbm") return 1.25;
  return 0;
}

std::vector<Goal> goals(const std::vector<Result>& all) {
  std::vector<Goal> g;
  char line[200];
  for (const Result& r : all) {
    std::string where = r.direction + ", " + std::to_string(r.contacts) +
                        (r.existing ? ", existing target" : ", fresh target");
    if (double bound = ratioBound(r); bound > 0) {
      std::snprintf(line, sizeof line, "%s: x%.2f the floor (at most %.2f)", where.c_str(),
                    r.ratio, bound);
      g.push_back({line, r.ratio <= bound});
    }
    if (r.cp > 0) {
      std::snprintf(line, sizeof line, "%s: x%.2f cp -a (below 1)", where.c_str(), r.tool / r.cp);
      g.push_back({line, r.tool < r.cp});
    }
    if (const Result* p = previous(all, r); p && r.direction != "gim to gim" &&
                                            r.direction != "icbm to gim") {
      std::snprintf(line, sizeof line, "%s: x%.2f the time of %zu (at most the floor's x%.2f)",
                    where.c_str(), r.tool / p->tool, p->contacts, r.floor / p->floor);
      g.push_back({line, r.tool / p->tool <= r.floor / p->floor});
    }
    std::snprintf(line, sizeof line, "%s: peak %.1f MiB (at most %.1f)", where.c_str(),
                  r.peakKib / 1024.0, budgetMib(r));
    g.push_back({line, r.peakKib / 1024.0 <= budgetMib(r)});
  }
  return g;
}

std::string table(const std::vector<Result>& all) {
  std::ostringstream t;
  t << "| direction | contacts | target | rosterhop s | floor s | x floor | user µs/contact "
       "(floor) | cp -a s | x cp -a | growth x10 (floor) | peak MiB (budget) |\n"
    << "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  char cell[400];
  for (const Result& r : all) {
    const Result* p = previous(all, r);
    char cp[16] = "", ratioCp[16] = "", growth[32] = "";
    if (r.cp > 0) {
      std::snprintf(cp, sizeof cp, "%.3f", r.cp);
      std::snprintf(ratioCp, sizeof ratioCp, "%.2f", r.tool / r.cp);
    }
    if (p)
      std::snprintf(growth, sizeof growth, "%.1f (%.1f)", r.tool / p->tool, r.floor / p->floor);
    std::snprintf(cell, sizeof cell,
                  "| %s | %zu | %s | %.3f | %.3f | %.2f | %.2f (%.2f) | %s | %s | %s | %.1f (%.1f) |\n",
                  r.direction.c_str(), r.contacts, r.existing ? "existing" : "fresh", r.tool,
                  r.floor, r.ratio, perContactMicros(r.toolUser, r.contacts),
                  perContactMicros(r.floorUser, r.contacts), cp, ratioCp, growth,
                  r.peakKib / 1024.0, budgetMib(r));
    t << cell;
  }
  return t.str();
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--tool") o.tool = value;
    else if (key == "--floor") o.floor = value;
    else if (key == "--scratch") o.scratch = value;
    else if (key == "--markdown") o.markdown = value;
    else if (key == "--sizes") {
      o.sizes.clear();
      std::stringstream parts(value);
      for (std::string part; std::getline(parts, part, ',');) o.sizes.push_back(std::stoul(part));
    } else throw std::runtime_error("unknown option " + key);
  }
  if (argc % 2 == 0 || o.tool.empty() || o.floor.empty() || o.scratch.empty())
    throw std::runtime_error(
        "usage: rosterhop_bench --tool BIN --floor BIN --scratch DIR [--sizes N,...] "
        "[--markdown FILE]");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = parse(argc, argv);
    Bench bench(options);
    bench.run();
    std::string figures = table(bench.results());
    std::printf("\n%s\n%s\n\n", floorWork, figures.c_str());
    bool allMet = true;
    for (const Goal& g : goals(bench.results())) {
      std::printf("%s  %s\n", g.met ? "met   " : "MISSED", g.what.c_str());
      allMet = allMet && g.met;
    }
    if (!options.markdown.empty()) bench::writeWhole(options.markdown, figures);
    return allMet ? 0 : 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rosterhop_bench: %s\n", e.what());
    return 2;
  }
}
