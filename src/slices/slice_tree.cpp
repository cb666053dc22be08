/*
 * Builds and edits the slice tree: slices are made, linked, reordered, cloned, deleted and walked
 * here. Siblings form a doubly linked chain whose two ends and length the parent holds, so each
 * change must keep all of these in step. SetSliceParent unlinks before it appends and refuses
 * cycles, which the upward walks rely on. The root slice, made by init_slices, and the hook table
 * are shared state that reset_slices_state puts back.
 */
#include "slices/slice.h"

#include <new>
#include <utility>

#include "core/debuglog.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/window.h"
#include "slices/planks.h"
#include "slices/slice_draw.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"
#include "slices/slice_motion.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"

namespace {

std::int32_t no_plotslices() { return 0; }
Slice* no_plotslice(std::int32_t) { return nullptr; }
void no_clear(std::int32_t) {}
void no_set_handle(Slice*, std::int32_t) {}
std::string default_codename(std::int32_t code, bool fallback) { return SliceLookupCodename(code, fallback); }

const SliceHooks kDefaultHooks{no_plotslices, no_plotslice, no_clear, no_set_handle, default_codename};
SliceHooks g_hooks = kDefaultHooks;

Slice* g_screen = nullptr;
// Not reset with the library's state: a slice made after a reset must not
// take the serial of one still held somewhere.
std::uint64_t g_last_serial = 0;

XYPair* screen_slice_size() { return g_screen ? &g_screen->Size : nullptr; }

void error5(const std::string& text) { debug_at_errlvl(ErrorLevel::ErrorLine, text); }

// The parent's chain, with the new member at its end.
void append_child(Slice* parent, Slice* sl) {
  // sl must come in unlinked: its NextSibling is not touched, so a leftover link would run on into
  // the old chain.
  if (!parent->FirstChild) parent->FirstChild = sl;
  if (parent->LastChild) {
    parent->LastChild->NextSibling = sl;
    sl->PrevSibling = parent->LastChild;
  }
  parent->LastChild = sl;
  parent->NumChildren++;
  sl->Parent = parent;
}

}  // namespace

constinit const TypeTable type_table_Slice_ptr = pointer_type_table("Slice ptr");
constinit const TypeTable type_table_SliceContext_ptr = pointer_type_table("SliceContext ptr");

void set_slice_hooks(const SliceHooks& hooks) {
  SliceHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &SliceHooks::plotslices_size, &SliceHooks::plotslice_at,
                       &SliceHooks::clear_plotslice, &SliceHooks::set_plotslice_handle,
                       &SliceHooks::lookup_codename);
  g_hooks = h;
}
const SliceHooks& slice_hooks() { return g_hooks; }

void init_slices() {
  if (!g_screen) {
    g_screen = NewSlice(nullptr);
    if (g_screen) g_screen->Size = get_resolution();
  }
  GfxLibHooks h = gfxlib_hooks();
  h.root_slice_size = screen_slice_size;
  set_gfxlib_hooks(h);
  install_slice_popup_seam();
}

Slice* ScreenSlice() { return g_screen; }

void reset_slices_state() {
  // Comes first, while g_hooks still holds the installed table, because deleting may clear table
  // slots through it. It also nulls g_screen, so init_slices can make a new root.
  DeleteSlice(g_screen);
  g_hooks = kDefaultHooks;
  reset_slice_lookup_state();
  reset_slice_draw_state();
  reset_plank_hooks();
  reset_sprite_slice_hooks();
}

void NullSliceDispose(Slice*) {}
void NullSliceClone(Slice*, Slice*) {}
void NullSliceSave(Slice*, ReloadNode*) {}
void NullSliceLoad(Slice*, ReloadNode*) {}

Slice* NewSlice(Slice* parent) {
  Slice* sl = new (std::nothrow) Slice{};
  if (!sl) {
    log_once_at_errlvl(ErrorLevel::ErrorLine, "NewSlice: out of memory");
    return nullptr;
  }
  sl->Serial = ++g_last_serial;
  SetSliceParent(sl, parent);
  sl->SliceType = slSpecial;
  sl->Visible = -1;
  sl->ClampHoriz = 1;
  sl->ClampVert = 1;
  sl->Dispose = NullSliceDispose;
  sl->Clone = NullSliceClone;
  sl->Save = NullSliceSave;
  sl->Load = NullSliceLoad;
  sl->ChildRefresh = DefaultChildRefresh;
  sl->ChildDraw = DefaultChildDraw;
  return sl;
}

