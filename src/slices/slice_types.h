// The slice types 3-13: each keeps a record of its own in SliceData, made by
// its constructor from a template, changed through its Change routine (whose
// "leave unchanged" argument values are given with each), copied by its
// Clone and freed by its Dispose. Colours are slice colour codes: 0-255 a
// master-palette index, negative a UI colour (slice_color_to_index).
// Booleans hold 0 or -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "graphics/draw/drawoptions.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"

struct Frame;
struct Palette16;
struct TileMap;
struct TilesetData;

// A sprite set (one Frame per animation frame) with its 16-colour palette,
// each holding one reference, released together.
struct SpritePalettePair {
  Frame* sprite = nullptr;
  Palette16* pal = nullptr;
};

struct RectangleSliceData {
  std::int32_t fgcol = 0;        // border (line) colour
  std::int32_t border = -1;      // -2 none, -1 a plain line, 0+ a box style's border sprite set
  std::int32_t translucent = 0;  // 0 solid, 1 fuzzy, 2 hollow, 3 blended
  std::int32_t fuzzfactor = 50;
  std::int32_t fz_stationary = 0;
  std::int32_t fz_zoom = 1;
  std::int32_t bgcol = 0;  // fill colour
  std::int32_t style = -1;  // box style the colours and border come from; -1 none
  std::int32_t style_loaded = 0;
  std::int32_t use_raw_box_border = 0;  // draw raw_box_border instead of the style's border
  std::int32_t raw_box_border = 0;
  bool operator==(const RectangleSliceData&) const = default;
};

// The line runs from the top-left to the bottom-right corner of the slice.
struct LineSliceData {
  std::int32_t col = 0;
  bool operator==(const LineSliceData&) const = default;
};

struct EllipseSliceData {
  std::int32_t bordercol = 0;
  std::int32_t fillcol = 0;  // 0 leaves the inside transparent
  // The last image drawn, kept while the size and colours stay the same.
  std::int32_t last_w = 0;
  std::int32_t last_h = 0;
  std::int32_t last_bordercol = 0;
  std::int32_t last_fillcol = 0;
  Frame* frame = nullptr;  // one reference, or null until drawn
  bool operator==(const EllipseSliceData&) const = default;
};

struct GridSliceData {
  std::int32_t show = 0;  // draw the cell lines
  std::int32_t rows = 1;
  std::int32_t cols = 1;
  bool operator==(const GridSliceData&) const = default;
};

struct ScrollSliceData {
  std::int32_t style = 0;        // box style of the scroll bars
  std::int32_t check_depth = 0;  // levels of descendants counted for the range; 0 all
  bool operator==(const ScrollSliceData&) const = default;
};

struct SelectSliceData {
  std::int32_t index = 0;      // the child shown
  std::int32_t override = -1;  // wins over index when not -1; never saved
  bool operator==(const SelectSliceData&) const = default;
};

struct PanelSliceData {
  std::int32_t vertical = 0;  // children top to bottom instead of left to right
  std::int32_t primary = 0;   // 0 or 1: the child that gets the primary share
  std::int32_t pixels = 0;    // fixed pixels of the primary child
  double percent = 0.5;       // fraction of the free length for the primary child
  std::int32_t padding = 0;   // pixels between the two children
  bool operator==(const PanelSliceData&) const = default;
};

// Directions: 0 up, 1 right, 2 down, 3 left.
struct LayoutSliceData {
  std::int32_t dir0 = 1;  // in which a row grows
  std::int32_t dir1 = 2;  // in which rows stack
  std::int32_t padding0 = 0;  // between slices of a row
  std::int32_t padding1 = 0;  // between rows
  std::int32_t skip_hidden = 0;
  std::int32_t min_breadth = 0;
  std::int32_t justified = 0;
  std::int32_t last_row_justified = 0;
  std::int32_t cell_align = 0;  // of slices within their row, across the row direction
  std::int32_t row_align = 0;   // of rows along the row direction
  // The spacing of the last justified row, read by the next; run-time only.
  double last_row_spacing = 0.0;
  bool operator==(const LayoutSliceData&) const = default;
};

// Run-time only: nothing of a map slice is saved.
struct MapSliceData {
  std::int32_t transparent = 0;  // colour 0 is not drawn
  DrawOptions drawopts = def_drawoptions;
  std::int32_t overlay = 0;  // 0-2, handed to the layer drawing
  TilesetData* tileset = nullptr;
  TileMap* tiles = nullptr;
  TileMap* pass = nullptr;
};

