// The RELD form: exact bytes, integer types, round trips, delayed loading,
// the loader's refusals and an independent reader and writer in python.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "storage/bufferedfile.h"
#include "storage/reld_fixtures.h"
#include "storage/reload_ext.h"
#include "storage/reload_internal.h"
#include "storage/storage_state.h"

using namespace RELOAD;
using reldtest::Doc;
using testkit::Bytes;

namespace {

class Reld : public ::testing::Test {
 protected:
  void TearDown() override {
    reset_storage_state();
    testkit::reset_through_core();
  }
  std::string path(const std::string& name) { return dir_.file(name); }
  testkit::TempDir dir_;
};

TEST_F(Reld, MinimalDocumentByteForByte) {
  Doc doc(CreateDocument());
  SETROOTNODE(doc.get(), CREATENODE(doc.get(), ""));
  ASSERT_TRUE(SerializeBin(path("min.reld"), doc.get()));
  Bytes expected = {'R', 'E', 'L', 'D', 1, 13, 0, 0, 0, 20, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(testkit::hex(testkit::read_file(path("min.reld"))), testkit::hex(expected));
  EXPECT_FALSE(testkit::file_exists(path("min.reld.tmp")));
  Doc back(LOADDOCUMENT(path("min.reld"), LOAD_WHOLE_TREE));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(NodeName(DocumentRoot(back.get())), "");
  EXPECT_EQ(NodeType(DocumentRoot(back.get())), NODE_NULL);
}

TEST_F(Reld, VarintTable) {
  struct Case {
    std::int64_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},       {63, {0x3F}},       {64, {0x80, 0x01}},  {300, {0xAC, 0x04}},
      {-1, {0x40}},      {-64, {0x7F}},      {-65, {0xC0, 0x01}}, {8191, {0xBF, 0x7F}},
      {8192, {0x80, 0x80, 0x01}},
      {INT64_MAX, {0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
      {INT64_MIN, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string file = path("v.bin");
    BufferedFile* bf = BufferedFile_open(file);
    ASSERT_NE(bf, nullptr);
    EXPECT_TRUE(WriteVarInt(bf, c.value));
    ASSERT_TRUE(BufferedFile_close(bf));
    Bytes written = testkit::read_file(file);
    EXPECT_EQ(testkit::hex(written), testkit::hex(c.bytes));
    int error = 0;
    std::unique_ptr<Reader> reader(Reader::open(file, Reader::kWholeBuffer, error));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReadVarInt(*reader), c.value);
    EXPECT_FALSE(reader->eof);
    // Cut anywhere, the number reads as 0.
    for (std::size_t cut = 0; cut < written.size(); ++cut) {
      testkit::write_file(file, Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(cut)));
      std::unique_ptr<Reader> r(Reader::open(file, Reader::kWholeBuffer, error));
      EXPECT_EQ(ReadVarInt(*r), 0) << cut;
      EXPECT_TRUE(r->eof);
    }
  }
}

TEST_F(Reld, SmallestIntegerType) {
  struct Case {
    std::int64_t value;
    int type;
  } cases[] = {
      {0, 1},           {127, 1},          {-128, 1},         {128, 2},           {-129, 2},
      {32767, 2},       {-32768, 2},       {32768, 3},        {-32769, 3},        {2147483647, 3},
      {-2147483648LL, 3}, {2147483648LL, 4}, {-2147483649LL, 4}, {INT64_MIN, 4},
  };
  static const int widths[] = {0, 1, 2, 4, 8};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Doc doc(CreateDocument());
    ReloadNode* root = CREATENODE(doc.get(), "");
    SETROOTNODE(doc.get(), root);
    SetNodeInteger(root, c.value);
    ASSERT_TRUE(SerializeBin(path("i.reld"), doc.get()));
    Bytes b = testkit::read_file(path("i.reld"));
    // size field at 13, name index at 17, type at 18, then the value.
    ASSERT_GT(b.size(), 19u + widths[c.type]);
    EXPECT_EQ(b[18], c.type);
    std::uint64_t raw = 0;
    for (int i = 0; i < widths[c.type]; ++i) raw |= static_cast<std::uint64_t>(b[19 + i]) << (8 * i);
    int shift = 64 - 8 * widths[c.type];
    EXPECT_EQ(static_cast<std::int64_t>(raw << shift) >> shift, c.value);
    EXPECT_EQ(b[13], 3 + widths[c.type]);
    Doc back(LOADDOCUMENT(path("i.reld"), LOAD_WHOLE_TREE));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(NodeInteger(DocumentRoot(back.get())), c.value);
  }
}

TEST_F(Reld, RandomTreesRoundTripWholeAndDelayed) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    Doc doc = reldtest::random_document(seed, 1500);
    std::string file = path("t.reld");
    testkit::MessageSinkScope sink;
    ASSERT_TRUE(SerializeBin(file, doc.get()));
    for (int flags : {LOAD_WHOLE_TREE, 0}) {
      Doc back(LOADDOCUMENT(file, flags));
      ASSERT_NE(back, nullptr);
      EXPECT_TRUE(EXT::CompareNodes(DocumentRoot(doc.get()), DocumentRoot(back.get()), true, true));
      // The name table comes back whole: saving again gives the same bytes.
      ASSERT_TRUE(SerializeBin(path("again.reld"), back.get()));
      EXPECT_EQ(testkit::read_file(path("again.reld")), testkit::read_file(file));
    }
    // Only the log lines about slow loads and saves may come.
    for (const testkit::Message& m : sink.messages()) EXPECT_EQ(m.level, ErrorLevel::LogOnly) << m.text;
  }
}

