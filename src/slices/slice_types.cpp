/*
 * Builds slices of types 3-13 and gives each its typed record and its set of operations. A
 * constructor adjusts a copy of the caller's template, then new_typed allocates the record, makes
 * the slice under its parent and installs the procs found in a table by type. From then on the
 * slice carries its own function pointers, and the Dispose and Clone routines here are reached
 * through them. SliceData is untyped, so everything rests on SliceType, the procs and the record
 * being set together and staying in agreement.
 */
#include "slices/slice_types.h"

#include <new>

#include "core/debuglog.h"
#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/text/text_measure.h"

namespace {

// These initializers are positional, in the field order of SliceTypeProcs: Draw, Dispose, Clone,
// Save, Load, ChildRefresh, ChildrenRefresh, ChildDraw. Save and Load share a signature, as do
// Draw and ChildDraw, so swapping either pair still compiles.
constexpr SliceTypeProcs kRectangleProcs{DrawRectangleSlice, DisposeRectangleSlice, CloneRectangleSlice,
                                         SaveRectangleSlice, LoadRectangleSlice, DefaultChildRefresh,
                                         nullptr,            DefaultChildDraw};
constexpr SliceTypeProcs kSpriteProcs{DrawSpriteSlice, DisposeSpriteSlice,  CloneSpriteSlice, SaveSpriteSlice,
                                      LoadSpriteSlice, DefaultChildRefresh, nullptr,          DefaultChildDraw};
constexpr SliceTypeProcs kTextProcs{DrawTextSlice, DisposeTextSlice,    CloneTextSlice, SaveTextSlice,
                                    LoadTextSlice, DefaultChildRefresh, nullptr,        DefaultChildDraw};
// A map slice is never cloned (CloneSliceTree skips it).
constexpr SliceTypeProcs kMapProcs{DrawMapSlice, DisposeMapSlice,     NullSliceClone, SaveMapSlice,
                                   LoadMapSlice, DefaultChildRefresh, nullptr,        DefaultChildDraw};
constexpr SliceTypeProcs kGridProcs{DrawGridSlice, DisposeGridSlice, CloneGridSlice, SaveGridSlice,
                                    LoadGridSlice, GridChildRefresh, nullptr,        GridChildDraw};
constexpr SliceTypeProcs kEllipseProcs{DrawEllipseSlice, DisposeEllipseSlice, CloneEllipseSlice, SaveEllipseSlice,
                                       LoadEllipseSlice, DefaultChildRefresh, nullptr,           DefaultChildDraw};
// The container types from here to Layout have a null Draw, so code that calls through the pointer
// has to test it first.
constexpr SliceTypeProcs kScrollProcs{nullptr,         DisposeScrollSlice,  CloneScrollSlice, SaveScrollSlice,
                                      LoadScrollSlice, DefaultChildRefresh, nullptr,          ScrollChildDraw};
constexpr SliceTypeProcs kSelectProcs{nullptr,         DisposeSelectSlice, CloneSelectSlice, SaveSelectSlice,
                                      LoadSelectSlice, SelectChildRefresh, nullptr,          DefaultChildDraw};
constexpr SliceTypeProcs kPanelProcs{nullptr,        DisposePanelSlice, ClonePanelSlice, SavePanelSlice,
                                     LoadPanelSlice, PanelChildRefresh, nullptr,         PanelChildDraw};
// The one entry with a ChildrenRefresh. It goes together with NullChildRefresh, so change neither
// alone.
constexpr SliceTypeProcs kLayoutProcs{nullptr,         DisposeLayoutSlice, CloneLayoutSlice,      SaveLayoutSlice,
                                      LoadLayoutSlice, NullChildRefresh,   LayoutChildrenRefresh, DefaultChildDraw};
constexpr SliceTypeProcs kLineProcs{DrawLineSlice, DisposeLineSlice,    CloneLineSlice, SaveLineSlice,
                                    LoadLineSlice, DefaultChildRefresh, nullptr,        DefaultChildDraw};

// Indexed by type - slRectangle.
constexpr const SliceTypeProcs* kTypeProcs[] = {&kRectangleProcs, &kSpriteProcs, &kTextProcs,  &kMapProcs,
                                                &kGridProcs,      &kEllipseProcs, &kScrollProcs, &kSelectProcs,
                                                &kPanelProcs,     &kLayoutProcs,  &kLineProcs};

// The type must be one slice_type_procs knows, because its result is dereferenced without a test.
// Setting SliceType here along with the procs keeps the two from disagreeing.
void install_procs(Slice* sl, std::int32_t type) {
  const SliceTypeProcs& p = *slice_type_procs(type);
  sl->SliceType = type;
  sl->Draw = p.Draw;
  sl->Dispose = p.Dispose;
  sl->Clone = p.Clone;
  sl->Save = p.Save;
  sl->Load = p.Load;
  sl->ChildRefresh = p.ChildRefresh;
  sl->ChildrenRefresh = p.ChildrenRefresh;
  sl->ChildDraw = p.ChildDraw;
}

// A slice of type under parent holding a copy of dat; null (the slice not
// made) when either allocation fails.
template <typename Data>
Slice* new_typed(Slice* parent, std::int32_t type, const Data& dat) {
  // The record is allocated before the slice, so running out of memory here leaves the parent's
  // children untouched.
  Data* copy = new (std::nothrow) Data(dat);
  if (!copy) {
    log_once_at_errlvl(ErrorLevel::ErrorLine, "NewSlice: out of memory");
    return nullptr;
  }
  Slice* sl = NewSlice(parent);
  if (!sl) {
    // No slice exists to own the record yet, so it has to be freed here.
    delete copy;
    return nullptr;
  }
  install_procs(sl, type);
  // The slice owns the record from here on, and its Dispose proc frees it.
  sl->SliceData = copy;
  return sl;
}

// The cast is not checked: Data must be the record type that belongs to the slice's type. The
// result is also null, without a log line, once the record has been disposed of.
template <typename Data>
Data* data_of(Slice* sl, const char* getter) {
  if (!sl) {
    debug(std::string(getter) + " null ptr");
    return nullptr;
  }
  return static_cast<Data*>(sl->SliceData);
}

// Data must be the exact type that was allocated, since deleting through it runs the destructor
// that frees members such as strings. References held as raw pointers are not released here;
// callers do that first. Clearing SliceData makes a second call do nothing.
template <typename Data>
void dispose_data(Slice* sl) {
  if (!sl) return;
  delete static_cast<Data*>(sl->SliceData);
  sl->SliceData = nullptr;
}

// Both records of a clone, or false (logged) when a slice or a record is
// missing.
template <typename Data>
bool clone_pair(Slice* sl, Slice* copy, const char* name, Data*& from, Data*& to) {
  if (!sl || !copy) {
    debug(std::string(name) + " null ptr");
    return false;
  }
  // Only a null slice is logged. When a record is missing the result is false without a message,
  // though both pointers have been set by then.
  from = static_cast<Data*>(sl->SliceData);
  to = static_cast<Data*>(copy->SliceData);
  return from && to;
}

}  // namespace

