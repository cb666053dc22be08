// Saving documents: the old document survives every failure, protected
// files are never touched, and documents the format can't hold are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "storage/reld_fixtures.h"
#include "storage/reload_ext.h"
#include "storage/storage_state.h"

using namespace RELOAD;
using reldtest::Doc;
using testkit::Bytes;

namespace {

class ReldSave : public ::testing::Test {
 protected:
  // gtest runs this even when an ASSERT has left the test body early, so the resets belong here
  // and not at the end of each test.
  void TearDown() override {
    reset_storage_state();
    testkit::reset_through_core();
  }
  std::string path(const std::string& name) { return dir_.file(name); }
  testkit::TempDir dir_;
};

bool has_level(const testkit::MessageSinkScope& sink, ErrorLevel level, const std::string& text) {
  return sink.has(level, text);
}

// full_after_room is a plain function with no state of its own, so the test sets the space left
// here before each save.
std::size_t g_room = 0;

// A disk that takes g_room more bytes of ".tmp" files, then is full.
std::size_t full_after_room(int, const std::string& name, std::size_t count) {
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) return count;
  // A write may be taken in part: with 12 bytes of room a request for 100 takes 12, and the next
  // one takes 0.
  std::size_t taken = count < g_room ? count : g_room;
  g_room -= taken;
  return taken;
}

// Saves one large document over a small one with the disk filling up at different points, from the
// first byte to one byte short of the full size. Each time the target must keep its old bytes, the
// temporary file must be gone and the user must be told.
TEST_F(ReldSave, AFailingWriteLeavesTheOldDocumentAndIsReported) {
  std::string file = path("save.reld");
  Doc old_doc = reldtest::random_document(3, 300);
  ASSERT_TRUE(SerializeBin(file, old_doc.get()));
  Bytes old_bytes = testkit::read_file(file);
  Doc doc = reldtest::random_document(4, 20000);  // several times the write buffer
  // Saved once with no fault set, only to learn how many bytes the document takes.
  ASSERT_TRUE(SerializeBin(path("full.reld"), doc.get()));
  std::size_t full_size = testkit::read_file(path("full.reld")).size();
  // Makes sure that each fixed room below, 100000 at most, is too small for the document;
  // otherwise a save expected to fail could succeed.
  ASSERT_GT(full_size, 3u * 65536);
  for (std::size_t room : {std::size_t{0}, std::size_t{12}, std::size_t{65536}, std::size_t{100000}, full_size - 1}) {
    SCOPED_TRACE(room);
    testkit::MessageSinkScope sink;
    g_room = room;
    set_file_write_fault(full_after_room);
    bool saved = SerializeBin(file, doc.get());
    set_file_write_fault(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(testkit::read_file(file), old_bytes);
    EXPECT_FALSE(testkit::file_exists(file + ".tmp"));
    EXPECT_TRUE(has_level(sink, ErrorLevel::ErrorScreen,
                          "RELOAD.SERIALIZEBIN: could not write " + file + ".tmp; " + file + " is left as it was"));
  }
  // With room enough the same document replaces the old one.
  g_room = 2 * full_size;  // size fields patched behind the buffer are written twice
  set_file_write_fault(full_after_room);
  EXPECT_TRUE(SerializeBin(file, doc.get()));
  set_file_write_fault(nullptr);
  Doc back(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(EXT::CompareNodes(DocumentRoot(doc.get()), DocumentRoot(back.get()), true, true));
}

// Which late step of writing a ".tmp" file fails, and how often each was asked.
struct Flush {
  bool fail_sync = false;
  bool fail_close = false;
  int syncs = 0;
  int closes = 0;
} g_flush;

bool tmp_flush_fault(int, const std::string& name, bool closing) {
  if (!name.ends_with(".tmp")) return false;
  // The conditional yields the counter itself, not a copy, so the increment lands in g_flush. The
  // call is counted before the verdict, so failing steps count too.
  ++(closing ? g_flush.closes : g_flush.syncs);
  return closing ? g_flush.fail_close : g_flush.fail_sync;
}

TEST_F(ReldSave, TheTemporaryFileIsSyncedAndAFailingSyncOrCloseKeepsTheOldDocument) {
  std::string file = path("flush.reld");
  Doc old_doc = reldtest::random_document(9, 100);
  ASSERT_TRUE(SerializeBin(file, old_doc.get()));
  Bytes old_bytes = testkit::read_file(file);
  Doc doc = reldtest::random_document(10, 100);
  set_file_flush_fault(tmp_flush_fault);
  struct Case {
    bool fail_sync, fail_close, saved;
  } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sync fails " << c.fail_sync << ", close fails " << c.fail_close);
    // Members left out of the braces take their default values, so both counters start again at 0
    // for each case.
    g_flush = {c.fail_sync, c.fail_close};
    testkit::MessageSinkScope sink;
    EXPECT_EQ(SerializeBin(file, doc.get()), c.saved);
    EXPECT_EQ(g_flush.syncs, 1);
    // Holds for the failing sync as well: the file must still be closed, and closed just once.
    EXPECT_EQ(g_flush.closes, 1);
    EXPECT_FALSE(testkit::file_exists(file + ".tmp"));
    if (c.saved) continue;
    EXPECT_EQ(testkit::read_file(file), old_bytes);
    EXPECT_TRUE(has_level(sink, ErrorLevel::ErrorScreen,
                          "RELOAD.SERIALIZEBIN: could not write " + file + ".tmp; " + file + " is left as it was"));
  }
  set_file_flush_fault(nullptr);
  Doc back(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(EXT::CompareNodes(DocumentRoot(doc.get()), DocumentRoot(back.get()), true, true));
}

std::string g_work;
// The hook takes no arguments, so the folder reaches it through g_work, which the test sets first.
std::string work_dir() { return g_work; }

TEST_F(ReldSave, EditorGuardKeepsAProtectedTarget) {
  ASSERT_EQ(makedir(path("work")), 0);
  std::string target = path("work/heroes.reld");
  Doc old_doc = reldtest::random_document(5, 50);
  ASSERT_TRUE(SerializeBin(target, old_doc.get()));
  Bytes old_bytes = testkit::read_file(target);
  g_work = path("work");
  set_editor_working_dir_hook(work_dir);
  // Installed only after the first save, which has to create the target inside the folder that is
  // protected from here on.
  set_OPEN_hook(apply_editor_write_guard, false, false);
  Doc doc = reldtest::random_document(6, 50);
  ASSERT_EQ(::symlink(path("work").c_str(), path("link").c_str()), 0);
  // The same protected file however it is named.
  for (const std::string& name : {target, path("work/./heroes.reld"), path("work/../work/heroes.reld"),
                                  path("work//heroes.reld"), path("link/heroes.reld")}) {
    SCOPED_TRACE(name);
    testkit::MessageSinkScope sink;
    EXPECT_FALSE(SerializeBin(name, doc.get()));
    EXPECT_EQ(testkit::read_file(target), old_bytes);
    // The refusal shows at the rename, after the temporary file was written, and the message gives
    // the path as the caller spelled it, not the resolved one.
    EXPECT_TRUE(has_level(sink, ErrorLevel::ErrorScreen, "SerializeBin: could not rename " + name + ".tmp to " + name));
  }
  // Outside the editor's folder documents are saved as ever.
  EXPECT_TRUE(SerializeBin(path("elsewhere.reld"), doc.get()));
}

// Denies names that end in ".tmp" with something before it and leaves the rest alone, so a save
// fails when it opens its temporary file.
FilterVerdict deny_tmp(const std::string& name, bool, bool) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 ? DENY : DONT_HOOK;
}

TEST_F(ReldSave, RefusalsWriteNothing) {
  std::string file = path("r.reld");
  testkit::MessageSinkScope sink;
  EXPECT_FALSE(SerializeBin(file, nullptr));
  Doc empty(CreateDocument());
  EXPECT_FALSE(SerializeBin(file, empty.get()));
  // A provisional root with nothing in it is pruned away.
  SETROOTNODE(empty.get(), MARKPROVISIONAL(CREATENODE(empty.get(), "r")));
  EXPECT_FALSE(SerializeBin(file, empty.get()));
  // The three messages come in the order of the calls. A document that never had a root and one
  // whose root was pruned away are reported alike.
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "RELOAD.SERIALIZEBIN: null doc"},
                                 {ErrorLevel::BugScreen, "RELOAD.SERIALIZEBIN: null root"},
                                 {ErrorLevel::BugScreen, "RELOAD.SERIALIZEBIN: null root"},
                             }));
  sink.clear();
  set_OPEN_hook(deny_tmp, true, true);
  Doc doc = reldtest::random_document(7, 20);
  EXPECT_FALSE(SerializeBin(file, doc.get()));
  EXPECT_TRUE(has_level(sink, ErrorLevel::ErrorScreen, "RELOAD.SERIALIZEBIN: Unable to open " + file + ".tmp"));
  // The target didn't exist before, and a save that can't open its temporary file must not create
  // it.
  EXPECT_FALSE(testkit::file_exists(file));
}

