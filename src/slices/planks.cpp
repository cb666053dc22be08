/*
 * Keeps the cursor of a menu whose entries, the planks, are slices in a tree. Planks are gathered
 * by walking the tree from a start slice, with or_m putting state.m in for a null one, and
 * filtered by state.is_plank or, without it, DEFAULT_IS_PLANK. Cursor moves first pass state.cur
 * through live_cur, which drops a stale slice, and then mostly choose by ScreenPos, so positions
 * must be up to date before a call. Scrolling acts on the first scroll slice under state.m. The
 * functions at the end prepare the index range of a MenuState through the hooks.
 */
#include "slices/planks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "slices/slice_geometry.h"
#include "slices/slice_motion.h"

namespace {

std::int32_t no_items(const MenuDef*) { return 0; }
std::int32_t no_max_rows(const MenuDef*) { return 0; }
void no_sort(const MenuDef*, MenuState&) {}
void no_clamp(MenuState&) {}
void no_typing() {}

const PlankHooks kDefaultHooks{no_items, no_max_rows, no_sort, no_clamp, no_typing};
PlankHooks g_hooks = kDefaultHooks;

enum : std::int32_t { ccRight = -5, ccLeft = -4, ccDown = -3, ccUp = -2 };
enum : std::int32_t { scHome = 71, scPageUp = 73, scEnd = 79, scPageDown = 81 };

void bug8(const std::string& text) { debug_at_errlvl(ErrorLevel::BugScreen, text); }

bool pressed(std::int32_t key) { return keyval(key) > 1; }

// A null root gives false, so live_cur drops the cursor when state.m is null.
bool in_tree(Slice* sl, Slice* root) {
  for (Slice* s = root; s; s = NextSliceInTree(s, root)) {
    if (s == sl) return true;
  }
  return false;
}

// Screens delete and rebuild planks while state.cur still names the old
// one; only its address is compared until it is known to be in the tree,
// where a rebuilt plank may have been made at the same address.
Slice* live_cur(PlankState& state) {
  // The tree search has to come first: same_slice is reached only for an address that a slice in
  // the tree has now.
  if (state.cur && !(in_tree(state.cur, state.m) && state.cur.same_slice())) state.cur = nullptr;
  return state.cur;
}

Slice* or_m(PlankState& state, Slice* start) { return start ? start : state.m; }

// A plank placed near the end of the range has its centre past it; the
// centre is kept at the end.
std::int32_t round_half(std::int32_t pos, std::int32_t size) { return round_to_int(double(pos) + double(size) * 0.5); }

// These return 64 bits so that sums and differences of 32-bit coordinates cannot overflow in the
// direction search.
std::int64_t screen(Slice* sl, std::int32_t axis) { return axis == 0 ? sl->ScreenPos.x : sl->ScreenPos.y; }
std::int64_t extent(Slice* sl, std::int32_t axis) { return axis == 0 ? sl->Size.x : sl->Size.y; }
std::int64_t centre(Slice* sl, std::int32_t axis) { return screen(sl, axis) + extent(sl, axis) / 2; }

void typing_reset() { g_hooks.reset_select_by_typing(); }

}  // namespace

void set_plank_hooks(const PlankHooks& hooks) {
  // Empty slots are filled in a copy before it is stored, so callers of g_hooks need no null test.
  PlankHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &PlankHooks::count_visible_menu_items, &PlankHooks::menu_max_rows,
                       &PlankHooks::sort_menu_items_keep_cursor, &PlankHooks::menu_state_clamp_top,
                       &PlankHooks::reset_select_by_typing);
  g_hooks = h;
}
const PlankHooks& plank_hooks() { return g_hooks; }
void reset_plank_hooks() { g_hooks = kDefaultHooks; }

bool DEFAULT_IS_PLANK(Slice* sl) {
  if (!sl) {
    bug8("DEFAULT_IS_PLANK: null slice ptr");
    return false;
  }
  return sl->Lookup == lookup::plank_holder && !SliceIsInvisible(sl);
}

std::vector<Slice*> FIND_ALL_PLANKS(PlankState& state, Slice* start) {
  std::vector<Slice*> out;
  if (!start) {
    bug8("FIND_ALL_PLANKS: null m ptr");
    return out;
  }
  // The result keeps the order of the tree walk; plank_move_in_list steps through it, and the
  // searches settle ties by it.
  for (Slice* s = start; s; s = NextSliceInTree(s, start)) {
    if (state.is_plank ? state.is_plank(s) : DEFAULT_IS_PLANK(s)) out.push_back(s);
  }
  return out;
}