// The range test guards the subtraction used as an index: type 13 gives 13 - 3 = 10, the last of
// the eleven entries. A new type needs its table entry at the matching position and the upper
// bound moved.
const SliceTypeProcs* slice_type_procs(std::int32_t type) {
  if (type < slRectangle || type > slLine) return nullptr;
  return kTypeProcs[type - slRectangle];
}

Slice* NewRectangleSlice(Slice* parent, const RectangleSliceData& dat) {
  return new_typed(parent, slRectangle, dat);
}

Slice* NewLineSlice(Slice* parent, const LineSliceData& dat) { return new_typed(parent, slLine, dat); }

Slice* NewEllipseSlice(Slice* parent, const EllipseSliceData& dat) {
  // The template's cached frame stays the template's.
  EllipseSliceData d = dat;
  // The colours start at 0 whatever the template holds; ChangeEllipseSlice sets them afterwards.
  d.bordercol = 0;
  d.fillcol = 0;
  // A frame pointer stands for one reference. Copying it would make two slices unload the same
  // one.
  d.frame = nullptr;
  return new_typed(parent, slEllipse, d);
}

Slice* NewGridSlice(Slice* parent, const GridSliceData& dat) {
  // Only show is taken from the template. A template of 3 rows and 4 columns still gives a grid of
  // 1 by 1.
  GridSliceData d;
  d.show = dat.show;
  return new_typed(parent, slGrid, d);
}

