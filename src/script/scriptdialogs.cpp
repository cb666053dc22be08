/*
 * Runs the dialogs that pause a script: the one for script errors and the one for a script that
 * may be stuck. Both build a text and a list of entries and pass them to one modal loop, which
 * hands the chosen action to a callback and ends when that returns true. The stuck-script check is
 * installed as a polling hook and works by a clock deadline, which both dialogs move forward when
 * they close. Both also call profile_leave before opening and profile_enter afterwards when
 * profiling is on.
 */
#include "script/scriptdialogs.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/images/screenshots.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/replay.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/screens/boxes.h"
#include "graphics/screens/modal.h"
#include "graphics/text/text_render.h"
#include "script/engine_hooks.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/profiling.h"
#include "script/run_hooks.h"
#include "script/scriptdata.h"
#include "script/scripterr.h"

namespace {

using std::int32_t;

constexpr int32_t kUiMenuItem = 1;
constexpr int32_t kUiSelected = 3;
constexpr int32_t kUiText = 13;
constexpr int32_t kScF1 = 59;
constexpr int32_t kCancel = -9, kUse = -6, kUp = -2, kDown = -3;
constexpr double kFrameMs = 55;
// How long checks for an interruption are put off after a burst starts or a dialog closes.
constexpr double kQuietSeconds = 1.1;
constexpr double kPollSeconds = 0.1;
// Loop passes between checks: the clock is read only at those.
constexpr int32_t kPollEvery = 250;

int32_t page_width() {
  // Without a frame for the page, the layout falls back to 320 by 200.
  const Frame* f = page_frame(vpage);
  return f ? f->w : 320;
}
int32_t page_height() {
  const Frame* f = page_frame(vpage);
  return f ? f->h : 200;
}

void least_menu(const std::vector<std::string>& captions, int32_t cursor, int32_t top, int32_t page) {
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const int32_t colour = uilook_at(static_cast<int32_t>(i) == cursor ? kUiSelected : kUiMenuItem);
    // Centres the caption at 8 pixels a character: 10 characters on a 320-pixel page start at 120.
    const int32_t x = (page_width() - 8 * static_cast<int32_t>(captions[i].size())) / 2;
    print_text_at(captions[i], x, top + 10 * static_cast<int32_t>(i), colour, page, false, false);
  }
}
void no_help(const std::string&) {}
void nothing() {}
bool not_linked() { return false; }
bool backend_keypress() { return INTERRUPTING_KEYPRESS(); }
// The values are positional, so their order must follow the fields of ScriptDialogHooks.
const ScriptDialogHooks kDefaultHooks{least_menu, no_help, nothing, not_linked, nothing, backend_keypress, coarse_timer};
ScriptDialogHooks g_hooks = kDefaultHooks;

double g_next_check = 0;
// Set when a burst starts; the first check after that clears it, whether or not a key was pressed.
bool g_ignore_next = false;
int32_t g_debug_mode = 0;
int32_t g_checkpoints = 0;

// The error being shown, for the actions.
std::string g_message;

double now() { return g_hooks.interrupt_clock(); }

void end_program() { message_hooks().cleanup_and_terminate(false, 1); }

const char* kHint = "The debugger is a usability train-wreck!\nPress F1 inside the debugger to see help";

// The numbers are those given out by script_error_entries. True closes the dialog; the slice
// editor returns false, so the user comes back to the same error afterwards.
bool error_action(int32_t action) {
  switch (action) {
    case 1: script_error_suppress_level() = 7; return true;
    case 2: KILLSCRIPTTHREAD(); return true;
    case 3:
      // An error is hidden by two values, its position and the hash of its text, pushed in that
      // order; they belong together.
      hidden_script_errors().push_back(script_position_key());
      hidden_script_errors().push_back(static_cast<int32_t>(hash_string(g_message)));
      return true;
    case 4:
      log_message("scripterr: User opted to quit");
      end_program();
      return true;
    case 5: g_hooks.slice_editor(); return false;
    case 6:
      g_debug_mode = 2;
      g_hooks.script_debugger();
      return true;
    // The user asked for it: the report shows even after "Don't tell me again".
    case 7: reload_scripts(true); return true;
    default: return true;
  }
}

