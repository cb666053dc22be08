// The choice menus and the one-line prompt, answered by keys and clicks
// scripted frame by frame on the fake backend.
#include "tools/prompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/game_floor.h"
#include "game/menus/menu_defs.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/window.h"
#include "graphics/screens/hosttools.h"
#include "graphics/text_test_util.h"
#include "kit/temp_dir.h"
#include "menus/nav_fixture.h"
#include "script/engine_hooks.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_persist.h"
#include "slices/slice_types.h"
#include "tools/tools_floor.h"

namespace {

using fakeinput::dev;

constexpr int kEsc = 1, kEnter = 28, kF1 = 59, kF6 = 64;
// A loop that ignores every scripted answer is ended this many frames on.
constexpr int kGiveUp = 60;
// Box style 0's edge and background.
constexpr int kEdge = 40, kBack = 60;

// What is done to the devices after each presented frame, by its number.
std::vector<std::function<void()>> g_after;
int g_frames = 0;

void after_frame() {
  const int k = g_frames++;
  dev.buttons = 0;
  if (k < int(g_after.size()) && g_after[std::size_t(k)]) g_after[std::size_t(k)]();
  if (k >= kGiveUp) dev.pressed[kEsc] = true;
}

void tap(int scancode) { dev.pressed[scancode] = true; }
// The button is down for one frame, up at the next: a completed click.
std::function<void()> click_at(int x, int y) {
  return [x, y] {
    dev.mouse_x = x;
    dev.mouse_y = y;
    dev.buttons = 1;
  };
}
std::function<void()> key(int scancode) {
  return [scancode] { tap(scancode); };
}

class PromptsTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    install_menu_defs_hooks();
    init_slices();
    install_tools_hooks();
    g_after.clear();
    g_frames = 0;
    fakegfx::backend.on_present = after_frame;
  }
  void TearDown() override {
    reset_tools_floor_state();
    remove_menu_defs_hooks();
    reset_slices_state();
    reset_host_tool_hooks();
    reset_script_engine_hooks();
    NavTest::TearDown();
  }
  // The answers tapped after the first frames, one a frame.
  static void script(std::vector<std::function<void()>> steps) { g_after = std::move(steps); }
  static const fakegfx::Presented& last_picture() { return fakegfx::backend.presents.back(); }
};

TEST_F(PromptsTest, CancelGivesTheEscapeValueAndAClickInsideDoesNot) {
  script({key(kEsc)});
  EXPECT_EQ(multiple_choice_menu("", {"a", "b", "c"}, 0, 2, ""), 2);

  // The menu keeps the centred defaults without a caption: the middle of
  // the screen is its middle row.
  g_frames = 0;
  script({click_at(160, 100), nullptr, nullptr, key(kEnter)});
  EXPECT_EQ(multiple_choice_menu("", {"a", "b", "c"}, 0, 2, ""), 1);

  g_frames = 0;
  script({click_at(2, 2)});
  EXPECT_EQ(multiple_choice_menu("", {"a", "b", "c"}, 0, 2, ""), 2);
  EXPECT_LT(g_frames, kGiveUp);

  g_frames = 0;
  script({click_at(2, 2)});
  EXPECT_EQ(multiple_choice_menu("Which?", {"a", "b", "c"}, 1, -1, ""), -1);
}

TEST_F(PromptsTest, ConfirmTakesTheCursorMovedFromTheDefault) {
  using navtest::kDown, navtest::kUp;
  struct Row {
    std::vector<std::function<void()>> steps;
    int default_index, want;
  };
  const Row rows[] = {
      {{key(kEnter)}, 1, 1},
      {{key(kDown), key(kEnter)}, 0, 1},
      {{key(kUp), key(kEnter)}, 2, 1},
  };
  for (const Row& r : rows) {
    g_frames = 0;
    script(r.steps);
    EXPECT_EQ(multiple_choice_menu("Pick one", {"a", "b", "c"}, r.default_index, -1, ""), r.want);
  }
}

