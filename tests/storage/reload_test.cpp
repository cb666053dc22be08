/*
 * Exercises the RELOAD document tree through its public calls: the name table, linking and freeing
 * of nodes, value conversions, name codes and change stamps. Most tests build a small document
 * with new_doc_with_root, change it, then read it back through the getters or through child_names.
 * Nodes are raw pointers into a document held by a Doc, so a node pointer is dead once its tree is
 * freed or its Doc goes out of scope. Where a call is expected to refuse its arguments, a
 * MessageSinkScope collects the messages, and their exact text and order are part of the check.
 */
#include "storage/reload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/message_sink.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

using Doc = DocPtr;

// Gives a document whose root already hangs in place. The caller must keep the returned Doc alive
// for as long as it uses any node of it.
Doc new_doc_with_root(const char* root_name = "root") {
  Doc doc(CreateDocument());
  SETROOTNODE(doc.get(), CREATENODE(doc.get(), root_name));
  return doc;
}

// Follows the next-sibling links only, so it proves the forward chain and says nothing about the
// links back. A null node or one without children should give an empty list.
std::vector<std::string> child_names(ReloadNode* node) {
  std::vector<std::string> out;
  for (ReloadNode* c = FirstChildNode(node); c; c = NextSiblingNode(c)) out.push_back(NodeName(c));
  return out;
}

// An independent statement of the name hash: 16-bit signed units, the
// terminating 0 as the high byte of an odd text's last unit.
std::int32_t reference_hash(const std::string& text) {
  // Unsigned, so that the multiplication below wraps modulo 2^32 instead of overflowing a signed
  // type.
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int lo = static_cast<unsigned char>(text[i]);
    int hi = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    int unit = lo + 256 * hi;
    // Units from 0x8000 up count as negative: the bytes ff ff give 65535, which becomes -1.
    if (unit >= 32768) unit -= 65536;
    // For "abc" the units are 25185 ("ab") and 99 ("c"), so h goes from 25185 to 25185 * 32769 +
    // 99 = 825287364.
    h = h * 32769u + static_cast<std::uint32_t>(unit);
  }
  return static_cast<std::int32_t>(h);
}

// Fixed values come first, so that a mistake shared by NameHash and reference_hash would still
// show. The loop then compares the two on longer texts and on bytes above 0x7f, where the sign of
// a unit matters.
TEST(ReloadNames, NameHash) {
  EXPECT_EQ(NameHash("abc"), 825287364);
  EXPECT_EQ(NameHash(""), 0);
  EXPECT_EQ(NameHash("a"), 0x61);
  EXPECT_EQ(NameHash("ab"), 0x6261);
  EXPECT_EQ(NameHash("\xff\xff"), -1);
  // The view holds five bytes, but hashing stops at the zero, just as the table ends a name there.
  // If the two disagreed, a name could be stored under one hash and looked up under another.
  EXPECT_EQ(NameHash(std::string_view("ab\0cd", 5)), NameHash("ab"));
  for (const char* text : {"name", "children", "\x80\x81\x82", "a rather long name of a node, 37 bytes"}) {
    EXPECT_EQ(NameHash(text), reference_hash(text)) << text;
  }
}

// Indexes are handed out in order of first entry, with 0 belonging to the empty name and -1
// meaning not found. Adding a known name gives back its old index and uses up no new one, which is
// why the numbered names below start at 3.
TEST(ReloadNames, TableHoldsEachNameOnceCaseSensitively) {
  Doc doc(CreateDocument());
  ReloadDocument* d = doc.get();
  EXPECT_EQ(ADDSTRINGTOTABLE("", d), 0);
  EXPECT_EQ(FindStringInTable("", d), 0);
  EXPECT_EQ(FindStringInTable("a", d), -1);
  EXPECT_EQ(ADDSTRINGTOTABLE("a", d), 1);
  EXPECT_EQ(ADDSTRINGTOTABLE("A", d), 2);
  EXPECT_EQ(ADDSTRINGTOTABLE("a", d), 1);
  // A name ends at its first zero byte.
  EXPECT_EQ(ADDSTRINGTOTABLE(std::string_view("a\0z", 3), d), 1);
  EXPECT_EQ(FindStringInTable(std::string_view("A\0", 2), d), 2);
  EXPECT_EQ(ADDSTRINGTOTABLE(std::string_view("\0a", 2), d), 0);
  // Enough names to grow the table and its hash several times.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(ADDSTRINGTOTABLE("n" + std::to_string(i), d), 3 + i);
  // Looks the names up again after all the growth, since an index must stay the same when the
  // table is enlarged.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(FindStringInTable("n" + std::to_string(i), d), 3 + i);
  // Creating a node under a name the table already has must not disturb that name.
  EXPECT_EQ(NodeName(CREATENODE(d, "n7")), "n7");
  EXPECT_EQ(FindStringInTable("n1000", d), -1);
}

