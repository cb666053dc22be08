/*
 * Exercises OPENFILE and the calls around it on real files: flag checks, open modes, lazy closing,
 * filter verdicts, the editor's write guard, the recent-file list and failing writes. File
 * numbers, hooks and lazily closed files are global state, so the fixture resets the layer and
 * closes leftover numbers after each test. EditorGuard adds a working folder, symbolic links into
 * it and the guard as filter. Messages are caught in a sink and largely compared as whole lists,
 * where an extra or reordered one fails the test too.
 */
#include "core/filelayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/filesys.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"

namespace {

using testkit::Message;

class FileLayer : public ::testing::Test {
 protected:
  // An ASSERT can leave a test halfway with files open. Closing each number here keeps them from
  // using up numbers in the next test, above all in the one that counts to the limit.
  void TearDown() override {
    testkit::reset_through_core();
    for (int i = 1; i <= kMaxFileNumber; ++i)
      if (file_is_open(i)) file_close(i);
  }
  std::string touch(const std::string& p, const std::string& text = "old") {
    std::string full = dir_.file(p);
    EXPECT_TRUE(testkit::write_file(full, text)) << p;
    return full;
  }
  std::string read(int fnum, std::size_t n) {
    std::string s(n, '\0');
    s.resize(file_read(fnum, s.data(), n));
    return s;
  }
  int write(int fnum, const std::string& s) { return file_write(fnum, s.data(), s.size()); }
  testkit::TempDir dir_;
};

TEST_F(FileLayer, BadFlagWordsAreRefusedWithTheirTexts) {
  std::string f = touch("f");
  struct Case {
    // The text shows the flag word in hex: FOR lies in 0xF0000, ACCESS and ENCODING above it, and
    // OR_ERROR is bit 0. A field takes one value, so 0x10000 + 0x20000 = 0x30000 names two modes
    // and is refused. Reading and writing together has its own value, ACCESS_READ_WRITE; combining
    // the two single ones gives 0x610000 and is refused.
    OpenFileFlags flags;
    const char* text;
  } cases[] = {
      {ACCESS_READ, "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): 200000"},
      {FOR_INPUT | ACCESS_READ, "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): 220000"},
      {FOR_BINARY | FOR_INPUT, "OPENFILE: bad flags (bad FOR): 30000"},
      {OR_ERROR | 0xF0000, "OPENFILE: bad flags (bad FOR): f0001"},
      {FOR_BINARY | ACCESS_READ | ACCESS_WRITE, "OPENFILE: bad flags (bad ACCESS): 610000"},
      {FOR_BINARY | ENCODING_ASCII | ENCODING_UTF8, "OPENFILE: bad flags (bad ENCODING): 3010000"},
      {FOR_OUTPUT | 0xC000000, "OPENFILE: bad flags (bad ENCODING): c040000"},
  };
  for (const Case& c : cases) {
    testkit::MessageSinkScope sink;
    int fnum = 7;
    EXPECT_EQ(OPENFILE(f, c.flags, fnum), 1) << c.text;
    EXPECT_EQ(fnum, 0);
    EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::BugScreen, c.text}}));
  }
  testkit::MessageSinkScope sink;
  int fnum;
  EXPECT_EQ(OPENFILE("", FOR_BINARY, fnum), 1);
  EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::BugLine, "OPENFILE: empty filename"}}));
  // Bits outside the fields are ignored.
  EXPECT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_ANY | ENCODING_UTF8 | 0x1000FFFE, fnum), 0);
}