struct SpriteSliceData {
  std::int32_t spritetype = 0;  // -1 an asset file or a frame array handed over; 0+ a sprite type
  std::string assetfile;        // relative to the engine's data folder; empty none
  std::int32_t load_asset_as_32bit = 0;
  std::int32_t record = 0;
  std::int32_t frame = 0;
  std::int32_t paletted = -1;
  std::int32_t pal = -1;  // -1 the set's default palette
  std::int32_t trans = -1;  // colour 0 transparent
  std::int32_t loaded = 0;  // loading was tried for the current identity
  SpritePalettePair img;
  std::int32_t flipx = 0;
  std::int32_t flipy = 0;
  std::int32_t scaled = 0;  // stretched to the slice's size
  std::int32_t rotate = 0;  // degrees
  float zoom = 1.0f;
  std::int32_t rz_smooth = 0;
  DrawOptions drawopts = def_drawoptions;
  std::int32_t dissolving = 0;
  std::int32_t d_time = 0;  // ticks; -1 from the size
  std::int32_t d_tick = 0;
  std::int32_t d_type = 0;
  std::int32_t d_back = 0;
  std::int32_t d_auto = 0;
};

struct TextSliceData {
  std::int32_t col = 0;    // 0: UI colour 13
  std::int32_t bgcol = 0;  // ignored by the plain path when outline is set
  std::int32_t outline = 0;
  std::string s;
  std::string s_orig;  // before the insert codes were expanded
  std::int32_t wrap = 0;  // break lines at the slice width
  std::int32_t use_render_text = 0;  // the rich-text renderer and its fonts
  std::int32_t font = 0;  // for the rich-text renderer; 0 by outline
  std::int32_t insert = 0;  // character index of the cursor
  std::int32_t show_insert = 0;
  std::int32_t insert_tog = 0;  // blink phase, flipped at every draw
  std::int32_t first_line = 0;
  std::int32_t line_limit = -1;  // most lines drawn and counted; -1 no limit
  std::int32_t line_count = 0;   // after the last layout
  bool operator==(const TextSliceData&) const = default;
};

// What a type installs on its slices. Draw, Save and Load (and the drawing
// of children) belong to the drawing and persistence modules, which define
// the procs named below.
struct SliceTypeProcs {
  SliceDrawProc Draw;
  SliceDisposeProc Dispose;
  SliceCloneProc Clone;
  SliceSaveProc Save;
  SliceLoadProc Load;
  SliceChildRefreshProc ChildRefresh;
  SliceChildrenRefreshProc ChildrenRefresh;
  SliceChildDrawProc ChildDraw;
};
// Types 3-13; null for any other.
const SliceTypeProcs* slice_type_procs(std::int32_t type);

// Constructors: a new slice under parent with a copy of the template.
Slice* NewRectangleSlice(Slice* parent, const RectangleSliceData& dat);
Slice* NewLineSlice(Slice* parent, const LineSliceData& dat);
Slice* NewEllipseSlice(Slice* parent, const EllipseSliceData& dat);
Slice* NewGridSlice(Slice* parent, const GridSliceData& dat);
Slice* NewScrollSlice(Slice* parent, const ScrollSliceData& dat);
Slice* NewSelectSlice(Slice* parent, const SelectSliceData& dat);
Slice* NewPanelSlice(Slice* parent, const PanelSliceData& dat);
Slice* NewLayoutSlice(Slice* parent, const LayoutSliceData& dat);
Slice* NewMapSlice(Slice* parent, const MapSliceData& dat);
Slice* NewSpriteSlice(Slice* parent, const SpriteSliceData& dat);
Slice* NewTextSlice(Slice* parent, const TextSliceData& dat);
// Types 3-13 with their default data (what NewSliceByType makes); null for
// any other type.
Slice* NewTypedSlice(std::int32_t type, Slice* parent);

// The record of a slice, not checked against its type; null (logged) for a
// null slice.
RectangleSliceData* GetRectangleSliceData(Slice* sl);
LineSliceData* GetLineSliceData(Slice* sl);
EllipseSliceData* GetEllipseSliceData(Slice* sl);
GridSliceData* GetGridSliceData(Slice* sl);
ScrollSliceData* GetScrollSliceData(Slice* sl);
SelectSliceData* GetSelectSliceData(Slice* sl);
PanelSliceData* GetPanelSliceData(Slice* sl);
LayoutSliceData* GetLayoutSliceData(Slice* sl);
MapSliceData* GetMapSliceData(Slice* sl);
SpriteSliceData* GetSpriteSliceData(Slice* sl);
TextSliceData* GetTextSliceData(Slice* sl);
// The record of sl when it is of type; null after "<routine> null ptr" for
// a null slice or after the wrong-type report.
void* CheckedSliceData(Slice* sl, std::int32_t type, const char* routine);
// A copy of a Text slice's text; "" for a null slice or another type.
std::string GetTextSliceString(Slice* sl);