// The same answers are wanted on both sides of ten children, so that a change in the way of
// searching cannot change the result. Names repeat in a cycle of five and each child holds its own
// position, which tells the first "x" (0) from the second (3).
TEST(ReloadNodes, ChildByNameAgreesBelowAndAboveTenChildren) {
  for (int count : {9, 10, 30}) {
    Doc doc = new_doc_with_root();
    ReloadNode* root = DocumentRoot(doc.get());
    // Puts a name in the table without any node using it. The lookup of "unused" therefore has to
    // fail among the children, while "never seen" is not in the table at all.
    ADDSTRINGTOTABLE("unused", doc.get());
    for (int i = 0; i < count; ++i) {
      static const char* names[] = {"x", "", "y", "x", "z"};
      SetNodeInteger(AppendChildNode(root, names[i % 5]), i);
    }
    SCOPED_TRACE(count);
    // With duplicates the first child in order wins.
    EXPECT_EQ(NodeInteger(ChildByName(root, "x")), 0);
    EXPECT_EQ(NodeInteger(ChildByName(root, "")), 1);
    EXPECT_EQ(NodeInteger(ChildByName(root, "z")), 4);
    EXPECT_EQ(ChildByName(root, "unused"), nullptr);
    EXPECT_EQ(ChildByName(root, "never seen"), nullptr);
    EXPECT_TRUE(HasChild(root, "y"));
    EXPECT_FALSE(HasChild(root, "X"));
  }
}

// Each round fills a document with values, names and children, then lets its Doc go, so the next
// round may receive the same memory with old contents in it.
TEST(ReloadNodes, NodesOfANewDocumentStartEmptyWhereAFreedOnesLay) {
  // Enough nodes for several of the large chunks a freed document leaves
  // for the next; every one made afterwards must still start blank.
  constexpr int kNodes = 200000;
  for (int round = 0; round < 3; ++round) {
    Doc doc(CreateDocument());
    ReloadNode* root = CREATENODE(doc.get(), "");
    SETROOTNODE(doc.get(), root);
    // Bad nodes are counted and checked once a round, so a failure gives one line instead of up to
    // 200000.
    int bad = 0;
    for (int i = 0; i < kNodes; ++i) {
      ReloadNode* n = CREATENODE(doc.get(), "");
      // The whole condition adds 0 or 1 for a node. It has to run before the node is linked and
      // given a value, as those steps fill the very fields tested here.
      bad += NodeType(n) != NODE_NULL || ChildNodeCount(n) != 0 || FirstChildNode(n) || ParentNode(n) ||
             NodeDocument(n) != doc.get() || NodeName(n) != "";
      ADDCHILD(root, n);
      if (i % 2) SetNodeString(n, "leftover");
      else SetNodeInteger(n, -1);
      ADDCHILD(n, CREATENODE(doc.get(), "inner"));
    }
    EXPECT_EQ(bad, 0) << "round " << round;
  }
}

