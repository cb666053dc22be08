// Script handles and the validators that script commands share: the
// plotslices table of slice handles, the slice checks, the resize check,
// the drawing-options accessor, save slots, string ids and key states.
// Every validator reports through scripterr with the command's name in
// front and returns false; level 0 checks silently.
#pragma once

#include <cstdint>
#include <string>

struct Slice;
struct DrawOptions;

// What check_keyval_arg reads of the mouse. A null slot means the default.
struct KeyvalMouseHooks {
  // Whether mouse clicks count as keys ("/mouse/click_keys" as the last
  // on-key check read it). Default: no.
  bool (*click_keys)() = nullptr;
  // The buttons clicked this tick and the buttons held, bit 0 left, bit 1
  // right, bit 2 middle. Default: none.
  void (*mouse_buttons)(std::int32_t& clicked, std::int32_t& held) = nullptr;
};
void set_keyval_mouse_hooks(const KeyvalMouseHooks& hooks);
const KeyvalMouseHooks& keyval_mouse_hooks();
// Whether mouse clicks count as keys, as the hooks say.
bool mouse_clicks_count_as_keys();

// plotslices: entries 1 to plotslices_size(); 64 at the start.
std::int32_t plotslices_size();
// The slice at a handle; null for an empty entry or one outside the table.
Slice* plotslice_at(std::int32_t handle);
// The largest handle given out since the last reset.
std::int32_t plotslices_highest();
// Empties the entry of a deleted slice, counting it when it lies behind the
// search cursor.
void clear_plotslice(std::int32_t handle);
// A new handle for a slice that has none; 0 after a report.
std::int32_t create_plotslice_handle(Slice* sl);
// Puts a slice loaded with its saved handle back at that handle.
void set_plotslice_handle(Slice* sl, std::int32_t handle);
// The slice's handle for a command's result, made when it has none; 0 for
// no slice.
std::int32_t slice_handle_for_result(Slice* sl);
// The end of a game: cursor, freed count and highest handle back to the
// start (the entries stay).
void reset_plotslice_cursor();

bool valid_plotslice(std::int32_t handle, std::int32_t level);
bool valid_plotsprite(std::int32_t handle);
bool valid_plotrect(std::int32_t handle);
bool valid_plotellipse(std::int32_t handle);
bool valid_plotgrid(std::int32_t handle);
bool valid_plotline(std::int32_t handle);
bool valid_plotscroll(std::int32_t handle);
bool valid_plotselect(std::int32_t handle);
bool valid_plotpanel(std::int32_t handle);
bool valid_plottextslice(std::int32_t handle);
bool valid_spriteslice_dat(Slice* sl);

// Whether a command may change the slice's size with the width and/or the
// height kept as they are.
bool slice_resize_refusal(std::int32_t handle, bool width_kept, bool height_kept);
void check_slice_resizable(Slice* sl, std::int32_t handle, const std::string& reason, std::int32_t level);
// The blending options of a Sprite or Map layer slice, else null (reported
// when report is set).
DrawOptions* GET_SLICE_DRAWOPTS(Slice* sl, bool report);

bool valid_save_slot(std::int32_t slot);
bool valid_string_id(std::int32_t id, std::int32_t level);
// The key's state for a player with the mouse, the keypad twins and the
// controls folded in; 0 after a report for a code outside -9 to 163.
std::int32_t check_keyval_arg(std::int32_t key, std::int32_t player);

// Fills the slice tree's handle slots (plotslices_size, plotslice_at,
// clear_plotslice), keeping the tree's other slots as they are.
void install_handle_hooks();
// The table back to 64 empty entries, the mouse hooks to their defaults.
void reset_handles_state();
