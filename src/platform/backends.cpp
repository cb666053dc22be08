/*
 * Keeps the graphics backends in order of preference, with at most one current, and loads, starts
 * and switches them. The entries are static objects and g_list holds only pointers to them, so
 * choosing a backend means moving its pointer to the front and then trying the list in order.
 * Loading installs the routine table and sets current and g_info_text together; unloading clears
 * both. register_gfx_backends has to run first, because lookup and start-up walk the list.
 */
#include "platform/backends.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "core/config.h"
#include "core/messages.h"
#include "core/util_startup.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/screens/hosttools.h"
#include "platform/fb/gfx_fb.h"
#include "platform/hosthooks.h"
#include "platform/sdl/gfx_sdl.h"

const char gfx_known_backend_names[9][11] = {"alleg", "directx", "dummy", "fb", "sdl",
                                             "sdl2",  "console", "sdlpp", "sdl++"};
const char* const gfx_window_title = "M.A.V.ERL.I.N.";
const char* const gfx_window_icon = "maverlin_icon";

namespace {

void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }
void debug(const std::string& text) { debug_at_errlvl(ErrorLevel::DebugLine, text); }
// The routines here still go on to a return after this call, so they do not rely on the hook to
// stop them.
void end_with(const std::string& text) { gfxlib_hooks().print_message_and_exit(text, 0); }

// With no load routine, this entry is looked for as gfx_directx.so; the other two fill their
// tables through built-in routines.
GfxBackendInfo directx_info = {"directx", "", "gfx_directx", nullptr, 0, nullptr};
GfxBackendInfo sdl_info = {"sdl", "", "", gfx_sdl_setprocptrs, 0, nullptr};
GfxBackendInfo fb_info = {"fb", "", "", gfx_fb_setprocptrs, -1, nullptr};

GfxBackendInfo* current = nullptr;
std::vector<GfxBackendInfo*> g_list;
std::string g_info_text;

// Texts compare as the fixed fields they are stored in: cut to 8 bytes.
bool name_matches(const char (&field)[8], const std::string& name) {
  // Zero padding makes "sdl" a full field of 8 bytes, so comparing all of them keeps it apart from
  // "sdl2".
  char padded[8] = {};
  std::memcpy(padded, name.data(), std::min<std::size_t>(name.size(), sizeof padded));
  return std::memcmp(field, padded, sizeof padded) == 0;
}

// Leaves dllhandle and the routine table alone; callers deal with those before they come here.
void forget_current() {
  current = nullptr;
  g_info_text.clear();
  note_current_backend("", false);
}

}  // namespace

void init_preferred_gfx_backend() {
  for (GfxBackendInfo* entry : gfx_backend_list()) {
    // An entry that is already current passes at once and is started as it stands; loading another
    // one first unloads the current one.
    if (!load_gfx_backend(entry)) continue;
    log_line(std::string("Initialising gfx_") + entry->name + "...");
    GfxInitData init{};
    init.structsize = 6;
    init.windowtitle = gfx_window_title;
    init.windowicon = gfx_window_icon;
    init.PostTerminateSignal = backend_terminate_callback;
    init.DebugMsg = backend_debug_callback;
    init.PostEvent = post_event;
    // Success here leaves g_info_text as just the name; a description is added only on the
    // backend_init path below.
    if (backend_Initialize(init)) return;
    if (backend_has_init()) {
      // Zeroed and one byte longer than the limit passed on, so text of up to 511 bytes stays
      // terminated. It holds a description after success and the reason after failure.
      char info[512] = {};
      if (backend_init(backend_terminate_callback, gfx_window_icon, info, 511)) {
        if (info[0]) {
          g_info_text += std::string(" \"") + info + "\"";
          log_line(g_info_text);
        }
        return;
      }
      debug(info);
    }
    // Clears current, so that if every entry fails none is left looking usable.
    unload_gfx_backend(entry);
  }
  end_with("No working graphics backend!");
}