TEST_F(Reld, PythonReadsOurFilesAndWeReadItsFiles) {
  if (!testkit::have_tool("python3")) GTEST_SKIP() << "python3 missing";
  std::string script = testkit::test_source_dir() + "/storage/reld.py";
  for (std::uint64_t seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    Doc doc = reldtest::random_document(seed, 800);
    ASSERT_TRUE(SerializeBin(path("ours.reld"), doc.get()));
    testkit::ToolResult dumped = testkit::run_tool({"python3", script, "dump", path("ours.reld")});
    ASSERT_EQ(dumped.status, 0);
    EXPECT_EQ(dumped.out, reldtest::dump(doc.get()));
    for (const char* wide : {"", "--wide"}) {
      std::vector<std::string> argv = {"python3", script, "rewrite", path("ours.reld"), path("theirs.reld")};
      if (*wide) argv.push_back(wide);
      ASSERT_EQ(testkit::run_tool(argv).status, 0);
      EXPECT_NE(testkit::read_file(path("theirs.reld")), testkit::read_file(path("ours.reld")));
      for (int flags : {LOAD_WHOLE_TREE, 0}) {
        Doc theirs(LOADDOCUMENT(path("theirs.reld"), flags));
        ASSERT_NE(theirs, nullptr);
        EXPECT_TRUE(EXT::CompareNodes(DocumentRoot(doc.get()), DocumentRoot(theirs.get()), true, true));
      }
    }
  }
}

// Documents several times the loader's read buffer, of nodes of every value
// width and strings of every short length, so that node fields and strings
// begin and end at every offset of the buffer; the lead string moves them
// all along. Loaded whole and delayed, they give what the python reader
// reads.
TEST_F(Reld, DocumentsLargerThanTheReadBufferLoadAsThePythonReaderReadsThem) {
  if (!testkit::have_tool("python3")) GTEST_SKIP() << "python3 missing";
  std::string script = testkit::test_source_dir() + "/storage/reld.py";
  static const std::int64_t values[] = {5, -100, 300, -40000, 1 << 20, -(1ll << 40)};
  for (int lead : {0, 7, 61}) {
    SCOPED_TRACE(lead);
    Doc doc(CreateDocument());
    ReloadNode* root = CREATENODE(doc.get(), "root");
    SETROOTNODE(doc.get(), root);
    SetNodeString(root, std::string(static_cast<std::size_t>(lead), 'L'));
    for (int part = 0; part < 3; ++part) {
      ReloadNode* sub = AppendChildInteger(root, "part", part);
      for (int i = 0; i < 9000; ++i) {
        ReloadNode* item = AppendChildInteger(sub, "item", values[i % 6]);
        AppendChildString(item, "s", std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26)));
        if (i % 5 == 0) SetChildFloat(item, "f", i / 8.0);
        if (i % 7 == 0) AppendChildNode(item, "empty");
      }
    }
    ASSERT_TRUE(SerializeBin(path("big.reld"), doc.get()));
    ASSERT_GT(testkit::read_file(path("big.reld")).size(), 3 * Reader::kWholeBuffer);
    testkit::ToolResult dumped = testkit::run_tool({"python3", script, "dump", path("big.reld")});
    ASSERT_EQ(dumped.status, 0);
    for (int flags : {LOAD_WHOLE_TREE, 0}) {
      testkit::MessageSinkScope sink;
      Doc back(LOADDOCUMENT(path("big.reld"), flags));
      ASSERT_NE(back, nullptr);
      // Compared by hand: a text this long is too long for the test
      // framework's own difference report.
      std::string ours = reldtest::dump(back.get());
      std::size_t at = std::mismatch(ours.begin(), ours.end(), dumped.out.begin(), dumped.out.end()).first - ours.begin();
      EXPECT_TRUE(ours == dumped.out) << "flags " << flags << ", first difference at " << at << ": ours \""
                                      << ours.substr(at, 60) << "\" python \"" << dumped.out.substr(at, 60) << "\"";
      for (const testkit::Message& m : sink.messages()) EXPECT_EQ(m.level, ErrorLevel::LogOnly) << m.text;
    }
  }
}

