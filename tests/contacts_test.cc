/*
 * Checks how text becomes a UIN and how the shared contact table marks its end. Contacts are added
 * one by one, and closing the table puts an end record after them, which is told from a contact by
 * its position and not by its name. A walk over the table must pass over that record. The table is
 * one global object, so each test that fills it clears it before and after use.
 */
#include "contacts/contacts.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Reading stops at the first character that does not fit and keeps what came before: "12abc" gives
// 12, and "0x1A" gives 0 because the x ends a decimal number.
TEST(ContactsTest, ConvertUinReadsLikeStrtolAndClamps) {
  struct Row {
    const char* text;
    int32_t expected;
  } rows[] = {
      {"123456", 123456},
      {"abc", 0},
      {"", 0},
      {"12abc", 12},
      {"  42", 42},
      {"\t\n\v\f\r7", 7},
      {"-5", -5},
      {"+9", 9},
      {"- 5", 0},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"99999999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"-99999999999999999999999", INT32_MIN},
      {"0x1A", 0},
      {"007", 7},
  };
  for (const Row& row : rows) EXPECT_EQ(row.expected, convertUin(row.text)) << '"' << row.text << '"';
}

TEST(ContactsTest, EndRecordIsFoundByPositionNotByName) {
  list.clear();
  addContact().name << "Alice";
  person& marked = addContact();
  marked.name << endOfList;  // a contact may call itself that
  closeList();

  ASSERT_EQ(3u, list.size());
  // Record 1 bears the end record's name but is still a contact; only record 2, added by
  // closeList, is the end.
  EXPECT_FALSE(isEndRecord(0));
  EXPECT_FALSE(isEndRecord(1));
  EXPECT_TRUE(isEndRecord(2));
  EXPECT_STREQ("END|||OF|||LIST", list[2].name.String());
  EXPECT_EQ(0, list[2].uin);
  EXPECT_EQ(0, list[2].notify);
  list.clear();
}

// Every walk over the table is this one: it ends at the end record, and a
// table without one (nothing closed it) is walked whole. The table is built
// from steps: a name adds a contact, "|" closes the table.
TEST(ContactsTest, WalkVisitsEveryContactAndNeverTheEndRecord) {
  struct Row {
    const char* name;
    std::vector<const char*> steps;
    std::string visited;
  } rows[] = {
      {"empty table, not closed", {}, ""},
      {"only the end record", {"|"}, ""},
      {"contacts and the end record", {"A", endOfList, "C", "|"}, "A," + std::string(endOfList) + ",C,"},
      {"contacts, not closed", {"A", "B"}, "A,B,"},
      {"the last contact, not closed, named like the end", {"A", endOfList}, "A," + std::string(endOfList) + ","},
      {"a contact after the close", {"A", "|", "B"}, "A,B,"},
      {"closed twice", {"A", "|", "|"}, "A,"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    list.clear();
    size_t contacts = 0;
    for (const char* step : row.steps) {
      // The text is compared, not the pointer, so no contact in these rows can be named "|".
      if (std::string(step) == "|") {
        closeList();
      } else {
        addContact().name << step;
        ++contacts;
      }
    }
    std::string visited;
    forEachContact([&](const person& contact) {
      visited += std::string(contact.name.String()) + ",";
      return true;
    });
    EXPECT_EQ(row.visited, visited);
    // Closing adds one record at most: A closed twice gives one contact and a size of 2. For a
    // contact added after the close, the check holds whether the table counts as closed or not, as
    // long as an end record, if present, comes last.
    EXPECT_EQ(list.size(), contacts + (list.closed() ? 1 : 0));
    if (list.closed()) {
      EXPECT_TRUE(isEndRecord(contacts));
      EXPECT_STREQ(endOfList, list[contacts].name.String());
    }
  }
  list.clear();
}

}  // namespace
