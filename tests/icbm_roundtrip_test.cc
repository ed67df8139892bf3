// A list carried through the ICBM form and back loses nothing, however long
// it is and however long its nicknames are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/forms.h"
#include "support/outputs.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

// A Gim-ICQ list as the tool writes it: more contacts than a fixed table of
// 512 holds, alerts on and off, non-ASCII, empty, very long and marker-like
// nicknames.
std::string awkwardList() {
  std::vector<Contact> contacts;
  for (int i = 0; i < 600; ++i) {
    std::string name;
    switch (i % 6) {
      case 0:
        name = "Contact " + std::to_string(i);
        break;
      case 1:
        name = "J\xC3\xB6rg \xE6\x9D\x8E " + std::to_string(i);
        break;
      case 2:
        name = "";
        break;
      case 3:
        name = std::string(150 + i, 'x');
        break;
      case 4:
        name = "END|||OF|||LIST";
        break;
      case 5:
        name = "\xC3\xA5\xC3\xA5\xC3\xA7 " + std::to_string(i);
        break;
    }
    contacts.push_back({100000 + i, name, i % 4 != 0});
  }
  return gimListText(contacts);
}

TEST(IcbmRoundTripTest, GimToIcbmToIcbmToGimKeepsEveryContact) {
  TempRoot root;
  const std::string original = awkwardList();
  root.writeFile(gimList(123456), original);
  const std::string dots(600, '.');

  ToolRun there = runTool({"123456", "gim", "to", "654321", "icbm"}, root.dir());
  ASSERT_EQ(0, there.status) << there.out;

  ToolRun across = runTool({"654321", "icbm", "to", "777", "icbm"}, root.dir());
  EXPECT_EQ("\n" + icbmReading(654321, dots, 600, 600) + icbmWriting(777, bothCreated(777), dots, 600), across.out);
  EXPECT_EQ(0, across.status);
  for (const std::string& leaf : entriesOf(root.host(contactsDir(654321))))
    EXPECT_EQ(rawAttrs(root.host(contactsDir(654321) + "/" + leaf)), rawAttrs(root.host(contactsDir(777) + "/" + leaf)))
        << leaf;

  ToolRun back = runTool({"777", "icbm", "to", "111111", "gim"}, root.dir());
  EXPECT_EQ("\n" + icbmReading(777, dots, 600, 600) + gimWriting(111111, 600), back.out);
  EXPECT_EQ(0, back.status);
  EXPECT_EQ(lineSetOf(original), lineSetOf(root.readFile(gimList(111111))));
}

}  // namespace
