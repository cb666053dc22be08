/*
 * Gives slices backed by a C++ object their behaviour, and turns slices into readable text for
 * logs. SetupClassSlice points a slice's procedure fields at the class_ functions, which find the
 * ClassSlice in SliceData and forward to its virtual methods; the ClassSlice bodies here are what
 * a subclass gets when it overrides nothing. The rest maps type ids to names and back, and builds
 * on those names for paths, type errors and tree dumps.
 */
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/messages.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"
#include "slices/slice_types.h"

namespace {

// Entry id - 1 belongs to type id, so the order must follow the ids from slSpecial to slLine.
const char* const kTypeNames[] = {"Special", "Container", "Rectangle", "Sprite", "Text", "Map", "Grid",
                                  "Ellipse", "Scroll",  "Select",    "Panel",  "Layout", "Line"};

// The cast is unchecked: SliceData must hold a ClassSlice or be null. A null slice and a slice
// without data both give null, which the callers below log instead of forwarding.
ClassSlice* class_of(Slice* sl) { return sl ? static_cast<ClassSlice*>(sl->SliceData) : nullptr; }

void class_draw(Slice* sl, std::int32_t page) {
  if (ClassSlice* c = class_of(sl)) return c->Draw(sl, page);
  debug("DrawClassSlice null ptr");
}
// Clearing SliceData after the delete makes later calls through the other procedures take their
// null branch.
void class_dispose(Slice* sl) {
  if (!sl) return;
  delete class_of(sl);
  sl->SliceData = nullptr;
}
void class_clone(Slice* sl, Slice* copy) {
  if (ClassSlice* c = class_of(sl)) return c->Clone(sl, copy);
  debug("CloneClassSlice null ptr");
}
void class_save(Slice* sl, ReloadNode* node) {
  if (ClassSlice* c = class_of(sl)) return c->Save(sl, node);
  debug("SaveClassSlice null ptr");
}
void class_load(Slice* sl, ReloadNode* node) {
  if (ClassSlice* c = class_of(sl)) return c->Load(sl, node);
  debug("LoadClassSlice null ptr");
}
// The object asked is the parent's, since the parent decides where its child goes.
void class_child_refresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly) {
  if (ClassSlice* c = class_of(par)) return c->ChildRefresh(par, ch, childindex, visibleonly);
  debug("ClassSliceChildRefresh null ptr");
}
void class_children_refresh(Slice* par) {
  if (ClassSlice* c = class_of(par)) return c->ChildrenRefresh(par);
  debug("ClassSliceChildrenRefresh null ptr");
}
void class_child_draw(Slice* sl, std::int32_t page) {
  if (ClassSlice* c = class_of(sl)) return c->ChildDraw(sl, page);
  debug("ClassSliceChildDraw null ptr");
}

std::string lookup_name(std::int32_t code) { return slice_hooks().lookup_codename(code, true); }

}  // namespace

void ClassSlice::Draw(Slice*, std::int32_t) {}
void ClassSlice::Clone(Slice*, Slice*) { report_engine_bug("This ClassSlice can't be cloned"); }
void ClassSlice::Save(Slice*, ReloadNode*) { report_engine_bug("This ClassSlice can't be saved"); }
void ClassSlice::Load(Slice*, ReloadNode*) { report_engine_bug("This ClassSlice can't be loaded"); }
void ClassSlice::ChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly) {
  DefaultChildRefresh(par, ch, childindex, visibleonly);
}
void ClassSlice::ChildDraw(Slice* sl, std::int32_t page) { DefaultChildDraw(sl, page); }

// Sets only the procedures; SliceData stays as it was, so the object has to be attached
// separately.
void SetupClassSlice(Slice* sl) {
  if (!sl) return;
  sl->Draw = class_draw;
  sl->Dispose = class_dispose;
  sl->Clone = class_clone;
  sl->Save = class_save;
  sl->Load = class_load;
  sl->ChildRefresh = class_child_refresh;
  sl->ChildrenRefresh = class_children_refresh;
  sl->ChildDraw = class_child_draw;
}

std::string SliceTypeNameOfId(std::int32_t id) {
  if (id < slSpecial || id > slLine) return "Unknown";
  return kTypeNames[id - 1];
}

std::string SliceTypeName(Slice* sl) {
  if (sl) return SliceTypeNameOfId(sl->SliceType);
  debug("SliceTypeName null ptr");
  return "<null ptr>";
}

// Exact, case-sensitive match. "Root" is accepted as a second name for slSpecial, and an unknown
// name gives -1.
std::int32_t SliceTypeByName(const std::string& name) {
  if (name == "Root") return slSpecial;
  for (std::int32_t id = slSpecial; id <= slLine; ++id) {
    if (name == kTypeNames[id - 1]) return id;
  }
  return -1;
}

// Recurses up to the topmost parent, then appends on the way back: a Text at index 2 of a
// parentless Container gives "/Container[2]/Text", with the lookup name in brackets after any
// slice whose code isn't 0.
std::string SliceDebugPath(Slice* sl) {
  if (!sl) return "";
  std::string path;
  if (sl->Parent) path = SliceDebugPath(sl->Parent) + "[" + std::to_string(SliceIndexInParent(sl)) + "]";
  path += "/" + SliceTypeName(sl);
  if (sl->Lookup != 0) path += "(" + lookup_name(sl->Lookup) + ")";
  return path;
}

void ReportSliceTypeError(Slice* sl, std::int32_t expectedtype) {
  debug_at_errlvl(ErrorLevel::ErrorLine,
                  "Attempt to treat slice " + SliceTypeName(sl) + " slice (" + SliceDebugPath(sl) + ") " +
                      std::to_string(reinterpret_cast<std::uintptr_t>(sl)) + " as a " +
                      SliceTypeNameOfId(expectedtype));
}

// Also dumps the later siblings of the slice it is given, not just its subtree. Recursion goes one
// level per generation and ends at a null FirstChild.
void SliceDebugDump(Slice* sl, std::int32_t indent) {
  // The sibling chain is walked here rather than by recursion so that a long
  // row of children costs no stack.
  for (; sl; sl = sl->NextSibling) {
    if (sl->TableSlot > 0) CheckTableSlot(sl);
    std::string line(static_cast<std::size_t>(indent < 0 ? 0 : indent), ' ');
    line += SliceTypeName(sl);
    if (sl->Protect) line += " (P)";
    line += " lookup:" + lookup_name(sl->Lookup);
    line += " handle:" + std::to_string(sl->TableSlot);
    line += " pos:" + xypair_str(sl->Pos);
    line += " size:" + xypair_size_str(sl->Size);
    if (!sl->Visible) line += " visible:false";
    for (int k = 0; k < 3; ++k) {
      if (sl->Extra[k]) line += " extra" + std::to_string(k) + ":" + std::to_string(sl->Extra[k]);
    }
    debug(line);
    SliceDebugDump(sl->FirstChild, indent + 1);
  }
}

void SliceDebugRemember(Slice*) {}
void SliceDebugForget(Slice*) {}
// Always false, so the result says nothing about the slice.
bool SliceDebugCheck(Slice*) {
  debug("SliceDebugCheck not enabled");
  return false;
}
