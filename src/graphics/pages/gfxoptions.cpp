// The graphics library's command-line options.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/timing.h"

namespace {

// LogOnly is the level used here for a notice that an option took effect, as opposed to the
// BugScreen and BugLine levels used elsewhere.
void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }

// A whole text that is a finite number above 0.
bool positive_number(const std::string& text, double& out) {
  // The whole text has to be the number: from_chars skips no leading spaces and takes no plus
  // sign, and the end check refuses trailing text, so "60" passes while " 60", "+60" and "60fps"
  // fail. from_chars does read "inf" and "nan", hence the isfinite test. On false, out may already
  // hold a parsed prefix, such as 60 for "60fps".
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto res = std::from_chars(text.data(), end, out);
  return res.ec == std::errc() && res.ptr == end && std::isfinite(out) && out > 0;
}

std::string plain_decimal(double v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Parses into a local, so that setting keeps its old value when the text is refused and the hook
// returns. The result is 2 in both cases, because the value has been used up either way.
std::int32_t set_fps(const std::string& value, double& setting, const char* option) {
  double v;
  if (!positive_number(value, v)) {
    gfxlib_hooks().print_message_and_exit(std::string("--") + option + ": invalid fps", 0);
    return 2;
  }
  setting = v;
  return 2;
}

}  // namespace

// Returns 0 for an unknown name, 1 when the name alone was used and 2 when the value was used too.
// Names are compared without their leading dash. A new option that reads value must return 2.
std::int32_t allmodex_setoption(const std::string& name, const std::string& value) {
  GfxOptions& opt = gfx_options();
  const GfxLibHooks& hooks = gfxlib_hooks();
  if (name == "no-native-kbd") {
    opt.native_text_input_disabled = true;
    // Set by both keyboard options, so it records that a choice was made, whichever way it went.
    opt.native_text_input_chosen = true;
    log_line("Native text input disabled");
  } else if (name == "native-kbd") {
    opt.native_text_input_disabled = false;
    opt.native_text_input_chosen = true;
    log_line("Native text input enabled");
  } else if (name == "runfast") {
    // This reaches schedule_tick, which then replaces the caller's period with 0.001 ms.
    // wait_for_any_key turns speed control back on while it waits.
    set_speed_control(false);
    log_line("Running without speed control");
  } else if (name == "maxfps") {
    return set_fps(value, opt.maxfps, "maxfps");
  } else if (name == "giffps") {
    return set_fps(value, opt.giffps, "giffps");
  } else if (name == "recordoverlays") {
    opt.record_overlays = true;
  } else if (name == "hideoverlays") {
    opt.show_overlays = false;
  } else if (name == "recordinput") {
    // Made absolute once, so the check, the hook and the message all refer to the same file.
    std::string file = absolute_path_from(value);
    if (fileiswriteable(file))
      hooks.begin_input_recording(file);
    else
      hooks.print_message_and_exit("input cannot be recorded to \"" + file + "\" because the file is not writeable.", 0);
    return 2;
  } else if (name == "replayinput") {
    std::string file = absolute_path_from(value);
    if (fileisreadable(file))
      hooks.begin_input_replay(file, 1);
    else
      hooks.print_message_and_exit("input cannot be replayed from \"" + file + "\" because the file is not readable.", 0);
    return 2;
  } else if (name == "nojoy") {
    opt.joysticks_disabled = true;
    log_line("Joystick/gamepad disabled by -nojoy");
  } else if (name == "nonumpad") {
    opt.numpad_remapping = false;
    log_line("Numpad remapping disabled by -nonumpad");
  } else if (name == "showkeys") {
    opt.show_keys = true;
  } else if (name == "showmouse") {
    opt.show_mouse = true;
  } else if (name == "input-debug" || name == "debug-input") {
    opt.input_debug = true;
    // Forwarded under whichever spelling was given. The backend's answer is ignored, so the option
    // counts as handled even if the backend doesn't know it.
    backend_setoption(name, "");
  } else if (name == "logslow") {
    opt.log_slow = true;
  } else {
    return 0;
  }
  return 1;
}

// Nothing ties this list to allmodex_setoption, so a new option has to be added in both places.
// The giffps default is fixed text here and isn't read from the options.
std::string allmodex_option_help() {
  const GfxOptions& opt = gfx_options();
  const char* lines[] = {
      "-no-native-kbd      Use US keyboard layout instead of OS-based text input (Default under gfx_sdl+X11 (ie. Linux, BSD))",
      "-native-kbd         Use OS-based text input instead of US keyboard layout (Default everywhere else)",
      "-runfast            Run as quickly as possible (no FPS throttling)",
      nullptr,  // maxfps, with its current value
      "-giffps fps         Set the maximum frames-per-second for a recorded .gif (default 30)",
      "-recordoverlays     Include overlays like FPS counter and macro playback info in screenshots/.gifs",
      "-hideoverlays       Never draw overlays",
      "-recordinput file   Record keyboard input to a file",
      "-replayinput file   Replay keyboard input from a previously recorded file",
      "-nojoy              Disable joystick/gamepad support",
      "-nonumpad           Disable remapping numpad .0-9 to arrows/pageup/insert/etc. Can also toggle with Ctrl-Shift-N",
      "-showkeys           Show keyboard keys as they're pressed while recording a .gif",
      "-showmouse          Show mouse position while recording a .gif",
      "-input-debug        Print extra debug info to c/g_debug.txt related to keyboard, mouse, etc. input\n",
      "-logslow            Log to c/g_debug.txt when certain backend calls took a long time",
  };
  std::string help;
  for (const char* line : lines) {
    // The null entry marks where the one line built at run time goes: a maxfps of 60.0 ends it
    // with "(default 60)".
    if (line)
      help += line;
    else
      help += "-maxfps fps         The maximum frames-per-second before starting to skip frames (default " +
              plain_decimal(opt.maxfps) + ")";
    help += "\n";
  }
  return help;
}
