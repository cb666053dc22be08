/*
 * Exercises the RELOAD.EXT helpers for path lookup, node comparison, keyed values and bitset
 * storage against small in-memory document trees. Each test builds its own documents through
 * new_doc_with_root, so no tree state passes from one test to another. Within a test the steps do
 * build on each other: later expectations rely on nodes and array contents left by earlier calls.
 * Where diagnostics matter, a message sink is opened before the call and its captured messages are
 * compared with the exact expected text.
 */
#include "storage/reload_ext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/message_sink.h"

using namespace RELOAD;
using namespace RELOAD::EXT;

namespace {

using Doc = DocPtr;

// The returned Doc must stay in a local for the whole test, because the tests work on raw pointers
// taken from it.
Doc new_doc_with_root(const char* root_name = "r") {
  Doc doc(CreateDocument());
  SETROOTNODE(doc.get(), CREATENODE(doc.get(), root_name));
  return doc;
}

TEST(ReloadPaths, CreateThenFind) {
  Doc doc = new_doc_with_root();
  ReloadDocument* d = doc.get();
  // A failed lookup without the create flag must not leave partial nodes behind, which the child
  // count on the next line checks.
  EXPECT_EQ(DocumentNodeByPath(d, "/a/b[3]/c", false), nullptr);
  EXPECT_EQ(ChildNodeCount(DocumentRoot(d)), 0);
  ReloadNode* c = DocumentNodeByPath(d, "/a/b[3]/c", true);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(NodeName(c), "c");
  ReloadNode* b = ParentNode(c);
  EXPECT_EQ(NodeName(b), "b");
  // The bracketed index is kept as the node's integer value, so b[3] is a node named b holding 3.
  EXPECT_EQ(NodeType(b), NODE_INTEGER);
  EXPECT_EQ(NodeInteger(b), 3);
  EXPECT_EQ(DocumentNodeByPath(d, "/a/b[3]/c", true), c);
  EXPECT_EQ(DocumentNodeByPath(d, "/a/b[3]/c", false), c);
  // Indices pick among same-named children; leading blanks and zeros are allowed.
  ReloadNode* b7 = DocumentNodeByPath(d, "/a/b[7]", true);
  // The existing a is reused and gains a second b beside the first, hence the two children counted
  // below.
  EXPECT_NE(b7, b);
  EXPECT_EQ(DocumentNodeByPath(d, "/a/b[ 007]", false), b7);
  EXPECT_EQ(DocumentNodeByPath(d, "/a/b[-1]", false), nullptr);
  // Without an index the lookup yields the b holding 3, although the one holding 7 matches by name
  // too.
  EXPECT_EQ(DocumentNodeByPath(d, "/a/b", false), b);
  EXPECT_EQ(ChildNodeCount(ChildByName(DocumentRoot(d), "a")), 2);
  // An empty segment names a child with the empty name.
  ReloadNode* blank = DocumentNodeByPath(d, "/a//x", true);
  EXPECT_EQ(NodeName(ParentNode(blank)), "");
  EXPECT_EQ(DocumentNodeByPath(d, "/", false), nullptr);
  EXPECT_EQ(DocumentNodeByPath(d, "", true), nullptr);
  EXPECT_EQ(NodeByPath(nullptr, "/a", true), nullptr);
  EXPECT_EQ(NodePath(DocumentRoot(d)), "/r");
  EXPECT_EQ(NodePath(c), "/r/a/b/c");
  // NodePath starts with the root's name and drops indices, while lookups start below the root.
  // Here "/r/a/b/c" would need a child r under the root, so the result can't be fed back in.
  EXPECT_EQ(DocumentNodeByPath(d, NodePath(c), false), nullptr);
}

TEST(ReloadPaths, MalformedPaths) {
  Doc doc = new_doc_with_root();
  struct Case {
    const char* path;
    const char* message;
  } cases[] = {
      {"/b[x]", "malformed path index b[x]"},
      {"/b[3", "malformed path index b[3"},
      {"/b[3]x", "malformed path index b[3]x"},
      {"/a/b[]", "malformed path index b[]"},
      {"/b[3]]", "malformed path index b[3]]"},
      {"b", "malformed path segment b"},
  };
  for (const Case& c : cases) {
    // A fresh sink per case means exactly one message must come from each path. It quotes just the
    // offending segment: "/a/b[]" reports b[].
    testkit::MessageSinkScope sink;
    EXPECT_EQ(DocumentNodeByPath(doc.get(), c.path, true), nullptr) << c.path;
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::DebugLine, c.message}}));
  }
}

