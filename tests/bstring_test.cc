#include <gtest/gtest.h>

#include <climits>
#include <string>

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

TEST(BStringTest, FindFirstCountsBytesFromTheOffset) {
  // "å" is two bytes, so offsets after it are byte offsets.
  BString text("åab\tab");
  struct Row {
    const char* name;
    const char* needle;
    int32_t from;
    int32_t expected;
  } rows[] = {
      {"first", "ab", 0, 2},
      {"at the offset", "ab", 2, 2},
      {"after the offset", "ab", 3, 5},
      {"absent", "zz", 0, -1},
      {"past the end", "ab", 99, -1},
      {"negative offset", "ab", -1, -1},
      {"empty needle at offset", "", 3, 3},
  };
  for (const Row& row : rows) EXPECT_EQ(row.expected, text.FindFirst(row.needle, row.from)) << row.name;
  EXPECT_EQ(4, text.FindFirst('\t', 0));
  EXPECT_EQ(-1, text.FindFirst('\t', 5));
}

TEST(BStringTest, ReplaceAllIsLeftToRightWithoutOverlapOrRescan) {
  struct Row {
    const char* name;
    const char* text;
    const char* from;
    const char* to;
    int32_t offset;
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

TEST(BStringTest, MoveAndCopyStayInsideTheText) {
  struct Row {
    const char* name;
    int32_t from;
    int32_t length;
    const char* moved;
    const char* left;
  } rows[] = {
      {"inside", 1, 2, "bc", "ade"},
      {"whole", 0, 5, "abcde", ""},
      {"reaching past the end", 3, 10, "de", "abc"},
      {"starting before the start", -2, 4, "ab", "cde"},
      {"starting past the end", 7, 2, "", "abcde"},
      {"negative length", 1, -1, "", "abcde"},
      {"huge length", 2, INT32_MAX, "cde", "ab"},
  };
  for (const Row& row : rows) {
    BString source("abcde");
    BString copied("old");
    source.CopyInto(copied, row.from, row.length);
    EXPECT_EQ(row.moved, bytes(copied)) << row.name;
    EXPECT_EQ("abcde", bytes(source)) << row.name;

    BString moved("old");
    source.MoveInto(moved, row.from, row.length);
    EXPECT_EQ(row.moved, bytes(moved)) << row.name;
    EXPECT_EQ(row.left, bytes(source)) << row.name;
  }
}

TEST(BStringTest, LockedBufferBecomesTheText) {
  BString text("ab");
  char* buffer = text.LockBuffer(10);
  EXPECT_EQ('a', buffer[0]);
  buffer[2] = '\0';  // bytes past the length asked for must not enter the text
  buffer[3] = 'x';
  text.UnlockBuffer(4);
  EXPECT_EQ(std::string("ab\0x", 4), bytes(text));

  buffer = text.LockBuffer(3);
  buffer[0] = 'z';
  text.UnlockBuffer(100);  // never more than the buffer holds
  EXPECT_EQ(4, text.Length());

  text.LockBuffer(8)[1] = '\0';
  text.UnlockBuffer();  // no length: up to the first NUL
  EXPECT_EQ("z", bytes(text));
}

TEST(BStringTest, KeepsNulBytesAndNonAsciiAsBytes) {
  BString text;
  text.Append("a\0b", 3) << "ç";
  EXPECT_EQ(std::string("a\0b\xc3\xa7", 5), bytes(text));
  EXPECT_EQ(5, text.Length());
}

}  // namespace