// First the refusals, on a tree that must come through them unchanged, then moves between parents.
// The later half works under a new root, because replacing the root ends the life of root, a, b
// and a1.
TEST(ReloadNodes, AddChildRefusesLoopsAndTheRootAndMovesNodes) {
  testkit::MessageSinkScope sink;
  Doc doc = new_doc_with_root();
  Doc other = new_doc_with_root();
  ReloadNode* root = DocumentRoot(doc.get());
  ReloadNode* a = AppendChildNode(root, "a");
  ReloadNode* b = AppendChildNode(root, "b");
  ReloadNode* a1 = AppendChildNode(a, "a1");
  // One refused call and the single message it must give. The rows share one tree, so a row that
  // was wrongly carried out would upset those after it.
  struct Case {
    ReloadNode* parent;
    ReloadNode* child;
    const char* text;
  } cases[] = {
      {a, a, "RELOAD.ADDCHILD: creating a loop!"},
      {a1, a, "RELOAD.ADDCHILD: creating a loop!"},
      {a1, root, "RELOAD.ADDCHILD: creating a loop!"},
      {b, root, "RELOAD.ADDCHILD: creating a loop!"},
      {nullptr, a, "RELOAD.ADDCHILD: null parent"},
      {a, nullptr, "RELOAD.ADDCHILD: null node"},
      {DocumentRoot(other.get()), b, "RELOAD.ADDCHILD: node was created in the context of another RELOAD doc"},
  };
  for (const Case& c : cases) {
    sink.clear();
    ADDCHILD(c.parent, c.child);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugScreen, c.text}}));
  }
  ReloadNode* loose = CREATENODE(doc.get(), "loose");
  SETROOTNODE(doc.get(), loose);  // the old tree is freed
  ReloadNode* c = AppendChildNode(loose, "c");
  ReloadNode* d = AppendChildNode(c, "d");
  sink.clear();
  // The new parent lies two levels below the root, so both refusals would fit; the loop is the one
  // reported.
  ADDCHILD(d, loose);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"RELOAD.ADDCHILD: creating a loop!"});
  // This parent is outside the root's tree, so no loop arises and the refusal to move a root is
  // what remains.
  ReloadNode* orphan_root = CREATENODE(other.get(), "x");
  ADDCHILD(orphan_root, DocumentRoot(other.get()));
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "RELOAD.ADDCHILD: can't reparent the root"));

  // Moving keeps both counts and both sibling chains right.
  ReloadNode* e = AppendChildNode(loose, "e");
  ReloadNode* f = AppendChildNode(loose, "f");
  // Takes e out of the middle of its old parent's list: loose goes from c, e, f to c, f, while c
  // goes from d to d, e.
  ADDCHILD(c, e);
  EXPECT_EQ(ChildNodeCount(loose), 2);
  EXPECT_EQ(child_names(loose), (std::vector<std::string>{"c", "f"}));
  EXPECT_EQ(ChildNodeCount(c), 2);
  EXPECT_EQ(child_names(c), (std::vector<std::string>{"d", "e"}));
  EXPECT_EQ(ParentNode(e), c);
  ADDCHILD(c, d);  // to the end of its own parent
  EXPECT_EQ(child_names(c), (std::vector<std::string>{"e", "d"}));
  UnlinkNode(f);
  EXPECT_EQ(ParentNode(f), nullptr);
  EXPECT_EQ(child_names(loose), std::vector<std::string>{"c"});
  // The remaining child has no value. NodeInteger would read it as 0, yet a search for 0 must not
  // match it.
  EXPECT_EQ(FindChildByInteger(loose, 0), nullptr);
}