std::int32_t SWITCH_GFX_BACKEND(const std::string& name) {
  GfxBackendInfo* info = find_gfx_backend(name);
  if (!info) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SWITCH_GFX_BACKEND: Invalid backend " + name);
    return 0;
  }
  // Moving the old backend forward before the new one makes it the second choice. With [directx,
  // sdl, fb] and sdl current, a switch to fb gives [sdl, directx, fb] and then [fb, sdl, directx].
  if (GfxBackendInfo* old = current) {
    move_backend_to_front(old);
    // Has to come before the unload, which may release the library whose routines do the closing.
    backend_close();
    unload_gfx_backend(old);
  }
  move_backend_to_front(info);
  init_preferred_gfx_backend();
  // Start-up may have fallen back to another entry; a backend is then running, but the result is
  // still 0.
  return current == info ? -1 : 0;
}

void gfx_backend_menu() {
  const std::string selected = read_config_str("gfx.backend", "");
  std::vector<std::string> items;
  // Grows in step with items, so the menu's index also picks the entry; anything skipped must be
  // skipped in both.
  std::vector<GfxBackendInfo*> entries;
  for (GfxBackendInfo* entry : gfx_backend_list()) {
    std::string item = std::string("gfx_") + entry->name;
    if (item == "gfx_dummy") continue;
    if (entry == current)
      item += " (Current)";
    else if (selected == entry->name)
      item += " (Selected default)";
    items.push_back(item);
    entries.push_back(entry);
  }
  const std::string caption =
      "Switch to which graphics backend?\n(Experimental, does not work for non-320x200 games)\n"
      "Your selection will be remembered for " +
      exe_base_name + ".exe";
  const std::int32_t choice = host_tool_hooks().multiple_choice_menu(caption, items, 0, -1, "", "");
  // A result outside the list leaves both the backend and the setting unchanged.
  if (choice < 0 || choice >= static_cast<std::int32_t>(entries.size())) return;
  const std::string name = entries[choice]->name;
  switch_gfx(name);
  write_ini_value_to_file(config_path(), "game.gfx.backend", name);
}


void register_gfx_backends() {
  // Assigning the whole list restores the start-up order, even after entries have been moved.
  g_list = {&directx_info, &sdl_info, &fb_info};
  set_backend_selection({init_preferred_gfx_backend, SWITCH_GFX_BACKEND, gfx_backend_menu});
}

// Gives the list itself, not a copy: move_backend_to_front reorders it through this reference.
std::vector<GfxBackendInfo*>& gfx_backend_list() { return g_list; }

GfxBackendInfo* current_gfx_backend() { return current; }
std::string gfx_backend_name() { return current ? current->name : ""; }
const std::string& gfx_backend_info_text() { return g_info_text; }

GfxBackendInfo* find_gfx_backend(const std::string& name) {
  for (GfxBackendInfo* entry : gfx_backend_list())
    if (name_matches(entry->name, name) || name_matches(entry->alt_name, name)) return entry;
  return nullptr;
}

std::int32_t is_known_gfx_backend_name(const std::string& name) {
  // Compares whole texts, unlike find_gfx_backend, which cuts names to 8 bytes.
  for (const char* known : gfx_known_backend_names)
    if (name == known) return -1;
  return 0;
}

void move_backend_to_front(GfxBackendInfo* info) {
  std::vector<GfxBackendInfo*>& list = gfx_backend_list();
  // Walks from the end, carrying info forward one place at a time: for fb, [directx, sdl, fb]
  // becomes [directx, fb, sdl] and then [fb, directx, sdl]. The others keep their order. The
  // signed index lets an empty list start at -2 and skip the loop.
  for (int i = static_cast<int>(list.size()) - 2; i >= 0; --i)
    if (list[i + 1] == info) std::swap(list[i], list[i + 1]);
}

