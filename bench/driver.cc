// Times rosterhop end to end against the floor program and cp -a, and prints
// the ratios, the user CPU per contact, the growth with size and the peak
// memory.
//
//   rosterhop_bench --tool BIN --floor BIN --scratch DIR [--sizes N,N,...]
//                   [--markdown FILE]
//
// Every figure but the user CPU (a mean) is the median of several
// whole-process runs; the tool, the floor and cp -a take turns within each
// round so that drift in the machine falls on all of them alike, and a ratio
// is the median of the ratios of the runs side by side in one round, given
// with half their interquartile range.
// Lists are generated in DIR, which must be on a file system with user
// extended attributes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/paths.h"
#include "support/process.h"

namespace {

const size_t largestIcbmList = 50000;  // larger lists are for gim to gim only

struct Options {
  std::string tool, floor, scratch, markdown;
  std::vector<size_t> sizes{5000, 50000, 500000};
};

const char floorWork[] =
    "The floor takes in a Gim-ICQ list whole, 64 KiB a read, and a contacts directory with one "
    "listing and, per person file, one open, one shared lock, two attribute reads and one close; "
    "it writes a Gim-ICQ list with one stat of the old list and one listing of its attributes, where it is "
    "there, one write of the whole new text, one sync of the new file and one rename, and an "
    "ICBM list with, per person file, one open, where it is there one stat, one lock and four reads of the "
    "old values, four attribute writes in the tool's order and one close; a person file that is not there yet is made "
    "so under a hidden name beside the "
    "contacts directory and moved in with one rename that replaces nothing, after one failed "
    "open where the contacts directory was there already. Either target's volume is then "
    "synced whole with one syncfs.";

// ---- processes --------------------------------------------------------------

struct Sample {
  double seconds;
  double userSeconds;
  long peakKib;
};

// ---- the measured programs --------------------------------------------------

double perContactMicros(double seconds, size_t contacts) { return seconds * 1e6 / double(contacts); }

// A figure with three significant digits in fixed notation, so that a small
// one never shows as 0.00; a measured 0 stays 0.
std::string significant(double value) {
  if (value <= 0) return "0";
  const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(value))));
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// One program in one scenario: how to reset its target, how to run it, and
// what a good run leaves in its output.
struct Contender {
  std::string label;
  std::vector<std::string> argv;
  std::function<void()> resetTarget;  // for a fresh target; untimed
  std::string expect;                 // a string its standard output must hold
  std::vector<Sample> samples;
};

struct Direction {
  const char* from;
  const char* to;
};
const Direction directions[] = {{"gim", "icbm"}, {"icbm", "icbm"}, {"icbm", "gim"}, {"gim", "gim"}};

std::string directionName(const Direction& d) { return std::string(d.from) + " to " + d.to; }

struct Result {
  std::string direction;
  size_t contacts;
  bool existing;
  double tool, floor, cp;      // median seconds; cp 0 where it does not apply
  double ratio;                // median of the tool's time over the floor's, round by round
  double ratioSpread;          // half the interquartile range of those ratios
  double toolUser, floorUser;  // mean user CPU seconds
  long peakKib;                // the tool's largest peak over its runs
  size_t listBytes;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Half the distance between the lower and the upper quartile: how far a
// round's figure strays from the median, and a single odd round left out.
double quartileSpread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto quantile = [&](double q) {
    double at = q * double(values.size() - 1);
    size_t below = static_cast<size_t>(at);
    size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - double(below)) * (values[above] - values[below]);
  };
  return (quantile(0.75) - quantile(0.25)) / 2;
}

double median(const std::vector<Sample>& samples, double Sample::*field) {
  std::vector<double> values;
  for (const Sample& s : samples) values.push_back(s.*field);
  return median(values);
}