// Carries the outcome to script_interrupt, because the callback's own result only says whether the
// dialog closes.
int32_t g_interrupt_result = 0;

// Stopping scripts or entering the debugger sets the result to 1, which makes script_interrupt
// return true; continuing and reloading leave it 0. Each choice closes the dialog.
bool interrupt_action(int32_t action) {
  switch (action) {
    case 2: KILLSCRIPTTHREAD(); g_interrupt_result = 1; break;
    case 3: kill_all_scripts(); g_interrupt_result = 1; break;
    case 4:
      debug("script_interrupt: User opted to quit");
      end_program();
      break;
    case 5:
      g_debug_mode = 2;
      g_hooks.script_debugger();
      g_interrupt_result = 1;
      break;
    case 6: reload_scripts(true); break;
    default: break;
  }
  return true;
}

std::string chain_block() { return "\n\n  Call chain (current script last):\n" + call_chain_text(true); }

}  // namespace

void set_script_dialog_hooks(const ScriptDialogHooks& hooks) {
  ScriptDialogHooks h = hooks;
  // Members are listed one by one, so a hook added to ScriptDialogHooks has to be added here too
  // to get its default.
  hooks::fill_defaults(h, kDefaultHooks, &ScriptDialogHooks::draw_menu, &ScriptDialogHooks::show_help,
                       &ScriptDialogHooks::slice_editor, &ScriptDialogHooks::editor_linked,
                       &ScriptDialogHooks::script_debugger, &ScriptDialogHooks::interrupting_keypress,
                       &ScriptDialogHooks::interrupt_clock);
  g_hooks = h;
}

const ScriptDialogHooks& script_dialog_hooks() { return g_hooks; }

// Returns the last action chosen, or cancel_action when the user cancels; in that case act is not
// called. The cursor must be a valid index unless entries is empty. A negative title_x centres the
// title.
int32_t run_script_dialog(const std::string& title, int32_t title_x, const std::string& text,
                          const std::vector<DialogEntry>& entries, int32_t cursor, const std::string& help,
                          int32_t cancel_action, bool (*act)(int32_t action)) {
  const std::vector<std::string> lines = script_dialog_lines(text);
  std::vector<std::string> captions;
  for (const DialogEntry& e : entries) captions.push_back(e.caption);
  const auto n = static_cast<int32_t>(entries.size());
  int32_t action = cancel_action;
  // Paired with POP_GFXIO_STATE after the loop, so the loop must be left by break, not by return.
  push_gfxio_state();
  while (true) {
    schedule_tick(kFrameMs, 0);
    SETKEYS(false);
    if (keyval(kCancel) > 1) {
      action = cancel_action;
      break;
    }
    if (keyval(kScF1) > 1) g_hooks.show_help(help);
    if (keyval(kUse) > 1 && n > 0) {
      action = entries[static_cast<std::size_t>(cursor)].action;
      if (act(action)) break;
    }
    // Adding n before the modulo keeps the value from going negative: with 6 entries, up from 0
    // gives 5.
    if (n > 0 && keyval(kUp) > 1) cursor = (cursor + n - 1) % n;
    if (n > 0 && keyval(kDown) > 1) cursor = (cursor + 1) % n;

    const int32_t w = page_width(), h = page_height();
    clear_page(vpage);
    edgeboxstyle(5, 12 - 7, w - 10, 15, 2, vpage);
    const int32_t tx = title_x >= 0 ? title_x : (w - 8 * static_cast<int32_t>(title.size())) / 2;
    print_text_at(title, tx, 7, uilook_at(kUiText), vpage, false, false);
    for (std::size_t i = 0; i < lines.size(); ++i)
      print_text_at(lines[i], 8, 25 + 10 * static_cast<int32_t>(i), uilook_at(kUiText), vpage, false, false);
    // The menu moves down with the text: on a 200-pixel page with 3 lines, the last line is at 45
    // and the menu starts at 58.
    g_hooks.draw_menu(captions, cursor, h / 2 + 10 * (static_cast<int32_t>(lines.size()) - 1) - 62, vpage);
    // The hint depends on the words in the caption, so changing "script debugger" there would also
    // remove the hint.
    if (n > 0 && entries[static_cast<std::size_t>(cursor)].caption.find("script debugger") != std::string::npos) {
      std::vector<std::string> hint;
      split_string(wordwrap(kHint, w / 8, "\n"), hint, "\n");
      // Counted up from the bottom edge: two lines on a 200-pixel page go to 180 and 190.
      for (std::size_t i = 0; i < hint.size(); ++i)
        print_text_at(hint[i], 0, h - 10 * static_cast<int32_t>(hint.size() - i), uilook_at(kUiSelected), vpage,
                      false, false);
    }
    setvispage(vpage);
    // An automatic test has nobody to answer, so one frame is drawn and saved and the program is
    // ended; the break leaves the loop should that call return.
    if (autotest_mode()) {
      checkpoint_screenshot();
      end_program();
      break;
    }
    DOWAIT();
  }
  POP_GFXIO_STATE();
  return action;
}