TEST(ReloadCompare, StrictAndLooseTypesAndEveryDifferenceReported) {
  Doc d1 = new_doc_with_root();
  Doc d2 = new_doc_with_root();
  ReloadNode* r1 = DocumentRoot(d1.get());
  ReloadNode* r2 = DocumentRoot(d2.get());
  AppendChildInteger(r1, "v", 1);
  AppendChildString(r2, "v", "1");
  {
    testkit::MessageSinkScope sink;
    // The third argument demands equal types, the fourth turns reporting on. Loosely compared,
    // integer 1 equals string "1".
    EXPECT_TRUE(CompareNodes(r1, r2, false, true));
    EXPECT_TRUE(sink.empty());
    EXPECT_FALSE(CompareNodes(r1, r2, true, true));
    // The numbers are node type codes, left tree first, not the stored values.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Types of node /r/v differ! 1 vs 3"});
    sink.clear();
    EXPECT_FALSE(CompareNodes(r1, r2, true, false));
    EXPECT_TRUE(sink.empty());
  }
  AppendChildInteger(r1, "n", 5);
  AppendChildInteger(r2, "n", 6);
  AppendChildString(r1, "s", "a");
  AppendChildString(r2, "s", "b");
  SetNodeFloat(AppendChildNode(r1, "f"), 0.1);
  SetNodeFloat(AppendChildNode(r2, "f"), 0.2);
  // Children are paired by position, so x and y meet as a name mismatch. Both trees must be filled
  // in the same order.
  AppendChildNode(r1, "x");
  AppendChildNode(r2, "y");
  AppendChildNode(AppendChildNode(r1, "k"), "kid");
  AppendChildNode(r2, "k");
  testkit::MessageSinkScope sink;
  EXPECT_FALSE(CompareNodes(r1, r2, true, true));
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                              "Types of node /r/v differ! 1 vs 3",
                              "Value of node /r/n differ! 5 vs 6",
                              "Value of node /r/s differ! \"a\" vs \"b\"",
                              "Value of node /r/f differ! 0.1 vs 0.2",
                              "Names of nodes differ! '/r/x' vs '/r/y'",
                              "Number of children on node /r/k differ! 1 vs 0",
                          }));
  sink.clear();
  EXPECT_FALSE(CompareNodes(r1, r2, false, true));
  // Loose mode compares values as text, hence the quotes. The v pair now matches, which makes n
  // the first message.
  EXPECT_EQ(sink.texts()[0], "Value of node /r/n differ! \"5\" vs \"6\"");
  // NaN equals nothing, itself included.
  Doc d3 = new_doc_with_root();
  SetNodeFloat(DocumentRoot(d3.get()), NAN);
  // Passing one node on both sides also rules out a shortcut that treats identical pointers as
  // equal.
  EXPECT_FALSE(CompareNodes(DocumentRoot(d3.get()), DocumentRoot(d3.get()), true, false));
}