// The user CPU a kernel reports is counted in clock ticks (4 ms at 250 Hz),
// so a short run's is 0 or a tick: their median says 0 for a run that took
// most of a tick, their mean does not.
double meanUser(const std::vector<Sample>& samples) {
  double sum = 0;
  for (const Sample& s : samples) sum += s.userSeconds;
  return samples.empty() ? 0 : sum / double(samples.size());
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

  // The source lists of n contacts as UIN 1 holds them, in both forms.
  void prepareLists(size_t n) {
    std::printf("generating %zu contacts...\n", n);
    std::fflush(stdout);
    std::vector<Contact> contactList = mixedContacts(n);
    std::string text = gimListText(contactList);
    listBytes_ = text.size();
    makeDirs(host(n, gimDir()));
    writeWhole(host(n, gimList(1)), text);
    if (n > largestIcbmList) return;
    std::string contacts = host(n, contactsDir(1));
    makeDirs(contacts);
    int dirFd = open(contacts.c_str(), O_RDONLY | O_DIRECTORY);
    for (const Contact& c : contactList) {
      std::string uin = std::to_string(c.uin);
      if (dirFd < 0 || !bench::writePersonFile(dirFd, uin.c_str(), c.name.data(), c.name.size(), c.notify))
        throw std::runtime_error("cannot write the ICBM list in " + contacts);
    }
    close(dirFd);
  }

  std::vector<Contender> contenders(const Direction& d, size_t n) const {
    bool toGim = std::strcmp(d.to, "gim") == 0;
    std::string count = std::to_string(n);
    std::string source = host(n, std::strcmp(d.from, "gim") == 0 ? gimList(1) : contactsDir(1));
    // The tool and the floor take turns at the same target, UIN 2, so that
    // both meet the same file system: a directory of its own for each puts
    // their files in different places on the disk, whose speeds differ by
    // more than the programs do. cp -a writes UIN 4, and syncs its volume
    // after, as the tool does before it says Done.
    std::string toolTarget = host(n, toGim ? gimList(2) : settingsDir(2));
    std::string floorTarget = host(n, toGim ? gimList(2) : contactsDir(2));
    std::vector<Contender> list{
        {"rosterhop",
         {o_.tool, "1", d.from, "to", "2", d.to},
         [toolTarget] { removeTree(toolTarget); },
         "Wrote " + count + " contacts",
         {}},
        {"floor", {o_.floor, d.from, source, d.to, floorTarget}, [toolTarget] { removeTree(toolTarget); }, "", {}},
    };
    if (std::strcmp(d.from, "icbm") == 0 && !toGim) {
      std::string cpDir = host(n, settingsDir(4));
      list.push_back({"cp -a",
                      {"sh", "-c", "cp -a -T \"$1\" \"$2\" && sync -f \"$2\"", "sh", host(n, contactsDir(1)),
                       host(n, contactsDir(4))},
                      [cpDir] {
                        removeTree(cpDir);
                        makeDirs(cpDir);
                      },
                      "",
                      {}});
    }
    return list;
  }

  Sample runOnce(Contender& c, size_t n) {
    ProcessRun run = runProcess(c.argv, root(n));
    if (run.status != 0 || run.out.find(c.expect) == std::string::npos || (c.label == "rosterhop" && !run.err.empty()))
      throw std::runtime_error(c.label + " failed (status " + std::to_string(run.status) + ") on " + std::to_string(n) +
                               " contacts: " + run.err.substr(0, 300) + run.out.substr(0, 300));
    return {run.seconds, run.userSeconds, run.peakKib};
  }

  void measure(const Direction& d, size_t n, bool existing) {
    std::vector<Contender> cs = contenders(d, n);
    // Creating 50,000 person files takes seconds: fewer rounds there, and
    // more where a run is short or the disk's noise is large beside it.
    bool toIcbm = std::strcmp(d.to, "icbm") == 0;
    int runs = toIcbm && n >= 50000 && !existing ? 5 : 9;
    std::printf("%-13s %8zu contacts, %s target: ", directionName(d).c_str(), n, existing ? "existing" : "fresh");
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
    for (int r = 0; r < runs; ++r) ratios.push_back(cs[0].samples[r].seconds / cs[1].samples[r].seconds);
    Result res{directionName(d),
               n,
               existing,
               median(cs[0].samples, &Sample::seconds),
               median(cs[1].samples, &Sample::seconds),
               cs.size() > 2 ? median(cs[2].samples, &Sample::seconds) : 0.0,
               median(ratios),
               quartileSpread(ratios),
               meanUser(cs[0].samples),
               meanUser(cs[1].samples),
               0,
               listBytes_};
    for (const Sample& s : cs[0].samples) res.peakKib = std::max(res.peakKib, s.peakKib);
    std::printf(" rosterhop %.3f s, floor %.3f s (x%.2f ± %.2f; user %s µs a contact, floor %s)", res.tool, res.floor,
                res.ratio, res.ratioSpread, significant(perContactMicros(res.toolUser, n)).c_str(),
                significant(perContactMicros(res.floorUser, n)).c_str());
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

double budgetMib(const Result& r) { return 2.0 * double(r.listBytes) / mib + 8.0; }

// The tool's growth from p to r, judged against the floor's: the floor's own
// growth times that of the ratio of their runs side by side. The disk's speed
// drifts by more from run to run than the tool and the floor differ, and
// the ratios of runs side by side cancel that drift where a ratio of
// medians taken apart would not.
double toolGrowth(const Result& p, const Result& r) { return r.floor / p.floor * (r.ratio / p.ratio); }

// The same direction and target at the next smaller size, if measured.
const Result* previous(const std::vector<Result>& all, const Result& r) {
  const Result* best = nullptr;
  for (const Result& o : all)
    if (o.direction == r.direction && o.existing == r.existing && o.contacts * 10 == r.contacts) best = &o;
  return best;
}

struct Goal {
  std::string what;
  bool met;
};

// The bound on the tool's time over the floor's, or 0 where none is set: a
// Gim-ICQ list copied at the largest size, and an ICBM target from 5,000
// contacts on (icbm to gim reads person files, which the floor's own
// reading already does nearly as fast as the tool can).
double ratioBound(const Result& r) {
  if (r.direction == "gim to gim") return r.contacts >= 500000 ? 3.0 : 0;
  if (r.direction == "gim to icbm" || r.direction == "icbm to icbm") return r.contacts >= 5000 ? 1.10 : 0;
  return 0;
}

std::vector<Goal> goals(const std::vector<Result>& all) {
  std::vector<Goal> g;
  char line[200];
  for (const Result& r : all) {
    std::string where =
        r.direction + ", " + std::to_string(r.contacts) + (r.existing ? ", existing target" : ", fresh target");
    if (double bound = ratioBound(r); bound > 0) {
      std::snprintf(line, sizeof line, "%s: x%.2f the floor (at most %.2f)", where.c_str(), r.ratio, bound);
      g.push_back({line, r.ratio <= bound});
    }
    if (r.cp > 0) {
      std::snprintf(line, sizeof line, "%s: x%.2f cp -a (below 1)", where.c_str(), r.tool / r.cp);
      g.push_back({line, r.tool < r.cp});
    }
    if (const Result* p = previous(all, r); p && r.direction != "gim to gim" && r.direction != "icbm to gim") {
      // Where the tool does the floor's file-system work and a little more
      // per contact, the two grow alike and the ratio stays put; a strict
      // comparison would be decided by the rounds' noise. So the ratio may
      // rise by no more than the spread of the rounds at the two sizes.
      double slack = p->ratioSpread + r.ratioSpread;
      double floorGrowth = r.floor / p->floor;
      std::snprintf(line, sizeof line,
                    "%s: x%.2f the time of %zu (at most the floor's x%.2f, x%.2f with the rounds' "
                    "spread)",
                    where.c_str(), toolGrowth(*p, r), p->contacts, floorGrowth,
                    floorGrowth * (p->ratio + slack) / p->ratio);
      g.push_back({line, r.ratio <= p->ratio + slack});
    }
    std::snprintf(line, sizeof line, "%s: peak %.1f MiB (at most %.1f)", where.c_str(), r.peakKib / 1024.0,
                  budgetMib(r));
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
    if (p) std::snprintf(growth, sizeof growth, "%.1f (%.1f)", toolGrowth(*p, r), r.floor / p->floor);
    std::snprintf(cell, sizeof cell,
                  "| %s | %zu | %s | %.3f | %.3f | %.2f ± %.2f | %s (%s) | %s | %s | %s | %.1f (%.1f) |\n",
                  r.direction.c_str(), r.contacts, r.existing ? "existing" : "fresh", r.tool, r.floor, r.ratio,
                  r.ratioSpread, significant(perContactMicros(r.toolUser, r.contacts)).c_str(),
                  significant(perContactMicros(r.floorUser, r.contacts)).c_str(), cp, ratioCp, growth,
                  r.peakKib / 1024.0, budgetMib(r));
    t << cell;
  }
  return t.str();
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--tool")
      o.tool = value;
    else if (key == "--floor")
      o.floor = value;
    else if (key == "--scratch")
      o.scratch = value;
    else if (key == "--markdown")
      o.markdown = value;
    else if (key == "--sizes") {
      o.sizes.clear();
      std::stringstream parts(value);
      for (std::string part; std::getline(parts, part, ',');) o.sizes.push_back(std::stoul(part));
    } else
      throw std::runtime_error("unknown option " + key);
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
    if (!options.markdown.empty()) writeWhole(options.markdown, figures);
    return allMet ? 0 : 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rosterhop_bench: %s\n", e.what());
    return 2;
  }
}