// Unlinking the first, a middle, the last and the only child keeps the
// list right in both directions.
TEST(ReloadNodes, UnlinkFromEveryPlace) {
  // All five children hold the integer 1, which is what the backwards walk searches for; their
  // names tell them apart.
  Doc doc = new_doc_with_root();
  ReloadNode* root = DocumentRoot(doc.get());
  ReloadNode* n[5];
  for (int i = 0; i < 5; ++i) n[i] = AppendChildInteger(root, "c" + std::to_string(i), 1);
  // Gives the names from last to first, the counterpart of child_names. Each child found is set to
  // 2 so that the next search from the end passes over it.
  auto backwards = [&] {
    // Walks from the end through FindChildByInteger, renumbering what it saw.
    std::vector<std::string> out;
    ReloadNode* c = FindChildByInteger(root, 1, nullptr, true);
    while (c) {
      out.push_back(NodeName(c));
      SetNodeInteger(c, 2);
      c = FindChildByInteger(root, 1, nullptr, true);
    }
    // Puts the 1 back, or a second walk would find nothing.
    for (ReloadNode* k = FirstChildNode(root); k; k = NextSiblingNode(k)) SetNodeInteger(k, 1);
    return out;
  };
  // First, middle and last of five, leaving c1 and c3 to be joined to each other.
  UnlinkNode(n[0]);
  UnlinkNode(n[2]);
  UnlinkNode(n[4]);
  EXPECT_EQ(child_names(root), (std::vector<std::string>{"c1", "c3"}));
  EXPECT_EQ(backwards(), (std::vector<std::string>{"c3", "c1"}));
  EXPECT_EQ(ChildNodeCount(root), 2);
  // A child that is added again goes to the end, giving c1, c3, c0.
  ADDCHILD(root, n[0]);
  EXPECT_EQ(backwards(), (std::vector<std::string>{"c0", "c3", "c1"}));
  // These calls remove the first, then the last, then the only child, after which both ends of the
  // list must be empty.
  UnlinkNode(n[1]);
  UnlinkNode(n[0]);
  UnlinkNode(n[3]);
  EXPECT_EQ(ChildNodeCount(root), 0);
  EXPECT_EQ(FirstChildNode(root), nullptr);
  EXPECT_TRUE(backwards().empty());
  // Unlinking kept the node and its value, so n[4] still holds 1 and is found.
  ADDCHILD(root, n[4]);
  EXPECT_EQ(backwards(), std::vector<std::string>{"c4"});
  EXPECT_EQ(NextSiblingNode(n[4]), nullptr);
  // Freeing the only child has to clear the parent's list as unlinking does; otherwise the next
  // node added would be tied to freed memory.
  FREENODE(n[4]);
  ADDCHILD(root, n[2]);
  EXPECT_EQ(child_names(root), std::vector<std::string>{"c2"});
}

// Setting the present root again must keep it and its children, not free the tree that is being
// installed. A refused call leaves the old root in place, and freeing the root node leaves the
// document without one.
TEST(ReloadNodes, SetRootNode) {
  testkit::MessageSinkScope sink;
  Doc doc = new_doc_with_root();
  Doc other(CreateDocument());
  ReloadNode* root = DocumentRoot(doc.get());
  AppendChildNode(root, "kid");
  SETROOTNODE(doc.get(), root);
  EXPECT_EQ(DocumentRoot(doc.get()), root);
  EXPECT_EQ(ChildNodeCount(root), 1);
  SETROOTNODE(nullptr, root);
  SETROOTNODE(doc.get(), nullptr);
  // A node that hangs under a parent cannot become root, even in its own document.
  SETROOTNODE(doc.get(), FirstChildNode(root));
  SETROOTNODE(doc.get(), CREATENODE(other.get(), "x"));
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                              "RELOAD.SETROOTNODE: null doc",
                              "RELOAD.SETROOTNODE: null node",
                              "RELOAD.SETROOTNODE: has parent",
                              "RELOAD.SETROOTNODE: node was created in the context of another RELOAD doc",
                          }));
  EXPECT_EQ(DocumentRoot(doc.get()), root);
  ReloadNode* fresh = CREATENODE(doc.get(), "fresh");
  SETROOTNODE(doc.get(), fresh);
  EXPECT_EQ(DocumentRoot(doc.get()), fresh);
  // The document must forget a root that is freed directly, or it would go on handing out a dead
  // pointer.
  FREENODE(fresh);
  EXPECT_EQ(DocumentRoot(doc.get()), nullptr);
}