// Long strings read from a file live where the loader put them, some among
// the small blocks: each still grows (keeping its bytes, the new ones 0),
// shrinks, is replaced and is freed like any other.
TEST_F(Reld, LongStringsReadFromAFileChangeLikeAnyOthers) {
  const std::size_t lengths[] = {513, 5000, 65535, 65536, 70000};
  Doc doc(CreateDocument());
  ReloadNode* root = CREATENODE(doc.get(), "root");
  SETROOTNODE(doc.get(), root);
  for (std::size_t n : lengths) AppendChildString(root, "s", std::string(n, static_cast<char>('a' + n % 26)));
  ASSERT_TRUE(SerializeBin(path("long.reld"), doc.get()));
  Doc back(LOADDOCUMENT(path("long.reld"), LOAD_WHOLE_TREE));
  ASSERT_NE(back, nullptr);
  int k = 0;
  for (ReloadNode* c = FirstChildNode(DocumentRoot(back.get())); c; c = NextSiblingNode(c), ++k) {
    SCOPED_TRACE(lengths[k]);
    const std::string was(lengths[k], static_cast<char>('a' + lengths[k] % 26));
    ASSERT_EQ(NodeValueString(c), was);
    auto grown = static_cast<int>(lengths[k] + 3000);
    char* p = ResizeNodeZString(c, grown);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, lengths[k]), was);
    EXPECT_EQ(std::string(p + lengths[k], 3001), std::string(3001, '\0'));
    p = ResizeNodeZString(c, 100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(NodeValueString(c), was.substr(0, 100));
  }
  ReloadNode* first = FirstChildNode(DocumentRoot(back.get()));
  SetNodeString(first, std::string(3000, 'z'));
  FREENODE(NextSiblingNode(first));
  ASSERT_TRUE(SerializeBin(path("again.reld"), back.get()));
  Doc again(LOADDOCUMENT(path("again.reld"), LOAD_WHOLE_TREE));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ChildNodeCount(DocumentRoot(again.get())), 4);
  EXPECT_EQ(NodeValueString(FirstChildNode(DocumentRoot(again.get()))), std::string(3000, 'z'));
  EXPECT_EQ(NodeValueString(NextSiblingNode(FirstChildNode(DocumentRoot(again.get())))), std::string(65535, static_cast<char>('a' + 65535 % 26)).substr(0, 100));
}

