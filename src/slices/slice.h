// The slice tree: every screen is a tree of Slice records. A slice owns its
// children, its type data and its context; the link operations keep the
// sibling chains, the child counts and the parent pointers consistent and
// refuse any link that would make a cycle or give a root siblings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/array_types.h"
#include "core/xypair.h"

struct Slice;
namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD
using RELOAD::ReloadNode;

enum SliceTypes : std::int32_t {
  slSpecial = 1,
  slContainer = 2,
  slRectangle = 3,
  slSprite = 4,
  slText = 5,
  slMap = 6,
  slGrid = 7,
  slEllipse = 8,
  slScroll = 9,
  slSelect = 10,
  slPanel = 11,
  slLayout = 12,
  slLine = 13,
};

using SliceDrawProc = void (*)(Slice* sl, std::int32_t page);
using SliceDisposeProc = void (*)(Slice* sl);
using SliceCloneProc = void (*)(Slice* source, Slice* copy);
using SliceSaveProc = void (*)(Slice* sl, ReloadNode* node);
using SliceLoadProc = void (*)(Slice* sl, ReloadNode* node);
using SliceChildRefreshProc = void (*)(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly);
using SliceChildrenRefreshProc = void (*)(Slice* par);
using SliceChildDrawProc = void (*)(Slice* sl, std::int32_t page);

// What a slice shows (a hero, an NPC, a loaded collection); owned by the
// slice and destroyed after its children.
class SliceContext {
 public:
  virtual ~SliceContext() = default;
  virtual std::string description() = 0;
  virtual void Save(ReloadNode* node) { (void)node; }
  virtual void Load(ReloadNode* node) { (void)node; }
};

// A slice whose operations are the methods of an object held in SliceData.
class ClassSlice {
 public:
  virtual void initialize(Slice* sl) { (void)sl; }
  virtual ~ClassSlice() = default;
  virtual void Draw(Slice* sl, std::int32_t page);
  virtual void Clone(Slice* sl, Slice* copy);
  virtual void Save(Slice* sl, ReloadNode* node);
  virtual void Load(Slice* sl, ReloadNode* node);
  // The base places and draws children as a plain slice does
  // (DefaultChildRefresh, DefaultChildDraw).
  virtual void ChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly);
  virtual void ChildrenRefresh(Slice* par) { (void)par; }
  virtual void ChildDraw(Slice* sl, std::int32_t page);
};

// Booleans hold 0 or -1; any nonzero value reads as true. The position,
// screen position and size are pairs so that the screen slice's size can be
// handed to the graphics floor as it is.
struct Slice {
  Slice* Parent;
  Slice* FirstChild;
  Slice* LastChild;
  Slice* NextSibling;
  Slice* PrevSibling;
  std::int32_t NumChildren;

  XYPair Pos;        // X, Y
  XYPair ScreenPos;  // ScreenX, ScreenY
  XYPair Size;       // Width, Height

  std::int32_t Visible;
  std::int32_t Paused;
  std::int32_t Clip;

  std::int32_t VelX, VelY;
  std::int32_t VelTicksX, VelTicksY;
  std::int32_t TargX, TargY;
  double TargResidueX, TargResidueY;
  std::int32_t TargTicks;

  SliceContext* Context;
  std::int32_t TableSlot;
  std::int32_t Lookup;
  std::int32_t EditorHideChildren;
  std::int32_t AutoSort;
  std::int32_t Sort;
  std::int32_t Extra[3];

  std::int32_t AlignHoriz, AlignVert;
  std::int32_t AnchorHoriz, AnchorVert;
  std::int32_t ClampHoriz, ClampVert;
  std::int32_t PaddingTop, PaddingLeft, PaddingRight, PaddingBottom;
  std::int32_t Fill;
  std::int32_t FillMode;
  std::int32_t CoverChildren;
  std::int32_t AttachToScreen;
  Slice* Attach;

  SliceDrawProc Draw;
  SliceDisposeProc Dispose;
  SliceCloneProc Clone;
  SliceSaveProc Save;
  SliceLoadProc Load;
  SliceChildRefreshProc ChildRefresh;
  SliceChildrenRefreshProc ChildrenRefresh;
  SliceChildDrawProc ChildDraw;

  std::int32_t SliceType;
  void* SliceData;
  std::int32_t Protect;