// Fills the name table to exactly its limit, saves and loads it, then adds one name more and
// expects a refusal that leaves the saved file alone. Names count even when no node uses them.
TEST_F(ReldSave, NamesBeyondTheSixteenBitIndexAreRefused) {
  std::string file = path("names.reld");
  Doc doc(CreateDocument());
  ReloadNode* root = CREATENODE(doc.get(), "r");
  SETROOTNODE(doc.get(), root);
  // 32768 names with the empty one: every index fits.
  for (int i = 2; i < MAX_SAVED_NAMES; ++i) ADDSTRINGTOTABLE("name" + std::to_string(i), doc.get());
  // This name is already in the table at index 32767, the largest that fits: the empty name is 0,
  // "r" is 1 and the loop gave name2 index 2 and so on. Reading it back below proves that the top
  // index survives the file.
  ReloadNode* last = AppendChildNode(root, "name" + std::to_string(MAX_SAVED_NAMES - 1));
  SetNodeInteger(last, 7);
  ASSERT_TRUE(SerializeBin(file, doc.get()));
  Bytes saved = testkit::read_file(file);
  {
    Doc back(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(NodeName(FirstChildNode(DocumentRoot(back.get()))), "name32767");
  }
  // A new name would get index 32768, one past the last that can be saved.
  AppendChildNode(root, "one too many");
  testkit::MessageSinkScope sink;
  EXPECT_FALSE(SerializeBin(file, doc.get()));
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::BugScreen);
  EXPECT_EQ(testkit::read_file(file), saved);
  EXPECT_FALSE(testkit::file_exists(file + ".tmp"));
}

TEST_F(ReldSave, StaleTemporaryFileIsReplacedAndRemoved) {
  std::string file = path("s.reld");
  // Stands for what an interrupted save might leave behind. It is far longer than the new
  // document, whose 30 or so nodes hold at most 399 bytes of string each, so the save has to
  // replace it and not merely write over its start.
  testkit::write_file(file + ".tmp", std::string(100000, 'x'));
  Doc doc = reldtest::random_document(8, 30);
  ASSERT_TRUE(SerializeBin(file, doc.get()));
  EXPECT_FALSE(testkit::file_exists(file + ".tmp"));
  Doc back(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(EXT::CompareNodes(DocumentRoot(doc.get()), DocumentRoot(back.get()), true, true));
}

}  // namespace