// The Change routines: each argument equal to its "unchanged" value (given
// as its default) leaves its field as it is. A slice of another type gets
// the wrong-type report and is not changed.
void ChangeRectangleSlice(Slice* sl, std::int32_t style = -2, std::int32_t bgcol = -999, std::int32_t fgcol = -999,
                          std::int32_t border = -3, std::int32_t translucent = -1, std::int32_t fuzzfactor = 0,
                          std::int32_t raw_box_border = -3);
// Applies the box style of dat.style (colours and border) and marks it loaded.
void UpdateRectangleSliceStyle(RectangleSliceData* dat);
void ChangeEllipseSlice(Slice* sl, std::int32_t bordercol = -999, std::int32_t fillcol = -999);
void ChangeGridSlice(Slice* sl, std::int32_t rows = 0, std::int32_t cols = 0, std::int32_t show = -2);
void ChangeScrollSlice(Slice* sl, std::int32_t style = -1, std::int32_t check_depth = -1);
void ChangeSelectSlice(Slice* sl, std::int32_t index = -2, std::int32_t override = -2);
// primary is stored as at most 1; percent -1.0 exactly leaves it.
void ChangePanelSlice(Slice* sl, std::int32_t vertical = -2, std::int32_t primary = -1, std::int32_t pixels = -1,
                      double percent = -1.0, std::int32_t padding = -1);
// tiles equal to map_slice_tiles_unchanged() keeps tiles, pass map and size;
// otherwise the slice takes the layer's size in pixels.
TileMap* map_slice_tiles_unchanged();
void ChangeMapSlice(Slice* sl, TileMap* tiles, TileMap* pass = nullptr, std::int32_t transparent = -2,
                    std::int32_t overlay = -1);
void ChangeMapSliceTileset(Slice* sl, TilesetData* tileset);
// The text that leaves a text slice's text unchanged: codes 1 and 255.
inline constexpr char kTextSliceUnchanged[] = "\x01\xff";
void ChangeTextSlice(Slice* sl, const std::string& s = kTextSliceUnchanged, std::int32_t col = -999,
                     std::int32_t outline = -2, std::int32_t wrap = -2, std::int32_t bgcol = -999);
void ChangeSpriteSlice(Slice* sl, std::int32_t spritetype = -2, std::int32_t record = -1, std::int32_t palette = -2,
                       std::int32_t frame = -1, std::int32_t flipx = -2, std::int32_t flipy = -2,
                       std::int32_t trans = -2);
// Stretches a sprite to size and loads it again at that size.
void ScaleSpriteSlice(Slice* sl, XYPair size);

// Text layout in the default font: lines 10 pixels high, characters 8 wide.
void UpdateTextSlice(Slice* sl);
// The name other screens use for the same layout.
inline void UpdateTextSliceSize(Slice* sl) { UpdateTextSlice(sl); }
// The lines a text slice shows (wrapped when wrap is set); sets line_count.
void SplitTextSliceLines(Slice* sl, std::vector<std::string>& lines);
// The width a rich-text slice wraps at: its Width, or below 8 what is left
// of the screen right of it (at least 1); a width nothing reaches without
// wrap.
std::int32_t rich_text_wrap_width(const Slice* sl, bool wrap);

// Whether the size of a slice is free to set; the axes the slice editor
// lets the user drag (bit 0 width, bit 1 height).
bool SliceResizable(Slice* sl);
std::int32_t SliceResizableAxes(Slice* sl);
// The name the slice editor's cover setting uses for the same bits.
inline std::int32_t SliceCoverDirections(Slice* sl) { return SliceResizableAxes(sl); }

// The first Text slice, in pre-order from sl itself, whose text holds text
// (ASCII case ignored); null for an empty text.
Slice* FindTextSliceWithText(Slice* sl, const std::string& text);
// Steps a Select slice to its next child, to 0 past the last with wrap.
void SelectSliceNext(Slice* sl, bool wrap);

