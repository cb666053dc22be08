/*
 * Does the number work behind clamping, comparing, wrapping and grid positions, plus small
 * operations on bounded arrays and zone tiles. The scalar clamps share one template, and the pair
 * forms call the scalar overloads on x and y. Wrapping widens to a larger integer type before
 * adding, so the intermediate sum can't overflow. The animation period and zone tile changes go
 * through three file-wide function pointers, which start at defaults and return to them when a
 * setter gets null, so the calls need no null check.
 */
#include "core/numeric.h"

#include <cmath>

namespace {

int32_t default_gen_period() { return 1; }
bool default_set_zone_tile(ZoneMap&, int32_t, int32_t, int32_t) { return false; }
void default_unset_zone_tile(ZoneMap&, int32_t, int32_t, int32_t) {}

GenPeriodHook g_gen_period = default_gen_period;
SetZoneTileHook g_set_zone_tile = default_set_zone_tile;
UnsetZoneTileHook g_unset_zone_tile = default_unset_zone_tile;

// The order of the tests decides the result when low > high: with low 10 and high 3, a value of 5
// gives 3 and a value of 2 gives 10.
template <class T>
T limit_plain(T value, T low, T high) {
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

}  // namespace

int32_t limit_to_range(int32_t value, int32_t low, int32_t high) { return limit_plain(value, low, high); }
int64_t limit_to_range(int64_t value, int64_t low, int64_t high) { return limit_plain(value, low, high); }
int32_t one_above(int64_t value) {
  // Compares before adding, because value + 1 would overflow for INT64_MAX.
  return value < INT32_MAX ? saturate_int32(value + 1) : INT32_MAX;
}
int32_t rounded_int32(double value) {
  value = std::nearbyint(value);
  // Written as a negated >= so that a NaN, which fails the comparison, returns here too;
  // converting it to int32_t would be undefined.
  if (!(value >= double(INT32_MIN))) return INT32_MIN;
  if (value > double(INT32_MAX)) return INT32_MAX;
  return int32_t(value);
}
double limit_to_range(double value, double low, double high) {
  // A NaN would fail both tests in limit_plain and come back unchanged.
  if (std::isnan(value)) return high;
  return limit_plain(value, low, high);
}

int32_t larger_of(int32_t a, int32_t b) { return a < b ? b : a; }
int64_t larger_of(int64_t a, int64_t b) { return a < b ? b : a; }
// With a NaN the argument order matters: (NaN, 1) gives 1, but (1, NaN) gives NaN.
double larger_of(double a, double b) { return (a < b || std::isnan(a) || std::isnan(b)) ? b : a; }
int32_t smaller_of(int32_t a, int32_t b) { return b < a ? b : a; }
int64_t smaller_of(int64_t a, int64_t b) { return b < a ? b : a; }
double smaller_of(double a, double b) { return (b < a || std::isnan(a) || std::isnan(b)) ? b : a; }

bool in_range(int32_t value, int32_t low, int32_t high) { return low <= value && value <= high; }
bool is_nan(double value) { return std::isnan(value); }
bool is_nan(float value) { return std::isnan(value); }

void wrap_step(int32_t& var, int32_t low, int32_t high, int32_t step) {
  int64_t range = static_cast<int64_t>(high) - low + 1;
  if (range < 1) return;
  int64_t moved = static_cast<int64_t>(var) + step - low;
  // % keeps the sign of the dividend, so range is added and the remainder taken again. With low 1,
  // high 4, var 1 and step -2, moved is -2, the remainder becomes 2 and var ends as 3.
  var = static_cast<int32_t>(low + ((moved % range) + range) % range);
}

void wrap_step64(int64_t& var, int64_t low, int64_t high, int64_t step) {
  // The full range has 2^64 values, one more than int64 holds.
  const __int128 range = static_cast<__int128>(high) - low + 1;
  if (range < 1) return;
  const __int128 moved = static_cast<__int128>(var) + step - low;
  var = static_cast<int64_t>(low + ((moved % range) + range) % range);
}

XYPair xy_from_index(int32_t index, int32_t wide, int32_t high) {
  if (wide < 1 || high < 1) return {0, 0};
  const int64_t cells = static_cast<int64_t>(wide) * high;
  // Index -1 in a grid 4 wide and 3 high becomes cell 11, which is column 3, row 2.
  const int64_t cell = ((index % cells) + cells) % cells;
  return {static_cast<int32_t>(cell % wide), static_cast<int32_t>(cell / wide)};
}

int32_t frames_over_period(int32_t n) {
  int32_t period = g_gen_period();
  if (period < 1) period = 1;  // game data promises never 0; a division by 0 would end the program
  // Division truncates toward zero: with period 4, n = 3 gives 0, n = 9 gives 1 and n = -9 gives
  // -2.
  int32_t frames = n / period;
  return frames < 1 ? frames : 1;
}

void fill_int_array(BoundedArray<int32_t>& array, int32_t last_index, int32_t value) {
  int32_t last = last_index == -1 ? array.last() : last_index;
  // Keeps a too large last_index from writing past the end.
  if (last > array.last()) last = array.last();
  for (int32_t i = array.first(); i <= last; ++i) array[i] = value;
}

int32_t find_int_in_array(const BoundedArray<int32_t>& array, int32_t value, int32_t default_index) {
  for (int32_t i = array.first(); i <= array.last(); ++i)
    if (array[i] == value) return i;
  return default_index;
}

int32_t append_int_to_array(BoundedArray<int32_t>& array, int32_t value) {
  array.push_back(value);
  return array.last();
}

void append_string_to_array(BoundedArray<std::string>& array, const std::string& text) { array.push_back(text); }

void append_int_string_pair(BoundedArray<IntStringPair>& array, int32_t value, const std::string& text) {
  array.push_back(IntStringPair{value, text});
}

std::string choose_text(int32_t flag, const std::string& a, const std::string& b) { return flag != 0 ? a : b; }

bool set_or_unset_zone_tile(ZoneMap& zone_map, int32_t x, int32_t y, int32_t zone_id, int32_t flag) {
  if (flag != 0) return g_set_zone_tile(zone_map, x, y, zone_id);
  g_unset_zone_tile(zone_map, x, y, zone_id);
  return true;
}

void set_gen_period_hook(GenPeriodHook hook) { g_gen_period = hook ? hook : default_gen_period; }

void set_zone_tile_hooks(SetZoneTileHook set_hook, UnsetZoneTileHook unset_hook) {
  // Each pointer falls back by itself, so passing one hook and a null resets the other to its
  // default.
  g_set_zone_tile = set_hook ? set_hook : default_set_zone_tile;
  g_unset_zone_tile = unset_hook ? unset_hook : default_unset_zone_tile;
}

XYPair limit_to_range(XYPair value, XYPair low, XYPair high) {
  return {limit_to_range(value.x, low.x, high.x), limit_to_range(value.y, low.y, high.y)};
}
XYPair larger_of(XYPair a, XYPair b) { return {larger_of(a.x, b.x), larger_of(a.y, b.y)}; }
XYPair smaller_of(XYPair a, XYPair b) { return {smaller_of(a.x, b.x), smaller_of(a.y, b.y)}; }