// Size fields that disagree with what their node holds, written by the
// independent writer. Loaded whole, the node is read first and then fails
// (its parent after it); a delayed node is skipped by its size unchecked.
TEST_F(Reld, AWrongSizeFieldFailsTheNodeOnceItIsRead) {
  if (!testkit::have_tool("python3")) GTEST_SKIP() << "python3 missing";
  std::string script = testkit::test_source_dir() + "/storage/reld.py";
  // The root's own fields take 3 bytes and its string child (at 20) 4 + 14,
  // so the root holds 21 bytes.
  Doc doc(CreateDocument());
  ReloadNode* root = CREATENODE(doc.get(), "root");
  SETROOTNODE(doc.get(), root);
  SetNodeString(AppendChildNode(root, "s"), "0123456789");
  ASSERT_TRUE(SerializeBin(path("ours.reld"), doc.get()));
  const std::string cascade = "LoadNode: node @17 child 0 node load failed";
  struct Case {
    int node, delta;
    std::vector<std::string> whole;
  } cases[] = {
      {0, -1, {"GOSH-diddly-DARN-it! Why did we read 21 bytes instead of 20!?"}},
      {0, 1, {"GOSH-diddly-DARN-it! Why did we read 21 bytes instead of 22!?"}},
      {1, -1, {"GOSH-diddly-DARN-it! Why did we read 14 bytes instead of 13!?", cascade}},
      {1, 1, {"GOSH-diddly-DARN-it! Why did we read 14 bytes instead of 15!?", cascade}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "node " << c.node << " delta " << c.delta);
    ASSERT_EQ(testkit::run_tool({"python3", script, "rewrite", path("ours.reld"), path("theirs.reld"), "--misstate",
                                 std::to_string(c.node), std::to_string(c.delta)})
                  .status,
              0);
    testkit::MessageSinkScope sink;
    EXPECT_EQ(Doc(LOADDOCUMENT(path("theirs.reld"), LOAD_WHOLE_TREE)), nullptr);
    EXPECT_EQ(sink.texts(), c.whole);
    sink.clear();
    Doc delayed(LOADDOCUMENT(path("theirs.reld"), 0));
    ASSERT_NE(delayed, nullptr);
    EXPECT_EQ(ChildString(DocumentRoot(delayed.get()), "s"), "0123456789");
    EXPECT_TRUE(sink.texts().empty()) << sink.texts()[0];
  }
}

// root { a { kItems children }, b { kItems children }, c = 5 }; a is
// larger than the loader's read buffer, so b's children are not read ahead
// with the root.
constexpr int kItems = 5000;

Doc three_subtrees() {
  Doc doc(CreateDocument());
  ReloadNode* root = CREATENODE(doc.get(), "root");
  SETROOTNODE(doc.get(), root);
  for (const char* name : {"a", "b"}) {
    ReloadNode* sub = AppendChildNode(root, name);
    for (int i = 0; i < kItems; ++i) AppendChildInteger(AppendChildNode(sub, "item"), "v", i);
  }
  AppendChildInteger(root, "c", 5);
  return doc;
}

std::uint32_t le32_at(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Overwrites the bytes of b's children in the file with garbage. The root's
// fields end at 20, where a begins; b follows a; a node of kItems children has
// 4 bytes of fields after its size (name, type, a 2-byte count).
void spoil_subtree_b(const std::string& file) {
  Bytes bytes = testkit::read_file(file);
  std::size_t b_start = 20 + 4 + le32_at(bytes, 20);
  std::size_t b_size = le32_at(bytes, b_start);
  int fd = ::open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  Bytes junk(b_size - 4, 0xEE);
  ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), static_cast<off_t>(b_start + 8)),
            static_cast<ssize_t>(junk.size()));
  ::close(fd);
}

TEST_F(Reld, DelayedLoadReadsOnlyTheSubtreesAskedFor) {
  std::string file = path("d.reld");
  Doc doc = three_subtrees();
  ASSERT_TRUE(SerializeBin(file, doc.get()));
  Doc lazy(LOADDOCUMENT(file, 0));
  ASSERT_NE(lazy, nullptr);
  ReloadNode* root = DocumentRoot(lazy.get());
  EXPECT_EQ(ChildNodeCount(root), 3);
  // From here on b's children in the file are garbage: a delayed document
  // that reads only what it is asked for never notices.
  spoil_subtree_b(file);
  testkit::MessageSinkScope sink;
  EXPECT_EQ(ChildInteger(root, "c"), 5);
  ReloadNode* a = ChildByName(root, "a");
  ReloadNode* b = ChildByName(root, "b");
  EXPECT_EQ(ChildNodeCount(b), kItems);  // known without reading
  int sum = 0;
  for (ReloadNode* item = FirstChildNode(a, "item"); item; item = NextSiblingNode(item, "item")) {
    sum += static_cast<int>(ChildInteger(item, "v"));
  }
  EXPECT_EQ(sum, (kItems - 1) * kItems / 2);
  EXPECT_TRUE(sink.empty());
  // Now b is asked for, and its spoilt bytes are read.
  EXPECT_EQ(FirstChildNode(b), nullptr);
  EXPECT_FALSE(sink.empty());
}

