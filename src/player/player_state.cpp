#include "player/player_state.h"

#include "game/program_paths.h"
#include "graphics/pages/gfxlibhooks.h"
#include "platform/hosthooks.h"

namespace {

std::string game_source_path() { return program_paths().game_path; }
bool running_under_editor() { return program_paths().editor_mode; }

// Empties a slot that still holds the player's routine; the setters put the
// lower floor's default into empty slots.
template <class Table, class F>
void drop_own(Table& table, F Table::*slot, F routine) {
  if (table.*slot == routine) table.*slot = nullptr;
}

}  // namespace

void install_player_hooks() {
  GfxLibHooks gfx = gfxlib_hooks();
  gfx.game_source_path = game_source_path;
  set_gfxlib_hooks(gfx);

  BackendHostHooks host = backend_host_hooks();
  host.running_under_editor = running_under_editor;
  set_backend_host_hooks(host);
}

void reset_player_state() {
  GfxLibHooks gfx = gfxlib_hooks();
  drop_own(gfx, &GfxLibHooks::game_source_path, &game_source_path);
  set_gfxlib_hooks(gfx);

  BackendHostHooks host = backend_host_hooks();
  drop_own(host, &BackendHostHooks::running_under_editor, &running_under_editor);
  set_backend_host_hooks(host);
}
