// The graphics backends in their order of preference, the one that is
// current, and how one is chosen, loaded from a library file, started and
// switched. Installing this module also fills the selection entries of
// graphics/backendprocs.h (init_preferred_gfx_backend, SWITCH_GFX_BACKEND,
// gfx_backend_menu) that the graphics library calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GfxBackendInfo {
  char name[8];       // zero-padded, as options and settings write it
  char alt_name[8];   // a second name lookup accepts; empty in every entry here
  char libname[16];   // base name of the separate library file; empty when built in
  std::int32_t (*load)();  // fills the table for a built-in backend; null for a library
  std::int32_t wantpollingthread;  // -1 when the library must run its input polling thread
  void* dllhandle;    // the loaded library file, while loaded
};

// The known names: a name among them that has no entry belongs to a backend
// this build lacks.
extern const char gfx_known_backend_names[9][11];

// The preference list: [directx, sdl, fb] at start-up.
std::vector<GfxBackendInfo*>& gfx_backend_list();
// The current backend's entry, or null.
GfxBackendInfo* current_gfx_backend();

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
// -1 when the backend is now current and the table filled, 0 on failure.
std::int32_t load_gfx_backend(GfxBackendInfo* info);
// Loads program_dir + libname + ".so" and binds the table from it: -1 when
// loaded and bound, 0 when not (an absent file silently).
std::int32_t load_backend_dll(GfxBackendInfo* info, const std::string& filename);
// Releases the library file and forgets the current backend; does not call
// gfx_close.
void unload_gfx_backend(GfxBackendInfo* info);
// The current backend, loading (not starting) the first loadable entry when
// none is; ends the program when none loads.
GfxBackendInfo* load_any_gfx_backend();
// (option name without dashes, argument) -> command-line words consumed.
std::int32_t gfx_backend_options(const std::string& opt, const std::string& arg);
// The current table's gfx_supports_safe_zone_margin.
std::int32_t supports_safe_zone_margin();

// The window title and icon resource name given to backends at start.
extern const char* const gfx_window_title;
extern const char* const gfx_window_icon;

// Puts this module's routines into the selection entries the graphics
// library calls; done at start-up by this module itself.
void install_gfx_backend_selection();
// For tests: the list back in its start-up order, nothing current, no
// library loaded (a loaded one is released, not closed).
void reset_gfx_backends();
