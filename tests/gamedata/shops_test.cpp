/*
 * Converts the fixed-width shop records of a small made-up game into a node tree and compares that
 * tree as indented text. ShopGame writes the two record files, load_shop_stuff reads them into a
 * stuff_list node, and dump turns the result into lines. The files must be written before the list
 * is loaded.
 */
#include "gamedata/shops.h"

#include <gtest/gtest.h>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/recordfiles.h"
#include "storage/reload.h"

namespace {

using namespace RELOAD;

// One line per node, two spaces a level: "name" or "name=value".
void dump(ReloadNode* node, int depth, std::string& out) {
  out += std::string(2 * depth, ' ') + NodeName(node);
  // Type 0 is a node without a value, so "infinite" prints bare while an empty name still prints
  // as "name=".
  if (NodeType(node) != 0) out += "=" + NodeValueString(node);
  out += "\n";
  for (ReloadNode* c = FirstChildNode(node); c; c = NextSiblingNode(c)) dump(c, depth + 1, out);
}

struct ShopGame : gdtest::GameScope {
  // 84 bytes are the 42 words that entry() and write_shop() lay out; with another size the records
  // would be read from the wrong places.
  ShopGame() { SETBINSIZE(binSTF, 84); }
  // Shop 1's last index and its entries (42 words each, shop 0 all zero).
  void write_shop(int last, std::vector<std::vector<int>> entries) {
    // Two shops of 20 words each, so word 16 of shop 1 is at 20 + 16 = 36.
    std::vector<int> sho(40, 0);
    sho[20 + 16] = last;
    ASSERT_TRUE(testkit::write_file(file("t.sho"), gdtest::words(sho)));
    // A shop owns 50 entries, so shop 1's first entry is record 50.
    std::vector<int> stf(50 * 42, 0);
    for (auto& e : entries) {
      e.resize(42, 0);
      stf.insert(stf.end(), e.begin(), e.end());
    }
    ASSERT_TRUE(testkit::write_file(file("t.stf"), gdtest::words(stf)));
  }
  std::string stuff(int shop) {
    DocPtr doc(CreateDocument());
    ReloadNode* root = CREATENODE(doc.get(), "stuff_list");
    SETROOTNODE(doc.get(), root);
    load_shop_stuff(shop, root);
    std::string out;
    for (ReloadNode* c = FirstChildNode(root); c; c = NextSiblingNode(c)) dump(c, 0, out);
    return out;
  }
};

// The name is stored as a length word and one character per word. The pairs are applied last and
// may overwrite it; their indexes must stay within 0 to 41.
std::vector<int> entry(std::vector<std::pair<int, int>> words, const std::string& name = "") {
  std::vector<int> w(42, 0);
  w[0] = static_cast<int>(name.size());
  for (std::size_t i = 0; i < name.size(); i++) w[1 + i] = static_cast<unsigned char>(name[i]);
  for (auto [at, v] : words) w[at] = v;
  return w;
}

// Traded items are stored plus one and their counts minus one: words 25 = 6 and 30 = 1 give trade
// 5, count 2. Stock -1 means infinite, -2 writes no stock node and 0 or more is the amount. Word
// 37 is the stock index plus one, and 0 takes the entry's own position, hence 2 for the third
// entry.
TEST(Shops, StuffListAsTheLayoutDescribesIt) {
  ShopGame game;
  game.write_shop(3, {
      entry({{18, 4}, {19, -1}, {20, 7}, {21, -8}, {22, 9}, {23, -10}, {24, 150}, {25, 6}, {30, 1},
             {35, 1}, {36, 0}, {28, 3}, {29, 4}, {26, 1}},
            "Potion"),
      entry({{17, 1}, {18, 2}, {19, -2}, {26, -1}, {24, 500}, {31, 9}, {32, 2}, {37, 3}}, "Knight"),
      entry({{17, 1}, {18, 3}, {19, 0}, {26, 12}}),
      entry({{18, 8}, {19, 5}, {26, 4}, {37, 1}}),
  });
  EXPECT_EQ(game.stuff(1),
            "stuff_slot=0\n"
            "  item=4\n  buy\n    require_tag=7\n    set_tag=9\n    price=150\n"
            "    trade=5\n      count=2\n    trade=0\n      count=1\n"
            "  sell\n    require_tag=-8\n    set_tag=-10\n    trade=2\n      count=5\n    sell_type=acquire\n"
            "  name=Potion\n  infinite\n  stockidx=0\n"
            "stuff_slot=1\n"
            "  hero=2\n  hire\n    require_tag=0\n    set_tag=0\n    price=500\n    trade=8\n      count=3\n"
            "  name=Knight\n  stockidx=2\n"
            "stuff_slot=2\n"
            "  hero=3\n  level=12\n  hire\n    require_tag=0\n    set_tag=0\n    price=0\n"
            "  name=\n  stock=0\n  stockidx=2\n"
            "stuff_slot=3\n"
            "  item=8\n  buy\n    require_tag=0\n    set_tag=0\n    price=0\n"
            "  sell\n    require_tag=0\n    set_tag=0\n"
            "  name=\n  stock=5\n  stockidx=0\n");
  EXPECT_TRUE(game.sink.empty());
}

// The last index is inclusive and capped at 50 slots: 0 gives one slot, 70 gives 50. Slots are
// listed even where the file has no entry for them.
TEST(Shops, LastIndexBoundsTheList) {
  struct Case {
    int last;
    int slots;
  };
  for (Case c : {Case{-1, 0}, Case{0, 1}, Case{49, 50}, Case{70, 50}}) {
    ShopGame game;
    game.write_shop(c.last, {entry({{18, 1}, {19, -1}}, "A")});
    std::string out = game.stuff(1);
    int slots = 0;
    // Stepping one character past each match keeps the search from finding it again.
    for (std::size_t at = 0; (at = out.find("stuff_slot=", at)) != std::string::npos; at++) slots++;
    EXPECT_EQ(slots, c.slots) << c.last;
    if (c.slots) {
      EXPECT_EQ(out.substr(0, out.find("stockidx")), "stuff_slot=0\n  item=1\n  buy\n    require_tag=0\n    "
                                                      "set_tag=0\n    price=0\n  sell\n    require_tag=0\n    "
                                                      "set_tag=0\n    sell_type=normal\n  name=A\n  infinite\n  ");
    }
  }
}

TEST(Shops, AFilledListIsWarnedAboutAndAppendedTo) {
  ShopGame game;
  game.write_shop(0, {entry({}, "B")});
  DocPtr doc(CreateDocument());
  ReloadNode* root = CREATENODE(doc.get(), "stuff_list");
  SETROOTNODE(doc.get(), root);
  AppendChildNode(root, "old");
  load_shop_stuff(1, root);
  // The old child stays and the shop's one slot joins it; the warning does not stop the load.
  EXPECT_EQ(ChildNodeCount(root), 2);
  EXPECT_EQ(game.sink.texts(), std::vector<std::string>{"WARNING: load_shop_stuff, stuff_list node should start empty"});
}

}  // namespace
