// Text boxes, tags and timers: showing a box, the scripts' tag test and
// setter, the countdown timers and their suspend bit.
#include <algorithm>
#include <array>
#include <string>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/state/tags.h"
#include "game/suspend_bits.h"
#include "game/textboxes/textboxes.h"
#include "game/timers/script_timers.h"
#include "script/handles.h"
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

// The timer a command names, null after the report.
ScriptTimer* timer_arg(std::int32_t id) {
  const auto last = static_cast<std::int32_t>(script_timers().size()) - 1;
  if (!check_arg_in_range(id, 0, last, "timer ID", nullptr, ErrorLevel::DebugAndPopup)) return nullptr;
  return &script_timers()[static_cast<std::size_t>(id)];
}

// An argument the script left out counts as -1, "leave as it is".
std::int32_t arg_or_keep(std::int32_t i) { return command_argc() > i ? arg(i) : -1; }

void settimer() {
  ScriptTimer* t = timer_arg(arg(0));
  if (!t) return;
  const std::int32_t count = arg_or_keep(1), speed = arg_or_keep(2), trigger = arg_or_keep(3);
  const std::int32_t string = arg_or_keep(4), flags = arg_or_keep(5);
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

void set_timers_suspended(bool on) {
  std::int32_t& word = gen()[kSuspendWord];
  if (on) word |= 1 << kSuspendTimers;
  else word &= ~(1 << kSuspendTimers);
}

void suspendtimers() { set_timers_suspended(true); }
void resumetimers() { set_timers_suspended(false); }
void timerssuspended() { give(world_suspended(kSuspendTimers) ? 1 : 0); }

constexpr auto kRows = std::to_array<CommandRow>({
    {11, showtextbox},
    {12, checktag},
    {13, settag},
    {260, settimer},
    {261, stoptimer},
    {262, readtimer},
    {703, settimerargs},
    {470, setnumberoftimers},
    {415, suspendtimers},
    {416, resumetimers},
    {642, timerssuspended},
});

}  // namespace

std::span<const CommandRow> world_control_commands() { return kRows; }
