// Doubly linked lists whose links live inside the listed items, so an item
// joins or leaves a list without any allocation. An item can carry several
// links at different offsets and so be in several lists at once. The list
// does not own its items.
#pragma once

#include <cstdint>

// Each listed item holds one of these at the list's link_offset (take it
// with offsetof). An item in no list has both pointers null.
struct DListLink {
  void* prev = nullptr;
  void* next = nullptr;
};

struct DList {
  int32_t count = 0;
  void* last = nullptr;
  void* first = nullptr;
  int32_t link_offset = 0;  // bytes from the start of an item to its DListLink
};

void dlist_init(DList& list, int32_t link_offset);
// Inserts item after the existing one, or at the front when after is null.
// The item must be in no list of this link.
void dlist_insert_after(DList& list, void* after, void* item);
// Unlinks the item when it is in the list; an item with a null prev that is
// not the first is taken for one in no list and left alone.
void dlist_remove(DList& list, void* item);
// Exchanges the places of a (in list1) and b (in list2); the lists may
// differ but must share the link offset.
void dlist_swap(DList& list1, void* a, DList& list2, void* b);