// Null arguments are handled in two ways: the calls that make, free or mark nodes report a
// message, while the others return a neutral value and stay silent. The texts are compared in call
// order, so a new call here needs its message at the same place in the list.
TEST(ReloadNodes, RefusalsOfMissingArguments) {
  testkit::MessageSinkScope sink;
  EXPECT_EQ(CREATENODE(nullptr, "a"), nullptr);
  FREENODE(nullptr);
  FREECHILDREN(nullptr);
  EXPECT_EQ(MARKPROVISIONAL(nullptr), nullptr);
  EXPECT_EQ(CLONENODETREE(nullptr), nullptr);
  for (const auto& m : sink.messages()) EXPECT_EQ(m.level, ErrorLevel::BugScreen);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                              "RELOAD.CREATENODE: no doc",
                              "RELOAD.FREENODE: ptr already null",
                              "RELOAD.FREECHILDREN: ptr already null",
                              "RELOAD.MARKPROVISIONAL: null node ptr",
                              "RELOAD.CLONENODETREE: null node ptr",
                          }));
  sink.clear();
  // Getters and the appenders answer neutrally without a word.
  EXPECT_EQ(AppendChildNode(nullptr, "a"), nullptr);
  EXPECT_EQ(SetChildInteger(nullptr, "a", 1), nullptr);
  EXPECT_EQ(NodeType(nullptr), NODE_NULL);
  EXPECT_EQ(NodeName(nullptr), "");
  EXPECT_EQ(NodeInteger(nullptr), 0);
  EXPECT_EQ(NodeValueString(nullptr), "");
  // Child getters hand back the caller's default when there is no parent, the same as for a
  // missing child.
  EXPECT_EQ(ChildInteger(nullptr, "a", 7), 7);
  EXPECT_EQ(ChildString(nullptr, "a", "d"), "d");
  EXPECT_EQ(DocumentRoot(nullptr), nullptr);
  EXPECT_TRUE(sink.empty());
}

TEST(ReloadValues, Conversions) {
  Doc doc = new_doc_with_root();
  ReloadNode* n = AppendChildNode(DocumentRoot(doc.get()), "v");
  // A float with its integer and text readings. Halves go to the even neighbour (2.5 to 2, 3.5 to
  // 4), a value too large stops at INT64_MAX, and NaN reads as 0.
  struct FloatCase {
    double value;
    std::int64_t integer;
    const char* text;
  } floats[] = {
      {2.5, 2, "2.5"}, {3.5, 4, "3.5"}, {-2.5, -2, "-2.5"}, {0.1, 0, "0.1"},
      {1.0 / 3, 0, "0.3333333333333333"}, {1e300, INT64_MAX, "1e+300"}, {NAN, 0, "nan"},
  };
  for (const FloatCase& c : floats) {
    SetNodeFloat(n, c.value);
    EXPECT_EQ(NodeInteger(n), c.integer) << c.text;
    EXPECT_EQ(NodeValueString(n), c.text);
  }
  // A text with its integer and float readings. Leading blanks are skipped and reading stops where
  // the number ends, which differs by type: "+3.75e1x" is 3 as an integer but 37.5 as a float. The
  // integer reading wraps to 32 bits, so 2147483648 comes out negative while the float keeps it.
  struct StringCase {
    const char* text;
    std::int64_t integer;
    double number;
  } strings[] = {
      {"42abc", 42, 42}, {" -7", -7, -7}, {"abc", 0, 0}, {"", 0, 0}, {"+3.75e1x", 3, 37.5},
      {"2147483648", -2147483648LL, 2147483648.0}, {"\t-0.5", 0, -0.5},
  };
  for (const StringCase& c : strings) {
    SetNodeString(n, c.text);
    EXPECT_EQ(NodeType(n), NODE_STRING);
    EXPECT_EQ(NodeInteger(n), c.integer) << c.text;
    EXPECT_EQ(NodeFloat(n), c.number) << c.text;
  }
  SetNodeInteger(n, -5);
  EXPECT_EQ(NodeValueString(n), "-5");
  EXPECT_EQ(NodeFloat(n), -5.0);
  // Reading a number as text does not turn the node into a string, so there are no stored bytes to
  // point at.
  EXPECT_EQ(NodeZString(n), nullptr);
  EXPECT_EQ(NodeZStringSize(n), 0);
  SetNodeNull(n);
  EXPECT_EQ(NodeType(n), NODE_NULL);
  EXPECT_EQ(NodeValueString(n), "");
  EXPECT_EQ(NodeInteger(n), 0);
}

