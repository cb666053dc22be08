/*
 * Checks shared and exclusive file locks between two processes. The test process locks its own
 * open file, while lock_helper, run as a child, either holds a lock until it is killed or asks for
 * one and answers with its exit code: 0 for a lock, 3 for none. Files and exit codes are the only
 * signals between the two sides.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "os/files.h"
#include "os/process.h"
#include "os/support.h"

namespace {

class Locks : public ::testing::Test {
 protected:
  testkit::MessageSinkScope sink;
  testkit::OsLogToMessages route;
  testkit::TempDir dir;
  std::string data = dir.file("data");
  std::FILE* file = nullptr;
  ProcessHandle* holder = nullptr;

  void SetUp() override {
    ASSERT_TRUE(testkit::write_file(data, "contents"));
    file = std::fopen(data.c_str(), "rb");
    ASSERT_NE(file, nullptr);
  }
  void TearDown() override {
    // Killing comes first because cleanup alone lets a running child go on, and the holder never
    // ends by itself. TearDown also runs after a fatal failure in a test, so no holder outlives
    // it.
    if (holder) kill_process(holder);
    cleanup_process(holder);
    if (file) std::fclose(file);
  }

  // Another process that takes the lock and keeps it until it is killed.
  void hold_in_other_process(const char* kind) {
    std::string ready = dir.file(std::string("ready_") + kind);
    holder = open_process(testkit::helper_program("lock_helper"), {"hold", kind, data, ready}, false);
    ASSERT_NE(holder, nullptr);
    // The helper creates the ready file only after it has the lock, so seeing the file proves that
    // the lock is held. The loop allows about 10 seconds (1000 * 10 ms) and stops early if the
    // holder has ended.
    for (int i = 0; i < 1000 && !testkit::file_exists(ready); ++i) {
      ASSERT_TRUE(process_still_running(holder, 0)) << "the holder could not lock";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(testkit::file_exists(ready));
  }

  // What another process gets when it asks for the lock.
  int other_process_try(const char* kind, int timeout_ms) {
    ProcessHandle* p =
        open_process(testkit::helper_program("lock_helper"), {"try", kind, data, std::to_string(timeout_ms)}, false);
    return wait_or_kill_process(p, 20000);
  }
};

TEST_F(Locks, ExclusiveLockOfAnotherProcessShutsOutBothKindsUntilReleased) {
  hold_in_other_process("write");
  EXPECT_FALSE(lock_file_for_read(file, "data", 50));
  EXPECT_FALSE(lock_file_for_write(file, "data", 0));
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::DebugLine, "lock_file_for_read(data): timed out"},
                                 {ErrorLevel::DebugLine, "lock_file_for_write(data): timed out"},
                             }));
  // The lock goes when the holder's descriptors are closed at its death. Cleanup then sets holder
  // to null, which leaves TearDown nothing to do for it.
  kill_process(holder);
  cleanup_process(holder);
  EXPECT_TRUE(lock_file_for_write(file, "data", 5000));
}

TEST_F(Locks, SharedLocksCoexistButKeepWritersOut) {
  hold_in_other_process("read");
  EXPECT_TRUE(lock_file_for_read(file, "data", 0));
  // Our own shared lock is given up first, so the refusal that follows can only come from the
  // other process.
  unlock_file(file);
  EXPECT_FALSE(lock_file_for_write(file, "data", 50));
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "lock_file_for_write(data): timed out"));
}

TEST_F(Locks, WaiterGetsTheLockWhenItIsReleasedWithinItsTimeOut) {
  ASSERT_TRUE(lock_file_for_write(file, "data", 0));
  // The first child gives up after 100 ms while the lock is held. The second may wait 10 seconds
  // and must get it once the thread lets go after about 300 ms.
  EXPECT_EQ(other_process_try("read", 100), 3);
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    unlock_file(file);
  });
  EXPECT_EQ(other_process_try("write", 10000), 0);
  release.join();
}

TEST_F(Locks, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  // Classic POSIX record locks are dropped when the process closes any descriptor of the file.
  // This test demands a lock that belongs to the one open file and survives that.
  ASSERT_TRUE(lock_file_for_write(file, "data", 0));
  std::FILE* other = std::fopen(data.c_str(), "rb");
  ASSERT_NE(other, nullptr);
  std::fclose(other);
  EXPECT_EQ(other_process_try("read", 0), 3);
  unlock_file(file);
  EXPECT_EQ(other_process_try("read", 0), 0);
}

TEST_F(Locks, NoFile) {
  EXPECT_FALSE(lock_file_for_read(nullptr, "x", 0));
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "lock_file_for_read(x): LockFile() failed: Bad file descriptor"));
  unlock_file(nullptr);
}

}  // namespace
