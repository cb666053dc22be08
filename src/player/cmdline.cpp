/*
 * Offers each command line option to a chain of handlers and keeps what they choose in g_flags,
 * g_port and g_channel, which the rest of the program reads through the accessors near the end. A
 * handler returns how many arguments it used: 0 for an option it does not know, 1 for the option
 * alone, 2 for the option and its value. Some options finish the program through end_with_status,
 * which can return under a test, so the code after such a call must still leave things in order.
 * Hooks let callers replace the steps that reach outside, and have to be set before the options
 * are handled.
 */
#include "player/cmdline.h"

#include <cstdio>

#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/helpers.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/runtime_faults.h"
#include "core/strings.h"
#include "core/util_startup.h"
#include "game/program_paths.h"
#include "gamedata/upgrade.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/timing.h"
#include "os/channel.h"
#include "platform/backends.h"
#include "script/scripterr.h"
#include "script/scriptlog.h"

namespace {

CmdlineFlags g_flags;
PortOptions g_port;
IPCChannel* g_channel = nullptr;

void nothing() {}
void not_told(bool) {}

constexpr CmdlineHooks kDefaultHooks{
    .headless_chosen = nothing,
    .open_channel = channel_open_client,
    .editor_channel_opened = not_told,
};
CmdlineHooks g_hooks = kDefaultHooks;

void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }
void error_line(const std::string& text) { debug_at_errlvl(ErrorLevel::ErrorLine, text); }

// The program ends here unless a test put in an exit that returns.
void end_with_status(std::int32_t code) { gfxlib_hooks().exit_program(code); }

// What an option that wants a value took: a missing value ("") leaves the
// argument after it, which is then an option, to be offered in its turn.
std::int32_t taken(const std::string& value) { return value.empty() ? 1 : 2; }

bool integer_value(const std::string& value, std::int32_t& n) { return parse_integer(value, &n, false); }

void use_log_folder(const std::string& value) {
  const std::string folder = absolute_path(value);
  if (!is_directory(folder) || !dir_is_writable(folder)) {
    print_message_and_exit("log dir \"" + folder + "\" is not valid.\r\n" +
                           "a valid argument to -log must be a writable folder that exists.");
    // Needed for an exit that returns: without it the log would move to the folder just refused.
    return;
  }
  // Folder names differ by letter case on this system, so only the spelling
  // simplify_path leaves is compared.
  if (simplify_path(folder) == simplify_path(log_dir())) return;
  // The running log is ended while the old folder is still set; only then does the folder change
  // and a new log start there.
  end_debug();
  set_log_dir(folder);
  start_new_log("Starting log (-log option)");
}

void write_build_info(const std::string& file) {
  // Without a file name the text goes to standard output, and print_message_and_exit ends the
  // program.
  if (file.empty()) {
    print_message_and_exit(build_info_text());
    return;
  }
  log_line("Write buildinfo in ini format to \"" + file + "\"");
  if (replace_whole_file(file, build_info_text()) != WholeFileWrite::Written) {
    print_message_and_exit("Could not write buildinfo to \"" + file + "\"");
    return;
  }
  end_with_status(0);
}

void open_editor_channel(const std::string& name) {
  if (g_hooks.open_channel(g_channel, name)) {
    // Set before the hook runs, so the hook already finds the program in editor mode.
    program_paths().editor_mode = true;
    log_line("Reading commands from master channel '" + name + "'");
    g_hooks.editor_channel_opened(true);
    return;
  }
  error_line("Failed to open channel '" + name + "'");
  g_hooks.editor_channel_opened(false);
  // At once, and with the log left on disk: the editor waits for us.
  end_with_status(10);
}

// On a missing value the setting keeps what it had, and 1 is returned so that only the option
// itself counts as used.
std::int32_t set_path_option(const std::string& name, const std::string& value, std::string& setting) {
  if (value.empty()) {
    print_message_and_exit("-" + name + " needs a file name");
    return 1;
  }
  setting = absolute_path_from(value);
  return 2;
}

}  // namespace

// The first handler to return something other than 0 ends the search, so the order below decides
// who gets a name that two of them know. The g_flags notes come first because any handler may
// return early; they record that an option was given, not that its value was accepted. "w" counts
// for both the zoom and the window mode.
std::int32_t cmdline_option_callback(const std::string& name, const std::string& value) {
  if (name == "zoom" || name == "z" || name == "width" || name == "w") g_flags.zoom_given = true;
  if (name == "fullscreen" || name == "f" || name == "windowed" || name == "w") g_flags.window_mode_given = true;
  if (name == "log") g_flags.log_dir_given = true;

  if (std::int32_t n = allmodex_setoption(name, value)) return n;
  if (std::int32_t n = help_and_version_options(name, value)) return n;
  if (std::int32_t n = upgrade_cmdline_option(name)) return n;
  if (std::int32_t n = game_cmdline_option(name, value)) return n;
  if (std::int32_t n = port_cmdline_option(name, value)) return n;
  if (std::int32_t n = gfx_backend_options(name, value)) return n;
  return backend_setoption(name, value);
}