// Strings carry their own length, so zero bytes inside them count, and one more zero follows the
// last byte. Each resize returns the pointer to use from then on.
TEST(ReloadValues, StringsKeepZeroBytesAndResize) {
  Doc doc = new_doc_with_root();
  ReloadNode* n = AppendChildNode(DocumentRoot(doc.get()), "s");
  SetNodeZString(n, "a\0b", 3);
  EXPECT_EQ(NodeZStringSize(n), 3);
  EXPECT_EQ(NodeValueString(n), std::string("a\0b", 3));
  EXPECT_EQ(NodeZString(n)[3], 0);
  EXPECT_EQ(NodeInteger(n), 0);  // the text ends at the first 0 byte
  // The source lies inside the buffer being replaced, so the bytes must be taken over before that
  // buffer is released or overwritten.
  SetNodeZString(n, NodeZString(n) + 2, 1);  // from its own bytes
  EXPECT_EQ(NodeValueString(n), "b");
  // A null source with a length gives that many zero bytes.
  SetNodeZString(n, nullptr, 4);
  EXPECT_EQ(NodeValueString(n), std::string(4, '\0'));
  SetNodeString(n, "hello");
  char* p = ResizeNodeZString(n, 800);  // past the arena's small blocks
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 5), "hello");
  // Covers the 795 bytes added after "hello" and the closing zero at index 800.
  for (int i = 5; i <= 800; ++i) ASSERT_EQ(p[i], 0) << i;
  p = ResizeNodeZString(n, 2);
  EXPECT_EQ(NodeValueString(n), "he");
  EXPECT_EQ(p[2], 0);
  SetNodeEmptyString(n);
  EXPECT_EQ(NodeType(n), NODE_STRING);
  EXPECT_EQ(NodeZStringSize(n), 0);
  SetNodeInteger(n, 1);
  // Only a string can be resized; an integer node gives null and keeps its value.
  EXPECT_EQ(ResizeNodeZString(n, 4), nullptr);
  EXPECT_EQ(NodeInteger(n), 1);
}

// The SetChild calls reuse a child of that name, while the AppendChild calls add another even if
// the name is taken. That is why "hp" appears twice, and the getters read the first of the two.
TEST(ReloadValues, ChildShortcutsCreateOnceAndConvert) {
  Doc doc = new_doc_with_root();
  ReloadNode* root = DocumentRoot(doc.get());
  SetChildInteger(root, "hp", 10);
  SetChildInteger(root, "hp", 12);
  SetChildString(root, "name", "Bob");
  SetChildFloat(root, "speed", 1.5);
  SetChildNull(root, "flag");
  AppendChildInteger(root, "hp", 99);
  EXPECT_EQ(child_names(root), (std::vector<std::string>{"hp", "name", "speed", "flag", "hp"}));
  EXPECT_EQ(ChildInteger(root, "hp"), 12);
  EXPECT_EQ(ChildString(root, "hp"), "12");
  EXPECT_EQ(ChildFloat(root, "speed"), 1.5);
  // 1.5 goes to the even neighbour, 2.
  EXPECT_EQ(ChildInteger(root, "speed"), 2);
  EXPECT_EQ(ChildString(root, "missing", "dflt"), "dflt");
  EXPECT_TRUE(ChildBool(root, "hp"));
  // The child exists, so its null value counts as false and the default is not used. The default
  // serves a missing child, as in the next check.
  EXPECT_FALSE(ChildBool(root, "flag", true));
  EXPECT_TRUE(ChildBool(root, "missing", true));
  EXPECT_EQ(NodeInteger(FindChildByInteger(root, 99, "hp")), 99);
  // Searching from the end meets the later "hp" first, but it holds 99, so the search goes on to
  // the first one.
  EXPECT_EQ(FindChildByInteger(root, 12, "hp", true), ChildByName(root, "hp"));
  EXPECT_EQ(FindChildByInteger(root, 12, "name"), nullptr);
  // This child is last, so the search from the end would stop at it if the text "12" counted as
  // the integer 12.
  AppendChildString(root, "num", "12");
  EXPECT_EQ(FindChildByInteger(root, 12, nullptr, true), ChildByName(root, "hp"));  // strings never match
}

// A provisional node goes if it has no children when the prune reaches it. Shell still has inner
// at that moment and is kept, although inner itself is then removed and shell ends up empty.
TEST(ReloadNodes, PruneProvisionalNodes) {
  Doc doc = new_doc_with_root();
  ReloadNode* root = DocumentRoot(doc.get());
  MARKPROVISIONAL(AppendChildNode(root, "empty"));
  ReloadNode* holder = MARKPROVISIONAL(AppendChildNode(root, "holder"));
  AppendChildInteger(holder, "kept", 1);
  ReloadNode* shell = MARKPROVISIONAL(AppendChildNode(root, "shell"));
  MARKPROVISIONAL(AppendChildNode(shell, "inner"));
  AppendChildNode(root, "plain");
  PruneProvisionalNodes(root);
  EXPECT_EQ(child_names(root), (std::vector<std::string>{"holder", "shell", "plain"}));
  EXPECT_EQ(ChildNodeCount(shell), 0);
  // No longer provisional: a second prune keeps them.
  PruneProvisionalNodes(root);
  EXPECT_EQ(child_names(root), (std::vector<std::string>{"holder", "shell", "plain"}));
}

