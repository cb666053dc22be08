// The player's command line: the one callback the argument walk offers every
// option to, the handlers it chains, the flags and values the options leave
// for the start-up and the game loop, the usage, version and build texts,
// and the console message that ends the program.
#pragma once

#include <cstdint>
#include <string>

struct IPCChannel;

// ---- The option chain -------------------------------------------------------
// Every handler takes the option without its "-", "--" or "/" and the
// argument after it ("" when none, or when that is an option itself) and
// answers how many arguments it took: 0 not its own, 1 the option alone, 2
// with its value. A handler that would take a value never takes 2 when the
// value is "", so the option after it is still offered.

// Records the zoom, window-mode and log flags, then offers the option to the
// graphics library, help_and_version_options, the game-data upgrade,
// game_cmdline_option, port_cmdline_option, the backend selector and the
// current backend's own handler, in that order; the first non-zero answer.
std::int32_t cmdline_option_callback(const std::string& name, const std::string& value);

// "v"/"version", "?"/"h"/"help" and "buildinfo" [file] print and end the
// program; "log" folder moves the debug log; "rawexx" takes the runtime-fault
// hook out again, so a debugger sees the fault itself.
std::int32_t help_and_version_options(const std::string& name, const std::string& value);
// "errlvl" [n], "autotest", "scriptlog", "debugkeys", "autosnap" n and
// "slave" channel.
std::int32_t game_cmdline_option(const std::string& name, const std::string& value);
// This port's own options: "headless", "endafter" N, "finalshot" file,
// "statedump" file and "mousescript" file. Only parsed and stored here.
std::int32_t port_cmdline_option(const std::string& name, const std::string& value);

// ---- What the options leave --------------------------------------------------

struct CmdlineFlags {
  bool zoom_given = false;         // "zoom", "z", "width", "w"
  bool window_mode_given = false;  // "fullscreen", "f", "windowed", "w"
  bool log_dir_given = false;      // "log"
  bool debug_keys = false;         // "debugkeys": the keys work even where the game turns them off
  std::int32_t autosnap_ticks = 0;  // a snapshot every n ticks; 0 off
};
const CmdlineFlags& cmdline_flags();

struct PortOptions {
  bool headless = false;
  std::int32_t end_after_frames = 0;  // 0: no limit
  // Absolute (against the folder the program started in), "" when not given.
  std::string final_shot;
  std::string state_dump;
  std::string mouse_script;
};
const PortOptions& port_options();

// The channel "-slave" opened to the editor; null when none.
IPCChannel*& editor_channel();

// What the options call above and beside this module. A null entry means the
// default given with it.
struct CmdlineHooks {
  // "-headless" was given; runs at once, before the graphics library starts.
  // Filled by the headless mode's start-up. Default: nothing.
  void (*headless_chosen)() = nullptr;
  // Opens the editor's channel. Default: channel_open_client.
  bool (*open_channel)(IPCChannel*& channel, const std::string& name) = nullptr;
  // Told whether "-slave" opened its channel. Filled by the editor link.
  // Default: nothing.
  void (*editor_channel_opened)(bool opened) = nullptr;
};
// Replaces all hooks; fill one with: h = cmdline_hooks(); h.x = ...; set.
void set_cmdline_hooks(const CmdlineHooks& hooks);
const CmdlineHooks& cmdline_hooks();

// Flags, port options and hooks back to their start; the editor channel
// closed.
void reset_cmdline_state();

// ---- Texts --------------------------------------------------------------------

// The usage text, "\r\n" line ends, for the program file's name: the
// options in their fixed order, this port's options, then the current
// backend's own (the first that loads when none is current yet).
std::string usage_text(const std::string& program_name);
// The version text "-v" prints; its first line is long_version_text().
std::string version_text();
// long_version_string with the build's code name (version_branch) as its
// last word.
std::string long_version_text();
// The "[buildinfo]" ini text, "\r\n" line ends.
std::string build_info_text();
// Field n of text split at separator; -1 is the last; "" out of range.
std::string string_field(const std::string& text, const std::string& separator, std::int32_t n);

// ---- The console ending ---------------------------------------------------------

// Prints the text on standard output with "\r\n" made "\n" (and a line end
// when it has none), then ends the program through the graphics library's
// exit_program hook with the code. The player's start-up makes this the
// library's print_message_and_exit hook.
void print_message_and_exit(const std::string& text, std::int32_t code = 0);
