#include <String.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/fault.h"
#include "support/process.h"

namespace {

std::string bytes(const BString& text) { return std::string(text.String(), text.Length()); }

// The text the buffer access leaves: the given bytes, NULs and all.
BString withBytes(const std::string& given) {
  BString text;
  std::memcpy(text.LockBuffer(static_cast<int32>(given.size())), given.data(), given.size());
  text.UnlockBuffer(static_cast<int32>(given.size()));
  return text;
}

TEST(BStringTest, EmptyTextIsEmptyCString) {
  BString empty;
  EXPECT_STREQ("", empty.String());
  EXPECT_EQ(0, empty.Length());
  EXPECT_STREQ("", BString(nullptr).String());
}

TEST(BStringTest, AppendsChainLeftToRight) {
  BString other("B");
  BString text("x");
  text << "A" << other << 12 << "C";
  EXPECT_EQ("xAB12C", bytes(text));
  EXPECT_EQ("", bytes(text.SetTo("")));
}

TEST(BStringTest, AppendsIntegersInDecimal) {
  struct Row {
    const char* name;
    int value;
    const char* expected;
  } rows[] = {
      {"zero", 0, "0"},
      {"positive", 123456, "123456"},
      {"negative", -5, "-5"},
      {"largest", INT_MAX, "2147483647"},
      {"smallest", INT_MIN, "-2147483648"},
  };
  for (const Row& row : rows) {
    BString text;
    text << row.value;
    EXPECT_EQ(row.expected, bytes(text)) << row.name;
  }
}

TEST(BStringTest, CopiesAndMovesOwnTheirBytes) {
  BString source("abc");
  BString copy(source);
  BString assigned("longer than abc");
  assigned = source;
  source << "d";
  EXPECT_EQ("abc", bytes(copy));
  EXPECT_EQ("abc", bytes(assigned));
  BString moved(std::move(source));
  EXPECT_EQ("abcd", bytes(moved));
  EXPECT_EQ("", bytes(source));  // NOLINT: a moved-from text is empty
  assigned = std::move(moved);
  EXPECT_EQ("abcd", bytes(assigned));
  // A copy keeps bytes after a NUL that the buffer access put in.
  EXPECT_EQ(std::string("a\0b", 3), bytes(BString(withBytes(std::string("a\0b", 3)))));
}

// Appended from bytes with a length, a string ends at the first NUL.
TEST(BStringTest, BytesWithALengthEndAtTheFirstNul) {
  struct Row {
    const char* name;
    std::string given;
    int32 length;
    const char* expected;
  } rows[] = {
      {"all the bytes", "abc", 3, "abc"},
      {"fewer than there are", "abcdef", 2, "ab"},
      {"a NUL inside the length", std::string("a\0bc", 4), 4, "a"},
      {"a NUL first", std::string("\0bc", 3), 3, ""},
      {"a NUL after the length", std::string("ab\0c", 4), 2, "ab"},
      {"zero length", "abc", 0, ""},
  };
  for (const Row& row : rows) {
    BString appended("x");
    EXPECT_EQ(std::string("x") + row.expected, bytes(appended.Append(row.given.data(), row.length))) << row.name;
  }
  BString set("old");
  EXPECT_EQ("", bytes(set.SetTo(nullptr)));
}

TEST(BStringTest, LockedBufferBecomesTheText) {
  BString text("ab");
  char* buffer = text.LockBuffer(10);
  EXPECT_EQ('a', buffer[0]);
  buffer[2] = '\0';  // a length given keeps NULs; bytes past it never enter the string
  buffer[3] = 'x';
  buffer[4] = 'y';
  text.UnlockBuffer(4);
  EXPECT_EQ(std::string("ab\0x", 4), bytes(text));

  text.LockBuffer(3)[0] = 'z';
  text.UnlockBuffer(4);
  EXPECT_EQ(std::string("zb\0x", 4), bytes(text));

  for (int32 unbounded : {-1, 0}) {
    text.LockBuffer(8)[1] = '\0';
    text.UnlockBuffer(unbounded);  // up to the first NUL
    EXPECT_EQ("z", bytes(text)) << unbounded;
  }
  BString empty;
  EXPECT_STREQ("", empty.LockBuffer(0));
  EXPECT_EQ("", bytes(empty.UnlockBuffer()));
}

// Without memory, each call gives what Haiku's gives: a null buffer, the
// string as it was, or an empty copy. Each row runs in a child process, so
// that a call that crashes fails its row alone.
TEST(BStringTest, WithoutMemoryEachCallGivesHaikusResult) {
  // Longer than any row's string holds, made while there is memory.
  static const std::string longer(300, 'x');
  static const BString longString(longer.c_str());
  struct Row {
    const char* name;
    const char* before;  // made while there is still memory
    // The call, made while every allocation fails; false when it gave
    // something other than Haiku's result.
    bool (*call)(BString& text);
    const char* after;
  } rows[] = {
      {"LockBuffer longer", "ab", [](BString& text) { return text.LockBuffer(40) == nullptr; }, "ab"},
      {"LockBuffer of a string never given storage", "", [](BString& text) { return text.LockBuffer(0) == nullptr; },
       ""},
      {"LockBuffer within the length and UnlockBuffer, which need no memory", "abc",
       [](BString& text) {
         if (!text.LockBuffer(2)) return false;
         text.UnlockBuffer(2);
         return true;
       },
       "ab"},
      {"SetTo a C string", "old",
       [](BString& text) {
         text.SetTo(longer.c_str());
         return true;
       },
       "old"},
      {"Append", "ab",
       [](BString& text) {
         text.Append(longer.c_str(), 40);
         return true;
       },
       "ab"},
      {"<< a C string", "ab",
       [](BString& text) {
         text << longer.c_str();
         return true;
       },
       "ab"},
      {"<< a BString", "ab",
       [](BString& text) {
         text << longString;
         return true;
       },
       "ab"},
      {"<< an int", "ab",
       [](BString& text) {
         text << INT_MIN;
         return true;
       },
       "ab"},
      {"constructed from a C string", "old",
       [](BString& text) {
         BString made(longer.c_str());
         bool empty = made.Length() == 0;
         text = std::move(made);
         return empty;
       },
       ""},
      {"constructed as a copy", "old",
       [](BString& text) {
         BString made(longString);
         bool empty = made.Length() == 0;
         text = std::move(made);
         return empty;
       },
       ""},
      {"assigned a copy", "old",
       [](BString& text) {
         text = longString;
         return true;
       },
       ""},
  };
  for (const Row& row : rows) {
    ProcessRun run = runInChild([&] {
      BString text(row.before);
      platform::setAllocationFaultHook([](size_t) { return true; });
      bool given = false;
      try {
        given = row.call(text);
      } catch (...) {
        // Out of the body, an exception would run the rest of the tests here.
        std::fprintf(stderr, "the call threw\n");
        _exit(1);
      }
      platform::setAllocationFaultHook(nullptr);
      if (!given) std::fprintf(stderr, "the call gave a result Haiku's does not\n");
      if (bytes(text) != row.after) std::fprintf(stderr, "the string is \"%s\"\n", bytes(text).c_str());
      if (!given || bytes(text) != row.after) _exit(1);
    });
    EXPECT_EQ(0, run.status) << row.name << ": " << run.err;
  }
}

}  // namespace
