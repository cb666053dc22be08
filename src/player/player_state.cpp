#include "player/player_state.h"

#include "core/messages.h"
#include "game/program_paths.h"
#include "graphics/pages/gfxlibhooks.h"
#include "platform/hosthooks.h"
#include "player/cmdline.h"
#include "player/ending.h"
#include "player/headless.h"
#include "player/tempfolders.h"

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
  gfx.exit_program = exit_program_with_code;
  gfx.print_message_and_exit = print_message_and_exit;
  set_gfxlib_hooks(gfx);

  BackendHostHooks host = backend_host_hooks();
  host.running_under_editor = running_under_editor;
  set_backend_host_hooks(host);

  MessageHooks messages = message_hooks();
  messages.cleanup_and_terminate = cleanup_and_terminate;
  set_message_hooks(messages);
}

void reset_player_state() {
  GfxLibHooks gfx = gfxlib_hooks();
  drop_own(gfx, &GfxLibHooks::game_source_path, &game_source_path);
  drop_own(gfx, &GfxLibHooks::exit_program, &exit_program_with_code);
  drop_own(gfx, &GfxLibHooks::print_message_and_exit, &print_message_and_exit);
  set_gfxlib_hooks(gfx);

  BackendHostHooks host = backend_host_hooks();
  drop_own(host, &BackendHostHooks::running_under_editor, &running_under_editor);
  set_backend_host_hooks(host);

  MessageHooks messages = message_hooks();
  drop_own(messages, &MessageHooks::cleanup_and_terminate, &cleanup_and_terminate);
  set_message_hooks(messages);

  reset_headless_state();
  reset_cmdline_state();
  reset_tempfolders();
}
