/*
 * Keeps items linked through the DListLink found link_offset bytes into each one, with first, last
 * and count updated on every insertion and removal. dlist_swap is built from those two operations.
 */
#include "graphics/dlist.h"

namespace {

DListLink& link_of(const DList& list, void* item) {
  return *reinterpret_cast<DListLink*>(static_cast<char*>(item) + list.link_offset);
}

}  // namespace

void dlist_init(DList& list, int32_t link_offset) {
  list.count = 0;
  list.last = nullptr;
  list.first = nullptr;
  list.link_offset = link_offset;
}

void dlist_insert_after(DList& list, void* after, void* item) {
  DListLink& link = link_of(list, item);
  link.prev = after;
  if (after) {
    DListLink& before = link_of(list, after);
    link.next = before.next;
    before.next = item;
  } else {
    link.next = list.first;
    list.first = item;
  }
  if (link.next)
    link_of(list, link.next).prev = item;
  else
    list.last = item;
  list.count += 1;
}

void dlist_remove(DList& list, void* item) {
  DListLink& link = link_of(list, item);
  // A sole item has a null prev as well, so first tells it from an unlisted one.
  if (!link.prev && list.first != item) return;
  if (link.next)
    link_of(list, link.next).prev = link.prev;
  else
    list.last = link.prev;
  if (link.prev)
    link_of(list, link.prev).next = link.next;
  else
    list.first = link.next;
  link.prev = nullptr;
  link.next = nullptr;
  list.count -= 1;
}

void dlist_swap(DList& list1, void* a, DList& list2, void* b) {
  if (a == b) return;
  // Saved first, because dlist_remove clears a's links.
  void* a_prev = link_of(list1, a).prev;
  dlist_remove(list1, a);
  // The general route would end by inserting b after itself. Here x, b, a becomes x, a, b.
  if (b == a_prev) {
    // b stood directly before a: a goes directly before b.
    dlist_insert_after(list2, link_of(list2, b).prev, a);
    return;
  }
  dlist_insert_after(list2, b, a);
  dlist_remove(list2, b);
  dlist_insert_after(list1, a_prev, b);
}
