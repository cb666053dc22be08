// The quit prompt's walk frame by frame, apart from the screen that drives
// it.
#include "game/menus/quit_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/fb_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "graphics/pages/backendprocs.h"
#include "graphics/pages/pages.h"
#include "platform/fb/fbmem.h"

namespace {

// A 320-pixel screen: W 200, confirm 50, near 20; the box from x 60.
constexpr std::int32_t kBoxX = 60, kBoxY = 74;

struct Frames {
  const char* name;
  std::int32_t start_offset;
  QuitPromptInput input;  // held every frame
  QuitStep ends;
  std::int32_t frames;  // the frame that ends it
  std::int32_t offset;  // where the sprite stands then
};

TEST(QuitPrompt, LayoutFollowsTheScreenAndTheLeader) {
  struct Case {
    std::int32_t screen_w, sprite_h, speed;
    std::int32_t width, height, step;
  };
  for (const Case& c : std::vector<Case>{{320, 20, 4, 200, 42, 4},
                                         {320, -1, 0, 200, 42, 2},
                                         {320, 32, 1, 200, 54, 2},
                                         {160, 10, 8, 154, 42, 8}}) {
    const QuitPrompt p = quit_prompt_layout(c.screen_w, c.sprite_h, c.speed);
    EXPECT_EQ(p.width, c.width) << c.screen_w;
    EXPECT_EQ(p.height, c.height) << c.sprite_h;
    EXPECT_EQ(p.step, c.step) << c.speed;
  }
}

TEST(QuitPrompt, EachAnswerComesOnItsFrame) {
  QuitPromptInput use, left, right, cancel, yes_click, no_hover, click_mid;
  use.use = true;
  left.left = true;
  right.right = true;
  cancel.cancel = true;
  for (QuitPromptInput* m : {&yes_click, &no_hover, &click_mid}) {
    m->mouse_menus = true;
    m->mouse_y = kBoxY + 10;
  }
  yes_click.mouse_x = kBoxX + 5;
  yes_click.left_click = yes_click.any_click = true;
  no_hover.mouse_x = kBoxX + 200 - 5;
  click_mid.mouse_x = kBoxX + 100;
  click_mid.any_click = true;
  QuitPromptInput yes_hover = yes_click;
  yes_hover.left_click = yes_hover.any_click = false;
  QuitPromptInput use_left = left;
  use_left.use = true;

  const std::vector<Frames> cases = {
      {"use at once", 0, use, QuitStep::Continue, 0, 0},
      {"left held", 0, left, QuitStep::Quit, 14, -52},
      {"right held", 0, right, QuitStep::Leave, 14, 52},
      {"use once past near", 0, use_left, QuitStep::Quit, 7, -24},
      {"cancel at the centre", 0, cancel, QuitStep::Leave, 1, 0},
      {"cancel near yes", -40, cancel, QuitStep::Leave, 1, -40},
      {"click on yes at once", 0, yes_click, QuitStep::Quit, 1, -5},
      {"click on yes from the right", 6, yes_click, QuitStep::Leave, 1, 1},
      {"click on yes from 5 right", 5, yes_click, QuitStep::Quit, 1, 0},
      {"pointing at yes", 0, yes_hover, QuitStep::Continue, 0, -50},
      {"pointing at no", 0, no_hover, QuitStep::Continue, 0, 50},
      {"a click elsewhere", 0, click_mid, QuitStep::Leave, 1, 0},
  };
  for (const Frames& c : cases) {
    QuitPrompt p = quit_prompt_layout(320, 20, 4);
    p.offset = c.start_offset;
    QuitStep step = QuitStep::Continue;
    std::int32_t frame = 0;
    while (step == QuitStep::Continue && frame < 40) {
      ++frame;
      step = quit_prompt_step(p, c.input, kBoxX, kBoxY);
    }
    EXPECT_EQ(step, c.ends) << c.name;
    if (c.ends != QuitStep::Continue) {
      EXPECT_EQ(frame, c.frames) << c.name;
    }
    EXPECT_EQ(p.offset, c.offset) << c.name;
  }
}

// The screen itself on the in-memory framebuffer, with no leader sprite.
// The play clock's hook runs once a frame: it presses the case's key from
// the second frame on (a key already held when the prompt opens is no
// press), and Esc after 60 frames so a fault cannot hang the test; it
// also stands in for the input polling thread.
std::int32_t g_frames = 0;
std::int32_t g_scancode = 0;
void each_frame() {
  ++g_frames;
  if (g_frames == 2) {
    // The cursor keys reach the backend only as events.
    fbmem().keys[g_scancode] = true;
    fbmem().events.push_back(FbEvent{FB_EVENT_KEY_PRESS, g_scancode, 0});
  }
  if (g_frames == 60) fbmem().keys[1] = true;
  poll_backend_input_once();
}

class QuitScreen : public fbscreen::FbScreen {};

TEST_F(QuitScreen, ALeaderWithoutSpriteIsReportedAndTheKeysStillAnswer) {
  struct Case {
    const char* name;
    std::int32_t scancode;
    bool quits;
    std::int32_t frames;  // the key is seen from frame 3 on
  };
  // The pages a prompt takes are freed: the next one takes the same again.
  std::int32_t pages = -1;
  GameLoopHooks h = game_loop_hooks();
  h.update_playtime = each_frame;
  set_game_loop_hooks(h);
  for (const Case& c : std::vector<Case>{{"Esc cancels", 1, false, 3}, {"Left walks to yes", 75, true, 16}}) {
    sink.clear();
    play_state().quit_flag = false;
    for (bool& k : fbmem().keys) k = false;
    g_frames = 0;
    g_scancode = c.scancode;
    EXPECT_EQ(verify_quit(), c.quits) << c.name;
    EXPECT_EQ(play_state().quit_flag, c.quits) << c.name;
    EXPECT_EQ(g_frames, c.frames) << c.name;
    EXPECT_EQ(sink.texts().front(), "verify_quit: null slice") << c.name;
    if (pages >= 0) {
      EXPECT_EQ(page_table_size(), pages) << c.name;
    }
    pages = page_table_size();
  }
}

}  // namespace
