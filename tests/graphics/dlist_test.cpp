/*
 * Tests a doubly linked list whose links live inside the items, found through a byte offset kept
 * in the list. The list holds plain pointers to the first and last item, so the items must outlive
 * it. Most tests set up a Fixture, change the list, then call ids, which walks it forward and
 * checks back links, ends and count on the way.
 */
#include "graphics/dlist.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

struct Item {
  int id = 0;
  DListLink link;
  DListLink other;  // a second list through another link
};

// The offset tells a list which of an item's links is its own. offsetof is only guaranteed for
// standard-layout types, so keep Item free of virtual functions.
constexpr int32_t kLink = offsetof(Item, link);
constexpr int32_t kOther = offsetof(Item, other);

DListLink& link_of(const DList& list, Item& item) {
  return *reinterpret_cast<DListLink*>(reinterpret_cast<char*>(&item) + list.link_offset);
}

// The ids from first to last, after checking that every back link, the ends
// and the count agree with the forward walk.
std::vector<int> ids(const DList& list) {
  std::vector<int> out;
  void* prev = nullptr;
  for (void* at = list.first; at; at = link_of(list, *static_cast<Item*>(at)).next) {
    Item& item = *static_cast<Item*>(at);
    EXPECT_EQ(link_of(list, item).prev, prev) << "back link of " << item.id;
    out.push_back(item.id);
    prev = at;
    // The tests have five items at most, so more than 100 steps means the links run in a circle.
    if (out.size() > 100) break;
  }
  // For an empty list prev is still null, so last must be null too.
  EXPECT_EQ(list.last, prev);
  EXPECT_EQ(list.count, static_cast<int32_t>(out.size()));
  return out;
}

// Holds five items with ids 1 to 5 and links the first n in order; the rest stay unlinked. Don't
// copy one: the copied list would point into the original's items.
struct Fixture {
  Item items[5];
  DList list;
  explicit Fixture(int n, int32_t offset = kLink) {
    dlist_init(list, offset);
    for (int i = 0; i < 5; ++i) items[i].id = i + 1;
    for (int i = 0; i < n; ++i) dlist_insert_after(list, i ? &items[i - 1] : nullptr, &items[i]);
  }
  Item* at(int id) { return &items[id - 1]; }
};

TEST(DList, InsertAtTheFrontOrAfterAnItem) {
  Fixture f(0);
  EXPECT_EQ(f.list.link_offset, kLink);
  dlist_insert_after(f.list, nullptr, f.at(1));
  EXPECT_EQ(f.list.first, f.at(1));
  EXPECT_EQ(f.list.last, f.at(1));
  EXPECT_EQ(ids(f.list), (std::vector<int>{1}));
  dlist_insert_after(f.list, nullptr, f.at(2));
  dlist_insert_after(f.list, f.at(2), f.at(3));
  // Item 1 is last at this point, so this insert must also move the list's end.
  dlist_insert_after(f.list, f.at(1), f.at(4));
  EXPECT_EQ(ids(f.list), (std::vector<int>{2, 3, 1, 4}));
}

TEST(DList, RemoveUnlinksOnlyItemsOfTheList) {
  Fixture f(1);
  // A sole item has null links on both sides, just like one that was never inserted. Null links
  // alone therefore cannot decide whether there is something to remove.
  dlist_remove(f.list, f.at(1));
  EXPECT_EQ(f.list.first, nullptr);
  EXPECT_EQ(f.list.last, nullptr);
  EXPECT_EQ(f.list.count, 0);
  EXPECT_EQ(f.at(1)->link.prev, nullptr);
  EXPECT_EQ(f.at(1)->link.next, nullptr);
  dlist_remove(f.list, f.at(1));
  EXPECT_EQ(f.list.count, 0);

  Fixture g(3);
  dlist_remove(g.list, g.at(5));  // never inserted
  EXPECT_EQ(ids(g.list), (std::vector<int>{1, 2, 3}));
  dlist_remove(g.list, g.at(2));
  EXPECT_EQ(ids(g.list), (std::vector<int>{1, 3}));
  dlist_remove(g.list, g.at(3));
  EXPECT_EQ(ids(g.list), (std::vector<int>{1}));
}

TEST(DList, SwapExchangesTwoItemsOfOneList) {
  struct Case {
    int a, b;
    std::vector<int> result;
  };
  // Neighbours are tried in both orders because their links point at each other, and pairs with 1
  // or 4 also move the ends of the list. Swapping an item with itself changes nothing.
  const Case cases[] = {
      {1, 2, {2, 1, 3, 4}}, {2, 1, {2, 1, 3, 4}}, {2, 3, {1, 3, 2, 4}}, {3, 2, {1, 3, 2, 4}},
      {3, 4, {1, 2, 4, 3}}, {4, 3, {1, 2, 4, 3}}, {1, 4, {4, 2, 3, 1}}, {4, 1, {4, 2, 3, 1}},
      {1, 3, {3, 2, 1, 4}}, {4, 2, {1, 4, 3, 2}}, {2, 2, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Fixture f(4);
    dlist_swap(f.list, f.at(c.a), f.list, f.at(c.b));
    EXPECT_EQ(ids(f.list), c.result) << c.a << " <-> " << c.b;
  }
  Fixture two(2);
  dlist_swap(two.list, two.at(2), two.list, two.at(1));
  EXPECT_EQ(ids(two.list), (std::vector<int>{2, 1}));
}

TEST(DList, SwapAcrossTwoListsOfTheSameLink) {
  Fixture f(0);
  DList other;
  dlist_init(other, kLink);
  dlist_insert_after(f.list, nullptr, f.at(1));
  dlist_insert_after(f.list, f.at(1), f.at(2));
  dlist_insert_after(other, nullptr, f.at(3));
  dlist_insert_after(other, f.at(3), f.at(4));
  // Trades the first item of one list for the last of the other, so each list has a different end
  // to update.
  dlist_swap(f.list, f.at(1), other, f.at(4));
  EXPECT_EQ(ids(f.list), (std::vector<int>{4, 2}));
  EXPECT_EQ(ids(other), (std::vector<int>{3, 1}));
  dlist_swap(f.list, f.at(2), other, f.at(3));
  EXPECT_EQ(ids(f.list), (std::vector<int>{4, 3}));
  EXPECT_EQ(ids(other), (std::vector<int>{2, 1}));
}

TEST(DList, AnItemCanBeInTwoListsThroughTwoLinks) {
  Fixture f(3);
  DList second;
  dlist_init(second, kOther);
  dlist_insert_after(second, nullptr, f.at(3));
  dlist_insert_after(second, f.at(3), f.at(1));
  // Only the links at this list's offset may change; item 3 stays first in the second list.
  dlist_remove(f.list, f.at(3));
  EXPECT_EQ(ids(f.list), (std::vector<int>{1, 2}));
  EXPECT_EQ(ids(second), (std::vector<int>{3, 1}));
}

}  // namespace
