// Clamping, wrapping and comparing numbers and pairs, and a few helpers over
// bounded integer and text arrays.
#pragma once

#include <cstdint>
#include <string>

#include "core/bounded_array.h"
#include "core/xypair.h"

// Upper bound first: with low > high a value above high gives high and any
// other value gives low. A NaN double gives high.
int32_t limit_to_range(int32_t value, int32_t low, int32_t high);
int64_t limit_to_range(int64_t value, int64_t low, int64_t high);
double limit_to_range(double value, double low, double high);
// A sum taken in 64 bits, held at the ends of the 32-bit range: positions
// and sizes from documents and callers may each be any 32-bit value.
inline int32_t saturate_int32(int64_t value) {
  return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}
// value + 1 in a 32-bit field, held at the field's ends: the form of a
// number stored one above itself, 0 meaning none (record ids, attacks).
int32_t one_above(int64_t value);
// Rounded halves to even and held at the ends of the 32-bit range; a NaN
// gives the lowest value.
int32_t rounded_int32(double value);

int32_t larger_of(int32_t a, int32_t b);
int64_t larger_of(int64_t a, int64_t b);
// b when a < b or when either is a NaN, else a.
double larger_of(double a, double b);
int32_t smaller_of(int32_t a, int32_t b);
int64_t smaller_of(int64_t a, int64_t b);
// b when b < a or when either is a NaN, else a.
double smaller_of(double a, double b);

// The pair forms work on each component separately.
XYPair limit_to_range(XYPair value, XYPair low, XYPair high);
XYPair larger_of(XYPair a, XYPair b);
XYPair smaller_of(XYPair a, XYPair b);

bool in_range(int32_t value, int32_t low, int32_t high);
bool is_nan(double value);
bool is_nan(float value);

// Adds step and wraps into low to high, whatever the step. With high < low
// there is no number to wrap into and the variable is left alone.
void wrap_step(int32_t& var, int32_t low, int32_t high, int32_t step);
// The same over 64 bits, the whole int64 range included; high < low leaves
// the variable alone.
void wrap_step64(int64_t& var, int64_t low, int64_t high, int64_t step);
// The cell (column, row) of a grid wide cells across and high down, the
// index first wrapped into the grid. A grid without cells gives (0, 0).
XYPair xy_from_index(int32_t index, int32_t wide, int32_t high);

// The frame (0 or 1) of a two-frame animation at tick counter n: n div the
// game's animation period, capped at 1 (negative for negative n).
int32_t frames_over_period(int32_t n);

// Sets the elements from the array's first index up to last_index (-1 for
// the array's last) to value.
void fill_int_array(BoundedArray<int32_t>& array, int32_t last_index, int32_t value);
// The first index whose element equals value, else the default.
int32_t find_int_in_array(const BoundedArray<int32_t>& array, int32_t value, int32_t default_index);
// Returns the new last index.
int32_t append_int_to_array(BoundedArray<int32_t>& array, int32_t value);
void append_string_to_array(BoundedArray<std::string>& array, const std::string& text);

struct IntStringPair {
  int32_t value = 0;
  std::string text;
};
void append_int_string_pair(BoundedArray<IntStringPair>& array, int32_t value, const std::string& text);

std::string choose_text(int32_t flag, const std::string& a, const std::string& b);

// Adds (flag not 0) or removes a zone id on a tile of a zone map. Adding
// returns what the zone map's own add returns; removing returns true.
struct ZoneMap;
bool set_or_unset_zone_tile(ZoneMap& zone_map, int32_t x, int32_t y, int32_t zone_id, int32_t flag);

// Hooks filled by game data when it lands. Until then the animation period
// is 1, and zone tiles are neither added (false) nor removed.
using GenPeriodHook = int32_t (*)();
void set_gen_period_hook(GenPeriodHook hook);
using SetZoneTileHook = bool (*)(ZoneMap& zone_map, int32_t x, int32_t y, int32_t zone_id);
using UnsetZoneTileHook = void (*)(ZoneMap& zone_map, int32_t x, int32_t y, int32_t zone_id);
void set_zone_tile_hooks(SetZoneTileHook set_hook, UnsetZoneTileHook unset_hook);