TEST(ReloadKeyValue, SetTwiceKeepsOneEntry) {
  Doc doc = new_doc_with_root();
  ReloadNode* root = DocumentRoot(doc.get());
  // Builds slot (integer 4) under root with a child item (integer 100), and returns the inner item
  // node.
  ReloadNode* v = SETKEYVALUENODE(root, "slot", 4, 100, "item");
  EXPECT_EQ(NodeInteger(v), 100);
  v = SETKEYVALUENODE(root, "slot", 4, 100, "item");
  ASSERT_EQ(ChildNodeCount(root), 1);
  ReloadNode* slot = FirstChildNode(root);
  EXPECT_EQ(NodeName(slot), "slot");
  EXPECT_EQ(NodeInteger(slot), 4);
  EXPECT_EQ(ChildNodeCount(slot), 1);
  EXPECT_EQ(FirstChildNode(slot), v);
  // Entries are told apart by name plus integer key, so key 5 adds a second slot and leaves key 4
  // at 100.
  SETKEYVALUENODE(root, "slot", 5, -2, "item");
  EXPECT_EQ(GetKeyValueInteger(root, "slot", 5, 0, "item"), -2);
  EXPECT_EQ(GetKeyValueInteger(root, "slot", 4, 0, "item"), 100);
  testkit::MessageSinkScope sink;
  // An absent key quietly gives the default; a present key lacking the named child gives the
  // default too, but is reported.
  EXPECT_EQ(GetKeyValueInteger(root, "slot", 6, 77, "item"), 77);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(GetKeyValueInteger(root, "slot", 4, 77, "other"), 77);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"GetKeyValueNode(r, slot, 4): no 'other' child!"});
  sink.clear();
  EXPECT_EQ(GetKeyValueNode(nullptr, "slot", 1, "item"), nullptr);
  EXPECT_EQ(SETKEYVALUENODE(nullptr, "slot", 1, 1, "item"), nullptr);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "RELOAD.EXT.GETKEYVALUENODE: NULL node ptr"},
                                 {ErrorLevel::BugScreen, "RELOAD.EXT.SETKEYVALUENODE: NULL node ptr"},
                             }));
}

TEST(ReloadBitsets, SaveAndLoad) {
  Doc doc = new_doc_with_root();
  ReloadNode* n = AppendChildNode(DocumentRoot(doc.get()), "bits");
  std::vector<std::int32_t> words = {0x1234, 0xFFFF, 0, 0x8001};
  // The last argument is the highest index, not a count: 3 saves four 16-bit words, or 8 bytes.
  SaveBitsetArray(n, words, 3);
  ASSERT_EQ(NodeZStringSize(n), 8);
  // Words are stored low byte first, so 0x1234 becomes 34 12. The explicit length keeps the
  // embedded zero bytes in the expected string.
  EXPECT_EQ(NodeValueString(n), std::string("\x34\x12\xff\xff\x00\x00\x01\x80", 8));
  // Filling with -1 exposes untouched entries: indices 4 and 5 lie beyond the stored data and must
  // come back as 0. 0x8001 must load without sign extension.
  std::vector<std::int32_t> loaded(6, -1);
  LoadBitsetArray(n, loaded, 5);
  EXPECT_EQ(loaded, (std::vector<std::int32_t>{0x1234, 0xFFFF, 0, 0x8001, 0, 0}));
  // An odd byte count: the missing high byte is 0.
  SetNodeZString(n, "\x05\x01\x07", 3);
  LoadBitsetArray(n, loaded, 1);
  EXPECT_EQ(loaded[0], 0x0105);
  EXPECT_EQ(loaded[1], 0x07);
  // Never past the array, whatever the last index says.
  std::vector<std::int32_t> two(2, -1);
  LoadBitsetArray(n, two, 40);
  EXPECT_EQ(two, (std::vector<std::int32_t>{0x0105, 0x07}));
  // Saving past the end of the array pads with zero words, so two entries still produce 8 bytes.
  SaveBitsetArray(n, two, 3);
  EXPECT_EQ(NodeValueString(n), std::string("\x05\x01\x07\x00\x00\x00\x00\x00", 8));
  SetNodeInteger(n, 9);
  LoadBitsetArray(n, two, 1);  // not a string: nothing happens
  EXPECT_EQ(two[0], 0x0105);
}

}  // namespace