Slice* NewScrollSlice(Slice* parent, const ScrollSliceData& dat) {
  Slice* sl = new_typed(parent, slScroll, dat);
  // Clip is a 0 or -1 boolean, so scroll slices start out clipping.
  if (sl) sl->Clip = -1;
  return sl;
}

Slice* NewSelectSlice(Slice* parent, const SelectSliceData& dat) {
  // override keeps its default of -1, so the new slice follows index even when the template had an
  // override.
  SelectSliceData d;
  d.index = dat.index;
  return new_typed(parent, slSelect, d);
}

Slice* NewPanelSlice(Slice* parent, const PanelSliceData& dat) {
  PanelSliceData d = dat;
  // The share always starts at one half: a template with 0.25 still gives 0.5. The other fields
  // come from the template.
  d.percent = 0.5;
  return new_typed(parent, slPanel, d);
}

Slice* NewLayoutSlice(Slice* parent, const LayoutSliceData& dat) { return new_typed(parent, slLayout, dat); }

// The tileset and tile map pointers are copied as they are, and DisposeMapSlice frees only the
// record, so whoever supplied them must keep them alive while the slice uses them.
Slice* NewMapSlice(Slice* parent, const MapSliceData& dat) { return new_typed(parent, slMap, dat); }

Slice* NewSpriteSlice(Slice* parent, const SpriteSliceData& dat) {
  // The template's image stays the template's: the new slice loads its own.
  SpriteSliceData d = dat;
  // img holds one reference to each of its parts, so the pair must not be shared. Clearing loaded
  // with it marks the image as not yet tried.
  d.img = {};
  d.loaded = 0;
  d.pal = -1;
  d.trans = -1;
  d.paletted = -1;
  d.zoom = 1.0f;
  return new_typed(parent, slSprite, d);
}

Slice* NewTextSlice(Slice* parent, const TextSliceData& dat) {
  Slice* sl = new_typed(parent, slText, dat);
  // The width is measured from the template's text at creation.
  if (sl) sl->Size.x = text_width(dat.s, 0);
  return sl;
}

// Each empty brace pair passes a record with its default member values, which the constructor may
// still adjust. Null means either an unknown type or a failed allocation.
Slice* NewTypedSlice(std::int32_t type, Slice* parent) {
  switch (type) {
    case slRectangle: return NewRectangleSlice(parent, {});
    case slSprite: return NewSpriteSlice(parent, {});
    case slText: return NewTextSlice(parent, {});
    case slMap: {
      Slice* sl = NewMapSlice(parent, {});
      // Protect is set only on this path; a map slice made directly through NewMapSlice does not
      // get it.
      if (sl) sl->Protect = -1;
      return sl;
    }
    case slGrid: return NewGridSlice(parent, {});
    case slEllipse: return NewEllipseSlice(parent, {});
    case slScroll: return NewScrollSlice(parent, {});
    case slSelect: return NewSelectSlice(parent, {});
    case slPanel: return NewPanelSlice(parent, {});
    case slLayout: return NewLayoutSlice(parent, {});
    case slLine: return NewLineSlice(parent, {});
    default: return nullptr;
  }
}

