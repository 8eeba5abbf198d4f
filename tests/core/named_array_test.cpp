/*
 * Exercises NamedArray, a table of rows whose entries hold text, a number or null. Calls without a
 * row argument work on the current row, the others name their row. A wrong type, row or column
 * yields a neutral value (null, 0, false, or 9 from a changing call) and one message, which
 * MessageCapture collects.
 */
#include "core/named_array.h"

#include "tests/core/message_capture.h"

#include <gtest/gtest.h>

TEST(NamedArray, FirstAddRowOnlyCreatesRowZero) {
  NamedArray array("grep");
  ASSERT_EQ(0, array.addRow(__LINE__));
  EXPECT_EQ(1, array.rowCount);
  EXPECT_EQ(0, array.currentRow);
  // From the second call on, addRow also moves currentRow to the new row; the first call leaves it
  // at 0.
  ASSERT_EQ(0, array.addRow(__LINE__));
  EXPECT_EQ(2, array.rowCount);
  EXPECT_EQ(1, array.currentRow);
  ASSERT_EQ(0, array.addRow(__LINE__));
  EXPECT_EQ(3, array.rowCount);
  EXPECT_EQ(4, array.rowCapacity);
  EXPECT_TRUE(array.hasRow(2));
  EXPECT_FALSE(array.hasRow(3));
  array.clear();
  EXPECT_EQ(0, array.rowCount);
  // Asking for the size creates row 0 in an empty array, so rowCount has to be checked before and
  // after this call.
  EXPECT_EQ(0, array.currentRowSize());
  EXPECT_EQ(1, array.rowCount);
}

TEST(NamedArray, TypedEntriesOfTheCurrentRowAndOthers) {
  NamedArray array("FileMasks");
  ASSERT_EQ(0, array.addNum(255, __LINE__));
  ASSERT_EQ(0, array.addText(".txt\\"));
  ASSERT_EQ(0, array.addNum(-1, __LINE__));
  // Numbers are stored as text: the letter i, then the 32-bit value in hex, so 255 is "iff" and -1
  // is "iffffffff".
  EXPECT_STREQ("iff", array.rows[0]->get(0, __LINE__));
  EXPECT_STREQ("iffffffff", array.rows[0]->get(2, __LINE__));
  EXPECT_EQ(255, array.num(0));
  EXPECT_EQ(-1, array.num(2));
  EXPECT_STREQ(".txt\\", array.text(1));
  EXPECT_TRUE(array.hasText(1));
  EXPECT_TRUE(array.hasNumAt(0, 0));
  EXPECT_FALSE(array.hasTextAt(0, 0));
  EXPECT_FALSE(array.hasTextAt(0, 9));
  EXPECT_EQ(3, array.currentRowSize());

  ASSERT_EQ(0, array.addRow(__LINE__));
  ASSERT_EQ(0, array.addTextToRow(1, "b"));
  ASSERT_EQ(0, array.addNullToRow(1));
  // Row 0 already has three entries, so 16 is appended at column 3, where numAt finds it below.
  ASSERT_EQ(0, array.addNumToRow(0, 16, __LINE__));
  ASSERT_EQ(0, array.setText(0, 0, "first"));
  ASSERT_EQ(0, array.setNum(1, 0, 7));
  EXPECT_STREQ("first", array.textAt(0, 0));
  EXPECT_EQ(16, array.numAt(0, 3, __LINE__));
  EXPECT_EQ(7, array.numAt(1, 0, __LINE__));
  EXPECT_EQ(2, array.rowSize(1));
  EXPECT_FALSE(array.hasText(1)); // a null entry
  EXPECT_EQ(nullptr, array.textAt(1, 1));
}

TEST(NamedArray, WrongTypesAndBadRowsReport) {
  NamedArray array("grep");
  array.addNum(255, __LINE__);
  array.addText("t");
  MessageCapture capture;
  // The calls run in the order of the table while it is being filled, so message i belongs to case
  // i. The capture has to exist before that.
  struct {
    bool neutral;
    const char *message;
  } cases[] = {
      {array.text(0) == nullptr, "grep: no string entry type at 0 0"},
      {array.num(1) == 0, "no long entry type at row 0 col 1"},
      {!array.hasText(0), "no string type at grep:0:0"},
      {array.text(2) == nullptr, "illegal StringTable index: 2 tline 0"},
      {array.rowSize(1) == 0, "grep: illegal row 1"},
      {array.setRow(1, 42) == 9, "grep: illegal row index: 1 on setRow, tline 42"},
      {!array.hasRow(-1), "grep: illegal row index: -1 on hasRow"},
      {array.addTextToRow(1, "x") == 9, "grep: illegal row 1"},
      {array.addNullToRow(-1) == 9, "grep: illegal row -1"},
      {array.setText(1, 0, "x") == 9, "grep: illegal row 1"},
      {array.addNumToRow(3, 1, 5) == 9, "grep: illegal row 3"},
      {array.setNum(1, 0, 1) == 9, "grep: illegal row 1"},
      {array.setNum(0, 5, 1) == 9, "illegal set index: 5"},
      {array.textAt(2, 0) == nullptr, "grep: illegal row 2"},
      {array.numAt(-1, 0, 3) == 0, "grep: illegal row -1"},
      {!array.hasTextAt(1, 0), "grep: illegal row 1"},
      {!array.hasNumAt(1, 0), "grep: illegal row 1"},
  };
  const size_t n = sizeof cases / sizeof cases[0];
  ASSERT_EQ(n, capture.count());
  for (size_t i = 0; i < n; i++) {
    EXPECT_TRUE(cases[i].neutral) << i;
    EXPECT_EQ(cases[i].message, capture.messages()[i].text) << i;
  }
  // The refused calls left the table as it was: still two entries in row 0, and setRow(1) did not
  // move the current row.
  EXPECT_EQ(2, array.currentRowSize());
  EXPECT_EQ(0, array.currentRow);
}
