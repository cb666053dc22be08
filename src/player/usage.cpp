// The usage text "-help" prints.
#include <charconv>
#include <cstring>

#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "platform/backends.h"
#include "player/cmdline.h"

namespace {

// The loop in usage_text adds one after each option, so an option that already ends in kEnd, such
// as -scriptlog, is followed by a blank line.
constexpr const char* kEnd = "\r\n";

// The backend the options are meant for: the command line runs before the
// graphics library starts, so when none is current yet it is the first of
// the preference list that loads, as starting would choose it.
GfxBackendInfo* backend_for_help() {
  // Asking for help can thus load a backend as a side effect. With no current backend and an empty
  // list the answer is the null current one, and usage_text leaves out the backend's section.
  if (!current_gfx_backend() && !gfx_backend_list().empty()) return load_any_gfx_backend();
  return current_gfx_backend();
}

// The name field is zero-padded, not always zero-terminated.
std::string name_of(const GfxBackendInfo& info) { return std::string(info.name, strnlen(info.name, sizeof info.name)); }

// Keeps the list's order, since the help text says the backends are tried in that order.
std::string backend_names() {
  std::string names;
  for (const GfxBackendInfo* info : gfx_backend_list()) {
    if (!names.empty()) names += " ";
    names += name_of(*info);
  }
  return names;
}

std::string fps_text(double fps) {
  char buf[32];
  // Without a format to_chars writes the shortest text that reads back as the same number: 60.0
  // gives "60" and 59.94 gives "59.94". A double needs at most 24 characters, and no terminating
  // zero is added, so the string is cut at res.ptr.
  auto res = std::to_chars(buf, buf + sizeof buf, fps);
  return std::string(buf, res.ptr);
}

}  // namespace

// Puts the text together in order: the usage line, the note on the arguments file, one entry per
// option, then what the backend says of its own options. The text is returned, not printed, so the
// caller chooses where it goes.
std::string usage_text(const std::string& program_name) {
  // Built anew on each call, as the default frame rate and the backend names are known only at run
  // time. Descriptions start at column 20, counted from 0, and the 22 spaces set the backend names
  // two columns further in. A new option needs the same padding.
  const std::string lines[] = {
      "-? -h -help         Display this help screen",
      "-v -version         Show version and build info",
      "-log foldername     Log debug messages to a specific folder",
      "-buildinfo [file]   Write build metadata in ini format to file or stdout",
      "-full-upgrade       Upgrade game data completely, as Fabrikor does (only useful for bughunting)",
      "-autosnap N         Automatically save a screen snapshot every N ticks",
      "-autotest           Run quickly and write screenshots on _checkpoints",
      std::string("-errlvl [level]     Override script error suppression level (") + "4" + " default, " + "3" +
          " hide warnings, " + "5" + " hide all but corruption/bugs)",
      std::string("-scriptlog          Script logging initially turned on (Ctrl+F10 to toggle)") + kEnd,
      "-rawexx             Let fatal run-time errors through to a debugger (gdb) instead of catching them",
      "-recordinput file   Record keyboard input to a file",
      "-replayinput file   Replay keyboard input from a previously recorded file",
      "-runfast            Run as quickly as possible (no FPS throttling)",
      "-logslow            Log to c/g_debug.txt when certain backend calls took a long time",
      "-maxfps fps         The maximum frames-per-second before starting to skip frames (default " +
          fps_text(gfx_options().maxfps) + ")",
      "-giffps fps         Set the maximum frames-per-second for a recorded .gif (default 30)",
      "-recordoverlays     Include overlays like FPS counter and macro playback info in screenshots/.gifs",
      "-hideoverlays       Never draw overlays",
      "-showkeys           Show keyboard keys as they're pressed while recording a .gif",
      "-showmouse          Show mouse position while recording a .gif",
      "-gfx backendname    Select graphics backend. This build supports:" + std::string(kEnd) +
          std::string(22, ' ') + backend_names() + " (tried in that order)",
      std::string("-input-debug        Print extra debug info to c/g_debug.txt related to keyboard, mouse, etc. "
                  "input") +
          kEnd,
      "-nojoy              Disable joystick/gamepad support",
      "-nonumpad           Disable remapping numpad .0-9 to arrows/pageup/insert/etc. Can also toggle with "
      "Ctrl-Shift-N",
      "-no-native-kbd      Use US keyboard layout instead of OS-based text input (Default under gfx_sdl+X11 (ie. "
      "Linux, BSD))",
      "-native-kbd         Use OS-based text input instead of US keyboard layout (Default everywhere else)",
      "-f -fullscreen      Start in full-screen mode if possible",
      "-w -windowed        Start in windowed mode (default)",
      // This port's own options.
      "-headless           Run without a window or sound device; keys come from -replayinput",
      "-endafter N         End after the N-th frame of the title screen or the game",
      "-finalshot file     Save the last shown screen as a PNG file at the end",
      "-statedump file     Write the game state at the end as name = value lines",
      "-mousescript file   With -headless: set the mouse before each tick from \"tick x y buttons\" lines",
  };
  std::string text = "Usage: " + program_name + " [options] [.rpg or .rpgdir or initial browser directory]" + kEnd;
  text += kEnd;
  text += "If a file named maverlin_arguments.txt exists in the current directory then";
  text += kEnd;
  text += "additional command line arguments will be read from it, one per line.";
  text += kEnd;
  text += kEnd;
  for (const std::string& line : lines) text += line + kEnd;
  if (GfxBackendInfo* backend = backend_for_help()) {
    text += " Backend-specific options for gfx_" + name_of(*backend) +
            ": (use -gfx XYX -help to see others)" + kEnd;
    // Taken after backend_for_help, which may have loaded the backend just now; procs read earlier
    // could lack its describe call.
    const BackendProcs procs = installed_backend_procs();
    // The describe call may be absent, or answer null or an empty text; the heading above then
    // stands alone.
    const char* own = procs.gfx_describe_options ? procs.gfx_describe_options() : nullptr;
    if (own && *own) text += std::string(own) + kEnd;
  }
  return text;
}
