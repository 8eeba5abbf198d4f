/*
 * Tests StringPipe, a list of lines with attributes that is filled with addLine and read in order
 * through a cursor by next, or by index with getLine. At the end next keeps returning null.
 */
#include "core/pipes.h"

#include "tests/core/message_capture.h"

#include <gtest/gtest.h>

TEST(StringPipe, ReadsLinesInOrderThenStaysAtEnd) {
  StringPipe pipe;
  EXPECT_TRUE(pipe.atEnd());
  ASSERT_EQ(0, pipe.addLine("one", "rrr"));
  ASSERT_EQ(0, pipe.addLine("two", "   "));
  ASSERT_EQ(0, pipe.addLine("three", nullptr));
  ASSERT_EQ(3, pipe.size());
  const char *attributes = nullptr;
  EXPECT_STREQ("one", pipe.next(&attributes));
  EXPECT_STREQ("rrr", attributes);
  EXPECT_STREQ("two", pipe.next(nullptr));
  EXPECT_FALSE(pipe.atEnd());
  EXPECT_STREQ("three", pipe.next(&attributes));
  // A line added with null attributes gives null back, replacing the pointer from the earlier
  // read.
  EXPECT_EQ(nullptr, attributes);
  EXPECT_TRUE(pipe.atEnd());
  EXPECT_EQ(nullptr, pipe.next(&attributes));
  EXPECT_EQ(nullptr, pipe.next(&attributes));

  ASSERT_EQ(0, pipe.setLine(1, "TWO", "ggg"));
  EXPECT_STREQ("TWO", pipe.getLine(1, __LINE__, &attributes));
  EXPECT_STREQ("ggg", attributes);

  pipe.clear();
  EXPECT_EQ(0, pipe.size());
  pipe.addLine("again", "");
  // The cursor still stands at 3, past the one new line, until reset moves it back.
  EXPECT_EQ(nullptr, pipe.next(nullptr)); // clear keeps the cursor
  pipe.reset();
  pipe.addLine("again", "");
  EXPECT_STREQ("again", pipe.next(nullptr));
}

TEST(StringPipe, BadLineIndexReportsOnce) {
  StringPipe pipe;
  pipe.addLine("a", "b");
  MessageCapture capture;
  // Starts as non-null, so the null found below was written by the failed call.
  const char *attributes = "x";
  EXPECT_EQ(nullptr, pipe.getLine(1, 33, &attributes));
  EXPECT_EQ(nullptr, attributes);
  EXPECT_EQ("illegal StringTable index: 1 tline 33", capture.only());
  EXPECT_EQ(9, pipe.setLine(-1, "x", "y"));
}