void prefer_gfx_backend(const std::string& name) {
  // The known names are checked first, to tell a mistyped name from a backend that has no entry.
  if (!is_known_gfx_backend_name(name)) {
    debug_and_notify("Invalid graphics backend " + name);
    return;
  }
  GfxBackendInfo* info = find_gfx_backend(name);
  if (!info) {
    log_line("prefer_gfx_backend: gfx backend " + name + " isn't available");
    return;
  }
  move_backend_to_front(info);
}

void prefer_gfx_backend_from_config() {
  const std::string name = read_config_str("gfx.backend", "");
  if (!name.empty()) prefer_gfx_backend(name);
}

// The candidate table is filled before anything changes, so a backend that
// cannot be had leaves the current one, and the table, whole.
std::int32_t load_gfx_backend(GfxBackendInfo* info) {
  if (info == current) return -1;
  // Starting from the defaults means that a slot the backend does not fill keeps its default
  // routine.
  BackendProcs candidate = default_backend_procs();
  if (info->load) {
    if (!info->load(candidate)) return 0;
  } else if (!load_backend_dll(info, std::string(info->libname) + ".so", candidate)) {
    return 0;
  }
  // Must come before the install: unloading a library resets the table and would wipe out the new
  // routines.
  if (current) unload_gfx_backend(current);
  install_backend_procs(candidate);
  backend_setdebugfunc(backend_debug_callback);
  current = info;
  g_info_text = std::string("gfx_") + info->name;
  note_current_backend(info->name, info->wantpollingthread != 0);
  return -1;
}

void unload_gfx_backend(GfxBackendInfo* info) {
  // A built-in backend has no handle; its routines stay in the table until another load or a reset
  // replaces them.
  if (info->dllhandle) {
    dlclose(info->dllhandle);
    info->dllhandle = nullptr;
    reset_backend_procs();
  }
  forget_current();
}

// Gives option parsing a table to call into; the backend is only loaded, not initialised.
GfxBackendInfo* load_any_gfx_backend() {
  if (current) return current;
  for (GfxBackendInfo* entry : gfx_backend_list())
    if (load_gfx_backend(entry)) return entry;
  end_with("Could not load any graphic backend! (Who forgot to compile without at least gfx_fb?)");
  return nullptr;
}

std::int32_t gfx_backend_options(const std::string& option, const std::string& argument) {
  if (option == "gfx") {
    // Options other than gfx load a backend below, so putting --windowed before --gfx leads here.
    if (current) {
      end_with(
          "Can't specify --gfx after a backend is loaded! (The backend is loaded automatically to process unknown "
          "commandline options, so put --gfx first)");
      return 2;
    }
    if (!is_known_gfx_backend_name(argument)) {
      end_with("\"" + argument + "\" is not a valid graphics backend");
      return 2;
    }
    GfxBackendInfo* info = find_gfx_backend(argument);
    if (!info) {
      end_with("gfx_" + argument + " support is not enabled in this build");
      return 2;
    }
    move_backend_to_front(info);
    if (!load_gfx_backend(info)) end_with("gfx_" + argument + " could not be loaded!");
    return 2;
  }
  // The remaining options act on a backend, so one must be loaded before they are looked at; 0
  // tells the caller that no word was consumed.
  if (!load_any_gfx_backend()) return 0;
  if (option == "w" || option == "windowed") {
    backend_setwindowed(true);
    return 1;
  }
  if (option == "f" || option == "fullscreen") {
    backend_setwindowed(false);
    return 1;
  }
  return 0;
}

std::int32_t supports_safe_zone_margin() { return backend_supports_safe_zone_margin(); }

void reset_gfx_backends() {
  // The table first: no slot may keep a routine of a library released here.
  reset_backend_procs();
  // Goes through the entries themselves because g_list is empty when register_gfx_backends has not
  // run.
  for (GfxBackendInfo* entry : {&directx_info, &sdl_info, &fb_info}) {
    if (entry->dllhandle) dlclose(entry->dllhandle);
    entry->dllhandle = nullptr;
  }
  directx_info.wantpollingthread = 0;
  g_list.clear();
  forget_current();
  set_backend_selection({});
}
