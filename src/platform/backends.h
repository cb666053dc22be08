// The graphics backends in their order of preference, the one that is
// current, and how one is chosen, loaded from a library file, started and
// switched. register_gfx_backends, which the program's start-up calls,
// builds the list and registers the selection with the graphics library
// (BackendSelection: init_preferred_gfx_backend, SWITCH_GFX_BACKEND,
// gfx_backend_menu).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BackendProcs;

struct GfxBackendInfo {
  char name[8];       // zero-padded, as options and settings write it
  char alt_name[8];   // a second name lookup accepts; empty in every entry here
  char libname[16];   // base name of the separate library file; empty when built in
  // Fills a table for a built-in backend (non-zero on success); null for a
  // library.
  std::int32_t (*load)(BackendProcs& procs);
  std::int32_t wantpollingthread;  // -1 when the library must run its input polling thread
  void* dllhandle;    // the loaded library file, while loaded
};

// The known names: a name among them that has no entry belongs to a backend
// this build lacks.
extern const char gfx_known_backend_names[9][11];

// The list [directx, sdl, fb] in start-up order, registered as the
// graphics library's backend selection.
void register_gfx_backends();

// The preference list; empty until register_gfx_backends.
std::vector<GfxBackendInfo*>& gfx_backend_list();
// The current backend's entry, or null.
GfxBackendInfo* current_gfx_backend();
// The current backend's short name ("sdl", "fb"), "" while none.
std::string gfx_backend_name();
// "gfx_" + name, plus " \"<description>\"" after a successful gfx_init; ""
// while none.
const std::string& gfx_backend_info_text();

// The first entry whose name or alternative name equals name, compared as
// 8-byte fields; null when none.
GfxBackendInfo* find_gfx_backend(const std::string& name);
// -1 when name is one of the nine known names, else 0.
std::int32_t is_known_gfx_backend_name(const std::string& name);
void move_backend_to_front(GfxBackendInfo* info);
// Moves the named backend to the front; an unknown name is reported with a
// pop-up, a known one this build lacks is logged, and nothing changes.
void prefer_gfx_backend(const std::string& name);
// prefer_gfx_backend with the setting "gfx.backend" as read_config_str finds
// it under the key prefix in force (start-up sets it to "game.", so that a
// "game.gfx.backend" written by the backend menu wins); nothing when empty.
void prefer_gfx_backend_from_config();
// -1 when the backend is now current and its table installed, 0 on failure,
// which leaves the current backend and the table as they were.
std::int32_t load_gfx_backend(GfxBackendInfo* info);
// Loads program_dir_path() + libname + ".so" (or takes the entry's library when it
// is already loaded) and binds procs from it: -1 when loaded and bound, 0
// when not (an absent file silently), with the library released.
std::int32_t load_backend_dll(GfxBackendInfo* info, const std::string& filename, BackendProcs& procs);
// Releases the library file (putting the table back to its reset value, so
// that no slot keeps one of its routines) and forgets the current backend;
// does not call gfx_close.
void unload_gfx_backend(GfxBackendInfo* info);
// The current backend, loading (not starting) the first loadable entry when
// none is; ends the program when none loads.
GfxBackendInfo* load_any_gfx_backend();
// Initialises the first entry that loads and starts; ends the program when
// none does.
void init_preferred_gfx_backend();
// -1 when the named backend became current and started, 0 otherwise; the
// old backend is closed first and becomes the fallback.
std::int32_t SWITCH_GFX_BACKEND(const std::string& name);
// The modal menu that switches the backend and remembers the choice under
// "game.gfx.backend".
void gfx_backend_menu();
// (option name without dashes, argument) -> command-line words consumed.
std::int32_t gfx_backend_options(const std::string& option, const std::string& argument);
// The current table's gfx_supports_safe_zone_margin.
std::int32_t supports_safe_zone_margin();

// The window title and icon resource name given to backends at start.
extern const char* const gfx_window_title;
extern const char* const gfx_window_icon;

// The list empty, nothing current, no library loaded (a loaded one is
// released, not closed), the table at its reset value and the graphics
// library's selection back to its defaults.
void reset_gfx_backends();