TEST_F(Reld, ReadingADelayedDocumentsChildrenKeepsItsStamp) {
  std::string file = path("d.reld");
  Doc doc = three_subtrees();
  ASSERT_TRUE(SerializeBin(file, doc.get()));
  Doc lazy(LOADDOCUMENT(file, 0));
  ASSERT_NE(lazy, nullptr);
  DocumentStamp loaded = StampOf(lazy.get());
  ReloadNode* a = ChildByName(DocumentRoot(lazy.get()), "a");
  ASSERT_NE(LoadNodeChildren(a, true), false);
  EXPECT_NE(FirstChildNode(a, "item"), nullptr);
  EXPECT_EQ(StampOf(lazy.get()), loaded);
  AppendChildNode(a, "item");
  EXPECT_NE(StampOf(lazy.get()), loaded);
}

TEST_F(Reld, DelayedNodesAddFreeAndSave) {
  std::string file = path("d.reld");
  Doc doc = three_subtrees();
  ASSERT_TRUE(SerializeBin(file, doc.get()));
  Doc lazy(LOADDOCUMENT(file, 0));
  ReloadNode* root = DocumentRoot(lazy.get());
  ReloadNode* a = ChildByName(root, "a");
  ReloadNode* b = ChildByName(root, "b");
  // A child added to a node whose children are still in the file joins
  // them at the end, counted once.
  ReloadNode* extra = CREATENODE(lazy.get(), "extra");
  ADDCHILD(a, extra);
  EXPECT_EQ(ChildNodeCount(a), kItems + 1);
  UnlinkNode(extra);
  EXPECT_EQ(ChildNodeCount(a), kItems);
  ADDCHILD(a, extra);
  FREECHILDREN(b);  // forgotten unread
  EXPECT_EQ(ChildNodeCount(b), 0);
  // Saved over its own file: everything is read first, then replaced.
  ASSERT_TRUE(SerializeBin(file, lazy.get()));
  Doc back(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
  ASSERT_NE(back, nullptr);
  ReloadNode* a2 = ChildByName(DocumentRoot(back.get()), "a");
  EXPECT_EQ(ChildNodeCount(a2), kItems + 1);
  ReloadNode* last = FirstChildNode(a2);
  for (int i = 0; i < kItems; ++i) last = NextSiblingNode(last);
  EXPECT_EQ(NodeName(last), "extra");
  EXPECT_EQ(ChildNodeCount(ChildByName(DocumentRoot(back.get()), "b")), 0);
  EXPECT_EQ(ChildInteger(DocumentRoot(back.get()), "c"), 5);
  EXPECT_TRUE(EXT::CompareNodes(DocumentRoot(lazy.get()), DocumentRoot(back.get()), true, true));
}

TEST_F(Reld, LoaderRefusals) {
  std::string file = path("bad.reld");
  auto header = [](std::uint8_t version, std::uint32_t size) {
    Bytes b = testkit::bytes_of("RELD");
    testkit::put_u8(b, version);
    testkit::put_le32(b, size);
    testkit::put_le32(b, 20);
    return b;
  };
  struct Case {
    Bytes bytes;
    std::string message;
  } cases[] = {
      {testkit::bytes_of("RELX\x01"), ": No magic RELD signature"},
      {testkit::bytes_of("REL"), ": No magic RELD signature"},
      {header(2, 13), ": Reload version 2 not supported"},
      {header(1, 14), ": Reload header is 14instead of 13"},
      {header(1, 0xFFFFFFFF), ": Reload header is -1instead of 13"},
  };
  for (const Case& c : cases) {
    testkit::write_file(file, c.bytes);
    testkit::MessageSinkScope sink;
    EXPECT_EQ(LOADDOCUMENT(file, LOAD_WHOLE_TREE), nullptr);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::DebugLine, "Failed to load " + file + c.message}}));
  }
  testkit::MessageSinkScope sink;
  EXPECT_EQ(LOADDOCUMENT(path("missing.reld"), 0), nullptr);
  EXPECT_EQ(LOADDOCUMENT(path("missing.reld"), LOAD_MISSING_OK), nullptr);
  EXPECT_EQ(LOADDOCUMENT(dir_.path(), LOAD_MISSING_OK), nullptr);  // a folder
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(LOADDOCUMENT(path("fifo"), 0), nullptr);  // refused, not waited on
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"failed to open file " + path("missing.reld"),
                                                     "failed to open file " + path("fifo")}));
  std::string name;
  double seconds;
  bool recorded = false;
  for (int i = 0; i < 6; ++i) recorded |= get_recent_file(i, name, seconds) && name == path("missing.reld");
  EXPECT_TRUE(recorded);
}