// An invalid type is reported and still gives a plain special slice, but without the Protect flag
// that asking for slSpecial sets.
Slice* NewSliceByType(std::int32_t type, Slice* parent, std::int32_t lookup) {
  Slice* sl = nullptr;
  if (type == slSpecial || type == slContainer) {
    sl = NewSlice(parent);
    if (sl && type == slSpecial) sl->Protect = -1;
    if (sl && type == slContainer) sl->SliceType = slContainer;
  } else if (type >= slRectangle && type <= slLine) {
    sl = NewTypedSlice(type, parent);
  } else {
    report_engine_bug("NewSliceByType: type " + std::to_string(type) + " is invalid");
    sl = NewSlice(parent);
  }
  if (sl) sl->Lookup = lookup;
  return sl;
}

void SetSliceParent(Slice* sl, Slice* parent) {
  if (!sl) {
    debug("SetSliceParent null ptr");
    return;
  }
  if (!parent) {
    OrphanSlice(sl);
    return;
  }
  // IsAncestor climbs from the new parent, so a hit means sl lies above it; linking them would
  // close a loop that no climb to the root would leave.
  if (parent == sl || IsAncestor(parent, sl)) {
    error5("Attempted to parent a slice to itself or descendents!");
    return;
  }
  OrphanSlice(sl);
  append_child(parent, sl);
}

void OrphanSlice(Slice* sl) {
  if (!sl) {
    debug("OrphanSlice null ptr");
    return;
  }
  // Joins the neighbours while sl still has its links. Taking A out of A, B, C leaves B with no
  // PrevSibling and makes it FirstChild. The children of sl stay with it.
  if (sl->NextSibling) sl->NextSibling->PrevSibling = sl->PrevSibling;
  if (sl->PrevSibling) sl->PrevSibling->NextSibling = sl->NextSibling;
  if (Slice* par = sl->Parent) {
    if (par->FirstChild == sl) par->FirstChild = sl->NextSibling;
    if (par->LastChild == sl) par->LastChild = sl->PrevSibling;
    par->NumChildren--;
  }
  sl->Parent = nullptr;
  sl->NextSibling = nullptr;
  sl->PrevSibling = nullptr;
}

void InsertSliceBefore(Slice* sibling, Slice* sl) {
  if (!sibling) return debug("InsertSliceBefore: null sl");
  if (!sl) return debug("InsertSliceBefore: null newsl");
  if (sl == sibling || sibling->PrevSibling == sl) return;
  Slice* par = sibling->Parent;
  if (!par) return error5("InsertSliceBefore: Root shouldn't have siblings");
  if (sl == par || IsAncestor(par, sl))
    return error5("InsertSliceBefore: attempted to parent a slice to itself or descendents");
  // Has to precede the new links, as it clears sl's pointers and lowers the old parent's count.
  // Moving A before C in A, B, C first leaves B, C and then gives B, A, C, with the count back at
  // 3.
  if (sl->Parent) OrphanSlice(sl);
  sl->Parent = par;
  if (par->FirstChild == sibling) par->FirstChild = sl;
  sl->PrevSibling = sibling->PrevSibling;
  if (sl->PrevSibling) sl->PrevSibling->NextSibling = sl;
  sl->NextSibling = sibling;
  sibling->PrevSibling = sl;
  par->NumChildren++;
}

void InsertSliceAfter(Slice* sibling, Slice* sl) {
  if (!sibling) return debug("InsertSliceAfter: null sl");
  if (!sl) return debug("InsertSliceAfter: null newsl");
  if (sl == sibling || sibling->NextSibling == sl) return;
  if (!sibling->Parent) return error5("InsertSliceAfter: Root shouldn't have siblings");
  if (sibling->NextSibling) {
    InsertSliceBefore(sibling->NextSibling, sl);
  } else {
    SetSliceParent(sl, sibling->Parent);
  }
}

void SwapSiblingSlices(Slice* a, Slice* b) {
  if (!a || !b || a == b) return;
  if (a->Parent != b->Parent || !a->Parent) return error5("SwapSiblingSlices: slices are not siblings");
  Slice* par = a->Parent;
  // Reordering a flat list needs no special case for adjacent slices. A, B, C, D with B and D
  // swapped is relinked as A, D, C, B.
  std::vector<Slice*> kids(static_cast<std::size_t>(par->NumChildren));
  UnlinkChildren(par, kids);
  for (Slice*& k : kids) {
    if (k == a) {
      k = b;
    } else if (k == b) {
      k = a;
    }
  }
  RELINKCHILDREN(par, kids);
}