std::vector<std::string> script_dialog_lines(const std::string& text) {
  // Columns of 8 pixels: a 320-pixel page gives 38, and a very narrow page still gives 10.
  const int32_t width = std::max<int32_t>(80, page_width() - 16) / 8;
  std::vector<std::string> lines;
  split_string(wordwrap(text, width, "\n"), lines, "\n");
  return lines;
}

// Thresholds are tested from the top, so level 5 counts as an error and level 3 as a warning;
// below 1 the title is empty.
std::string script_error_title(int32_t level, bool inside) {
  if (level >= 8) return "Impossible error/engine bug!";
  if (level >= 4) return inside ? "Script Error!" : "Error!";
  if (level >= 2) return inside ? "Script Warning" : "Warning";
  if (level == 1) return inside ? "Script Diagnostic" : "Diagnostic";
  return std::string();
}

std::string script_error_text(const std::string& message, int32_t level) {
  std::string text = message + chain_block();
  if (level == 7) text = "Script data may be corrupt or unsupported:\n" + text;
  if (level >= 8) text = "PLEASE REPORT THIS POSSIBLE ENGINE BUG\n" + text;
  return text;
}

std::vector<DialogEntry> script_error_entries(bool inside, int32_t depth, int32_t& cursor) {
  std::vector<DialogEntry> entries{{"Ignore", 0}, {"Don't display any more script errors", 1}};
  if (inside) entries.push_back({"Stop this script", 2});
  entries.insert(entries.end(), {{"Hide this error", 3}, {"Exit game", 4}, {"Enter slice debugger", 5}});
  cursor = 0;
  // The depth already includes the dialog being built, so 1 is the outermost. An error raised
  // while another error dialog is open gets neither the debugger nor the reload entry.
  if (depth == 1) {
    if (g_debug_mode != 0) {
      // Puts the cursor on the entry about to be added: inside a script six entries come before
      // it, so it becomes 6.
      cursor = static_cast<int32_t>(entries.size());
      entries.push_back({"Return to script debugger", 6});
    } else {
      entries.push_back({"Enter script debugger", 6});
    }
    if (g_hooks.editor_linked()) entries.push_back({"Reload scripts", 7});
  }
  return entries;
}