Slice* find_first_plank(PlankState& state, Slice* start) {
  const std::vector<Slice*> planks = FIND_ALL_PLANKS(state, or_m(state, start));
  if (planks.empty()) return nullptr;
  Slice* choice = planks.front();
  for (Slice* p : planks) {
    // A plank replaces the choice only when it is neither further right nor lower. With planks at
    // (10,0) and (0,10) in that order, the first stays, as the second is lower.
    if (p->ScreenPos.x <= choice->ScreenPos.x && p->ScreenPos.y <= choice->ScreenPos.y) choice = p;
  }
  return choice;
}

Slice* find_last_plank(PlankState& state, Slice* start) {
  const std::vector<Slice*> planks = FIND_ALL_PLANKS(state, or_m(state, start));
  if (planks.empty()) return nullptr;
  Slice* choice = planks.back();
  // Walks backwards from the last plank, the mirror of find_first_plank; of planks at the same
  // position the one earliest in the tree wins.
  for (auto it = planks.rbegin(); it != planks.rend(); ++it) {
    Slice* p = *it;
    if (p->ScreenPos.x >= choice->ScreenPos.x && p->ScreenPos.y >= choice->ScreenPos.y) choice = p;
  }
  return choice;
}

Slice* FIND_PLANK_AT_POS(PlankState& state, std::int32_t x, std::int32_t y, Slice* start) {
  for (Slice* p : FIND_ALL_PLANKS(state, or_m(state, start))) {
    // Where planks overlap, the first in tree order is returned.
    if (!SliceIsInvisibleOrClipped(p) && SliceContainsPoint(p, x, y)) return p;
  }
  return nullptr;
}

Slice* FIND_PLANK_BY_EXTRA(PlankState& state, std::int32_t extra, std::int32_t value, Slice* start) {
  // Guards the index into Extra below.
  if (!check_arg_in_range(extra, 0, 2, "extra data index", "FIND_PLANK_BY_EXTRA", ErrorLevel::BugScreen)) {
    return nullptr;
  }
  for (Slice* p : FIND_ALL_PLANKS(state, or_m(state, start))) {
    if (p->Extra[extra] == value) return p;
  }
  return nullptr;
}

Slice* find_nearest_plank(PlankState& state, std::int32_t x, std::int32_t y, Slice* start) {
  Slice* best = nullptr;
  // Compared as doubles: the squared distance of two 32-bit points does not
  // fit 64 bits.
  double best_dist = double(std::numeric_limits<std::int32_t>::max());
  for (Slice* p : FIND_ALL_PLANKS(state, or_m(state, start))) {
    const double dx = double(x) - round_half(p->ScreenPos.x, p->Size.x);
    const double dy = double(y) - round_half(p->ScreenPos.y, p->Size.y);
    const double dist = std::nearbyint(dx * dx + dy * dy);
    // The starting limit means a plank more than about 46340 pixels away is not found, and the
    // result may be null even when planks exist. Equal distances keep the earlier plank.
    if (dist < best_dist) {
      best_dist = dist;
      best = p;
    }
  }
  return best;
}

Slice* FIND_PLANK_SCROLL(Slice* sl) {
  if (!sl) {
    bug8("FIND_PLANK_SCROLL: null slice ptr");
    return nullptr;
  }
  for (Slice* s = sl; s; s = NextSliceInTree(s, sl)) {
    if (s->SliceType == slScroll) return s;
  }
  return nullptr;
}

bool PLANK_MENU_ARROWS(PlankState& state, Slice* start, bool list_order) {
  bool changed = false;
  if (pressed(ccLeft) || pressed(ccRight)) {
    // Right wins when both keys are pressed.
    const std::int32_t dir = pressed(ccRight) ? 1 : -1;
    if (list_order) {
      changed |= plank_move_in_list(state, dir);
    } else if (plank_move_in_direction(state, 0, dir, start)) {
      changed = true;
    } else {
      changed |= plank_move_in_list(state, dir);
    }
  }
  if (pressed(ccUp)) changed |= plank_move_in_direction(state, 1, -1, start);
  if (pressed(ccDown)) changed |= plank_move_in_direction(state, 1, 1, start);
  if (pressed(scPageUp)) {
    PLANK_MENU_SCROLL_PAGE(state, -1, start);
    // Paging counts as a change even when the cursor stays where it was.
    changed = true;
  }
  if (pressed(scPageDown)) {
    PLANK_MENU_SCROLL_PAGE(state, 1, start);
    changed = true;
  }
  if (pressed(scHome)) {
    Slice* old = live_cur(state);
    state.cur = find_first_plank(state, start);
    changed |= state.cur != old;
  }
  if (pressed(scEnd)) {
    Slice* old = live_cur(state);
    state.cur = find_last_plank(state, start);
    changed |= state.cur != old;
  }
  if (changed) typing_reset();
  return changed;
}