// Children beyond the size of out are unlinked but not handed back, and spare entries keep their
// value, so the caller sizes out from NumChildren first.
void UnlinkChildren(Slice* parent, std::vector<Slice*>& out) {
  if (!parent) return debug("UnlinkChildren: null ptr");
  Slice* ch = parent->FirstChild;
  parent->FirstChild = nullptr;
  parent->LastChild = nullptr;
  parent->NumChildren = 0;
  for (std::size_t k = 0; ch; ++k) {
    Slice* next = ch->NextSibling;
    if (k < out.size()) out[k] = ch;
    ch->Parent = nullptr;
    ch->NextSibling = nullptr;
    ch->PrevSibling = nullptr;
    ch = next;
  }
}

void RELINKCHILDREN(Slice* parent, const std::vector<Slice*>& children) {
  if (!parent) return report_engine_bug("RELINKCHILDREN: null ptr");
  // The ends and the count are overwritten, so children still attached would be cut off without
  // being freed. The new ones must be non-null and unlinked; an empty list gives null ends and a
  // count of 0.
  if (parent->FirstChild) return report_engine_bug("RELINKCHILDREN: Already has children");
  Slice* prev = nullptr;
  for (Slice* ch : children) {
    ch->Parent = parent;
    ch->PrevSibling = prev;
    ch->NextSibling = nullptr;
    if (prev) {
      prev->NextSibling = ch;
    } else {
      parent->FirstChild = ch;
    }
    prev = ch;
  }
  parent->LastChild = prev;
  parent->NumChildren = static_cast<std::int32_t>(children.size());
}

void DeleteSlice(Slice*& sl) {
  if (!sl) return;
  // The slot is cleared only if the table holds this very slice there; a stale number would
  // otherwise wipe another slice's entry.
  if (sl->TableSlot > 0 && CheckTableSlot(sl)) g_hooks.clear_plotslice(sl->TableSlot);
  if (sl->Dispose) sl->Dispose(sl);
  OrphanSlice(sl);
  DeleteSliceChildren(sl);
  delete sl->Context;
  delete sl;
  sl = nullptr;
}

void DeleteSliceChildren(Slice* sl) {
  if (!sl) return debug("DeleteSliceChildren null ptr");
  while (sl->FirstChild) {
    // A local copy, because DeleteSlice takes a reference: given sl->FirstChild itself,
    // OrphanSlice would move that on to the next sibling, and the rest of the deletion would hit
    // the wrong slice.
    Slice* ch = sl->FirstChild;
    DeleteSlice(ch);
  }
}

// Gives sl the type and data of newsl in place, so its address, links and position stay valid. On
// success newsl is deleted and nulled; after an early return it is still the caller's.
void ReplaceSliceType(Slice* sl, Slice*& newsl) {
  if (!sl) return debug("ReplaceSliceType null ptr");
  if (!newsl) return debug("ReplaceSliceType newsl null ptr");
  if (newsl->Parent) return debug("ReplaceSliceType: Only works with orphaned slices");
  if (sl->SliceData && sl->Dispose) sl->Dispose(sl);
  sl->SliceType = newsl->SliceType;
  sl->Draw = newsl->Draw;
  sl->Dispose = newsl->Dispose;
  sl->Clone = newsl->Clone;
  sl->Save = newsl->Save;
  sl->Load = newsl->Load;
  sl->ChildRefresh = newsl->ChildRefresh;
  sl->ChildrenRefresh = newsl->ChildrenRefresh;
  sl->ChildDraw = newsl->ChildDraw;
  // Moved rather than shared: newsl still has the same Dispose, which DeleteSlice runs next and
  // which must not get the data sl now uses.
  sl->SliceData = std::exchange(newsl->SliceData, nullptr);
  DeleteSlice(newsl);
}