// Builds a chain 200000 levels deep with a leaf at each level. Freeing with one call frame per
// level could exhaust the stack, so the walk has to manage without recursion.
TEST(ReloadNodes, FreeingAVeryDeepTreeDoesNotRecurse) {
  Doc doc = new_doc_with_root();
  ReloadNode* root = DocumentRoot(doc.get());
  ReloadNode* top = AppendChildNode(root, "chain");
  ReloadNode* n = top;
  for (int i = 0; i < 200000; ++i) {
    n = AppendChildNode(n, "link");
    SetNodeString(n, "some text");
    AppendChildInteger(n, "leaf", i);
  }
  FREECHILDREN(top);
  EXPECT_EQ(ChildNodeCount(top), 0);
  EXPECT_EQ(FirstChildNode(top), nullptr);
  FREENODE(top);
  EXPECT_EQ(ChildNodeCount(root), 0);
}

// A copy in another document must not lean on the source's name table: its names are entered in
// the target's own table. The tree includes an unnamed child and a string with a zero byte, which
// are easily lost in copying.
TEST(ReloadNodes, CloneIntoAnotherDocument) {
  Doc doc = new_doc_with_root();
  ReloadNode* root = DocumentRoot(doc.get());
  SetChildInteger(root, "i", -3);
  SetChildFloat(root, "f", 0.25);
  SetChildString(root, "s", std::string("x\0y", 3));
  ReloadNode* sub = AppendChildNode(root, "sub");
  AppendChildNode(sub, "");
  Doc other(CreateDocument());
  ReloadNode* copy = CLONENODETREE(root, other.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(NodeDocument(copy), other.get());
  EXPECT_EQ(ParentNode(copy), nullptr);
  EXPECT_TRUE(EXT::CompareNodes(root, copy, true, true));
  // At least 1 means the name was really entered, as -1 is not found and 0 is the empty name.
  EXPECT_GE(FindStringInTable("sub", other.get()), 1);
  // Without a target the copy stays in the document of its source.
  ReloadNode* same_doc = CLONENODETREE(sub);
  EXPECT_EQ(NodeDocument(same_doc), doc.get());
  EXPECT_EQ(ChildNodeCount(same_doc), 1);
}

// Codes are tied to names in the document, so nodes made before the registration get theirs too.
// The steps build on each other: the codes expected after each call depend on the tables and
// groups registered before it.
TEST(ReloadNameCodes, RegisterAndSwitchGroups) {
  Doc doc = new_doc_with_root();
  ReloadNode* root = DocumentRoot(doc.get());
  ReloadNode* hp = AppendChildNode(root, "hp");
  ReloadNode* other = AppendChildNode(root, "other");
  const NameCodeEntry table[] = {
      {1, NameHash("hp"), "hp"}, {2, NameHash("mp"), "mp"}, {3, NameHash("hp"), "hp"}};
  RegisterNameCodes(doc.get(), table, 0, 2, 100, 3);
  EXPECT_EQ(NodeNameCode(hp), 3);  // the later row wins
  EXPECT_EQ(NodeNameCode(other), 0);
  ReloadNode* mp = AppendChildNode(root, "mp");  // entered by the registration
  EXPECT_EQ(NodeNameCode(mp), 2);
  // Names entered later have code 0 while the map's spare room lasts.
  EXPECT_EQ(NodeNameCode(AppendChildNode(root, "later")), 0);
  // Five more names go past the spare room, and the last of them reads 999999 instead of 0.
  ReloadNode* last = nullptr;
  for (int i = 0; i < 5; ++i) last = AppendChildNode(root, "later" + std::to_string(i));
  EXPECT_EQ(NodeNameCode(last), 999999);

  // The same table number again in the same group: nothing changes.
  const NameCodeEntry renumbered[] = {{7, NameHash("hp"), "hp"}};
  // Taken up, this row would change hp from 3 to 7.
  RegisterNameCodes(doc.get(), renumbered, 0, 2, 100, 1);
  EXPECT_EQ(NodeNameCode(hp), 3);
  // Another table of the group adds its codes.
  const NameCodeEntry second[] = {{9, NameHash("other"), "other"}};
  RegisterNameCodes(doc.get(), second, 9, 2, 100, 1);
  EXPECT_EQ(NodeNameCode(other), 9);
  EXPECT_EQ(NodeNameCode(hp), 3);
  // A new group forgets the old codes.
  RegisterNameCodes(doc.get(), renumbered, 0, 2, 200, 1);
  EXPECT_EQ(NodeNameCode(hp), 7);
  EXPECT_EQ(NodeNameCode(other), 0);
  EXPECT_EQ(NodeNameCode(mp), 0);

  testkit::MessageSinkScope sink;
  // Table number 16 is refused with one message and its code for "other" is not entered.
  RegisterNameCodes(doc.get(), second, 16, 2, 200, 1);
  EXPECT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(NodeNameCode(other), 0);
}

// A stamp lets a caller keep what it found in a document for as long as
// the document is unchanged; every kind of change must move it.
TEST(ReloadStamps, EveryChangeMovesTheStampAndReadsDoNot) {
  Doc doc = new_doc_with_root();
  ReloadNode* root = DocumentRoot(doc.get());
  ReloadNode* a = AppendChildInteger(root, "a", 1);
  ReloadNode* b = AppendChildString(root, "b", "text");
  ReloadNode* c = AppendChildNode(root, "c");
  AppendChildNode(c, "d");
  // A change and its name for failure messages. The closures hold the node variables by reference
  // and run in order on one tree: "add child" puts back what "unlink" took out, and "new root"
  // looks a, b and c up again because the old nodes die with the old tree.
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"append", [&] { AppendChildNode(c, "e"); }},
      {"integer", [&] { SetNodeInteger(a, 2); }},
      {"float", [&] { SetNodeFloat(a, 2.5); }},
      {"null", [&] { SetNodeNull(a); }},
      {"string", [&] { SetNodeString(a, "x"); }},
      {"resize", [&] { ResizeNodeZString(b, 9); }},
      {"set child", [&] { SetChildInteger(root, "a", 7); }},
      {"unlink", [&] { UnlinkNode(c); }},
      {"add child", [&] { ADDCHILD(root, c); }},
      {"free children", [&] { FREECHILDREN(c); }},
      {"free node", [&] { FREENODE(AppendChildNode(root, "f")); }},
      {"prune", [&] { MARKPROVISIONAL(AppendChildNode(root, "p")); PruneProvisionalNodes(root); }},
      {"new root", [&] { SETROOTNODE(doc.get(), CLONENODETREE(root)); root = DocumentRoot(doc.get()); a = ChildByName(root, "a"); b = ChildByName(root, "b"); c = ChildByName(root, "c"); }},
  };
  for (const Case& k : cases) {
    // Taken afresh for each case, so one change cannot hide that the next left the stamp alone.
    DocumentStamp before = StampOf(doc.get());
    // Reads leave it alone.
    ChildByName(root, "c");
    FindChildByInteger(root, 1);
    NodeValueString(a);
    EXPECT_EQ(StampOf(doc.get()), before) << k.what;
    k.change();
    EXPECT_NE(StampOf(doc.get()), before) << k.what;
  }
}

// Each document is gone before the next is made, so a later one may sit at the same address. The
// serial must still differ, or a stamp kept from the old document could match the new one.
TEST(ReloadStamps, NoTwoDocumentsShareASerial) {
  std::vector<std::uint64_t> serials;
  for (int i = 0; i < 50; ++i) {
    Doc doc = new_doc_with_root();
    serials.push_back(StampOf(doc.get()).serial);
  }
  std::sort(serials.begin(), serials.end());
  // After sorting, equal serials would stand next to each other.
  EXPECT_EQ(std::adjacent_find(serials.begin(), serials.end()), serials.end());
  EXPECT_NE(serials.front(), StampOf(nullptr).serial);
}

}  // namespace
