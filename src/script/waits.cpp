// Waits: a command that does not finish in its tick puts the top instance
// into "wait"; the kind of wait is the id of that command.
#include <array>
#include <string>

#include "gamedata/session.h"
#include "script/dispatch.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"
#include "script/scripterr.h"

namespace {

// Pairs a command's id with the condition that ends its wait; several commands may share one kind.
struct WaitRow {
  std::int32_t command;
  WaitKind kind;
};

// loadfromslot (174) and rungame (620) wait as well, on requests that end
// the game: like gameover, no check ends them.
constexpr std::array<WaitRow, 20> kWaitRows{{
    {1, WaitKind::ticks},     {2, WaitKind::all},      {3, WaitKind::hero},     {4, WaitKind::npc},
    {9, WaitKind::key},       {244, WaitKind::key},    {15, WaitKind::next},    {35, WaitKind::next},
    {61, WaitKind::next},     {76, WaitKind::next},    {16, WaitKind::battle},  {42, WaitKind::camera},
    {59, WaitKind::textbox},  {73, WaitKind::never},   {234, WaitKind::never},  {438, WaitKind::never},
    {174, WaitKind::never},   {620, WaitKind::never},  {508, WaitKind::slice},  {575, WaitKind::slice},
}};

constexpr std::int32_t kSuspendWord = 44;
constexpr std::int32_t kCameraModeWord = 45;

// The suspend word is a set of flags, so each bit is tested by itself: 129 has bits 0 and 7 set.
bool suspended(std::int32_t bit) { return (gen()[kSuspendWord] >> bit) & 1; }
bool camera_moving() {
  const std::int32_t mode = gen()[kCameraModeWord];
  return mode == 2 || mode == 3;
}

// One moving hero, of ranks 0 to 3, is enough to keep the wait going.
bool all_stopped(const ScriptRunHooks& h) {
  for (std::int32_t rank = 0; rank < 4; ++rank)
    if (h.hero_walking(rank)) return false;
  // Walking NPCs count only while suspend bit 0 is set; pathing NPCs and a moving camera count in
  // either case.
  if (suspended(0) && h.any_npc_walking()) return false;
  return !h.any_npc_pathing() && !camera_moving();
}

}  // namespace

// A command without a row comes out as illegal, which check_wait_condition reports and then ends,
// so the script does not hang on it.
WaitKind wait_kind(std::int32_t command_id) {
  for (const WaitRow& row : kWaitRows)
    if (row.command == command_id) return row.kind;
  return WaitKind::illegal;
}

// Called by a command's handler while the instance is in streturn; the change to stwait holds the
// script until script_stop_waiting puts streturn back. The meaning of the two arguments depends on
// the kind of wait.
void script_start_waiting(std::int32_t waitarg, std::int32_t waitarg2) {
  if (nowscript() < 0) {
    scripterr("script_start_waiting called outside interpreter", 8);
    return;
  }
  ScriptState& s = scrat(nowscript());
  // Both misuses are only reported: the code goes on to set up the wait.
  if (!inside_interpreter()) scripterr("script_start_waiting called outside interpreter", 8);
  else if (s.state != streturn) scripterr("script_start_waiting called outside of command handler", 8);
  ScriptInstance& in = script_instance(nowscript());
  in.waiting = 1;
  in.waitarg = waitarg;
  in.waitarg2 = waitarg2;
  s.state = stwait;
}

void script_stop_waiting(std::int32_t value) {
  if (nowscript() < 0) return;
  ScriptState& s = scrat(nowscript());
  ScriptInstance& in = script_instance(nowscript());
  if (!in.waiting) scripterr("script_stop_waiting: script isn't waiting", 8);
  // Only an instance still in stwait receives the value and resumes; in another state the return
  // value is left alone, but the waiting flag is cleared all the same.
  if (s.state == stwait) {
    s.state = streturn;
    script_return_value() = value;
  } else {
    scripterr("script_stop_waiting: unexpected scrat().state = " + std::to_string(s.state), 8);
  }
  in.waiting = 0;
}

void check_wait_condition() {
  if (nowscript() < 0) return;
  ScriptInstance& in = script_instance(nowscript());
  // A check registered for the command replaces the table below entirely, so it has to end the
  // wait itself.
  if (const WaitCheck check = command_wait_check(in.curvalue)) {
    check(in);
    return;
  }
  const ScriptRunHooks& h = script_run_hooks();
  switch (wait_kind(in.curvalue)) {
    case WaitKind::ticks:
      // Counts down in the instance: a waitarg of 3 ends at the third check, and 0 or less at the
      // first.
      if (--in.waitarg <= 0) script_stop_waiting(0);
      return;
    case WaitKind::next:
      script_stop_waiting(0);
      return;
    case WaitKind::never:
      return;
    case WaitKind::all:
      if (all_stopped(h)) script_stop_waiting(0);
      return;
    case WaitKind::hero:
      // The rank is tested before the hook is asked about it, and a bad one ends the wait instead
      // of blocking the script.
      if (in.waitarg < 0 || in.waitarg > 3) {
        scripterr("waiting for nonexistant hero " + std::to_string(in.waitarg), 8);
        script_stop_waiting(0);
      } else if (!h.hero_walking(in.waitarg)) {
        script_stop_waiting(0);
      }
      return;
    case WaitKind::npc:
      // waitarg2 holds the map the wait belongs to; on another map the NPC reference no longer
      // applies, so the wait ends.
      if (h.npc_walking(in.waitarg) != 1 || h.current_map() != in.waitarg2) script_stop_waiting(0);
      return;
    case WaitKind::battle:
      script_stop_waiting(h.last_battle_result() != 0 ? 1 : 0);
      return;
    case WaitKind::camera:
      if (!camera_moving()) script_stop_waiting(0);
      return;
    case WaitKind::textbox:
      // Suspend bit 7 ends the wait even with a box still showing.
      if (!h.textbox_showing() || suspended(7)) script_stop_waiting(0);
      return;
    case WaitKind::key: {
      const std::int32_t v = h.key_wait(in.curvalue, in.waitarg);
      if (v >= 0) script_stop_waiting(v);
      return;
    }
    case WaitKind::slice: {
      const std::int32_t v = h.slice_wait(in.curvalue, in.waitarg);
      if (v >= 0) script_stop_waiting(v);
      return;
    }
    case WaitKind::illegal:
      scripterr("illegal wait substate " + std::to_string(in.curvalue), 8);
      script_stop_waiting(0);
      return;
  }
}
