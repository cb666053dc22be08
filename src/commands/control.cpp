// Text boxes and tags: showing a box, the scripts' tag test and setter.
#include <algorithm>
#include <array>

#include "commands/command_rows.h"
#include "gamedata/general.h"
#include "game/game_state.h"
#include "game/state/tags.h"
#include "game/textboxes/textboxes.h"
#include "script/scripterr.h"

namespace {

using commands::arg;
using commands::give;

// Tag 0 tests false.
void checktag() { give(check_tag_or_onetime(arg(0), false) ? 1 : 0); }

// Only positive tag numbers are targets; one past the highest tag is the
// old way to reach the one-time bits.
void settag() {
  const std::int32_t tag = arg(0);
  if (tag < 2) return;
  const std::int32_t highest = max_tag_number();
  if (tag > highest) {
    scripterr("Setting onetime tags with the settag command is deprecated", 1);
    set_tag_bit(onetime(), tag - highest - 1, arg(1));
  } else {
    set_tag_bit(tags(), tag, arg(1));
  }
  refresh_tag_dependents(-1);
}

// General bitset 34 shows the box inside the script; otherwise the tick
// shows it once the scripts of this tick have run.
void showtextbox() {
  ScriptRequests& requests = play_state().script_requests;
  requests.textbox_request = std::max(arg(0), 0);
  if (read_general_bitset(34) && arg(0) >= 1) {
    requests.textbox_request = 0;
    show_textbox(arg(0));
  }
}

constexpr auto kRows = std::to_array<CommandRow>({
    {11, showtextbox},
    {12, checktag},
    {13, settag},
});

}  // namespace

std::span<const CommandRow> world_control_commands() { return kRows; }