// Returns an unattached copy, or null for a map slice, so a map child is left out together with
// its subtree. Outside the editor a special slice becomes a container, and a negative Lookup is
// not taken over: the copy keeps 0.
Slice* CloneSliceTree(Slice* sl, bool recurse, bool foreditor) {
  if (!sl || sl->SliceType == slMap) return nullptr;
  std::int32_t type = sl->SliceType;
  if (!foreditor && type == slSpecial) type = slContainer;
  Slice* copy = NewSliceByType(type, nullptr, 0);
  if (!copy) return nullptr;
  if (foreditor) {
    copy->Protect = sl->Protect;
    copy->Lookup = sl->Lookup;
  } else if (sl->Lookup >= 0) {
    copy->Lookup = sl->Lookup;
  }
  copy->Pos = sl->Pos;
  copy->Size = sl->Size;
  copy->Visible = sl->Visible;
  copy->Paused = sl->Paused;
  copy->EditorHideChildren = sl->EditorHideChildren;
  copy->Clip = sl->Clip;
  copy->VelX = sl->VelX;
  copy->VelY = sl->VelY;
  copy->VelTicksX = sl->VelTicksX;
  copy->VelTicksY = sl->VelTicksY;
  copy->TargX = sl->TargX;
  copy->TargY = sl->TargY;
  copy->TargResidueX = sl->TargResidueX;
  copy->TargResidueY = sl->TargResidueY;
  copy->TargTicks = sl->TargTicks;
  copy->AlignHoriz = sl->AlignHoriz;
  copy->AlignVert = sl->AlignVert;
  copy->AnchorHoriz = sl->AnchorHoriz;
  copy->AnchorVert = sl->AnchorVert;
  copy->ClampHoriz = sl->ClampHoriz;
  copy->ClampVert = sl->ClampVert;
  copy->PaddingTop = sl->PaddingTop;
  copy->PaddingLeft = sl->PaddingLeft;
  copy->PaddingRight = sl->PaddingRight;
  copy->PaddingBottom = sl->PaddingBottom;
  copy->CoverChildren = sl->CoverChildren;
  copy->Fill = sl->Fill;
  copy->FillMode = sl->FillMode;
  copy->AutoSort = sl->AutoSort;
  copy->Sort = sl->Sort;
  for (int k = 0; k < 3; ++k) copy->Extra[k] = sl->Extra[k];
  if (sl->Clone) sl->Clone(sl, copy);
  if (recurse) {
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
      if (Slice* c = CloneSliceTree(ch, true, foreditor)) SetSliceParent(c, copy);
    }
  }
  return copy;
}

Slice* SliceChildByIndex(Slice* sl, std::int32_t n) {
  if (!sl) {
    debug("SliceChildByIndex null ptr");
    return nullptr;
  }
  if (n < 0 || n >= sl->NumChildren) return nullptr;
  Slice* ch = sl->FirstChild;
  for (std::int32_t k = 0; ch && k < n; ++k) ch = ch->NextSibling;
  return ch;
}

// 0 is also the answer for null and for a slice without a parent, so it does not prove a first
// child.
std::int32_t SliceIndexInParent(Slice* sl) {
  if (!sl || !sl->Parent) return 0;
  Slice* ch = sl->Parent->FirstChild;
  for (std::int32_t k = 0; ch && k < sl->Parent->NumChildren; ++k, ch = ch->NextSibling) {
    if (ch == sl) return k;
  }
  report_engine_bug("slice not a child of its parent");
  return 0;
}

// A slice is not its own ancestor, so SetSliceParent and InsertSliceBefore test for equality
// separately.
bool IsAncestor(Slice* sl, Slice* ancestor) {
  if (!sl) {
    debug("IsAncestor null slice");
    return false;
  }
  for (Slice* p = sl->Parent; p; p = p->Parent) {
    if (p == ancestor) return true;
  }
  return false;
}

// Walks in pre-order. Without children it climbs until some level has a next sibling, and stops at
// root, whose own siblings are not entered. With A, its child A1, and B under root R, calls from R
// on give A, A1, B and then null.
Slice* NextSliceInTree(Slice* sl, Slice* root) {
  if (!sl) return nullptr;
  if (sl->FirstChild) return sl->FirstChild;
  for (Slice* s = sl; s && s != root; s = s->Parent) {
    if (s->NextSibling) return s->NextSibling;
  }
  return nullptr;
}

bool SliceIsInvisible(Slice* sl) {
  if (!sl) {
    debug("SliceIsInvisible: null slice");
    return true;
  }
  for (Slice* s = sl; s; s = s->Parent) {
    if (!s->Visible) return true;
  }
  return false;
}

bool SliceIsInvisibleOrClipped(Slice* sl) {
  if (SliceIsInvisible(sl)) return true;
  for (Slice* p = sl->Parent; p; p = p->Parent) {
    if (p->Clip && !SliceCollide(p, sl)) return true;
  }
  return false;
}

// Slots count from 1, and 0 is reported as invalid, which is why DeleteSlice calls this only for a
// positive TableSlot.
bool CheckTableSlot(Slice* sl) {
  if (!sl) return false;
  const std::int32_t slot = sl->TableSlot;
  if (slot < 1 || slot > g_hooks.plotslices_size()) {
    report_engine_bug("TableSlot for " + SliceDebugPath(sl) + " is invalid: " + std::to_string(slot));
    return false;
  }
  Slice* held = g_hooks.plotslice_at(slot);
  if (held != sl) {
    report_engine_bug("TableSlot mismatch! Slice " + SliceDebugPath(sl) + " slot is " + std::to_string(slot) +
                      " which has " + std::to_string(reinterpret_cast<std::uintptr_t>(held)));
    return false;
  }
  return true;
}