// Each type's own operations.
void DisposeRectangleSlice(Slice* sl);
void CloneRectangleSlice(Slice* sl, Slice* copy);
void DisposeLineSlice(Slice* sl);
void CloneLineSlice(Slice* sl, Slice* copy);
void DisposeEllipseSlice(Slice* sl);
void CloneEllipseSlice(Slice* sl, Slice* copy);
void DisposeGridSlice(Slice* sl);
void CloneGridSlice(Slice* sl, Slice* copy);
void DisposeScrollSlice(Slice* sl);
void CloneScrollSlice(Slice* sl, Slice* copy);
void DisposeSelectSlice(Slice* sl);
void CloneSelectSlice(Slice* sl, Slice* copy);
void DisposePanelSlice(Slice* sl);
void ClonePanelSlice(Slice* sl, Slice* copy);
void DisposeLayoutSlice(Slice* sl);
void CloneLayoutSlice(Slice* sl, Slice* copy);
void DisposeMapSlice(Slice* sl);
void DisposeSpriteSlice(Slice* sl);
void CloneSpriteSlice(Slice* sl, Slice* copy);
void DisposeTextSlice(Slice* sl);
void CloneTextSlice(Slice* sl, Slice* copy);

// The layouts of the container types: Grid, Select and Panel place one child
// at a time; a Layout places all of its children at once and its per-child
// refresh does nothing, so it never undoes that.
void GridChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly);
void SelectChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly);
void PanelChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly);
// The area of child 0 or 1 on the page; (ScreenX, ScreenY, 0, 0) for others.
void CalcPanelArea(XYWHRect& rect, Slice* par, std::int32_t childindex);
void LayoutChildrenRefresh(Slice* par);
void NullChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly);
// One row of a Layout from first: the offsets along the row axis of the
// slices it takes and the row's thickness.
void SpaceRow(LayoutSliceData& dat, Slice* layout, Slice* first, std::int32_t axis, std::int32_t sign,
              std::vector<std::int32_t>& offsets, std::int32_t& breadth);

// Defined by the drawing module.
void DefaultChildDraw(Slice* sl, std::int32_t page);
void GridChildDraw(Slice* sl, std::int32_t page);
void PanelChildDraw(Slice* sl, std::int32_t page);
void ScrollChildDraw(Slice* sl, std::int32_t page);
void DrawRectangleSlice(Slice* sl, std::int32_t page);
void DrawLineSlice(Slice* sl, std::int32_t page);
void DrawEllipseSlice(Slice* sl, std::int32_t page);
void DrawGridSlice(Slice* sl, std::int32_t page);
void DrawMapSlice(Slice* sl, std::int32_t page);
void DrawSpriteSlice(Slice* sl, std::int32_t page);
void DrawTextSlice(Slice* sl, std::int32_t page);

// Defined by the persistence module.
void SaveRectangleSlice(Slice* sl, ReloadNode* node);
void LoadRectangleSlice(Slice* sl, ReloadNode* node);
void SaveLineSlice(Slice* sl, ReloadNode* node);
void LoadLineSlice(Slice* sl, ReloadNode* node);
void SaveEllipseSlice(Slice* sl, ReloadNode* node);
void LoadEllipseSlice(Slice* sl, ReloadNode* node);
void SaveGridSlice(Slice* sl, ReloadNode* node);
void LoadGridSlice(Slice* sl, ReloadNode* node);
void SaveScrollSlice(Slice* sl, ReloadNode* node);
void LoadScrollSlice(Slice* sl, ReloadNode* node);
void SaveSelectSlice(Slice* sl, ReloadNode* node);
void LoadSelectSlice(Slice* sl, ReloadNode* node);
void SavePanelSlice(Slice* sl, ReloadNode* node);
void LoadPanelSlice(Slice* sl, ReloadNode* node);
void SaveLayoutSlice(Slice* sl, ReloadNode* node);
void LoadLayoutSlice(Slice* sl, ReloadNode* node);
void SaveMapSlice(Slice* sl, ReloadNode* node);
void LoadMapSlice(Slice* sl, ReloadNode* node);
void SaveSpriteSlice(Slice* sl, ReloadNode* node);
void LoadSpriteSlice(Slice* sl, ReloadNode* node);
void SaveTextSlice(Slice* sl, ReloadNode* node);
void LoadTextSlice(Slice* sl, ReloadNode* node);

// Defined by the sprite module: the image of a sprite slice, loaded on
// demand for its current identity and sized from it.
void unload_sprite_and_palette(SpritePalettePair& img);
void LoadSpriteSliceImage(Slice* sl, bool warn_if_missing);
void SpriteSliceUpdate(Slice* sl);