  // Never the same for two slices of one run, even when the later one is
  // made at the address of a deleted one: what holds an address it may
  // outlive keeps the serial with it.
  std::uint64_t Serial;
};

// Element types of vectors of slices and of contexts: the pointers are
// copied and compared, nothing is owned through the vector.
extern const TypeTable type_table_Slice_ptr;
extern const TypeTable type_table_SliceContext_ptr;

// What the tree asks of the script handle table and of the lookup codes.
struct SliceHooks {
  // The number of entries of plotslices (slot 1 upwards). Default: 0.
  std::int32_t (*plotslices_size)() = nullptr;
  // The slice held at slot, 1 to plotslices_size(). Default: null.
  Slice* (*plotslice_at)(std::int32_t slot) = nullptr;
  // Empties slot, counting it as freed. Default: nothing.
  void (*clear_plotslice)(std::int32_t slot) = nullptr;
  // Puts sl into the table at slot (1 or more) and sets its TableSlot, as a
  // loaded save game asks. Default: nothing.
  void (*set_plotslice_handle)(Slice* sl, std::int32_t slot) = nullptr;
  // The name of a lookup code. Default: SliceLookupCodename.
  std::string (*lookup_codename)(std::int32_t code, bool fallback) = nullptr;
};
void set_slice_hooks(const SliceHooks& hooks);
const SliceHooks& slice_hooks();

// The tree's start: the screen slice at the current resolution, the
// vector element types, the graphics floor's root-size hook. Idempotent.
void init_slices();
// The screen slice: parentless, never drawn, never deleted.
Slice* ScreenSlice();
// Everything of this library back to its start; the screen slice is made
// again by the next init_slices().
void reset_slices_state();

// The no-op operations of a plain slice; its children are drawn by the
// drawing module's DefaultChildDraw.
void NullSliceDispose(Slice* sl);
void NullSliceClone(Slice* source, Slice* copy);
void NullSliceSave(Slice* sl, ReloadNode* node);
void NullSliceLoad(Slice* sl, ReloadNode* node);

Slice* NewSlice(Slice* parent);
Slice* NewSliceByType(std::int32_t type, Slice* parent, std::int32_t lookup);
void SetSliceParent(Slice* sl, Slice* parent);
void OrphanSlice(Slice* sl);
void InsertSliceBefore(Slice* sibling, Slice* sl);
void InsertSliceAfter(Slice* sibling, Slice* sl);
void SwapSiblingSlices(Slice* a, Slice* b);
// The vector is sized by the caller to NumChildren.
void UnlinkChildren(Slice* parent, std::vector<Slice*>& out);
void RELINKCHILDREN(Slice* parent, const std::vector<Slice*>& children);
void DeleteSlice(Slice*& sl);
void DeleteSliceChildren(Slice* sl);
// An owner of a detached tree, deleted with its subtree however its scope
// is left.
struct SliceDeleter {
  void operator()(Slice* sl) const { DeleteSlice(sl); }
};
using SliceTree = std::unique_ptr<Slice, SliceDeleter>;
void ReplaceSliceType(Slice* sl, Slice*& newsl);
Slice* CloneSliceTree(Slice* sl, bool recurse = true, bool foreditor = false);

Slice* SliceChildByIndex(Slice* sl, std::int32_t n);
std::int32_t SliceIndexInParent(Slice* sl);
bool IsAncestor(Slice* sl, Slice* ancestor);
Slice* NextSliceInTree(Slice* sl, Slice* root);
bool SliceIsInvisible(Slice* sl);
// Also true when an ancestor that clips does not overlap the slice; screen
// positions are taken as they are.
bool SliceIsInvisibleOrClipped(Slice* sl);
bool CheckTableSlot(Slice* sl);

// Type names: "Root" also reads as Special.
std::string SliceTypeNameOfId(std::int32_t id);
std::string SliceTypeName(Slice* sl);
std::int32_t SliceTypeByName(const std::string& name);

// Debugging aids.
void SetupClassSlice(Slice* sl);
std::string SliceDebugPath(Slice* sl);
void ReportSliceTypeError(Slice* sl, std::int32_t expectedtype);
void SliceDebugDump(Slice* sl, std::int32_t indent = 0);
void SliceDebugRemember(Slice* sl);
void SliceDebugForget(Slice* sl);
bool SliceDebugCheck(Slice* sl);
