/*
 * Checks the file functions on real files: what type a path has, how the write permission changes,
 * and how copying and renaming replace a target. The fixture gathers the log messages in a sink,
 * and most tests compare them along with the result, since a success should be silent and a
 * failure should name its paths and its cause. The copy and rename tests also list the folder
 * afterwards where a temporary file might have been left behind.
 */
#include "os/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "os/support.h"

namespace {

// Members are destroyed in reverse order, so the routing of log messages ends before the sink that
// receives them is gone.
class Files : public ::testing::Test {
 protected:
  testkit::MessageSinkScope sink;
  testkit::OsLogToMessages route;
  testkit::TempDir dir;

  // The mask drops the file type and keeps the permission, set-id and sticky bits: a regular file
  // with st_mode 0100644 gives 0644. A path that cannot be examined gives 0, the same as a file
  // without any permission.
  mode_t mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // The names directly in the folder, without descending. They are sorted because a directory is
  // read in no particular order, and the tests compare against fixed lists.
  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The rules the table fixes: an empty path counts as a directory, a link has the type of its
// target, and a dangling link or a path below a plain file does not exist. None of these is worth
// a log message.
TEST_F(Files, FileTypes) {
  ASSERT_TRUE(testkit::write_file(dir.file("f"), "x"));
  // No process ever opens the other end, so a get_file_type that opened the path for reading in
  // the ordinary way would block here.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("f", dir.file("link").c_str()), 0);
  ASSERT_EQ(symlink("nothing", dir.file("dangling").c_str()), 0);
  struct Case {
    std::string path;
    int type;
  } cases[] = {
      {"", FILE_TYPE_DIRECTORY},
      {dir.path(), FILE_TYPE_DIRECTORY},
      {dir.file("f"), FILE_TYPE_FILE},
      {dir.file("link"), FILE_TYPE_FILE},
      {dir.file("missing"), FILE_TYPE_NONEXISTENT},
      {dir.file("missing/folder/f"), FILE_TYPE_NONEXISTENT},
      {dir.file("f/below_a_file"), FILE_TYPE_NONEXISTENT},
      {dir.file("dangling"), FILE_TYPE_NONEXISTENT},
      {dir.file("fifo"), FILE_TYPE_SPECIAL},
      {"/dev/null", FILE_TYPE_SPECIAL},
  };
  for (const Case& c : cases) EXPECT_EQ(get_file_type(c.path), c.type) << c.path;
  EXPECT_TRUE(sink.empty());
}

TEST_F(Files, FileTypeOfAnUnreadablePathIsLogged) {
  // The link points to itself, so resolving it fails with ELOOP, number 40 on Linux. Unlike a
  // folder without permissions, this fails for root too.
  ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
  EXPECT_EQ(get_file_type(dir.file("loop")), FILE_TYPE_UNREADABLE);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine,
                       "get_file_type(" + dir.file("loop") + "): 40 Too many levels of symbolic links"));
}

TEST_F(Files, SetFileWritable) {
  std::string f = dir.file("f");
  ASSERT_TRUE(testkit::write_file(f, "x"));
  // Starts with the group's write bit set to show that the way back is not symmetrical: 0664
  // becomes 0444 when read-only, then 0644, as only the owner gets the write permission again.
  ASSERT_EQ(chmod(f.c_str(), 0664), 0);
  EXPECT_TRUE(set_file_writable(f, false));
  EXPECT_EQ(mode_of(f), 0444u);
  EXPECT_TRUE(set_file_writable(f, true));
  EXPECT_EQ(mode_of(f), 0644u);
  EXPECT_FALSE(set_file_writable(dir.file("missing"), true));
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine,
                       "GetFileAttributes(" + dir.file("missing") + ") failed: No such file or directory"));
}

TEST_F(Files, CopyReplacesTheDestinationAndKeepsTheMode) {
  // 300000 bytes are 73 blocks of 4096 and 992 more, so a copy that works in blocks of that size
  // has to handle a short last one.
  testkit::Bytes data = testkit::random_bytes(300000, 7);
  ASSERT_TRUE(testkit::write_file(dir.file("src"), data));
  // The execute bits make the mode differ from that of the old destination, so the check below
  // fails if the source's mode is not carried over.
  ASSERT_EQ(chmod(dir.file("src").c_str(), 0751), 0);
  ASSERT_TRUE(testkit::write_file(dir.file("dst"), "old contents"));
  EXPECT_TRUE(copy_file_replacing(dir.file("src"), dir.file("dst")));
  EXPECT_EQ(testkit::read_file(dir.file("dst")), data);
  EXPECT_EQ(mode_of(dir.file("dst")), 0751u);
  EXPECT_EQ(leftovers(), (std::vector<std::string>{"dst", "src"}));
  EXPECT_TRUE(sink.empty());
}

