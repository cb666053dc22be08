/*
 * Answers, at each check of a waiting script, whether a wait on a key or a slice is over: -1 keeps
 * it going, and a value of 0 or more ends it and becomes the command's result. install_wait_rows
 * hands both functions to the interpreter's run hooks, where check_wait_condition finds them.
 * Their questions about text box, mouse and gamepad go through g_hooks.
 */
#include "script/waitrows.h"

#include "core/hook_tables.h"
#include "graphics/input/keyqueries.h"
#include "script/handles.h"
#include "script/run_hooks.h"
#include "slices/slice.h"

namespace {

using std::int32_t;

constexpr int32_t kAlt = 56;
constexpr int32_t kWaitForSlice = 508;

bool no() { return false; }
void nothing() {}
bool not_dissolving(Slice*) { return false; }
const KeyWaitHooks kDefaultHooks{no, no, nothing, not_dissolving};
KeyWaitHooks g_hooks = kDefaultHooks;

bool alt_pressed() { return keyval(kAlt) > 1; }

}  // namespace

void set_key_wait_hooks(const KeyWaitHooks& hooks) {
  KeyWaitHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &KeyWaitHooks::textbox_click_advance, &KeyWaitHooks::mouse_clicked,
                       &KeyWaitHooks::hold_virtual_gamepad, &KeyWaitHooks::sprite_dissolving);
  g_hooks = h;
}

const KeyWaitHooks& key_wait_hooks() { return g_hooks; }

int32_t key_wait_row(int32_t, int32_t code) {
  if (script_run_hooks().textbox_showing() && g_hooks.textbox_click_advance()) {
    if (g_hooks.mouse_clicked()) return 0;
  } else {
    g_hooks.hold_virtual_gamepad();
  }
  if (code == -1) {
    int32_t key = first_pressed_key(true, mouse_clicks_count_as_keys(), 2);
    // A press of Alt alone still ends the wait, with 56; no key at all must give -1, since 0 would
    // end it.
    if (key == 0 && alt_pressed()) key = kAlt;
    return key != 0 ? key : -1;
  }
  if (check_keyval_arg(code, 0) > 1) return 0;
  if ((code == -7 || code == -9) && alt_pressed()) return 0;
  return -1;
}

int32_t slice_wait_row(int32_t command, int32_t handle) {
  // An invalid handle ends the wait, so a slice deleted meanwhile cannot hold the script.
  if (!valid_plotslice(handle, 2)) return 0;
  Slice* sl = plotslice_at(handle);
  if (command == kWaitForSlice) return sl->VelX == 0 && sl->VelY == 0 && sl->TargTicks == 0 ? 0 : -1;
  return g_hooks.sprite_dissolving(sl) ? -1 : 0;
}

void install_wait_rows() {
  // Starts from the current hooks so that the other slots survive.
  ScriptRunHooks r = script_run_hooks();
  r.key_wait = key_wait_row;
  r.slice_wait = slice_wait_row;
  set_script_run_hooks(r);
}

void reset_wait_rows() { g_hooks = kDefaultHooks; }
