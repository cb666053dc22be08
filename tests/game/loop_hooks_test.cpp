// The loop's seams before the modules that fill them exist: each answers so
// that the loop plays on (no menu, no text box, a new game, no battle).
#include "game/loop_hooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kit/message_sink.h"
#include "kit/state.h"

namespace {

class LoopHooks : public ::testing::Test {
 protected:
  LoopHooks() {
    testkit::reset_through_core();
    reset_game_loop_hooks();
  }
  ~LoopHooks() override { reset_game_loop_hooks(); }
};

TEST_F(LoopHooks, EmptySlotsGiveTheAnswersThatLetTheLoopPlayOn) {
  // An empty table, as a module that fills one slot and leaves the rest
  // would set it.
  set_game_loop_hooks(GameLoopHooks{});
  const GameLoopHooks& h = game_loop_hooks();
  const struct {
    const char* slot;
    std::function<long()> answer;
    long expected;
  } cases[] = {
      {"count_used_save_slots", [&] { return long(h.count_used_save_slots()); }, 0},
      {"load_menu (a new game)", [&] { return long(h.load_menu()); }, -1},
      {"use_npc", [&] { return long(h.use_npc(0, -1)); }, 0},
      {"battle", [&] { return long(h.battle(3)); }, 0},
      {"read_gen_bool", [&] { return long(h.read_gen_bool("/mouse/show_cursor")); }, 0},
      {"menu_open", [&] { return long(h.menu_open()); }, 0},
      {"top_menu_allows_gameplay", [&] { return long(h.top_menu_allows_gameplay()); }, 1},
      {"top_menu_suspends_player", [&] { return long(h.top_menu_suspends_player()); }, 0},
      {"can_open_main_menu", [&] { return long(h.can_open_main_menu()); }, 0},
      {"textbox_showing", [&] { return long(h.textbox_showing()); }, 0},
      {"vehicle_in_use", [&] { return long(h.vehicle_in_use()); }, 0},
      {"vehicle_busy", [&] { return long(h.vehicle_busy()); }, 0},
      {"song_is_playing", [&] { return long(h.song_is_playing(1)); }, 0},
      {"save_folder is empty", [&] { return long(h.save_folder().size()); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer(), c.expected) << c.slot;
}

TEST_F(LoopHooks, TheEditorHandshakeWithNobodyToAnswerIsFatal) {
  testkit::MessageSinkScope sink;
  game_loop_hooks().editor_handshake();
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::FatalError, "Could not communicate with Fabrikor"}}));
}

}  // namespace