RectangleSliceData* GetRectangleSliceData(Slice* sl) {
  return data_of<RectangleSliceData>(sl, "GetRectangleSliceData");
}
LineSliceData* GetLineSliceData(Slice* sl) { return data_of<LineSliceData>(sl, "GetLineSliceData"); }
EllipseSliceData* GetEllipseSliceData(Slice* sl) { return data_of<EllipseSliceData>(sl, "GetEllipseSliceData"); }
GridSliceData* GetGridSliceData(Slice* sl) { return data_of<GridSliceData>(sl, "GetGridSliceData"); }
ScrollSliceData* GetScrollSliceData(Slice* sl) { return data_of<ScrollSliceData>(sl, "GetScrollSliceData"); }
SelectSliceData* GetSelectSliceData(Slice* sl) { return data_of<SelectSliceData>(sl, "GetSelectSliceData"); }
PanelSliceData* GetPanelSliceData(Slice* sl) { return data_of<PanelSliceData>(sl, "GetPanelSliceData"); }
LayoutSliceData* GetLayoutSliceData(Slice* sl) { return data_of<LayoutSliceData>(sl, "GetLayoutSliceData"); }
MapSliceData* GetMapSliceData(Slice* sl) { return data_of<MapSliceData>(sl, "GetMapSliceData"); }
SpriteSliceData* GetSpriteSliceData(Slice* sl) { return data_of<SpriteSliceData>(sl, "GetSpriteSliceData"); }
TextSliceData* GetTextSliceData(Slice* sl) { return data_of<TextSliceData>(sl, "GetTextSliceData"); }

// Unlike the plain getters this compares SliceType before handing out the record, so the caller's
// cast matches. A null result can also mean a slice of the right type without a record.
void* CheckedSliceData(Slice* sl, std::int32_t type, const char* routine) {
  if (!sl) {
    debug(std::string(routine) + " null ptr");
    return nullptr;
  }
  if (sl->SliceType != type) {
    ReportSliceTypeError(sl, type);
    return nullptr;
  }
  return sl->SliceData;
}

// Returns by value, so the text stays valid after the slice is changed or freed.
std::string GetTextSliceString(Slice* sl) {
  const auto* dat = static_cast<TextSliceData*>(CheckedSliceData(sl, slText, "GetTextSliceString"));
  return dat ? dat->s : "";
}

void DisposeRectangleSlice(Slice* sl) { dispose_data<RectangleSliceData>(sl); }
void DisposeLineSlice(Slice* sl) { dispose_data<LineSliceData>(sl); }
void DisposeGridSlice(Slice* sl) { dispose_data<GridSliceData>(sl); }
void DisposeScrollSlice(Slice* sl) { dispose_data<ScrollSliceData>(sl); }
void DisposeSelectSlice(Slice* sl) { dispose_data<SelectSliceData>(sl); }
void DisposePanelSlice(Slice* sl) { dispose_data<PanelSliceData>(sl); }
void DisposeLayoutSlice(Slice* sl) { dispose_data<LayoutSliceData>(sl); }
void DisposeMapSlice(Slice* sl) { dispose_data<MapSliceData>(sl); }
void DisposeTextSlice(Slice* sl) { dispose_data<TextSliceData>(sl); }

void DisposeEllipseSlice(Slice* sl) {
  if (!sl) return;
  // The frame must be released before the record that holds its only pointer is deleted. The test
  // covers a slice whose record is already gone.
  if (auto* dat = static_cast<EllipseSliceData*>(sl->SliceData)) frame_unload(&dat->frame);
  dispose_data<EllipseSliceData>(sl);
}

void DisposeSpriteSlice(Slice* sl) {
  if (!sl) return;
  // Sprite and palette are released together while the record still exists; dispose_data alone
  // would drop the pointers and leak both references.
  if (auto* dat = static_cast<SpriteSliceData*>(sl->SliceData)) unload_sprite_and_palette(dat->img);
  dispose_data<SpriteSliceData>(sl);
}

