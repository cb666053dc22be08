// pickhero: the caption it asks with, the skip flag it hands on, and a bad
// string that shows nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/world_commands_fixture.h"
#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "script/plotstrings.h"

namespace {

std::vector<std::string> g_asked;

struct PickHero : commandstest::WorldCommands {
  PickHero() {
    install_world_hooks();
    no_error_dialog();
    g_asked.clear();
    MenuScreenHooks m = menu_screen_hooks();
    m.pick_hero = [](const std::string& prompt, bool skip) {
      g_asked.push_back(prompt + (skip ? " skip" : ""));
      return 2;
    };
    set_menu_screen_hooks(m);
  }
};

TEST_F(PickHero, CaptionSkipAndBadStrings) {
  plotstring(3).text = "Who?";
  EXPECT_EQ(run({"cmd(145)", "cmd(145, -1, 1)", "cmd(145, 3, 0)", "cmd(145, 100, 1)"}),
            (std::vector<int>{2, 2, 2, -1}));
  EXPECT_EQ(g_asked, (std::vector<std::string>{"Which Hero?", "Which Hero? skip", "Who?"}));
  expect_one_error(5, "");
}

}  // namespace