bool plank_move_in_direction(PlankState& state, std::int32_t axis, std::int32_t direction, Slice* start) {
  Slice* c = live_cur(state);
  if (!c) {
    // With no live cursor the move only selects the first plank of the whole menu, ignoring start,
    // and reports a change even if none is found.
    state.cur = find_first_plank(state, nullptr);
    return true;
  }
  // Here a is the axis of the move and b the one across it. Multiplying positions on a by d makes
  // "ahead" positive for both directions, so one set of tests serves all four.
  const std::int32_t a = axis == 0 ? 0 : 1;
  const std::int32_t b = 1 - a;
  const std::int64_t d = direction < 0 ? -1 : 1;
  const std::int64_t cc = d * centre(c, a);
  const std::int64_t cb = centre(c, b);
  const std::int64_t lead_edge = d > 0 ? screen(c, a) + extent(c, a) : screen(c, a);
  // Distance from the cursor's centre to its edge on the side it moves towards: 10 for a plank 20
  // wide.
  const std::int64_t lead = d * lead_edge - cc;

  double best = std::numeric_limits<double>::max();
  for (Slice* g : FIND_ALL_PLANKS(state, or_m(state, start))) {
    const std::int64_t ahead = d * centre(g, a) - cc;
    if (ahead < 1) continue;
    // A plank whose centre lies short of that edge is taken only if it overlaps the cursor's
    // plank.
    if (ahead < lead && !SliceCollide(c, g)) continue;
    const std::int64_t facing = d > 0 ? screen(g, a) : screen(g, a) + extent(g, a);
    // Measured from the cursor's centre to the candidate's near edge, and kept at 1 or more
    // because the score divides by it.
    const double along = double(std::max<std::int64_t>(1, d * facing - cc));
    const std::int64_t s = screen(g, b) - cb;
    const std::int64_t e = s + std::max<std::int64_t>(1, extent(g, b));
    std::int64_t across = 0;
    // Zero when the cursor's centre falls within the candidate's span across the move, otherwise
    // the distance to the nearer end of that span.
    if (!(s <= 0 && 0 <= e)) across = std::llabs(s) <= std::llabs(e) ? s : e;
    const double side = 3.0 * double(across);
    // Sideways offset costs more than distance. A plank 20 ahead and 10 aside scores 20 + 30 * 30
    // / 20 = 65, so one straight ahead at 60 beats it.
    const double score = along + side * side / along;
    if (score <= 10000.0 && score < best) {
      best = score;
      // The loop goes on measuring from c, so changing the cursor here does not disturb later
      // scores.
      state.cur = g;
    }
  }
  return state.cur != c;
}

bool plank_move_in_list(PlankState& state, std::int32_t step) {
  if (!live_cur(state)) return false;
  const std::vector<Slice*> planks = FIND_ALL_PLANKS(state, state.m);
  // A cursor that is in the tree but not among the planks gives an index one past the end: a step
  // of -1 then selects the last plank, and a step of 1 fails.
  const std::int64_t idx = std::find(planks.begin(), planks.end(), state.cur) - planks.begin();
  const std::int64_t next = idx + step;
  // The list does not wrap round; at either end the cursor stays.
  if (next < 0 || next >= std::int64_t(planks.size())) return false;
  state.cur = planks[std::size_t(next)];
  return true;
}

bool select_first_plank(PlankState& state) {
  Slice* old = live_cur(state);
  state.cur = find_first_plank(state, nullptr);
  return state.cur != old;
}

bool select_last_plank(PlankState& state) {
  Slice* old = live_cur(state);
  state.cur = find_last_plank(state, nullptr);
  return state.cur != old;
}

bool select_plank_by_extra(PlankState& state, std::int32_t extra, std::int32_t value, Slice* start) {
  Slice* old = live_cur(state);
  // Without a match the cursor is kept, yet typing is still reset and the view still scrolled to
  // it.
  if (Slice* found = FIND_PLANK_BY_EXTRA(state, extra, value, start)) state.cur = found;
  typing_reset();
  UPDATE_PLANK_SCROLLING(state);
  return state.cur != old;
}