TEST_F(PromptsTest, YesNoDefaultsAndCancels) {
  struct Row {
    bool default_yes, escape_yes;
    int default_index;
    bool on_cancel;
  };
  const Row rows[] = {{true, true, 0, true}, {true, false, 0, false}, {false, true, 1, true}, {false, false, 1, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.default_yes) + std::to_string(r.escape_yes));
    g_frames = 0;
    script({key(kEnter)});
    EXPECT_EQ(yes_no_prompt("Sure?", r.default_yes, r.escape_yes), r.default_index == 0);
    g_frames = 0;
    script({key(kEsc)});
    EXPECT_EQ(yes_no_prompt("Sure?", r.default_yes, r.escape_yes), r.on_cancel);
  }
}

bool only_colour(const Frame* f, int c) {
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++)
      if (gfxtest::pix(f, x, y) != c) return false;
  return true;
}

bool g_page_exists = false;
std::vector<std::string> g_help_shown;

// Whether any pixel of the bottom-right corner differs from the screen the
// menu was opened over (all 0).
bool corner_drawn(const fakegfx::Presented& p) {
  for (int y = p.h - 10; y < p.h; y++)
    for (int x = p.w - 56; x < p.w; x++)
      if (p.at(x, y) != 0) return true;
  return false;
}

TEST_F(PromptsTest, HelpKeyOpensTheViewerAndTheHintFollowsThePage) {
  HostToolHooks tools = host_tool_hooks();
  tools.help_viewer = [](const std::string& k) { g_help_shown.push_back(k); };
  set_host_tool_hooks(tools);
  PromptHooks ph;
  ph.help_page_exists = [](const std::string&) { return g_page_exists; };
  set_prompt_hooks(ph);

  for (bool exists : {false, true}) {
    g_page_exists = exists;
    g_help_shown.clear();
    g_frames = 0;
    script({key(kF1), key(kEsc)});
    multiple_choice_menu("Q", {"a", "b"}, 0, -1, "some_help");
    EXPECT_EQ(g_help_shown, std::vector<std::string>{"some_help"});
    EXPECT_EQ(corner_drawn(last_picture()), exists);
  }
  g_help_shown.clear();
  g_frames = 0;
  script({key(kF1), key(kEsc)});
  multiple_choice_menu("Q", {"a", "b"}, 0, -1, "");
  EXPECT_TRUE(g_help_shown.empty());
}