// Clone routines allocate nothing: copy must already have a record of the same type. Assigning the
// whole record is right here because it holds plain values only.
void CloneRectangleSlice(Slice* sl, Slice* copy) {
  RectangleSliceData *from, *to;
  if (clone_pair(sl, copy, "CloneRectangleSlice", from, to)) *to = *from;
}

void CloneLineSlice(Slice* sl, Slice* copy) {
  LineSliceData *from, *to;
  if (clone_pair(sl, copy, "CloneLineSlice", from, to)) to->col = from->col;
}

// Copies the colours but not the cached frame or the size and colours it was drawn for. Assigning
// the whole record would share one reference between two slices.
void CloneEllipseSlice(Slice* sl, Slice* copy) {
  EllipseSliceData *from, *to;
  if (!clone_pair(sl, copy, "CloneEllipseSlice", from, to)) return;
  to->bordercol = from->bordercol;
  to->fillcol = from->fillcol;
}

void CloneGridSlice(Slice* sl, Slice* copy) {
  GridSliceData *from, *to;
  if (clone_pair(sl, copy, "CloneGridSlice", from, to)) *to = *from;
}

void CloneScrollSlice(Slice* sl, Slice* copy) {
  ScrollSliceData *from, *to;
  if (clone_pair(sl, copy, "CloneScrollSlice", from, to)) *to = *from;
}

// override is left alone, so a freshly made copy shows the child at index even while its source is
// overridden.
void CloneSelectSlice(Slice* sl, Slice* copy) {
  SelectSliceData *from, *to;
  if (clone_pair(sl, copy, "CloneSelectSlice", from, to)) to->index = from->index;
}

void ClonePanelSlice(Slice* sl, Slice* copy) {
  PanelSliceData *from, *to;
  if (clone_pair(sl, copy, "ClonePanelSlice", from, to)) *to = *from;
}

void CloneLayoutSlice(Slice* sl, Slice* copy) {
  LayoutSliceData *from, *to;
  if (clone_pair(sl, copy, "CloneLayoutSlice", from, to)) *to = *from;
}

// Copies the text and its look only. The cursor, font, line limit, s_orig and line_count stay as
// they are in the copy, and its size is not recalculated here.
void CloneTextSlice(Slice* sl, Slice* copy) {
  TextSliceData *from, *to;
  if (!clone_pair(sl, copy, "CloneTextSlice", from, to)) return;
  to->s = from->s;
  to->col = from->col;
  to->outline = from->outline;
  to->wrap = from->wrap;
  to->bgcol = from->bgcol;
}

// img and loaded are deliberately absent from the fields copied below: img holds references that
// belong to the source, and loaded describes that image.
void CloneSpriteSlice(Slice* sl, Slice* copy) {
  SpriteSliceData *from, *to;
  if (!clone_pair(sl, copy, "CloneSpriteSlice", from, to)) return;
  // The copy loads its own image; rotation, zoom and smoothing are kept
  // since a copied sprite should look like its source.
  to->spritetype = from->spritetype;
  to->assetfile = from->assetfile;
  to->load_asset_as_32bit = from->load_asset_as_32bit;
  to->record = from->record;
  to->paletted = from->paletted;
  to->pal = from->pal;
  to->frame = from->frame;
  to->flipx = from->flipx;
  to->flipy = from->flipy;
  to->scaled = from->scaled;
  to->trans = from->trans;
  to->rotate = from->rotate;
  to->zoom = from->zoom;
  to->rz_smooth = from->rz_smooth;
  // The progress of a dissolve is copied with its settings: a source at tick 8 of 20 gives a copy
  // that also stands at tick 8.
  to->dissolving = from->dissolving;
  to->d_time = from->d_time;
  to->d_tick = from->d_tick;
  to->d_type = from->d_type;
  to->d_back = from->d_back;
  to->d_auto = from->d_auto;
  to->drawopts = from->drawopts;
}
