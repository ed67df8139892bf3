// Links lead within the BeOS root, for the reader and the writer alike: a
// link's absolute target is a BeOS path, as on a Haiku volume, and ".." goes
// no higher than the root. A link that leads outside the root, a host path
// into the root among them, leads nowhere: what lies there is neither read
// nor written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/forms.h"
#include "support/needs.h"
#include "support/outputs.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

// Where the linked contacts lie: the directory the links lead into.
const std::string place = "/boot/home/elsewhere";

// What a row links: the list itself, or a directory the list or the
// person files are in. The other side of each run is of the other form,
// beside the link and never through it.
struct Linked {
  const char* name;
  std::string link;     // the BeOS path that is a link
  std::string leadsTo;  // what it leads to in the root: the list, or place
  bool gim;             // UIN 2's Gim-ICQ list lies through it; else its contacts
};

// Where a link leads, as written into it, for what lies at a BeOS path.
struct Target {
  const char* name;
  std::string (*text)(const TempRoot& root, const TempRoot& outside, const std::string& beosPath);
  bool reaches;   // whether the runs reach what lies at beosPath in the root
  bool oursOnly;  // Haiku's kits have the host's "/" for the root
};

TEST(RootLinksTest, ReaderAndWriterFollowALinkOnlyWithinTheRoot) {
  const Linked linkedPlaces[] = {
      {"the list", gimList(2), place + "/user-2", true},
      {"the Gim-ICQ directory", gimDir(), place, true},
      {"the contacts directory", contactsDir(2), place, false},
  };
  const Target targets[] = {
      {"a BeOS path", [](const TempRoot&, const TempRoot&, const std::string& at) { return at; }, true, false},
      {"up past the root",
       [](const TempRoot&, const TempRoot&, const std::string& at) { return "../../../../../../../../../.." + at; },
       true, false},
      {"a host path into the root",
       [](const TempRoot& root, const TempRoot&, const std::string& at) { return root.host(at); }, false, true},
      {"a host path outside the root",
       [](const TempRoot&, const TempRoot& outside, const std::string& at) { return outside.host(at); }, false, true},
  };
  for (const Linked& linked : linkedPlaces) {
    for (const Target& target : targets) {
      if (target.oursOnly && onKitBuild()) continue;
      SCOPED_TRACE(std::string(linked.name) + " linked by " + target.name);
      TempRoot root(false);
      TempRoot outside(false);
      // UIN 2's one contact, in the row's form, in place in the root and
      // outside it.
      for (const TempRoot* at : {&root, &outside}) {
        if (linked.gim)
          at->writeFile(place + "/user-2", "O5\tFive\n");
        else
          makePerson(*at, place + "/5", writtenAttrs("Five", false));
      }
      root.makeDirs(linked.link.substr(0, linked.link.rfind('/')));
      ASSERT_EQ(0, symlink(target.text(root, outside, linked.leadsTo).c_str(), root.host(linked.link).c_str()));
      // The other form's lists of UIN 1 (the source to write) and UIN 9
      // (where the read contacts go), never through the link.
      if (linked.gim) {
        makePerson(root, contactsDir(1) + "/1", writtenAttrs("A", true));
      } else {
        root.writeFile(gimList(1), "o1\tA\n");
      }
      const std::string other = linked.gim ? "icbm" : "gim";
      const std::string form = linked.gim ? "gim" : "icbm";
      const std::set<std::string> paths = everyPathIn(root.dir()), outsidePaths = everyPathIn(outside.dir());
      const auto placed = snapshotDir(root.host(place)), outsidePlaced = snapshotDir(outside.host(place));

      ToolRun read = runTool({"2", form, "to", "9", other}, root.dir());
      ToolRun written = runTool({"1", other, "to", "2", form}, root.dir());

      if (target.reaches) {
        EXPECT_EQ(0, read.status) << read.err;
        EXPECT_EQ(0, written.status) << written.err;
        if (linked.gim) {
          EXPECT_EQ(writtenAttrs("Five", false), rawAttrs(root.host(contactsDir(9) + "/5")));
          EXPECT_EQ("o1\tA\n", root.readFile(place + "/user-2"));
        } else {
          EXPECT_EQ("O5\tFive\n", root.readFile(gimList(9)));
          EXPECT_EQ(writtenAttrs("A", true), rawAttrs(root.host(place + "/1")));
        }
        continue;
      }
      for (const ToolRun* run : {&read, &written}) {
        EXPECT_EQ(1, run->status);
        EXPECT_NE(std::string::npos, run->err.find(": No such file or directory\n")) << run->err;
      }
      EXPECT_EQ(paths, everyPathIn(root.dir()));
      EXPECT_EQ(outsidePaths, everyPathIn(outside.dir()));
      EXPECT_EQ(placed, snapshotDir(root.host(place)));
      EXPECT_EQ(outsidePlaced, snapshotDir(outside.host(place)));
    }
  }
}

// Our layer needs openat2 (Linux 5.6 and later) to resolve paths within the
// root: where the kernel lacks it, or a sandbox refuses it, the run stops at
// its first file and says what the root needs, and nothing is written.
TEST(RootLinksTest, WithoutOpenat2TheRunStopsAndSaysWhy) {
  NEEDS_STRACE();
  for (const char* err : {"ENOSYS", "EPERM"}) {
    SCOPED_TRACE(err);
    TempRoot root(false);
    root.writeFile(gimList(1), "o1\tA\n");
    const std::set<std::string> paths = everyPathIn(root.dir());

    ToolRun run = runTool({"1", "gim", "to", "2", "icbm"}, root.dir(), {}, ROSTERHOP_BINARY,
                          straceInjecting("openat2:error="s + err));

    EXPECT_EQ("\nGrabbing Gim-ICQ List for 1\nError opening contact list.\n", run.out);
    EXPECT_EQ(failureLine(root.dir(), gimList(1),
                          "needs Linux 5.6 or later, openat2 allowed: "s +
                              (err == "ENOSYS"s ? "Function not implemented" : "Operation not permitted")),
              run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(paths, everyPathIn(root.dir()));
  }
}

// The same status has other causes: a list or a person file that is
// immutable refuses the run with EPERM, and standard error gives the
// system's reason alone, since openat2 works on the root.
TEST(RootLinksTest, AnImmutableTargetIsNotTakenForARefusedOpenat2) {
  NEEDS_ROOT("only root may make a file immutable (FS_IMMUTABLE_FL, as chattr +i)");
  for (const bool gim : {true, false}) {
    SCOPED_TRACE(gim ? "the list" : "a person file");
    TempRoot root(false);
    root.writeFile(gimList(1), "o11\tA\n");
    const std::string target = gim ? gimList(2) : contactsDir(2) + "/11";
    if (gim)
      root.writeFile(target, "O9\tOld\n");
    else
      makePerson(root, target, writtenAttrs("Old", false));
    Immutable stays(root.host(target));
    if (!stays.set()) GTEST_SKIP() << "the file system makes no file immutable";

    ToolRun run = runTool({"1", "gim", "to", "2", gim ? "gim" : "icbm"}, root.dir());

    EXPECT_EQ(failureLine(root.dir(), target, "Operation not permitted"), run.err);
    EXPECT_EQ(1, run.status);
  }
}

}  // namespace
