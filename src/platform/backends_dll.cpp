// Binding a backend that lives in a separate library file. The file is
// looked for by absolute path in the program's folder only, never through
// the library search path.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "core/paths.h"
#include "graphics/pages/backendprocs.h"
#include "platform/backends.h"

namespace {

void debug(const std::string& text) { debug_at_errlvl(ErrorLevel::DebugLine, text); }

enum Need { OPTIONAL, REQUIRED, REQUIRED_WITHOUT_INITIALIZE };

struct ProcSlot {
  const char* name;
  Need need;
  void (*assign)(BackendProcs& procs, void* proc);
};

#define SLOT(slot, need) \
  { #slot, need, [](BackendProcs& t, void* p) { t.slot = reinterpret_cast<decltype(t.slot)>(p); } }

// In the order of the table; gfx_getversion is bound and checked first.
const ProcSlot proc_slots[] = {
    SLOT(gfx_Initialize, OPTIONAL),
    SLOT(gfx_init, REQUIRED_WITHOUT_INITIALIZE),
    SLOT(gfx_close, REQUIRED),
    SLOT(gfx_setdebugfunc, OPTIONAL),
    SLOT(gfx_setpal, REQUIRED),
    SLOT(gfx_screenshot, REQUIRED),
    SLOT(gfx_setwindowed, REQUIRED),
    SLOT(gfx_windowtitle, REQUIRED),
    SLOT(gfx_getwindowstate, REQUIRED),
    SLOT(gfx_get_screen_size, OPTIONAL),
    SLOT(gfx_set_window_size, OPTIONAL),
    SLOT(gfx_supports_variable_resolution, OPTIONAL),
    SLOT(gfx_get_resize, OPTIONAL),
    SLOT(gfx_set_resizable, OPTIONAL),
    SLOT(gfx_recenter_window_hint, OPTIONAL),
    SLOT(gfx_setoption, REQUIRED),
    SLOT(gfx_describe_options, REQUIRED),
    SLOT(gfx_printchar, OPTIONAL),
    SLOT(gfx_get_safe_zone_margin, OPTIONAL),
    SLOT(gfx_set_safe_zone_margin, OPTIONAL),
    SLOT(gfx_supports_safe_zone_margin, OPTIONAL),
    SLOT(gfx_present, REQUIRED),
    SLOT(io_init, REQUIRED),
    SLOT(io_pollkeyevents, OPTIONAL),
    SLOT(io_waitprocessing, OPTIONAL),
    SLOT(io_keybits, OPTIONAL),
    SLOT(io_updatekeys, OPTIONAL),
    SLOT(io_enable_textinput, OPTIONAL),
    SLOT(io_textinput, OPTIONAL),
    SLOT(io_get_clipboard_text, OPTIONAL),
    SLOT(io_set_clipboard_text, OPTIONAL),
    SLOT(io_show_virtual_keyboard, OPTIONAL),
    SLOT(io_hide_virtual_keyboard, OPTIONAL),
    SLOT(io_show_virtual_gamepad, OPTIONAL),
    SLOT(io_hide_virtual_gamepad, OPTIONAL),
    SLOT(io_remap_android_gamepad, OPTIONAL),
    SLOT(io_remap_touchscreen_button, OPTIONAL),
    SLOT(io_running_on_console, OPTIONAL),
    SLOT(io_running_on_ouya, OPTIONAL),
    SLOT(io_mousebits, OPTIONAL),
    SLOT(io_setmousevisibility, REQUIRED),
    SLOT(io_getmouse, OPTIONAL),
    SLOT(io_setmouse, REQUIRED),
    SLOT(io_mouserect, REQUIRED),
    SLOT(io_readjoysane, OPTIONAL),
    SLOT(io_get_joystick_state, OPTIONAL),
};

#undef SLOT

// Binds procs from an open library; false, with the reason logged, when it
// answers another interface version or lacks a required operation. Nothing
// is stored before every symbol has been looked up.
bool bind_library(void* lib, const std::string& filename, BackendProcs& procs, std::int32_t& wantpollingthread) {
  auto getversion = reinterpret_cast<std::int32_t (*)()>(dlsym(lib, "gfx_getversion"));
  if (!getversion) {
    debug(filename + " - Could not load required procedure gfx_getversion");
    return false;
  }
  const std::int32_t version = getversion();
  if (version != GFX_BACKEND_API_VERSION) {
    debug("gfx_version: " + filename + " supports API version " + std::to_string(version) +
          " rather than current version " + std::to_string(GFX_BACKEND_API_VERSION));
    return false;
  }
  std::vector<void*> found;
  const bool has_initialize = dlsym(lib, "gfx_Initialize") != nullptr;
  for (const ProcSlot& slot : proc_slots) {
    void* proc = dlsym(lib, slot.name);
    const bool required = slot.need == REQUIRED || (slot.need == REQUIRED_WITHOUT_INITIALIZE && !has_initialize);
    if (!proc && required) {
      debug(filename + " - Could not load required procedure " + slot.name);
      return false;
    }
    found.push_back(proc);
  }
  procs.gfx_getversion = getversion;
  bool has_keybits = false, has_mousebits = false;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!found[i]) continue;  // an optional slot keeps the reset's default
    proc_slots[i].assign(procs, found[i]);
    if (std::string(proc_slots[i].name) == "io_keybits") has_keybits = true;
    if (std::string(proc_slots[i].name) == "io_mousebits") has_mousebits = true;
  }
  wantpollingthread = (has_keybits && has_mousebits) ? 0 : -1;
  return true;
}

}  // namespace

std::int32_t load_backend_dll(GfxBackendInfo* info, const std::string& filename, BackendProcs& procs) {
  if (std::string(info->name) == "directx") procs.gfx_keep_exact_tick = gfx_keep_exact_tick_true;
  void* lib = info->dllhandle;
  if (!lib) {
    // A relative path would send dlopen down the library search path.
    const std::string& folder = program_dir_path();
    if (folder.empty() || folder[0] != '/') return 0;
    lib = dlopen((folder + filename).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 0;
  }
  if (!bind_library(lib, filename, procs, info->wantpollingthread)) {
    dlclose(lib);
    info->dllhandle = nullptr;
    return 0;
  }
  info->dllhandle = lib;
  return -1;
}