TEST_F(FileLayer, ModesOpenCreateAndEmptyAsTheySay) {
  testkit::MessageSinkScope sink;
  int fnum;
  std::string fresh = dir_.file("fresh");
  ASSERT_EQ(OPENFILE(fresh, FOR_BINARY, fnum), 0);  // read-write, created
  EXPECT_EQ(write(fnum, "hello"), 0);
  file_seek(fnum, 1);
  EXPECT_EQ(read(fnum, 3), "ell");
  file_close(fnum);
  struct Case {
    OpenFileFlags flags;
    std::string written;
    // Three outcomes: "Nld" was overwritten in place, "N" was emptied by the open, "oldN" was
    // added to. ACCESS_WRITE empties the file, although FOR_BINARY with the other two access
    // values here keeps it.
    std::string after;
  } cases[] = {
      {FOR_BINARY | ACCESS_READ_WRITE, "N", "Nld"},
      {FOR_BINARY | ACCESS_WRITE, "N", "N"},
      {FOR_BINARY | ACCESS_ANY, "N", "Nld"},
      {FOR_OUTPUT, "N", "N"},
      {FOR_APPEND, "N", "oldN"},
  };
  for (const Case& c : cases) {
    std::string f = touch("m", "old");
    ASSERT_EQ(OPENFILE(f, c.flags, fnum), 0);
    EXPECT_EQ(write(fnum, c.written), 0);
    file_close(fnum);
    EXPECT_EQ(testkit::read_text(f), c.after) << std::hex << c.flags;
  }
  std::string f = touch("r", "read only");
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ, fnum), 0);
  EXPECT_NE(write(fnum, "x"), 0);
  file_close(fnum);
  ASSERT_EQ(OPENFILE(f, FOR_INPUT, fnum), 0);
  std::string line;
  EXPECT_TRUE(file_read_line(fnum, line));
  EXPECT_EQ(line, "read only");
  file_close(fnum);
  EXPECT_TRUE(sink.empty());
}

TEST_F(FileLayer, FailedOpensGiveTheirResults) {
  testkit::MessageSinkScope sink;
  int fnum = 5;
  std::string missing = dir_.file("missing");
  // A file that cannot be found gives 2 without a message; OR_ERROR further down adds an error
  // screen but keeps the result.
  EXPECT_EQ(OPENFILE(missing, FOR_BINARY | ACCESS_READ, fnum), 2);
  EXPECT_EQ(fnum, 0);
  EXPECT_EQ(OPENFILE(dir_.path(), FOR_INPUT, fnum), 2);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(OPENFILE(missing, OR_ERROR | FOR_INPUT, fnum), 2);
  EXPECT_FALSE(testkit::file_exists(missing));
  std::string f = touch("f");
  // UTF-16 passes the flag checks but is then refused with 1, and a line is logged even without
  // OR_ERROR.
  EXPECT_EQ(OPENFILE(f, FOR_INPUT | ENCODING_UTF16, fnum), 1);
  EXPECT_EQ(sink.messages(),
            (std::vector<Message>{
                {ErrorLevel::ErrorScreen, "Couldn't open file " + missing + ": No such file or directory"},
                {ErrorLevel::ErrorLine, "OPENFILE(" + f + ", 0x4020000)=1: text encoding not supported"}}));
}

TEST_F(FileLayer, OpeningTwiceGivesTwoNumbers) {
  std::string f = touch("f");
  testkit::MessageSinkScope sink;
  int a, b;
  ASSERT_EQ(OPENFILE(f, FOR_BINARY, a), 0);
  ASSERT_EQ(OPENFILE(f, FOR_BINARY, b), 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::BugLine, "Opening " + f + " twice! Probably a mistake"}}));
  EXPECT_EQ(openfile_name(a), f);
  EXPECT_EQ(openfile_name(b), f);
  EXPECT_EQ(openfile_name(200), "<Non-OPENFILE file>");
}

