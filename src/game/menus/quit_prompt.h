// The "Quit Playing?" prompt of the game's menu: the party leader walks
// left towards "Yes" or right towards "No"; walking far enough, or Use
// when near enough, answers. A nested loop with its own frames.
#pragma once

#include <cstdint>

// True when the player chose to quit: the quit request is set and the
// screen faded out.
bool verify_quit();

// The prompt's geometry and walk, apart from the frames that drive it.
struct QuitPrompt {
  std::int32_t width = 200;  // W
  std::int32_t height = 42;  // H
  std::int32_t step = 2;     // the leader's speed, at least 2
  std::int32_t offset = 0;   // from the centre; negative towards "Yes"
  std::int32_t dir = 2;
  std::int32_t confirm() const { return width / 4; }
  std::int32_t near() const { return width / 10; }
};

// One frame's input. mouse_x is in screen pixels; mouse_menus is the
// "/mouse/mouse_menus" setting.
struct QuitPromptInput {
  bool cancel = false, use = false, left = false, right = false;
  bool mouse_menus = false;
  std::int32_t mouse_x = -1, mouse_y = -1;
  bool left_click = false, any_click = false;
};

enum class QuitStep { Continue, Leave, Quit };

// The prompt for a screen and a leader sprite height (-1 no sprite slice).
QuitPrompt quit_prompt_layout(std::int32_t screen_w, std::int32_t sprite_h, std::int32_t speed);
// One frame of the walk; box_x and box_y are the box's top-left corner.
QuitStep quit_prompt_step(QuitPrompt& prompt, const QuitPromptInput& input, std::int32_t box_x, std::int32_t box_y);