// Refusals before and after the document exists, whole and delayed: each
// closes the file once (ASan sees the document freed once too); a delayed
// document holds its file until it is freed or saved.
TEST_F(Reld, EveryWayOutOfTheLoaderClosesTheFile) {
  std::string good = path("good.reld"), file = path("bad.reld");
  ASSERT_TRUE(SerializeBin(good, reldtest::random_document(5, 60).get()));
  Bytes bytes = testkit::read_file(good);
  auto with_le32 = [&](std::size_t at, std::uint32_t value) {
    Bytes b = bytes;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
  };
  const Bytes damaged[] = {
      testkit::bytes_of("RELX\x01"),          // no magic
      with_le32(5, 14),                      // header size
      with_le32(9, 0x7FFFFFFF),              // the name table past the end
      Bytes(bytes.begin(), bytes.end() - 3),  // the name table cut short
      with_le32(13, 0x7FFFFFFF),             // the root runs past its data
  };
  int before = testkit::open_descriptor_count();
  for (const Bytes& b : damaged) {
    testkit::write_file(file, b);
    for (int flags : {LOAD_WHOLE_TREE, 0}) {
      testkit::MessageSinkScope sink;
      EXPECT_EQ(LOADDOCUMENT(file, flags), nullptr) << testkit::hex(Bytes(b.begin(), b.begin() + 17));
      EXPECT_FALSE(sink.texts().empty());
      EXPECT_EQ(testkit::open_descriptor_count(), before) << "flags " << flags;
    }
  }
  Doc delayed(LOADDOCUMENT(good, 0));
  ASSERT_NE(delayed, nullptr);
  EXPECT_EQ(testkit::open_descriptor_count(), before + 1);
  delayed.reset();
  EXPECT_EQ(testkit::open_descriptor_count(), before);
  delayed.reset(LOADDOCUMENT(good, 0));
  ASSERT_TRUE(SerializeBin(path("copy.reld"), delayed.get()));
  EXPECT_EQ(testkit::open_descriptor_count(), before);
  Doc whole(LOADDOCUMENT(good, LOAD_WHOLE_TREE));
  EXPECT_EQ(reldtest::dump(whole.get()), reldtest::dump(delayed.get()));
  EXPECT_EQ(testkit::open_descriptor_count(), before);
}

TEST_F(Reld, DamagedNameTablesAreRefused) {
  // A null root with the empty name at 13, the name table at the given offset.
  auto document = [](std::uint32_t table_offset, Bytes table) {
    Bytes b = testkit::bytes_of("RELD");
    testkit::put_u8(b, 1);
    testkit::put_le32(b, 13);
    testkit::put_le32(b, table_offset);
    Bytes root = {3, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), root.begin(), root.end());
    b.insert(b.end(), table.begin(), table.end());
    return b;
  };
  std::string file = path("t.reld");
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"a count beyond the file", document(20, {0x81, 0x80, 0x80, 0x01})},
      {"a negative count", document(20, {0x40})},
      {"a name longer than the file", document(20, {0x01, 0xBF, 0x7F, 'a'})},
      {"a negative name length", document(20, {0x01, 0x40, 'a'})},
      {"a name missing", document(20, {0x02, 0x01, 'a'})},
      {"the count cut short", document(20, {0x80})},
      {"no table at all", document(20, {})},
      {"an offset inside the header", document(12, {0x00})},
      {"an offset beyond the file", document(1000, {0x00})},
      {"a negative offset", document(0xFFFFFFF0, {0x00})},
  };
  for (const Case& c : cases) {
    testkit::write_file(file, c.bytes);
    for (int flags : {LOAD_WHOLE_TREE, 0}) {
      testkit::MessageSinkScope sink;
      EXPECT_EQ(Doc(LOADDOCUMENT(file, flags)), nullptr) << c.what;
      EXPECT_EQ(sink.texts(), std::vector<std::string>{"Failed to load " + file + ": the name table is damaged or cut short"})
          << c.what;
    }
  }
  testkit::write_file(file, document(20, {0x01, 0x01, 'a'}));
  Doc doc(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(FindStringInTable("a", doc.get()), 1);
}