TEST_F(FileLayer, LazyCloseHandsTheSameFileBackRewound) {
  std::string f = touch("f", "abcdef");
  testkit::MessageSinkScope sink;
  int fnum, again;
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ, fnum), 0);
  EXPECT_EQ(read(fnum, 4), "abcd");
  // A lazy close keeps the file open and counted, so that the next OPENFILE with the same name and
  // flags can take it over under its old number. The position, 4 here, goes back to 0.
  EXPECT_EQ(lazyclose(fnum), 0);
  EXPECT_EQ(lazily_closed_count(), 1);
  EXPECT_TRUE(file_is_open(fnum));
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ | OR_ERROR, again), 0);  // OR_ERROR is not part of the match
  EXPECT_EQ(again, fnum);
  EXPECT_EQ(file_tell(again), 0);
  EXPECT_EQ(lazily_closed_count(), 0);
  // Other flags: the read-only handle is closed and a writable one opened.
  EXPECT_EQ(lazyclose(again), 0);
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ_WRITE, again), 0);
  EXPECT_EQ(lazily_closed_count(), 0);
  EXPECT_EQ(write(again, "X"), 0);
  // A write-only open must empty the file, so it is never answered from a handle.
  EXPECT_EQ(file_close(again), 0);
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_WRITE, again), 0);
  EXPECT_EQ(write(again, "xyz"), 0);
  EXPECT_EQ(lazyclose(again), 0);
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_WRITE, again), 0);
  EXPECT_EQ(file_length(again), 0);
  EXPECT_TRUE(sink.empty());
}

TEST_F(FileLayer, AReopenedFileReadsWhatAnotherProgramWroteMeanwhile) {
  std::string f = touch("g", "abcdef");
  int fnum, again;
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ, fnum), 0);
  EXPECT_EQ(read(fnum, 2), "ab");
  EXPECT_EQ(lazyclose(fnum), 0);
  ASSERT_TRUE(testkit::write_file(f, std::string("ABCDEF")));  // the editor saves the lump
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ, again), 0);
  // The same number means that the handle was reused, so the new text below shows that neither
  // data nor position kept from the first read comes through.
  EXPECT_EQ(again, fnum);
  EXPECT_EQ(read(again, 6), "ABCDEF");
  EXPECT_EQ(file_close(again), 0);
}

// OpenedFile closes its number when the scope ends: a plain close by default, or a lazy one, which
// leaves the number open and counted.
TEST_F(FileLayer, AnOpenedFileClosesOncePlainlyOrLazily) {
  std::string f = touch("h", "abc");
  int plain = 0, lazy = 0;
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ, plain), 0);
  { OpenedFile held(plain); }
  EXPECT_FALSE(file_is_open(plain));
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ, lazy), 0);
  { OpenedFile held(lazy, OpenedFile::Close::Lazily); }
  EXPECT_TRUE(file_is_open(lazy));
  EXPECT_EQ(lazily_closed_count(), 1);
}

TEST_F(FileLayer, AtMostFourFilesStayLazilyClosed) {
  int numbers[5];
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(OPENFILE(touch("f" + std::to_string(i)), FOR_BINARY, numbers[i]), 0);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lazyclose(numbers[i]), 0);
  EXPECT_EQ(lazily_closed_count(), 4);
  // The fifth lazy close finds four files waiting, really closes all of them and then keeps its
  // own: the count goes from 4 to 1.
  EXPECT_EQ(lazyclose(numbers[4]), 0);
  EXPECT_EQ(lazily_closed_count(), 1);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(file_is_open(numbers[i]));
  EXPECT_TRUE(file_is_open(numbers[4]));
  close_lazyclosed_files();
  EXPECT_EQ(lazily_closed_count(), 0);
  EXPECT_FALSE(file_is_open(numbers[4]));
  // With lazy closing off a lazy close is a real one.
  set_OPEN_hook(nullptr, true, false);
  ASSERT_EQ(OPENFILE(dir_.file("f0"), FOR_BINARY, numbers[0]), 0);
  EXPECT_EQ(lazyclose(numbers[0]), 0);
  EXPECT_FALSE(file_is_open(numbers[0]));
}

TEST_F(FileLayer, DoubleClosesAreReported) {
  std::string f = touch("f");
  testkit::MessageSinkScope sink;
  int fnum;
  ASSERT_EQ(OPENFILE(f, FOR_BINARY, fnum), 0);
  EXPECT_EQ(lazyclose(fnum), 0);
  EXPECT_EQ(lazyclose(fnum), 1);
  // Returns 1 as a double close, yet really closes the waiting file and takes it out of the lazy
  // count.
  EXPECT_EQ(file_close(fnum), 1);
  EXPECT_FALSE(file_is_open(fnum));
  EXPECT_EQ(lazily_closed_count(), 0);
  EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::BugLine, "Double [lazy]close of " + f},
                                                   {ErrorLevel::BugLine, "Double close (close after lazyclose) of " + f}}));
  EXPECT_EQ(openfile_name(fnum), "<Non-OPENFILE file>");
}