void PLANK_MENU_SCROLL_PAGE(PlankState& state, std::int32_t direction, Slice* start) {
  if (!live_cur(state)) state.cur = find_first_plank(state, start);
  if (!state.cur) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "PLANK_MENU_SCROLL_PAGE: No cursor, and can't find one");
    return;
  }
  const double tx = round_half(state.cur->ScreenPos.x, state.cur->Size.x);
  double ty = round_half(state.cur->ScreenPos.y, state.cur->Size.y);
  // Aims one height of the scroll slice above or below the cursor's centre. Without a scroll slice
  // the aim stays on the cursor itself.
  if (Slice* scroll = FIND_PLANK_SCROLL(state.m)) ty += double(direction) * scroll->Size.y;
  auto score = [&](Slice* p) {
    const double left = p->ScreenPos.x;
    // Zero while the aim is within the plank's width, otherwise the gap to its nearer side: left
    // 100, width 50 and an aim at 170 give 20.
    const double dx = std::max({0.0, left - tx, tx - left - double(p->Size.x)});
    const double dy = p->ScreenPos.y + p->Size.y * 0.5 - ty;
    return dx * dx + dy * dy;
  };
  // The current plank sets the score to beat, so the cursor stays when no other is closer to the
  // aim.
  double best = score(state.cur);
  for (Slice* p : FIND_ALL_PLANKS(state, or_m(state, start))) {
    const double sc = score(p);
    if (sc < best) {
      best = sc;
      state.cur = p;
    }
  }
}

void UPDATE_PLANK_SCROLLING(PlankState& state) {
  if (!state.m) {
    bug8("UPDATE_PLANK_SCROLLING: null m slice ptr");
    return;
  }
  Slice* cur = live_cur(state);
  Slice* scroll = FIND_PLANK_SCROLL(state.m);
  // A cursor outside the scroll slice needs no scrolling, and ScrollToChild is asked only about a
  // slice within it.
  if (scroll && cur && IsAncestor(cur, scroll)) ScrollToChild(scroll, cur, true);
}

bool PLANK_MENU_MOUSE_WHEEL(PlankState& state, std::int32_t step) {
  const double delta = get_mouse_state().wheel_change;
  // The sign is turned: a step of 30 with a wheel_change of 240 gives -60.
  const auto dy = std::int32_t(std::nearbyint(-(double(step) * delta) / 120.0));
  return plank_menu_wheel_scroll(state, dy, true);
}

bool plank_menu_wheel_scroll(PlankState& state, std::int32_t dy, bool only_under_mouse) {
  Slice* scroll = FIND_PLANK_SCROLL(state.m);
  if (!scroll) return false;
  if (only_under_mouse) {
    const XYPair mouse = get_mouse_state().position;
    if (!SliceContainsPoint(scroll, mouse.x, mouse.y)) return false;
  }
  XYPair topleft{}, bottomright{};
  SliceContentsBounds(scroll, topleft, bottomright);
  std::int64_t move = dy;
  // Limits the move so that the contents do not leave the view's edges. For a view from 0 to 100
  // and contents from 0 to 300, the move must lie between -200 and 0, so -250 becomes -200.
  move = std::min<std::int64_t>(move, std::int64_t(scroll->ScreenPos.y) - topleft.y);
  move = std::max<std::int64_t>(move, std::int64_t(scroll->ScreenPos.y) + scroll->Size.y - bottomright.y);
  ScrollAllChildren(scroll, 0, std::int32_t(move));
  return true;
}

void REMEMBER_PLANK_CURSOR_POS(PlankState& state) {
  // Cleared first, so that without a live cursor no older position is left to be reselected.
  state.cursor_saved = false;
  if (!live_cur(state)) return;
  state.cursor_x = round_half(state.cur->ScreenPos.x, state.cur->Size.x);
  state.cursor_y = round_half(state.cur->ScreenPos.y, state.cur->Size.y);
  state.cursor_saved = true;
}

void reselect_saved_plank(PlankState& state) {
  // The old cursor is dropped without being looked at, as its slice may be gone. The saved
  // position serves once; with none saved the cursor ends up null.
  state.cur = nullptr;
  if (!state.cursor_saved) return;
  state.cur = find_nearest_plank(state, state.cursor_x, state.cursor_y, nullptr);
  typing_reset();
  state.cursor_saved = false;
}

void init_menu_state(MenuState& state) { state = MenuState{}; }

void init_menu_state_for_menu(MenuState& state, const MenuDef* menu) {
  state.first = 0;
  // An inclusive index: no visible items give -1, and then menu_state_cursor_valid is false for
  // every pt.
  state.last = g_hooks.count_visible_menu_items(menu) - 1;
  const std::int32_t maxrows = g_hooks.menu_max_rows(menu);
  // Holds one less than the number of rows: a maximum of 10 gives 9, and 0, meaning no maximum
  // set, gives 17.
  state.size = maxrows == 0 ? 17 : maxrows - 1;
  // Both hooks receive the state, so the range and size are filled in before they run.
  g_hooks.sort_menu_items_keep_cursor(menu, state);
  g_hooks.menu_state_clamp_top(state);
}

bool menu_state_cursor_valid(const MenuState& state) { return state.first <= state.pt && state.pt <= state.last; }