TEST_F(Reld, ANameTheFilesTableHoldsTwiceIsFoundAtItsFirstIndex) {
  // A null root, then a table of "a", enough names for the hash to grow
  // several times while it is read, and "a" again.
  std::vector<std::string> names = {"a"};
  for (int i = 0; i < 300; ++i) names.push_back("n" + std::to_string(i));
  names.push_back("a");
  Bytes b = testkit::bytes_of("RELD");
  testkit::put_u8(b, 1);
  testkit::put_le32(b, 13);
  testkit::put_le32(b, 20);
  Bytes root = {3, 0, 0, 0, 0, 0, 0};
  b.insert(b.end(), root.begin(), root.end());
  // 302 as a varint: 6 bits, then 7.
  b.push_back(static_cast<std::uint8_t>(0x80 | (names.size() & 0x3F)));
  b.push_back(static_cast<std::uint8_t>(names.size() >> 6));
  for (const std::string& n : names) {
    b.push_back(static_cast<std::uint8_t>(n.size()));
    b.insert(b.end(), n.begin(), n.end());
  }
  testkit::write_file(path("t.reld"), b);
  Doc doc(LOADDOCUMENT(path("t.reld"), LOAD_WHOLE_TREE));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(FindStringInTable("a", doc.get()), 1);
  EXPECT_EQ(ADDSTRINGTOTABLE("a", doc.get()), 1);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(FindStringInTable("n" + std::to_string(i), doc.get()), 2 + i);
  EXPECT_EQ(ADDSTRINGTOTABLE("b", doc.get()), 303);
}