void script_error_dialog(const std::string& message, int32_t level) {
  const bool inside = script_engine_hooks().inside_interpreter();
  if (script_profiling_on()) profile_leave();
  script_error_depth()++;
  int32_t cursor = 0;
  const std::vector<DialogEntry> entries = script_error_entries(inside, script_error_depth(), cursor);
  // An action can lead to another script error before this dialog closes. Saving the outer text
  // and putting it back keeps error_action hashing the message that is on screen.
  const std::string outer = g_message;
  g_message = message;
  run_script_dialog(script_error_title(level, inside), -1, script_error_text(message, level), entries, cursor,
                    "game_scripterr", 0, error_action);
  g_message = outer;
  script_error_depth()--;
  delay_interrupt_check();
  if (script_profiling_on()) profile_enter();
}

bool script_interrupt() {
  const double t = now();
  // Before the deadline a call costs one clock reading and nothing else.
  if (t <= g_next_check) return false;
  if (!g_hooks.interrupting_keypress()) {
    // Finding no key also ends the grace given to the first check of a burst. For a burst started
    // at 10.0, the first check comes after 11.1 and, if nothing is pressed, the next about 0.1
    // seconds later.
    g_ignore_next = false;
    g_next_check = t + kPollSeconds;
    return false;
  }
  // A keypress found at the first check of a burst is only logged; one found at a later check
  // opens the dialog.
  if (g_ignore_next) {
    log_message("Script interpreter: ignoring interruption");
    g_ignore_next = false;
    g_next_check = t + kPollSeconds;
    return false;
  }
  debug("Script interpreter: received interruption");
  debug("Script interrupted: " + call_chain_text(false));
  std::vector<DialogEntry> entries{{"Continue running", 0}, {"Stop the script fibre", 2}, {"Stop all scripts", 3},
                                   {"Exit game", 4},        {"Enter script debugger", 5}};
  if (g_hooks.editor_linked()) entries.push_back({"Reload scripts", 6});
  g_interrupt_result = 0;
  if (script_profiling_on()) profile_leave();
  const std::string text = "A script may be stuck in an infinite loop. Press F1 for more help" + chain_block();
  run_script_dialog("A script is stuck", page_width() / 2 - 68, text, entries, 0, "game_script_interrupt", 0,
                    interrupt_action);
  // Takes the dialog off the visible page before the script goes on.
  clear_page(vpage);
  setvispage(vpage);
  delay_interrupt_check();
  if (script_profiling_on()) profile_enter();
  return g_interrupt_result != 0;
}

void start_interrupt_burst() {
  g_next_check = now() + kQuietSeconds;
  g_ignore_next = true;
}
// Gives out a reference, so a caller can move the deadline as well as read it.
double& next_interrupt_check() { return g_next_check; }
void delay_interrupt_check() { g_next_check = now() + kQuietSeconds; }

int32_t& script_debug_mode() { return g_debug_mode; }

void checkpoint_screenshot() {
  // The modulo keeps at most five digits, so the unsigned 5 - size below cannot wrap. Count 7
  // gives 00007, and 123456 gives 23456.
  std::string digits = std::to_string(g_checkpoints % 100000);
  digits.insert(0, 5 - digits.size(), '0');
  export_screen_bmp(absolute_path_from("checkpoint" + digits));
  g_checkpoints++;
}

void install_script_dialogs() {
  // Both tables are copied, changed and set again, which keeps the hooks that other parts put
  // there.
  ScriptEngineHooks e = script_engine_hooks();
  e.script_error_dialog = script_error_dialog;
  set_script_engine_hooks(e);
  ScriptRunHooks r = script_run_hooks();
  r.script_interrupt = script_interrupt;
  r.interrupt_every = kPollEvery;
  set_script_run_hooks(r);
}

void reset_script_dialogs_state() {
  g_hooks = kDefaultHooks;
  g_next_check = 0;
  g_ignore_next = false;
  g_debug_mode = 0;
  g_checkpoints = 0;
  g_message.clear();
}
