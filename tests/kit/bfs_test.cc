// A contacts directory we wrote goes into a real BFS volume, Haiku's own
// file system run in user space by bfs_shell, and comes back out whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/forms.h"
#include "support/outputs.h"
#include "support/paths.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

const std::string bfsShell = ROSTERHOP_KIT_TOOLS "/bfs_shell";

// One bfs_shell session on the image with these commands on its standard
// input. bfs_shell exits 0 even when a command failed: callers check what
// it printed.
std::string bfs(const TempRoot& root, const std::string& image, const std::string& commands) {
  root.writeFile("/commands", commands + "quit\n");
  ToolRun run = runTool({"-c", "exec \"$0\" \"$1\" <\"$2\" 2>&1", bfsShell, image, root.host("/commands")}, "", {},
                        ToolBuild("/bin/sh", false));
  EXPECT_EQ(0, run.status) << run.out;
  return run.out;
}

TEST(BfsTest, PersonFilesWeWroteAreFoundByQueryAndComeBackWhole) {
  TempRoot root;
  root.writeFile(gimList(1), "o111\tAlice\n222\tBob \xC3\x9C\nO333\tCarol\n");
  ASSERT_EQ(0, runTool({"1", "gim", "to", "2", "icbm"}, root.dir()).status);

  const std::string image = root.host("/people.bfs");
  root.writeFile("/people.bfs", "");
  ASSERT_EQ(0, truncate(image.c_str(), 32 << 20));
  ToolRun made =
      runTool({"--initialize", image, "People", "block_size 2048"}, "", {}, ToolBuild(bfsShell.c_str(), false));
  ASSERT_EQ(0, made.status) << made.out << made.err;

  std::string in = bfs(root, image,
                       "mkindex -t string META:nickname\n"
                       "cp -r :" +
                           root.host(contactsDir(2)) +
                           " /myfs/people\n"
                           "sync\n");
  EXPECT_EQ(std::string::npos, in.find("Error")) << in;

  root.makeDirs(settingsDir(5));
  std::string out = bfs(root, image,
                        "query META:nickname==\"Carol\"\n"
                        "checkfs\n"
                        "cp -r /myfs/people :" +
                            root.host(contactsDir(5)) + "\n");
  EXPECT_EQ(std::string::npos, out.find("Error")) << out;
  // The index answers the query: Carol and nobody else.
  EXPECT_NE(std::string::npos, out.find("/myfs/people/333\n")) << out;
  EXPECT_EQ(std::string::npos, out.find("/myfs/people/111")) << out;
  EXPECT_EQ(std::string::npos, out.find("/myfs/people/222")) << out;
  for (const char* clean : {"0 blocks not allocated", "0 blocks already set", "0 blocks could be freed"})
    EXPECT_NE(std::string::npos, out.find(clean)) << out;

  // Every attribute came back as it went in, and the tool reads the same contacts.
  for (const char* leaf : {"111", "222", "333"})
    EXPECT_EQ(rawAttrs(root.host(contactsDir(2) + "/" + leaf)), rawAttrs(root.host(contactsDir(5) + "/" + leaf)))
        << leaf;
  root.makeDirs(gimDir());
  ToolRun back = runTool({"5", "icbm", "to", "6", "gim"}, root.dir());
  EXPECT_EQ("\n" + icbmReading(5, "...", 3, 3) + gimWriting(6, 3), back.out);
  EXPECT_EQ(0, back.status);
  EXPECT_EQ((std::multiset<std::string>{"o111\tAlice", "O222\tBob \xC3\x9C", "O333\tCarol"}),
            lineSetOf(root.readFile(gimList(6))));
}

}  // namespace