TEST_F(Reld, BadNodesFailAndBadNameIndicesKeepTheEmptyName) {
  // root "r" (index 1) of 2 children: "#5" (out of range) = 7 and "r" null.
  auto node = [](Bytes body) {
    Bytes b;
    testkit::put_le32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
  };
  auto document = [&](Bytes root) {
    Bytes b = testkit::bytes_of("RELD");
    testkit::put_u8(b, 1);
    testkit::put_le32(b, 13);
    testkit::put_le32(b, static_cast<std::uint32_t>(13 + root.size()));
    b.insert(b.end(), root.begin(), root.end());
    Bytes table = {1, 1, 'r'};
    b.insert(b.end(), table.begin(), table.end());
    return b;
  };
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  std::string file = path("n.reld");
  Bytes good = document(node(join({{1, 0, 2}, node({5, 1, 7, 0}), node({1, 0, 0})})));
  testkit::write_file(file, good);
  {
    testkit::MessageSinkScope sink;
    Doc doc(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Node has invalid name: #5"});
    ReloadNode* first = FirstChildNode(DocumentRoot(doc.get()));
    EXPECT_EQ(NodeName(first), "");
    EXPECT_EQ(NodeInteger(first), 7);
    EXPECT_EQ(NodeName(NextSiblingNode(first)), "r");
  }
  // Messages when loading whole, and when delayed (the root's children,
  // at 20, read on demand).
  struct Case {
    Bytes root;
    std::vector<std::string> whole;
    std::vector<std::string> delayed;
  } cases[] = {
      {node(join({{1, 0, 1}, node({1, 9, 0})})),
       {"unknown node type 9", "LoadNode: node @17 child 0 node load failed"},
       {"unknown node type 9", "LoadNode: node @20 child 0 node load failed"}},
      // The size field is checked only when the children are read with the node.
      {node(join({{1, 0, 1}, node({1, 0, 0, 0})})),
       {"GOSH-diddly-DARN-it! Why did we read 3 bytes instead of 4!?", "LoadNode: node @17 child 0 node load failed"},
       {}},
      {node(join({{1, 0, 1}, {0xF0, 0xFF, 0xFF, 0xFF, 0, 0, 0}})),
       {"LoadNode: node @24: size -16 runs past the end of the file", "LoadNode: node @17 child 0 node load failed"},
       {"LoadNode: node @24: size -16 runs past the end of the file", "LoadNode: node @20 child 0 node load failed"}},
      {node(join({{1, 0, 1}, {10, 0, 0, 0, 1, 0, 0, 0, 0, 0}})),
       {"LoadNode: node @24: size 10 runs past the end of the file", "LoadNode: node @17 child 0 node load failed"},
       {"LoadNode: node @24: size 10 runs past the end of the file", "LoadNode: node @20 child 0 node load failed"}},
      {node(join({{1, 0, 2}, node({1, 0, 0})})),
       {"LoadNode: node @17: 2 children can't fit in the 10 bytes left in the file"},
       {"LoadNode: node @17: 2 children can't fit in the 10 bytes left in the file"}},
      {node({1, 0, 0x7F}),
       {"LoadNode: node @17: -64 children can't fit in the 3 bytes left in the file"},
       {"LoadNode: node @17: -64 children can't fit in the 3 bytes left in the file"}},
      {node({1, 0, 0x81, 0x80, 0x80, 0x01}),
       {"LoadNode: node @17: 1048577 children can't fit in the 3 bytes left in the file"},
       {"LoadNode: node @17: 1048577 children can't fit in the 3 bytes left in the file"}},
      {node({1, 6, 0x85, 0x01, 0}),
       {"LoadNode: node @17: string of 69 bytes runs past the end of the file"},
       {"LoadNode: node @17: string of 69 bytes runs past the end of the file"}},
  };
  for (const Case& c : cases) {
    testkit::write_file(file, document(c.root));
    for (int flags : {LOAD_WHOLE_TREE, 0}) {
      testkit::MessageSinkScope sink;
      Doc doc(LOADDOCUMENT(file, flags));
      if (doc) FirstChildNode(DocumentRoot(doc.get()));
      EXPECT_EQ(sink.texts(), flags ? c.whole : c.delayed) << testkit::hex(c.root) << " flags " << flags;
    }
  }
}

}  // namespace

// Nodes whose sizes cover only their own headers, each claiming two
// children: read on demand, node k's children are nodes k+1 and k+2, so 40
// such nodes (287 bytes) would unfold into a Fibonacci number of nodes.
// Loaded whole the sizes are refused; delayed, the walk stops at what the
// file's bytes can hold.
TEST_F(Reld, OverlappingDelayedNodesCannotUnfoldPastTheFile) {
  Bytes b = testkit::bytes_of("RELD");
  testkit::put_u8(b, 1);
  testkit::put_le32(b, 13);
  constexpr int kNodes = 40;
  testkit::put_le32(b, 13 + 7 * kNodes);
  for (int k = 0; k < kNodes; ++k) {
    Bytes node = {3, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(k < kNodes - 2 ? 2 : 0)};
    b.insert(b.end(), node.begin(), node.end());
  }
  testkit::put_u8(b, 0);
  std::string file = path("overlap.reld");
  testkit::write_file(file, b);
  EXPECT_EQ(Doc(LOADDOCUMENT(file, LOAD_WHOLE_TREE)), nullptr);
  auto run = testkit::run_limited_checks([&] {
    testkit::MessageSinkScope sink;
    Doc doc(LOADDOCUMENT(file, 0));
    ASSERT_NE(doc, nullptr);
    std::int64_t nodes = 0;
    std::vector<ReloadNode*> open = {DocumentRoot(doc.get())};
    while (!open.empty()) {
      ReloadNode* n = open.back();
      open.pop_back();
      ++nodes;
      for (ReloadNode* c = FirstChildNode(n); c; c = NextSiblingNode(c)) open.push_back(c);
    }
    EXPECT_LE(nodes, static_cast<std::int64_t>(b.size()) / 7 + 1);
    bool said = false;
    for (const auto& t : sink.texts()) said = said || t.find("can hold; its nodes overlap") != std::string::npos;
    EXPECT_TRUE(said);
  });
  EXPECT_TRUE(run.passed()) << run.how;
}