std::int32_t help_and_version_options(const std::string& name, const std::string& value) {
  if (name == "v" || name == "version") {
    print_message_and_exit(version_text());
    return 1;
  }
  if (name == "?" || name == "h" || name == "help") {
    print_message_and_exit(usage_text(exe_base_name));
    return 1;
  }
  if (name == "buildinfo") {
    write_build_info(value);
    return taken(value);
  }
  if (name == "log") {
    use_log_folder(value);
    return taken(value);
  }
  if (name == "rawexx") {
    remove_runtime_fault_hook();
    return 1;
  }
  return 0;
}

std::int32_t game_cmdline_option(const std::string& name, const std::string& value) {
  std::int32_t n = 0;
  if (name == "errlvl") {
    // "-errlvl 2" sets level 2 and uses both arguments. When the value is no integer, level 3 is
    // set and 1 returned, so the argument after it is offered as an option of its own.
    if (integer_value(value, n)) {
      script_error_suppress_level() = n;
      return 2;
    }
    script_error_suppress_level() = 3;
    return 1;
  }
  if (name == "autotest") {
    error_line("Autotesting mode enabled!");
    autotest_mode() = true;
    set_speed_control(false);
    return 1;
  }
  if (name == "scriptlog") {
    script_log_on() = true;
    return 1;
  }
  if (name == "debugkeys") {
    log_line("--debugkeys used");
    g_flags.debug_keys = true;
    return 1;
  }
  if (name == "autosnap") {
    if (integer_value(value, n)) {
      g_flags.autosnap_ticks = n;
      error_line("Autosnap mode enabled every " + std::to_string(n) + " ticks");
      return 2;
    }
    error_line("WARNING: autosnap argument was ignored because it should be followed by an integer");
    return 1;
  }
  if (name == "slave") {
    if (value.empty()) {
      error_line("-slave option ignored because channel not specified");
      return 1;
    }
    open_editor_channel(value);
    return 2;
  }
  return 0;
}

std::int32_t port_cmdline_option(const std::string& name, const std::string& value) {
  if (name == "headless") {
    g_port.headless = true;
    g_hooks.headless_chosen();
    return 1;
  }
  if (name == "endafter") {
    std::int32_t n = 0;
    if (!integer_value(value, n) || n < 1) {
      print_message_and_exit("-endafter needs a number of frames above 0");
      // Reached only if the exit returns: "-endafter 0" has used two arguments, a bare "-endafter"
      // one.
      return taken(value);
    }
    g_port.end_after_frames = n;
    return 2;
  }
  if (name == "finalshot") return set_path_option(name, value, g_port.final_shot);
  if (name == "statedump") return set_path_option(name, value, g_port.state_dump);
  if (name == "mousescript") return set_path_option(name, value, g_port.mouse_script);
  return 0;
}

const CmdlineFlags& cmdline_flags() { return g_flags; }
const PortOptions& port_options() { return g_port; }
// A reference to the pointer itself, so a caller can replace or clear the channel held here.
IPCChannel*& editor_channel() { return g_channel; }

void set_cmdline_hooks(const CmdlineHooks& hooks) {
  // Works on a copy, as the caller's table is const. The hooks are called above without a null
  // check, so every entry of g_hooks has to be callable.
  CmdlineHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &CmdlineHooks::headless_chosen, &CmdlineHooks::open_channel,
                       &CmdlineHooks::editor_channel_opened);
  g_hooks = h;
}
const CmdlineHooks& cmdline_hooks() { return g_hooks; }

void reset_cmdline_state() {
  g_flags = CmdlineFlags{};
  g_port = PortOptions{};
  if (g_channel) channel_close(g_channel);
  g_hooks = kDefaultHooks;
}

void print_message_and_exit(const std::string& text, std::int32_t code) {
  // The console colour the text's length would choose has no meaning on a
  // terminal here.
  std::string out = text;
  // Line ends are converted before the last character is tested, so "text\r\n" and "text" both
  // print as "text\n", and an empty text prints one blank line.
  crlf_to_lf(out);
  if (out.empty() || out.back() != '\n') out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Flushed before the exit call, so the message is out however the program then ends.
  std::fflush(stdout);
  end_with_status(code);
}