// Rows of a column where a colour first and last shows, from y0 down.
std::pair<int, int> rows_of(const fakegfx::Presented& p, int x, int colour, int y0 = 0) {
  int first = -1, last = -1;
  for (int y = y0; y < p.h; y++)
    if (int(p.at(x, y)) == colour) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

TEST_F(PromptsTest, TheCaptionBoxRisesWithTheChoicesAndTheMenuStartsUnderIt) {
  // The caption's box is of style 2, the menu's of style 0.
  std::vector<int> caption_middle;
  for (int choices : {2, 6}) {
    g_frames = 0;
    script({key(kEsc)});
    multiple_choice_menu("A question", std::vector<std::string>(std::size_t(choices), "x"), 0, -1, "");
    const auto caption = rows_of(last_picture(), 160, kEdge + 2);
    const auto menu = rows_of(last_picture(), 160, kEdge, caption.second + 1);
    ASSERT_GE(caption.first, 0);
    caption_middle.push_back(caption.first + caption.second);
    EXPECT_EQ(menu.first - caption.second - 1, 7) << "rows between, " << choices << " choices";
  }
  // Up by 5 pixels for each choice past the first.
  EXPECT_EQ(caption_middle[0] - caption_middle[1], 2 * 20);
}

TEST_F(PromptsTest, ExtraTextAlongTheBottomEdge) {
  script({key(kEsc)});
  multiple_choice_menu("Q", {"a"}, 0, -1, "", -1, "");
  EXPECT_FALSE(corner_drawn(last_picture()));
  g_frames = 0;
  script({key(kEsc)});
  // 40 characters fill the bottom row to its right edge.
  multiple_choice_menu("Q", {"a"}, 0, -1, "", -1, std::string(40, 'x'));
  EXPECT_TRUE(corner_drawn(last_picture()));
}

TEST_F(PromptsTest, TheHooksAskTheMenuAndPutBackTheScreen) {
  frame_clear(page_frame(vpage), 5);
  script({nullptr, key(kEnter)});
  EXPECT_EQ(host_tool_hooks().multiple_choice_menu("Q", {"a", "b"}, 1, -1, "", ""), 1);
  EXPECT_EQ(fakegfx::backend.presents.size(), 2u);
  EXPECT_TRUE(only_colour(page_frame(vpage), 5));
  g_frames = 0;
  // The engine's question takes the first choice at once and on cancel.
  script({key(kEsc)});
  EXPECT_EQ(script_engine_hooks().two_choice_prompt("Q", "OK", "Don't tell me again"), 0);
  g_frames = 0;
  script({key(navtest::kDown), key(kEnter)});
  EXPECT_EQ(script_engine_hooks().two_choice_prompt("Q", "OK", "Don't tell me again"), 1);
}

// The span of the prompt's box along the screen's middle row.
int box_width(const fakegfx::Presented& p) {
  int first = -1, last = -1;
  for (int x = 0; x < p.w; x++)
    if (p.at(x, p.h / 2) == kEdge || p.at(x, p.h / 2) == kBack) {
      if (first < 0) first = x;
      last = x;
    }
  return first < 0 ? 0 : last - first + 1;
}

TEST_F(PromptsTest, PromptGrowsWithTheText) {
  struct Row {
    int length, screen_w, want;
  };
  const Row rows[] = {{0, 640, 300}, {9, 640, 300}, {40, 640, 378}, {40, 320, 320}, {100, 640, 640}};
  for (const Row& r : rows) {
    EXPECT_EQ(prompt_box_width(r.length, r.screen_w), r.want) << r.length << " on " << r.screen_w;
    unload_all_pages();
    for (int i = 0; i < 4; i++) {
      ::Frame* f = frame_new(r.screen_w, 200, 1, true);
      register_page(f);
      frame_unload(&f);
    }
    set_window_size_state({r.screen_w, 200});
    // The screen slice is made at the resolution of the moment.
    reset_slices_state();
    init_slices();
    g_frames = 0;
    script({key(kEsc)});
    std::string text(std::size_t(r.length), 'w');
    prompt_for_string(text, "Name?", 200);
    EXPECT_EQ(box_width(last_picture()), r.want) << r.length << " on " << r.screen_w;
  }
}

TEST_F(PromptsTest, PromptAcceptsOrLeavesTheTextAlone) {
  std::string text = "start";
  script({key(kEsc)});
  EXPECT_FALSE(prompt_for_string(text, "Name?", 40));
  EXPECT_EQ(text, "start");

  g_frames = 0;
  text = "kept";
  script({key(kEnter)});
  EXPECT_TRUE(prompt_for_string(text, "Name?", 40));
  EXPECT_EQ(text, "kept");

  // The host's prompt gives "" for a cancelled question.
  g_frames = 0;
  text = "old";
  script({key(kEsc)});
  host_tool_hooks().prompt_for_string(text, "Times?", 40);
  EXPECT_EQ(text, "");
}

// The headless run's end, reached once so many frames were shown.
int g_end_at = 0;
bool ended_after_frames() { return g_frames >= g_end_at; }

TEST_F(PromptsTest, BothLoopsGiveUpAsCancelledAtTheHeadlessEnd) {
  ToolsFloorHooks ends;
  ends.headless_end = ended_after_frames;
  set_tools_floor_hooks(ends);
  // Enter would come on frame 5: the end two frames in comes first, and
  // on the frame it is reached an Enter pressed with it counts for nothing.
  for (int end_at : {2, 5}) {
    SCOPED_TRACE(end_at);
    g_end_at = end_at;
    g_frames = 0;
    script({nullptr, nullptr, nullptr, nullptr, key(kEnter)});
    EXPECT_EQ(multiple_choice_menu("Q", {"a", "b", "c"}, 1, 2, ""), 2);
    EXPECT_EQ(g_frames, end_at);

    g_frames = 0;
    std::string text = "start";
    script({nullptr, nullptr, nullptr, nullptr, key(kEnter)});
    EXPECT_FALSE(prompt_for_string(text, "Name?", 40));
    EXPECT_EQ(text, "start");
    EXPECT_EQ(g_frames, end_at);
  }
}

std::vector<std::string> g_edited;

TEST_F(PromptsTest, F6HandsTheTreeToTheSliceEditor) {
  PromptHooks ph;
  ph.edit_slices = [](Slice* root, const std::string& collection) {
    g_edited.push_back(collection + " " + GetTextSliceString(LookupSlice(-301, root)));
  };
  set_prompt_hooks(ph);
  std::string text;
  script({key(kF6), key(kEsc)});
  prompt_for_string(text, "Name?", 40);
  EXPECT_EQ(g_edited, std::vector<std::string>{"prompt_for_string.slice Name?"});
}

// The current folder moved into a scoped one for as long as the scope lives.
struct InFolder {
  testkit::TempDir dir;
  std::string old = std::filesystem::current_path().string();
  InFolder() { std::filesystem::current_path(dir.path()); }
  ~InFolder() { std::filesystem::current_path(old); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
};

std::vector<XYPair> g_caption_at;

TEST_F(PromptsTest, ACollectionFileWinsOverTheBuiltInLook) {
  PromptHooks ph;
  ph.edit_slices = [](Slice* root, const std::string&) { g_caption_at.push_back(LookupSlice(-301, root)->Pos); };
  set_prompt_hooks(ph);
  InFolder here;
  std::string text;
  script({key(kF6), key(kEsc)});
  prompt_for_string(text, "Name?", 40);

  Slice* look = NewSliceByType(slContainer, nullptr, 0);
  Slice* caption = NewTextSlice(look, TextSliceData{});
  caption->Lookup = -301;
  caption->Pos = {77, 3};
  NewTextSlice(look, TextSliceData{})->Lookup = -300;
  std::filesystem::create_directory("data");
  SliceSaveToFile(look, "data/prompt_for_string.slice");
  DeleteSlice(look);
  g_frames = 0;
  script({key(kF6), key(kEsc)});
  prompt_for_string(text, "Name?", 40);
  ASSERT_EQ(g_caption_at.size(), 2u);
  EXPECT_NE(g_caption_at[0], (XYPair{77, 3}));
  EXPECT_EQ(g_caption_at[1], (XYPair{77, 3}));
}

TEST_F(PromptsTest, ResetTakesBackOnlyOurHooks) {
  reset_tools_floor_state();
  script({});
  EXPECT_EQ(host_tool_hooks().multiple_choice_menu("Q", {"a"}, 0, 7, "", ""), 7);
  EXPECT_EQ(g_frames, 0);

  HostToolHooks tools = host_tool_hooks();
  tools.multiple_choice_menu = [](const std::string&, const std::vector<std::string>&, std::int32_t, std::int32_t,
                                  const std::string&, const std::string&) { return 42; };
  set_host_tool_hooks(tools);
  install_tools_hooks();
  EXPECT_EQ(host_tool_hooks().multiple_choice_menu("Q", {"a"}, 0, 7, "", ""), 42);
  reset_tools_floor_state();
  EXPECT_EQ(host_tool_hooks().multiple_choice_menu("Q", {"a"}, 0, 7, "", ""), 42);
}

}  // namespace