// The two sources fail at different points: a missing file cannot be opened, while a folder can be
// opened for reading and gives its error only when it is read. In both cases the old destination
// must survive and no partial copy may remain.
TEST_F(Files, FailedCopyLeavesTheDestinationAlone) {
  ASSERT_TRUE(testkit::write_file(dir.file("dst"), "keep me"));
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
  struct Case {
    std::string source, error;
  } cases[] = {
      {dir.file("missing"), "No such file or directory"},
      {dir.file("folder"), "Is a directory"},
  };
  for (const Case& c : cases) {
    // The messages are compared as a whole list, so those of the previous case have to go first.
    sink.clear();
    EXPECT_FALSE(copy_file_replacing(c.source, dir.file("dst")));
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                   {ErrorLevel::ErrorLine, "copy_file_replacing(" + c.source + "," +
                                                               dir.file("dst") + ") failed: " + c.error}}));
  }
  EXPECT_EQ(testkit::read_text(dir.file("dst")), "keep me");
  EXPECT_EQ(leftovers(), (std::vector<std::string>{"dst", "folder"}));
}

TEST_F(Files, RenameReplacesTheTarget) {
  ASSERT_TRUE(testkit::write_file(dir.file("new.tmp"), "new"));
  ASSERT_TRUE(testkit::write_file(dir.file("doc"), "old"));
  EXPECT_TRUE(rename_file_replacing(dir.file("new.tmp"), dir.file("doc")));
  EXPECT_EQ(testkit::read_text(dir.file("doc")), "new");
  EXPECT_EQ(leftovers(), (std::vector<std::string>{"doc"}));
  EXPECT_TRUE(sink.empty());
}

TEST_F(Files, RenameThatCannotMoveOrCopyGivesUpAfterFourAttempts) {
  std::string from = dir.file("missing"), to = dir.file("to");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(rename_file_replacing(from, to));
  // Four attempts have three pauses between them, which must add up to at least 700 ms. The steady
  // clock keeps changes of the system time out of the measurement.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
  std::vector<testkit::Message> attempt = {
      {ErrorLevel::ErrorLine, "MoveFileEx(" + from + ", " + to + ") failed: No such file or directory"},
      {ErrorLevel::ErrorLine, "copy_file_replacing(" + from + "," + to + ") failed: No such file or directory"},
  };
  std::vector<testkit::Message> expected;
  // Each attempt logs the failed move and then the failed copy. The retry line stands before
  // attempts two to four and not after the last, which makes 4 * 2 + 3 = 11 messages.
  for (int i = 0; i < 4; ++i) {
    if (i > 0) expected.push_back({ErrorLevel::DebugLine, " ...trying again"});
    expected.insert(expected.end(), attempt.begin(), attempt.end());
  }
  EXPECT_EQ(sink.messages(), expected);
}

TEST_F(Files, RenameAcrossFileSystemsCopiesAndDeletesTheSource) {
  struct stat here, shm;
  // A rename fails with EXDEV only between two file systems, which the device numbers tell apart.
  // On the same one the fallback would not run, so the test is skipped.
  if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "needs /dev/shm on another file system";
  // The process id keeps test programs that run at the same time from sharing a target. It lies
  // outside the temporary folder, so the test has to delete it itself.
  std::string target = "/dev/shm/mvl_rename_" + std::to_string(getpid());
  ASSERT_TRUE(testkit::write_file(dir.file("src"), "payload"));
  ASSERT_TRUE(testkit::write_file(target, "old"));
  EXPECT_TRUE(rename_file_replacing(dir.file("src"), target));
  EXPECT_EQ(testkit::read_text(target), "payload");
  EXPECT_FALSE(testkit::file_exists(dir.file("src")));
  // The failed move is logged, then the copy that replaced it. There is no retry line: the first
  // attempt already succeeded.
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"MoveFileEx(" + dir.file("src") + ", " + target +
                                                        ") failed: Invalid cross-device link",
                                                    " ...copied file instead"}));
  unlink(target.c_str());
}

}  // namespace
