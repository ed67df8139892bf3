#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include <String.h>

namespace {

std::string bytes(const BString& text) { return std::string(text.String(), text.Length()); }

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
}

// Set or appended from bytes with a length, a text ends at the first NUL.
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
    BString set("old");
    EXPECT_EQ(row.expected, bytes(set.SetTo(row.given.data(), row.length))) << row.name;
    BString appended("x");
    EXPECT_EQ(std::string("x") + row.expected, bytes(appended.Append(row.given.data(), row.length)))
        << row.name;
    BString source;
    source.LockBuffer(static_cast<int32>(row.given.size()));
    std::memcpy(source.LockBuffer(0), row.given.data(), row.given.size());
    source.UnlockBuffer(static_cast<int32>(row.given.size()));
    BString copied("old");
    EXPECT_EQ(row.expected, bytes(source.CopyInto(copied, 0, row.length))) << row.name;
  }
  BString unbounded;
  EXPECT_EQ("ab", bytes(unbounded.SetTo("ab", -1)));
  EXPECT_EQ("", bytes(unbounded.SetTo(nullptr)));
}

TEST(BStringTest, SetFromItsOwnBytesOrAppendedToItself) {
  BString text("abcdef");
  EXPECT_EQ("cdef", bytes(text.SetTo(text.String() + 2)));
  EXPECT_EQ("cd", bytes(text.SetTo(text.String(), 2)));
  // Growing frees the old storage, which held the bytes being appended.
  std::string expected = "cd";
  for (int i = 0; i < 12; ++i) {
    text << text;
    expected += expected;
  }
  text.Append(text.String() + 1, 3);
  EXPECT_EQ(expected + "dcd", bytes(text));
}

TEST(BStringTest, FindFirstCountsBytes) {
  // "å" is two bytes, so offsets after it are byte offsets.
  BString text("åab\tab");
  EXPECT_EQ(2, text.FindFirst("ab"));
  EXPECT_EQ(-1, text.FindFirst("zz"));
  EXPECT_EQ(0, text.FindFirst(""));
  struct Row {
    const char* name;
    char c;
    int32 from;
    int32 expected;
  } rows[] = {
      {"first", '\t', 0, 4},
      {"at the offset", '\t', 4, 4},
      {"after the offset", 'a', 3, 5},
      {"absent after the offset", '\t', 5, -1},
      {"offset at the end", 'b', 7, -1},
      {"negative offset", 'a', -1, -1},
  };
  for (const Row& row : rows) EXPECT_EQ(row.expected, text.FindFirst(row.c, row.from)) << row.name;

  // A byte is found past a NUL the buffer put in; a text is not.
  BString withNul;
  std::memcpy(withNul.LockBuffer(4), "a\0bc", 4);
  withNul.UnlockBuffer(4);
  EXPECT_EQ(2, withNul.FindFirst('b', 0));
  EXPECT_EQ(-1, withNul.FindFirst("b"));
}

TEST(BStringTest, ReplaceAllIsLeftToRightWithoutOverlapOrRescan) {
  struct Row {
    const char* name;
    const char* text;
    const char* from;
    const char* to;
    int32 offset;
    const char* expected;
  } rows[] = {
      {"every occurrence", "a\tb\tc", "\t", "<T>", 0, "a<T>b<T>c"},
      {"no overlap", "aaaaa", "aa", "b", 0, "bba"},
      {"inserted text not searched", "ab", "a", "aa", 0, "aab"},
      {"removal", "x--y--", "--", "", 0, "xy"},
      {"from an offset", "a-b-c", "-", "+", 2, "a-b+c"},
      {"absent", "abc", "z", "y", 0, "abc"},
      {"offset past the end", "abc", "a", "y", 9, "abc"},
  };
  for (const Row& row : rows) {
    BString text(row.text);
    text.ReplaceAll(row.from, row.to, row.offset);
    EXPECT_EQ(row.expected, bytes(text)) << row.name;
  }
  BString chars("a\tb\tc");
  EXPECT_EQ("a b c", bytes(chars.ReplaceAll('\t', ' ')));
}

TEST(BStringTest, IReplaceFirstIgnoresCase) {
  struct Row {
    const char* name;
    const char* text;
    const char* expected;
  } rows[] = {
      {"lower first", "o123", "123"},
      {"upper first", "O12o3", "12o3"},
      {"inside", "12o3O", "123O"},
      {"none", "123", "123"},
  };
  for (const Row& row : rows) {
    BString text(row.text);
    EXPECT_EQ(row.expected, bytes(text.IReplaceFirst("o", ""))) << row.name;
  }
}

TEST(BStringTest, CopyIntoStaysInsideTheText) {
  struct Row {
    const char* name;
    int32 from;
    int32 length;
    const char* copied;
  } rows[] = {
      {"inside", 1, 2, "bc"},
      {"whole", 0, 5, "abcde"},
      {"reaching past the end", 3, 10, "de"},
      {"starting before the start", -2, 4, "ab"},
      {"starting past the end", 7, 2, ""},
      {"negative length: the rest", 1, -1, "bcde"},
      {"huge length", 2, INT32_MAX, "cde"},
  };
  for (const Row& row : rows) {
    BString source("abcde");
    BString copied("old");
    EXPECT_EQ(&copied, &source.CopyInto(copied, row.from, row.length)) << row.name;
    EXPECT_EQ(row.copied, bytes(copied)) << row.name;
    EXPECT_EQ("abcde", bytes(source)) << row.name;
  }
  BString self("abc");
  self.CopyInto(self, 1, 1);
  EXPECT_EQ("abc", bytes(self));
}

TEST(BStringTest, LockedBufferBecomesTheText) {
  BString text("ab");
  char* buffer = text.LockBuffer(10);
  EXPECT_EQ('a', buffer[0]);
  buffer[2] = '\0';  // a length given keeps NULs; bytes past it never enter the text
  buffer[3] = 'x';
  buffer[4] = 'y';
  text.UnlockBuffer(4);
  EXPECT_EQ(std::string("ab\0x", 4), bytes(text));

  // Appended, the bytes after that NUL come out as NULs.
  BString appended("<");
  appended << text << ">";
  EXPECT_EQ(std::string("<ab\0\0>", 6), bytes(appended));

  buffer = text.LockBuffer(3);
  buffer[0] = 'z';
  text.UnlockBuffer(100);  // never more than the buffer holds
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

}  // namespace
