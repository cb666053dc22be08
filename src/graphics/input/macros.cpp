/*
 * Runs the macro hotkey and its menu on top of the input recorder and replayer. Recording,
 * playback, loading and saving all go through the one path in g_macro_file: loading copies a
 * chosen file onto it and saving copies it out. The path must be set before the menu is of use,
 * and install_macro_hooks is what lets the library reach these functions through its hook table.
 */
#include "graphics/input/macros.h"

#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/strings.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/input/replay.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/hosttools.h"

namespace {

std::string g_macro_file;
bool g_guard = false;

// The values are compared with the menu's answer, so their order must match the rows built in
// macro_menu; the last three rows exist only when there is a macro file.
enum Choice : std::int32_t { kCancel, kLoad, kRecord, kPlay, kPlayTimes, kSave };

void dim_over(std::int32_t saved) {
  // Restoring the page first keeps the dimming from building up each time the menu reopens.
  if (saved >= 0) copy_page(saved, vpage);
  Frame* f = page_frame(vpage);
  if (f) fuzzyrect_page(0, 0, f->w, f->h, graphics_hooks().uilook(0), vpage, 40, false, 1, 0);
}

// The repetitions asked for; below 1 means none.
std::int32_t ask_repetitions() {
  std::string answer;
  host_tool_hooks().prompt_for_string(answer, "Number of macro repetitions?", 40);
  std::int32_t times = -1;
  // Text that does not parse becomes -1, which macro_menu takes as no playback.
  if (!parse_integer(answer, &times, false)) times = -1;
  return times;
}

}  // namespace

void set_macro_file(const std::string& path) { g_macro_file = path; }
const std::string& macro_file() { return g_macro_file; }
void delete_macro_file() {
  if (!g_macro_file.empty()) delete_file_if_present(g_macro_file);
}

bool macro_hotkey_guard() { return g_guard; }

void macro_hotkey() {
  g_guard = true;
  if (recording_input()) {
    end_input_recording("Recorded macro, Shift/Ctrl+F11 to play", ErrorLevel::LogOnly);
  } else if (replaying_input()) {
    // end_input_recording shows its own overlay message; here the overlay is shown separately and
    // the replay is ended with an empty message.
    show_overlay_message("Ended macro playback early", 2.0);
    end_input_replay("", ErrorLevel::ErrorLine);
  } else {
    macro_menu();
  }
  g_guard = false;
}

void macro_menu() {
  const HostToolHooks& tools = host_tool_hooks();
  // Remembers what was running, so that the menu's keys stay out of it and only that is continued
  // at the end.
  bool suspended_replay = replaying_input(), suspended_recording = recording_input();
  if (suspended_replay) suspend_input_replay();
  if (suspended_recording) suspend_input_recording();
  tools.push_modal_palette();
  // -1 when there was no memory: the menu then leaves the page as it is.
  std::int32_t saved = duplicate_page(vpage);

  std::int32_t remembered = kPlay;
  for (;;) {
    dim_over(saved);
    // Checked on each pass, because loading a macro can create the file and so add the playback
    // rows.
    bool have_macro = is_file(g_macro_file);
    std::vector<std::string> choices = {"Cancel", "Load macro from file", "Start recording macro"};
    std::string caption = "Macro Recording & Replay\n(See F1 help file for information.)";
    if (have_macro) {
      choices.insert(choices.end(), {"Play back last recorded macro", "Play back last recorded macro # times",
                                     "Save last recorded macro to file"});
    } else {
      caption += "\nNo macro recorded yet.";
    }
    std::int32_t choice = tools.multiple_choice_menu(caption, choices, remembered, kCancel, "share_macro_menu", "");
    remembered = choice;
    if (choice == kLoad) {
      std::string chosen = tools.browse(0, "", "*.mvlkeys", "");
      if (!chosen.empty() && !copyfile(chosen, g_macro_file))
        debug_at_errlvl(ErrorLevel::ErrorScreen, "Couldn't make a copy of " + chosen);
      continue;
    }
    if (choice == kSave) {
      std::string folder;
      std::string name = tools.browse_for_folder("Input a filename to save to", ".mvlkeys", folder, "", "", true);
      if (!name.empty() && !copyfile(g_macro_file, name + ".mvlkeys"))
        debug_at_errlvl(ErrorLevel::ErrorScreen, "Couldn't write to " + name + ".mvlkeys");
      continue;
    }
    if (choice == kRecord) {
      show_overlay_message("Recording macro, Shift/Ctrl+F11 to stop", 2.0);
      begin_input_recording(g_macro_file);
    } else if (choice == kPlay) {
      show_overlay_message("Replaying macro", 3.0);
      begin_input_replay(g_macro_file, 1);
    } else if (choice == kPlayTimes) {
      std::int32_t times = ask_repetitions();
      // Below 1 nothing is played, yet the menu still closes through the break below.
      if (times >= 1) {
        show_overlay_message("Replaying macro " + std::to_string(times) + " time(s)", 3.0);
        begin_input_replay(g_macro_file, times);
      }
    }
    break;
  }

  if (saved >= 0) {
    copy_page(saved, vpage);
    freepage(saved);
  }
  tools.pop_modal_palette();
  // The paused checks matter when a choice replaced what was suspended: begin_input_recording ends
  // a paused recording, and then there is nothing left to continue.
  if (suspended_replay && replay_paused()) continue_input_replay();
  if (suspended_recording && recording_paused()) continue_input_recording();
}

void install_macro_hooks() {
  // The current table is copied before the reset, which is done just to read the defaults for
  // comparison. Slots someone else filled survive in the copy, and set_gfxlib_hooks must put it
  // back or they would be lost.
  GfxLibHooks g = gfxlib_hooks();
  reset_gfxlib_hooks();
  const GfxLibHooks defaults = gfxlib_hooks();
  hooks::fill_if_default(g, defaults, &GfxLibHooks::set_macro_file, set_macro_file);
  hooks::fill_if_default(g, defaults, &GfxLibHooks::delete_macro_file, delete_macro_file);
  hooks::fill_if_default(g, defaults, &GfxLibHooks::macro_hotkey_guard, macro_hotkey_guard);
  hooks::fill_if_default(g, defaults, &GfxLibHooks::macro_hotkey, macro_hotkey);
  set_gfxlib_hooks(g);
}

void reset_macro_state() {
  // Forgets the path without deleting the file; delete_macro_file does nothing after this, so it
  // has to run earlier.
  g_macro_file.clear();
  g_guard = false;
}