FilterVerdict by_name(const std::string& name, bool, bool) {
  std::string base = name.substr(name.rfind('/') + 1);
  if (base == "hidden") return HIDE;
  if (base == "denied") return DENY;
  if (base == "hooked") return HOOK;
  if (base == "bad") return static_cast<FilterVerdict>(9);
  return DONT_HOOK;
}

TEST_F(FileLayer, TheFilterDecidesEachOpen) {
  for (const char* n : {"hidden", "denied", "hooked", "bad", "plain"}) touch(n);
  // The second argument lets hooked files be written, the third turns lazy closing on.
  set_OPEN_hook(by_name, true, true);
  testkit::MessageSinkScope sink;
  int fnum;
  // Hiding looks like an absent file, result 2, and denial like a failed open, result 1; neither
  // logs here.
  EXPECT_EQ(OPENFILE(dir_.file("hidden"), FOR_BINARY | ACCESS_READ, fnum), 2);
  EXPECT_EQ(OPENFILE(dir_.file("denied"), FOR_BINARY | ACCESS_READ, fnum), 1);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(OPENFILE(dir_.file("bad"), FOR_BINARY | ACCESS_READ, fnum), 1);
  EXPECT_EQ(OPENFILE(dir_.file("hooked"), FOR_INPUT | ENCODING_ASCII, fnum), 1);
  EXPECT_EQ(sink.messages(),
            (std::vector<Message>{
                {ErrorLevel::FatalError, "On line 443 in filelayer: OPENFILE: Invalid action returned by filter function"},
                {ErrorLevel::BugScreen, "OPENFILE: ENCODING not implemented for hooked files"}}));
  sink.clear();
  // Hooked with writes allowed: writes go through.
  ASSERT_EQ(OPENFILE(dir_.file("hooked"), FOR_BINARY, fnum), 0);
  EXPECT_EQ(write(fnum, "new"), 0);
  file_close(fnum);
  EXPECT_EQ(testkit::read_text(dir_.file("hooked")), "new");
  EXPECT_TRUE(sink.empty());
}

std::string g_work;
std::string work_dir() { return g_work; }

