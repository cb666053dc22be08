// Waiting on the world, text boxes, ending or switching the game, the
// debugging aids, the game's clock and the timers.
#include <algorithm>
#include <array>
#include <string>

#include "commands/command_floor.h"
#include "commands/command_rows.h"
#include "core/debuglog.h"
#include "core/messages.h"
#include "core/paths.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/program_paths.h"
#include "game/suspend_bits.h"
#include "game/textboxes/textboxes.h"
#include "game/timers/script_timers.h"
#include "graphics/images/screenshots.h"
#include "script/fibres.h"
#include "script/handles.h"
#include "script/plotstrings.h"
#include "script/run_hooks.h"
#include "script/scriptdialogs.h"
#include "script/scripterr.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kDeathScriptWord = 42;
constexpr std::int32_t kBoxAtOnceBitset = 34;

void waitforall() { script_start_waiting(0, 0); }

void waitfortextbox() {
  if (!world_suspended(kSuspendBoxAdvance)) script_start_waiting(0, 0);
}

void showtextbox() { request_textbox(arg(0)); }

void advancetextbox() { advance_textbox(); }

// A box the tick is still to show counts as the current one.
void currenttextbox() {
  const std::int32_t pending = play_state().script_requests.textbox_request;
  if (!read_general_bitset(kBoxAtOnceBitset) && pending > 0) give(pending);
  else give(textbox_state().showing ? textbox_state().id : -1);
}

void textboxspeakernpc() {
  const TextboxState& t = textbox_state();
  if (t.showing && t.speaker >= 0) give(~t.speaker);
}

void gameover() {
  play_state().quit_flag = true;
  script_start_waiting(0, 0);
}

void setdeathscript() { gen()[kDeathScriptWord] = std::max(arg(0), 0); }

// Every argument goes to the new game's script.
void startnewgame() {
  PlayState& p = play_state();
  p.new_game_flag = true;
  p.new_game_args.assign(command_args().begin(), command_args().begin() + std::clamp(command_argc(), 0, kMaxCommandArgs));
  script_start_waiting(0, 0);
}

// The path is taken relative to the folder the game plays in, which is the
// game's own; climbs above it, absolute paths and links leading out are
// refused by the path check.
void rungame() {
  if (!valid_string_id(arg(0), 6)) return;
  const std::string name = current_command_name();
  if (program_paths().editor_mode) {
    scripterr("Sorry, you can't use " + name + " while Testing Game", 5);
    return;
  }
  const std::string& text = plotstring(arg(0)).text;
  const std::string checked = check_relative_path(text);
  if (checked != simplify_path(text)) {
    scripterr(name + ": " + checked, 6);
    return;
  }
  if (!is_rpg_file(checked) && !is_rpgdir_folder(checked)) {
    scripterr(name + ": Not a valid game: " + checked, 6);
    return;
  }
  play_state().switch_game_path = absolute_path(checked);
  script_start_waiting(0, 0);
}

void opendebugmenu() { run_unprofiled(command_screen_hooks().game_debug_menu); }

// Checkpoints are an autotest run's: there is no other switch for them.
void checkpoint() {
  if (autotest_mode()) checkpoint_screenshot();
  else log_message("_checkpoint ignored");
}

void screenshot() { take_screenshot("", -1, false); }

void isgamepath() { give(string_is_game_path() ? 1 : 0); }

void milliseconds() {
  give(wrapped_32((script_run_hooks().timer_seconds() - play_state().start_time) * 1000.0));
}

// The timer a command names, null after the report.
ScriptTimer* timer_arg(std::int32_t id) {
  const auto last = static_cast<std::int32_t>(script_timers().size()) - 1;
  if (!check_arg_in_range(id, 0, last, "timer ID", nullptr, ErrorLevel::DebugAndPopup)) return nullptr;
  return &script_timers()[static_cast<std::size_t>(id)];
}

void settimer() {
  ScriptTimer* t = timer_arg(arg(0));
  if (!t) return;
  // An argument the script left out counts as -1, "leave as it is".
  const std::int32_t count = commands::arg_or(1, -1), speed = commands::arg_or(2, -1);
  const std::int32_t trigger = commands::arg_or(3, -1), string = commands::arg_or(4, -1);
  const std::int32_t flags = commands::arg_or(5, -1);
  if (count >= 0) {
    t->count = count;
    t->ticks = 0;
  }
  if (speed >= 0) t->speed = speed;
  else if (speed == -1 && t->speed == 0) t->speed = 18;
  if (trigger != -1 && trigger != t->trigger) {
    t->args.clear();
    t->trigger = trigger;
  }
  if (string != -1 && valid_string_id(string, 4)) t->string = string + 1;
  show_timer_time(*t);
  if (flags != -1) t->flags = flags;
  // A timer that ran out keeps its speed's complement, so that a new count
  // alone restarts it as it was.
  if (t->speed < -1) t->speed = ~t->speed;
}

void stoptimer() {
  if (ScriptTimer* t = timer_arg(arg(0))) t->speed = 0;
}

void readtimer() {
  if (ScriptTimer* t = timer_arg(arg(0))) give(t->count);
}

void settimerargs() {
  const std::int32_t argc = command_argc();
  if (argc < 1) {
    scripterr("set_timer_args needs at least one argument: ID", 5);
    return;
  }
  ScriptTimer* t = timer_arg(arg(0));
  if (!t) return;
  if (t->trigger < 1) {
    scripterr("Timer " + std::to_string(arg(0)) +
                  " isn't set to trigger a script. Call \"set timer\" before \"set timer args\".",
              5);
    return;
  }
  t->args.clear();
  for (std::int32_t i = 1; i < argc && i < kMaxCommandArgs; ++i) t->args.push_back(arg(i));
}

void setnumberoftimers() {
  if (check_arg_in_range(arg(0), 0, kMaxTimerCount, "number of timers", nullptr, ErrorLevel::ErrorLine))
    set_number_of_timers(arg(0));
}

constexpr auto kRows = std::to_array<CommandRow>({
    {2, waitforall},
    {59, waitfortextbox},
    {11, showtextbox},
    {86, advancetextbox},
    {320, currenttextbox},
    {675, textboxspeakernpc},
    {73, gameover},
    {74, setdeathscript},
    {438, startnewgame},
    {620, rungame},
    {618, opendebugmenu},
    {516, checkpoint},
    {660, screenshot},
    {627, isgamepath},
    {273, milliseconds},
    {260, settimer},
    {261, stoptimer},
    {262, readtimer},
    {703, settimerargs},
    {470, setnumberoftimers},
});

}  // namespace

// General bitset 34 shows the box inside the script; otherwise the tick
// shows it once the scripts of this tick have run.
void request_textbox(std::int32_t box) {
  ScriptRequests& requests = play_state().script_requests;
  requests.textbox_request = std::max(box, 0);
  if (read_general_bitset(kBoxAtOnceBitset) && box >= 1) {
    requests.textbox_request = 0;
    show_textbox(box);
  }
}

std::span<const CommandRow> world_control_commands() { return kRows; }
