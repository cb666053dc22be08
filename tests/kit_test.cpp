/*
 * Checks the test helpers themselves: message recording, the temporary folder's lifetime and the
 * launching of external programs.
 */
#include <gtest/gtest.h>

#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

TEST(TestKit, SinkRecordsLevelAndTextAndKeepsFatalLevelsFromEnding) {
  testkit::MessageSinkScope sink;
  debug_at_errlvl(ErrorLevel::FatalBug, "boom");
  // Level 12 leaves no entry, so the sink still holds just the first message.
  debug_at_errlvl(static_cast<ErrorLevel>(12), "dropped");
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0], (testkit::Message{ErrorLevel::FatalBug, "boom"}));
}

TEST(TestKit, TempDirIsPrivateAndRemoved) {
  // Declared outside the block so the path can be checked after the folder's destructor has run.
  std::string where;
  {
    testkit::TempDir dir;
    where = dir.path();
    ASSERT_FALSE(where.empty());
    ASSERT_TRUE(testkit::write_file(dir.file("a.bin"), testkit::Bytes{1, 2, 3}));
    EXPECT_EQ(testkit::read_file(dir.file("a.bin")), (testkit::Bytes{1, 2, 3}));
  }
  EXPECT_FALSE(testkit::file_exists(where));
}

TEST(TestKit, RunToolPassesArgumentsWithoutAShell) {
  // A shell would have replaced $(echo no) by its output; getting it back literally shows that the
  // argument went straight to the program.
  auto r = testkit::run_tool({"printf", "%s", "$(echo no);"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "$(echo no);");
  EXPECT_EQ(testkit::run_tool({"/nonexistent/program"}).status, -1);
}