// Makes the temporary folder the current one, so relative names such as "work/game.gen" resolve
// inside it, and installs the guard for "work".
class EditorGuard : public FileLayer {
 protected:
  void SetUp() override {
    ASSERT_EQ(::getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    // work2 begins with the same letters as work, so a plain comparison of the path's start would
    // take it for the guarded folder.
    for (const char* d : {"work", "work/sub", "work2"}) ASSERT_EQ(::mkdir(dir_.file(d).c_str(), 0700), 0);
    game_ = touch("work/game.gen", "GAME");
    touch("work2/game.gen", "OTHER");
    ASSERT_EQ(::symlink("work", dir_.file("alias").c_str()), 0);
    // Outside the folder and with a .tmp ending, but it leads to the protected file.
    ASSERT_EQ(::symlink("work/game.gen", dir_.file("evil.tmp").c_str()), 0);
    ASSERT_EQ(::symlink("game.gen", dir_.file("work/link.tmp").c_str()), 0);
    // The target does not exist, so an open for writing would create it inside the folder.
    ASSERT_EQ(::symlink("new.gen", dir_.file("work/dangling.tmp").c_str()), 0);
    g_work = dir_.file("work");
    set_editor_working_dir_hook(work_dir);
    // Both switches are off: hooked files are read-only and a lazy close is a real one.
    set_OPEN_hook(apply_editor_write_guard, false, false);
  }
  void TearDown() override {
    // The base closes the files and resets the layer first; then the process leaves the temporary
    // folder before dir_ is destroyed.
    FileLayer::TearDown();
    ASSERT_EQ(::chdir(old_cwd_), 0);
  }
  std::string game_;
  char old_cwd_[4096];
};

TEST_F(EditorGuard, WritesIntoTheWorkingFolderAreRefusedHoweverTheNameIsSpelt) {
  struct Case {
    // What counts is where the name leads, not how it is written: "./work//sub/../game.gen"
    // reaches work/game.gen and is refused, as is a .tmp link to it, while a real .tmp file or
    // x_debug.txt under work may be written.
    std::string name;
    OpenFileFlags flags;
    int result;
    bool refused;  // an engine-bug screen about it
  } cases[] = {
      {g_work + "/game.gen", FOR_OUTPUT, 1, true},
      {g_work + "/game.gen", FOR_BINARY | ACCESS_READ_WRITE, 1, true},
      {"work/game.gen", FOR_APPEND, 1, true},
      {"./work//sub/../game.gen", FOR_BINARY | ACCESS_WRITE, 1, true},
      {"alias/game.gen", FOR_OUTPUT, 1, true},
      {"evil.tmp", FOR_OUTPUT, 1, true},
      {"work/link.tmp", FOR_OUTPUT, 1, true},
      {"work/dangling.tmp", FOR_OUTPUT, 1, true},
      {"work/new.gen", FOR_OUTPUT, 1, true},
      {"work/game.gen", FOR_BINARY | ACCESS_READ, 0, false},
      {"work/game.gen", FOR_INPUT, 0, false},
      {"work/x_debug.txt", FOR_OUTPUT, 0, false},
      {"work/sub/save.tmp", FOR_OUTPUT, 0, false},
      {"work2/game.gen", FOR_OUTPUT, 0, false},
  };
  for (const Case& c : cases) {
    testkit::MessageSinkScope sink;
    int fnum;
    EXPECT_EQ(OPENFILE(c.name, c.flags, fnum), c.result) << c.name;
    if (fnum) file_close(fnum);
    std::vector<Message> expect;
    if (c.refused) expect.push_back({ErrorLevel::BugScreen, "Illegally tried to open protected file " + c.name + " for writing"});
    EXPECT_EQ(sink.messages(), expect) << c.name;
  }
  // Several of the refused modes empty a file on open, so the intact text shows that the refusal
  // came first.
  EXPECT_EQ(testkit::read_text(game_), "GAME");
  EXPECT_FALSE(testkit::file_exists(dir_.file("work/new.gen")));
  EXPECT_EQ(testkit::read_text(dir_.file("work2/game.gen")), "");
}

TEST_F(EditorGuard, AHookedFileReadsButNeverWrites) {
  testkit::MessageSinkScope sink;
  int fnum;
  // FOR_BINARY without an access value is let through, where ACCESS_READ_WRITE on the same file is
  // refused. The writes fail one by one instead, and three of them give a single message.
  ASSERT_EQ(OPENFILE("work/game.gen", FOR_BINARY, fnum), 0);
  EXPECT_EQ(read(fnum, 4), "GAME");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(write(fnum, "HACK"), 1);
  file_close(fnum);
  EXPECT_EQ(testkit::read_text(game_), "GAME");
  EXPECT_EQ(sink.messages(),
            (std::vector<Message>{{ErrorLevel::BugScreen, "Tried to write to protected file work/game.gen"}}));
}

TEST_F(EditorGuard, CopiesRenamesAndDeletesAreGuardedToo) {
  std::string outside = touch("outside.gen", "OUT");
  std::string scratch = touch("work/doc.tmp", "NEW");
  testkit::MessageSinkScope sink;
  EXPECT_FALSE(copyfile(outside, game_));
  // The protected file is the source here; a rename would take it away, so that is refused as
  // well.
  EXPECT_FALSE(renamefile(game_, outside));
  EXPECT_FALSE(renamefile(scratch, game_));  // the document writer's last step
  EXPECT_FALSE(delete_file(game_));
  EXPECT_FALSE(delete_file_if_present(game_));
  EXPECT_EQ(testkit::read_text(game_), "GAME");
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "copyfile(" + outside + ", " + game_ + ") denied by filter"));
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "renamefile(" + game_ + ", " + outside + ") denied by filter"));
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "renamefile(" + scratch + ", " + game_ + ") denied by filter"));
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "delete_file(" + game_ + ") denied by filter"));
  sink.clear();
  EXPECT_TRUE(copyfile(game_, dir_.file("work/copy.tmp")));
  EXPECT_TRUE(renamefile(dir_.file("work/copy.tmp"), dir_.file("copied.gen")));
  EXPECT_EQ(testkit::read_text(dir_.file("copied.gen")), "GAME");
  EXPECT_TRUE(delete_file(scratch));
  EXPECT_TRUE(sink.empty());
}

