// RELOAD nodes: creating, linking, freeing and navigating.
#include <cstring>

#include "core/messages.h"
#include "storage/reload_internal.h"

namespace RELOAD {

namespace {

// A null name matches every node, so the navigators below use one loop for filtered and unfiltered
// walks.
bool name_is(const ReloadNode* node, const char* name) { return !name || node_name_view(node) == name; }

void release_string(ReloadNode* node) {
  if (node->type == NODE_STRING) {
    // The arena is given the size back, text plus terminator, so str_len must still match the
    // allocation at this point.
    node->doc->arena.release(node->str, static_cast<std::size_t>(node->str_len) + 1);
    node->str = nullptr;
    node->str_len = 0;
  }
}

void release_node(ReloadNode* node) {
  release_string(node);
  // Freeing the root leaves the document without one, which SerializeBin checks for again after
  // pruning. The node itself goes last because its doc pointer is needed until then.
  if (node->doc->root == node) node->doc->root = nullptr;
  node->doc->arena.release(node, sizeof(ReloadNode));
}

// Frees every descendant of top without recursing, so that no depth of
// tree can exhaust the stack. top is left with no children.
void free_descendants(ReloadNode* top) {
  // The walk goes down to a leaf, frees it, then moves to its sibling or back up. If top holds A
  // and B, and A holds C, the order is C, A, B.
  ReloadNode* node = top->first_child;
  while (node) {
    if (node->first_child) {
      node = node->first_child;
      continue;
    }
    // node is a leaf and the first child of its parent.
    ReloadNode* parent = node->parent;
    ReloadNode* next = node->next_sibling;
    // Once this becomes null the parent counts as a leaf itself and is freed when the walk returns
    // to it. Its child_count and back links are not kept up, since it is about to go.
    parent->first_child = next;
    release_node(node);
    node = next ? next : (parent == top ? nullptr : parent);
  }
  top->first_child = nullptr;
  top->child_count = 0;
  // Without this a later ensure_children could still take the node for one whose children wait in
  // the file.
  top->flags &= ~NODE_CHILDREN_UNLOADED;
  note_change(top->doc);
  note_change(top->doc);
}

}  // namespace

// The new node belongs to doc but has no parent and is not its root. The caller has to link it
// with ADDCHILD or release it with FREENODE.
ReloadNode* CREATENODE(ReloadDocument* doc, std::string_view name) {
  if (!doc) {
    bug("RELOAD.CREATENODE: no doc");
    return nullptr;
  }
  ReloadNode* node = new_node(doc);
  if (!node) {
    bug("RELOAD.CREATENODE: out of memory");
    return nullptr;
  }
  node->name_index = ADDSTRINGTOTABLE(name, doc);
  return node;
}

// A null node becomes a null doc, which CREATENODE reports.
ReloadNode* CreateNodeInDocOf(const ReloadNode* node, std::string_view name) {
  return CREATENODE(node ? node->doc : nullptr, name);
}

ReloadNode* AppendChildNode(ReloadNode* parent, std::string_view name) {
  if (!parent) return nullptr;
  // Children still in the file are loaded first, so that the new child lands behind them.
  ensure_children(parent);
  ReloadNode* child = CREATENODE(parent->doc, name);
  if (child) {
    link_last(parent, child);
    note_change(parent->doc);
  }
  return child;
}

// If no child could be made, the setter ignores the null and the caller gets null back. The other
// append and set shortcuts work the same way.
ReloadNode* AppendChildString(ReloadNode* parent, std::string_view name, std::string_view text) {
  ReloadNode* child = AppendChildNode(parent, name);
  SetNodeString(child, text);
  return child;
}

ReloadNode* AppendChildInteger(ReloadNode* parent, std::string_view name, std::int64_t value) {
  ReloadNode* child = AppendChildNode(parent, name);
  SetNodeInteger(child, value);
  return child;
}

// With several children of that name the first is used; one is appended only when there is none.
ReloadNode* GetOrCreateChild(ReloadNode* parent, std::string_view name) {
  if (!parent) return nullptr;
  ReloadNode* child = ChildByName(parent, name);
  return child ? child : AppendChildNode(parent, name);
}

ReloadNode* SetChildNull(ReloadNode* parent, std::string_view name) {
  ReloadNode* child = GetOrCreateChild(parent, name);
  SetNodeNull(child);
  return child;
}

ReloadNode* SetChildString(ReloadNode* parent, std::string_view name, std::string_view text) {
  ReloadNode* child = GetOrCreateChild(parent, name);
  SetNodeString(child, text);
  return child;
}

ReloadNode* SetChildFloat(ReloadNode* parent, std::string_view name, double value) {
  ReloadNode* child = GetOrCreateChild(parent, name);
  SetNodeFloat(child, value);
  return child;
}

ReloadNode* SetChildInteger(ReloadNode* parent, std::string_view name, std::int64_t value) {
  ReloadNode* child = GetOrCreateChild(parent, name);
  SetNodeInteger(child, value);
  return child;
}

// Copies value and descendants into doc, or into the node's own document when doc is null. The
// copy is returned unlinked, and a provisional mark is not carried over. It recurses once per
// level of the tree.
ReloadNode* CLONENODETREE(ReloadNode* node, ReloadDocument* doc) {
  if (!node) {
    bug("RELOAD.CLONENODETREE: null node ptr");
    return nullptr;
  }
  if (!doc) doc = node->doc;
  // The name is passed as text, not as an index, because name indices belong to one document's
  // table.
  ReloadNode* copy = CREATENODE(doc, node_name_view(node));
  if (!copy) return nullptr;
  switch (node->type) {
    case NODE_INTEGER: SetNodeInteger(copy, NodeInteger(node)); break;
    case NODE_FLOAT: SetNodeFloat(copy, NodeFloat(node)); break;
    // Passing the stored length keeps zero bytes inside the string.
    case NODE_STRING: SetNodeZString(copy, node->str, node->str_len); break;
    default: break;
  }
  for (ReloadNode* child = FirstChildNode(node); child; child = child->next_sibling) {
    ADDCHILD(copy, CLONENODETREE(child, doc));
  }
  return copy;
}

void ADDCHILD(ReloadNode* parent, ReloadNode* child) {
  if (!parent) return bug("RELOAD.ADDCHILD: null parent");
  if (!child) return bug("RELOAD.ADDCHILD: null node");
  // The climb starts at parent itself, so adding a node to itself is refused as well as adding it
  // below one of its descendants.
  for (ReloadNode* up = parent; up; up = up->parent) {
    if (up == child) return bug("RELOAD.ADDCHILD: creating a loop!");
  }
  if (child->doc->root == child) return bug("RELOAD.ADDCHILD: can't reparent the root");
  // A node may only join a tree of its own document.
  if (child->doc != parent->doc) {
    return bug("RELOAD.ADDCHILD: node was created in the context of another RELOAD doc");
  }
  // This makes ADDCHILD a move: a child that already has a parent leaves it first, and adding it
  // again to the same parent puts it last.
  UnlinkNode(child);
  link_last(parent, child);
  note_change(parent->doc);
}

void UnlinkNode(ReloadNode* node) {
  if (!node || !node->parent) return;
  ReloadNode* parent = node->parent;
  ReloadNode* first = parent->first_child;
  // The first child's prev_sibling points to the last child, while the last child's next_sibling
  // is null. Both branches below have to keep that up.
  ReloadNode* last = first->prev_sibling;
  ReloadNode* next = node->next_sibling;
  if (node == first) {
    parent->first_child = next;
    // The new first child takes over the link to the last. With two children, next is also last
    // and so ends up pointing to itself.
    if (next) next->prev_sibling = last;
  } else {
    ReloadNode* prev = node->prev_sibling;
    prev->next_sibling = next;
    if (next) next->prev_sibling = prev;
    else first->prev_sibling = prev;  // node was the last child
  }
  parent->child_count--;
  node->parent = nullptr;
  node->prev_sibling = nullptr;
  node->next_sibling = nullptr;
  note_change(node->doc);
}

void FREENODE(ReloadNode* node) {
  if (!node) return bug("RELOAD.FREENODE: ptr already null");
  // Descendants go while the node is still linked; UnlinkNode then repairs the parent's list and
  // count before the memory is released.
  free_descendants(node);
  UnlinkNode(node);
  release_node(node);
}

void FREECHILDREN(ReloadNode* node) {
  if (!node) return bug("RELOAD.FREECHILDREN: ptr already null");
  // Children still in the file are forgotten; any linked meanwhile are freed.
  free_descendants(node);
}

ReloadNode* MARKPROVISIONAL(ReloadNode* node) {
  if (!node) {
    bug("RELOAD.MARKPROVISIONAL: null node ptr");
    return nullptr;
  }
  node->flags |= NODE_PROVISIONAL;
  // SerializeBin prunes only when this is set, so a mark made without it would be missed.
  node->doc->has_provisional = true;
  return node;
}

void PruneProvisionalNodes(ReloadNode* node) {
  if (!node) return;
  if (node->flags & NODE_PROVISIONAL) {
    // Decided before descending: a marked node with children loses its mark and stays, even if
    // those children are then pruned. A marked root without children is freed too.
    if (node->child_count == 0) {
      FREENODE(node);
      return;
    }
    node->flags &= ~NODE_PROVISIONAL;
  }
  // Children still in the file were never marked.
  for (ReloadNode* child = node->first_child; child;) {
    // Fetched first, since the call may free child.
    ReloadNode* next = child->next_sibling;
    PruneProvisionalNodes(child);
    child = next;
  }
}

ReloadNode* ParentNode(const ReloadNode* node) { return node ? node->parent : nullptr; }
ReloadDocument* NodeDocument(const ReloadNode* node) { return node ? node->doc : nullptr; }
int ChildNodeCount(const ReloadNode* node) { return node ? node->child_count : 0; }

ReloadNode* FirstChildNode(ReloadNode* node, const char* name) {
  if (!node) return nullptr;
  // Looking at children can therefore read them from the file, which is why this takes a non-const
  // node.
  ensure_children(node);
  ReloadNode* child = node->first_child;
  while (child && !name_is(child, name)) child = child->next_sibling;
  return child;
}

ReloadNode* NextSiblingNode(const ReloadNode* node, const char* name) {
  if (!node) return nullptr;
  ReloadNode* next = node->next_sibling;
  while (next && !name_is(next, name)) next = next->next_sibling;
  return next;
}

// Finds the first child of that name. The name is cut at its first zero byte before comparing.
ReloadNode* ChildByName(ReloadNode* parent, std::string_view name) {
  if (!parent) return nullptr;
  ensure_children(parent);
  std::size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  // A short list is compared by text. From 10 children on, the name is looked up once in the
  // document's table and only indices are compared.
  if (parent->child_count < 10) {
    for (ReloadNode* child = parent->first_child; child; child = child->next_sibling) {
      if (node_name_view(child) == name) return child;
    }
    return nullptr;
  }
  int index = FindStringInTable(name, parent->doc);
  // A name the table doesn't hold can't belong to any child, so the list needs no walk.
  if (index < 0) return nullptr;
  for (ReloadNode* child = parent->first_child; child; child = child->next_sibling) {
    if (child->name_index == index) return child;
  }
  return nullptr;
}

bool HasChild(ReloadNode* parent, std::string_view name) { return ChildByName(parent, name) != nullptr; }

// Only integer nodes match: a string node holding "5" is not found for 5. With several matches,
// backwards decides whether the last or the first is returned.
ReloadNode* FindChildByInteger(ReloadNode* parent, std::int64_t value, const char* name, bool backwards) {
  if (!parent) return nullptr;
  ensure_children(parent);
  // prev_sibling of the first child leads round to the last, so the backward walk steps through
  // prev_sibling_of instead of reading the field.
  for (ReloadNode* child = backwards ? last_child_of(parent) : parent->first_child; child;
       child = backwards ? prev_sibling_of(child) : child->next_sibling) {
    if (child->type == NODE_INTEGER && child->integer == value && name_is(child, name)) return child;
  }
  return nullptr;
}

}  // namespace RELOAD
