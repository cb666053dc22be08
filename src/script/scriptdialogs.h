// The script engine's modal dialogs: the script-error dialog and the
// stuck-script interrupt, both run by one dialog routine over a least menu,
// and the checkpoint screenshots of autotest runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the dialogs ask of the parts built later. A null slot means the
// default given with it.
struct ScriptDialogHooks {
  // Draws the menu's captions from y = top down, one a line. Default:
  // centred on the page, the cursor's in UI colour "Selected", the others
  // in "Menu item".
  void (*draw_menu)(const std::vector<std::string>& captions, std::int32_t cursor, std::int32_t top,
                    std::int32_t page) = nullptr;
  // A help page. Default: nothing.
  void (*show_help)(const std::string& page) = nullptr;
  // The slice editor on the game's root slice. Default: nothing.
  void (*slice_editor)() = nullptr;
  // Whether the player is linked to the editor. Default: no.
  bool (*editor_linked)() = nullptr;
  // The script debugger in its paused form. Default: nothing.
  void (*script_debugger)() = nullptr;
  // A new key press or click read straight from the backend. Default:
  // INTERRUPTING_KEYPRESS.
  bool (*interrupting_keypress)() = nullptr;
  // The stuck-script check's clock, in seconds. Its readings are 1.1 s apart
  // at the closest, so a clock cheap to read at a few milliseconds' grain
  // serves. Default: coarse_timer.
  double (*interrupt_clock)() = nullptr;
};
void set_script_dialog_hooks(const ScriptDialogHooks& hooks);
const ScriptDialogHooks& script_dialog_hooks();

struct DialogEntry {
  std::string caption;
  std::int32_t action;
};

// The dialog loop: 55 ms frames, cancel gives cancel_action, F1 the help
// page, confirming runs act(action), which says whether the dialog closes.
// Returns the last action taken. In autotest mode the first frame takes a
// checkpoint screenshot and ends the program with status 1.
std::int32_t run_script_dialog(const std::string& title, std::int32_t title_x, const std::string& text,
                               const std::vector<DialogEntry>& entries, std::int32_t cursor, const std::string& help,
                               std::int32_t cancel_action, bool (*act)(std::int32_t action));

// The error dialog scripterr opens for an error that is to be shown.
void script_error_dialog(const std::string& message, std::int32_t level);
// Its parts: the title ("" for levels 0 and below), the text with the
// level's prefix and the trimmed call chain, and the entries with the
// cursor's start for the dialog's nesting depth.
std::string script_error_title(std::int32_t level, bool inside_interpreter);
std::string script_error_text(const std::string& message, std::int32_t level);
std::vector<DialogEntry> script_error_entries(bool inside_interpreter, std::int32_t depth, std::int32_t& cursor);
// The text wrapped to the page as both dialogs show it: max(80, page width
// - 16) / 8 characters a line.
std::vector<std::string> script_dialog_lines(const std::string& text);

// The interpreter's check, at every 250th loop pass: true when the dialog
// changed what runs.
bool script_interrupt();
// A burst of interpretation starts: no poll for 1.1 seconds, and a press
// pending from before is ignored.
void start_interrupt_burst();
// The time after which the next check may poll; dialogs push it on.
double& next_interrupt_check();
void delay_interrupt_check();

// Nonzero while the script debugger steps or is paused.
std::int32_t& script_debug_mode();

// The shown page as "checkpoint" + five digits + ".bmp" in the start folder.
void checkpoint_screenshot();

// Fills the engine's dialog slot and the interpreter's interrupt slots.
void install_script_dialogs();
void reset_script_dialogs_state();