TEST_F(FileLayer, RecentFilesKeepTheSixLatest) {
  for (int i = 0; i < 6; ++i) record_recent_file("f" + std::to_string(i));
  record_recent_file("f0");  // only refreshed: f1 is now the oldest
  // The six places are full, so f6 takes the place of f1, the oldest. The list is not sorted by
  // age: f6 comes back at index 1.
  record_recent_file("f6");
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    std::string name;
    double seconds = -1;
    ASSERT_TRUE(get_recent_file(i, name, seconds));
    EXPECT_GE(seconds, 0);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"f0", "f6", "f2", "f3", "f4", "f5"}));
  std::string name;
  double seconds;
  EXPECT_FALSE(get_recent_file(6, name, seconds));
  int fnum;
  ASSERT_EQ(OPENFILE(touch("opened"), FOR_BINARY, fnum), 0);
  // Opening a file records it too; it replaces f2, now the oldest, at index 2.
  ASSERT_TRUE(get_recent_file(2, name, seconds));
  EXPECT_EQ(name, dir_.file("opened"));
}

TEST_F(FileLayer, FileNumbersRunOut) {
  testkit::MessageSinkScope sink;
  std::vector<int> numbers;
  for (int i = 0; i < kMaxFileNumber; ++i) {
    int fnum;
    ASSERT_EQ(OPENFILE(touch("n" + std::to_string(i)), FOR_BINARY, fnum), 0);
    numbers.push_back(fnum);
  }
  int fnum;
  EXPECT_EQ(OPENFILE(touch("one_more"), FOR_BINARY, fnum), 1);
  EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::ErrorScreen, "OPENFILE: too many open files"}}));
  for (int n : numbers) file_close(n);
}

// The returned number is how many bytes may be written: 2 of the 6 reach the file, so "ab" remains
// and the write fails with ENOSPC.
std::size_t full_disk(int, const std::string&, std::size_t) { return 2; }
int g_closes = 0;
FileOps g_layer_ops;
// Closes the file for real through the saved operations and then claims failure. g_layer_ops has
// to be filled by file_get_ops before this is installed, or there would be no close to call.
int failing_close(int fnum) {
  ++g_closes;
  g_layer_ops.close(fnum);
  return 1;
}

TEST_F(FileLayer, WritesAndClosesCanBeMadeToFail) {
  int fnum;
  ASSERT_EQ(OPENFILE(dir_.file("f"), FOR_BINARY | ACCESS_WRITE, fnum), 0);
  set_file_write_fault(full_disk);
  EXPECT_EQ(write(fnum, "abcdef"), 1);
  EXPECT_EQ(errno, ENOSPC);
  set_file_write_fault(nullptr);
  ASSERT_TRUE(file_get_ops(fnum, g_layer_ops));
  FileOps ops = g_layer_ops;
  ops.close = failing_close;
  ASSERT_TRUE(file_set_ops(fnum, ops));
  // The failure is passed on, but the number and its name are released all the same, after one
  // call to the close operation.
  EXPECT_EQ(file_close(fnum), 1);
  EXPECT_EQ(g_closes, 1);
  EXPECT_FALSE(file_is_open(fnum));
  EXPECT_EQ(openfile_name(fnum), "<Non-OPENFILE file>");
  EXPECT_EQ(testkit::read_text(dir_.file("f")), "ab");
}

}  // namespace
