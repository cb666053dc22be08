// The file chooser driven frame by frame on the fake backend over a small
// folder tree: where it starts, what confirming and the keys do, what it
// draws and what it leaves behind.
#include "tools/file_browser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/game_floor.h"
#include "game/menus/menu_defs.h"
#include "core/build_info.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/screens/hosttools.h"
#include "graphics/screens/modal.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "graphics/text_test_util.h"
#include "kit/temp_dir.h"
#include "menus/nav_fixture.h"
#include "platform/music/music.h"
#include "slices/slice.h"
#include "tools/browse_list.h"
#include "tools/tools_floor.h"

namespace {

using fakeinput::dev;

constexpr int kEsc = 1, kBackspace = 14, kEnter = 28, kCtrl = 29, kH = 35, kSpace = 57, kF1 = 59, kF5 = 63;
constexpr int kGiveUp = 80;
constexpr int kEdge = 40;  // box style 0's edge
constexpr int kText = 113, kDisabled = 102, kHover = 137;  // UI colours as the block fonts' hooks give them

std::vector<std::function<void()>> g_after;
int g_frames = 0;
bool g_headless_end = false;

void after_frame() {
  const int k = g_frames++;
  dev.buttons = 0;
  for (bool& d : dev.down) d = false;
  if (k < int(g_after.size()) && g_after[std::size_t(k)]) g_after[std::size_t(k)]();
  if (k >= kGiveUp) dev.pressed[kEsc] = true;
}

std::function<void()> key(int scancode) {
  return [scancode] { dev.pressed[scancode] = true; };
}
std::function<void()> ctrl(int scancode) {
  return [scancode] {
    dev.down[kCtrl] = true;
    dev.pressed[scancode] = true;
  };
}
std::function<void()> type(const std::string& text) {
  return [text] { dev.typed = std::u16string(text.begin(), text.end()); };
}
// Space typed and held down, as the keyboard gives it.
std::function<void()> space() {
  return [] {
    dev.typed = std::u16string(1, u' ');
    dev.down[kSpace] = true;
    dev.pressed[kSpace] = true;
  };
}

std::uint32_t rgb(std::uint32_t pixel) { return pixel & 0xFFFFFF; }
std::uint32_t colour_of(std::int32_t index) { return rgb(master_colour(index)); }

// Where a colour is found inside a rectangle of a picture, relative to the
// rectangle.
std::set<std::pair<int, int>> ink(const fakegfx::Presented& p, XYWHRect r, std::uint32_t colour) {
  std::set<std::pair<int, int>> at;
  for (int y = r.y; y < r.y + r.high && y < p.h; y++)
    for (int x = r.x; x < r.x + r.wide && x < p.w; x++)
      if (rgb(p.at(x, y)) == colour) at.insert({x - r.x, y - r.y});
  return at;
}

// The pixels of a text as the browser prints it (the engine's own font,
// edged) at the rectangle's corner.
std::set<std::pair<int, int>> ink_of_text(const std::string& text, XYWHRect r) {
  std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
  get_default_font(font.data());
  rebuild_fonts(font.data());
  Frame* page = frame_new(640, 400, 1, true);
  const std::int32_t n = register_page(page);
  frame_unload(&page);
  print_text_at(text, r.x, r.y, kText, n, false, false);
  std::set<std::pair<int, int>> at;
  Frame* f = page_frame(n);
  for (int y = r.y; y < r.y + r.high; y++)
    for (int x = r.x; x < r.x + r.wide; x++)
      if (gfxtest::pix(f, x, y) == kText) at.insert({x - r.x, y - r.y});
  freepage(n);
  return at;
}

void write_file(const std::string& path, const std::string& bytes = "x") { std::ofstream(path) << bytes; }

class BrowserTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    for (int n = 0; n < kUiColourCount; n++) uilook()[n] = texttest::ui_plus_100(n);
    install_menu_defs_hooks();
    init_slices();
    install_tools_hooks();
    g_headless_end = false;
    ToolsFloorHooks th;
    th.headless_end = [] { return g_headless_end; };
    set_tools_floor_hooks(th);
    g_after.clear();
    g_frames = 0;
    fakegfx::backend.on_present = after_frame;
    add_textinput_slot();

    namespace fs = std::filesystem;
    home = dir.path() + "/home";
    games = home + "/games";
    fs::create_directories(games + "/sub");
    fs::create_directories(games + "/beta.rpgdir");
    for (const char* name : {"a.txt", "b c.txt", "b d.txt", "new\nline.txt", ".secret.txt", "other.dat"})
      write_file(games + "/" + name);
    old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    old_cwd = fs::current_path().string();
    fs::current_path(games);
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd);
    setenv("HOME", old_home.c_str(), 1);
    reset_tools_floor_state();
    remove_menu_defs_hooks();
    reset_slices_state();
    reset_host_tool_hooks();
    NavTest::TearDown();
  }
  // The answers given after each presented frame, one a frame.
  static void script(std::vector<std::function<void()>> steps) {
    g_frames = 0;
    g_after = std::move(steps);
  }
  // Browses games/ for text files.
  std::string txt(std::vector<std::function<void()>> steps, std::string start = "") {
    script(std::move(steps));
    if (start.empty()) start = games;
    return browse(kBrowseAny, start, "*.txt", "");
  }
  static const fakegfx::Presented& last_picture() { return fakegfx::backend.presents.back(); }

  testkit::TempDir dir;
  std::string home, games, old_home, old_cwd;
};

TEST_F(BrowserTest, ConfirmReturnsTheFileAndEveryEndSetsTheRememberedFolder) {
  std::string start = games;
  script({key(kEnter)});
  EXPECT_EQ(browse(kBrowseAny, start, "*.txt", ""), games + "/a.txt");
  EXPECT_EQ(start, games + "/a.txt");
  EXPECT_EQ(remembered_browse_folder(), games + "/a.txt");

  // Cancelling gives "" but still remembers the folder shown.
  start = games + "/sub";
  script({key(kEsc)});
  EXPECT_EQ(browse(kBrowseAny, start, "*.txt", ""), "");
  EXPECT_EQ(start, games + "/sub/");
  EXPECT_EQ(remembered_browse_folder(), games + "/sub/");

  // An empty default opens the folder browsed last.
  start.clear();
  script({key(kEsc)});
  browse(kBrowseAny, start, "*.txt", "");
  EXPECT_EQ(start, games + "/sub/");

  // A headless run whose replay has ended gives up as if cancelled.
  g_headless_end = true;
  start = games;
  script({});
  EXPECT_EQ(browse(kBrowseAny, start, "*.txt", ""), "");
  EXPECT_EQ(start, games + "/");
  EXPECT_EQ(g_frames, 0);
}

TEST_F(BrowserTest, AtFirstAnEmptyDefaultOpensTheWorkingFolder) {
  std::string start;
  script({key(kEsc)});
  browse(kBrowseAny, start, "*.txt", "");
  EXPECT_EQ(start, games + "/");
  // The reset forgets it.
  reset_tools_floor_state();
  EXPECT_EQ(remembered_browse_folder(), "");
}

TEST_F(BrowserTest, WhereTheDefaultLeads) {
  struct Row {
    std::int32_t kind;
    std::string start, want;
  };
  const Row rows[] = {
      // A folder opens itself, the cursor on its first file.
      {kBrowseAny, "games", "games/a.txt"},
      {kBrowseAny, "games/", "games/a.txt"},
      // A file is highlighted in its folder.
      {kBrowseAny, "games/b d.txt", "games/b d.txt"},
      {kBrowseAny, "games/sub/../b c.txt", "games/b c.txt"},
      {kBrowseAny, "games/new\nline.txt", "games/new\nline.txt"},
      // A game folder is highlighted in its parent, not opened.
      {kBrowseRpg, "games/beta.rpgdir", "games/beta.rpgdir"},
      // Any other folder opens itself, even for games.
      {kBrowseRpg, "games/sub", ""},
      // A folder that is not there lists only the path to it.
      {kBrowseAny, "nowhere/x.txt", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.start);
    std::string start = home + "/" + r.start;
    script({key(kEnter), key(kEsc)});
    const std::string got = browse(r.kind, start, r.kind == kBrowseAny ? "*.txt" : "", "");
    EXPECT_EQ(got, r.want.empty() ? "" : home + "/" + r.want);
  }
}

TEST_F(BrowserTest, BackspaceClimbsToTheRootAndThenToTheDrivesAlone) {
  struct Row {
    std::string start;
    int backspaces;
  };
  const Row rows[] = {{"games", 1}, {"games/sub", 2}};
  for (const Row& r : rows) {
    std::string start = home + "/" + r.start;
    std::vector<std::function<void()>> steps(std::size_t(r.backspaces), key(kBackspace));
    steps.push_back(key(kEsc));
    script(steps);
    browse(kBrowseAny, start, "*.txt", "");
    EXPECT_EQ(start, home + "/") << r.start;
  }
  std::string start = "/";
  script({key(kBackspace), key(kEsc)});
  browse(kBrowseAny, start, "*.txt", "");
  EXPECT_EQ(start, "");
  // With only the drives listed, confirming the one drive opens its root.
  start = "/";
  script({key(kBackspace), key(kEnter), key(kEsc)});
  browse(kBrowseAny, start, "*.txt", "");
  EXPECT_EQ(start, "/");
}

TEST_F(BrowserTest, TypingSelectsAndASpaceExtendsTheText) {
  struct Row {
    std::vector<std::function<void()>> steps;
    std::string want;
  };
  const Row rows[] = {
      {{type("b"), key(kEnter)}, "b c.txt"},
      {{type("b"), type("b"), key(kEnter)}, "b d.txt"},
      // The space belongs to the text: "b d" is typed, nothing is chosen.
      {{type("b"), space(), type("d"), key(kEnter)}, "b d.txt"},
      // Without a text a space confirms.
      {{space()}, "a.txt"},
      // Hidden files are listed after Ctrl+H only.
      {{type("."), key(kEnter)}, "a.txt"},
      {{ctrl(kH), type("."), key(kEnter)}, ".secret.txt"},
      {{ctrl(kH), ctrl(kH), type("."), key(kEnter)}, "a.txt"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.want);
    EXPECT_EQ(txt(r.steps), games + "/" + r.want);
  }
}

TEST_F(BrowserTest, AClickChoosesTheRowUnderThePointer) {
  // "b d.txt" is row 8; the list reaches over the whole 320 pixels.
  for (int x : {40, 300}) {
    auto click = [x] {
      dev.mouse_x = x;
      dev.mouse_y = 20 + 9 * 8 + 4;
      dev.buttons = 1;
    };
    EXPECT_EQ(txt({click}), games + "/b d.txt") << x;
  }
}

TEST_F(BrowserTest, TheTypedLettersAreMarkedOnTheHighlightedRow) {
  script({type("b"), nullptr, key(kEsc)});
  std::string start = games;
  browse(kBrowseAny, start, "*.txt", "");
  // Highlight B behind the matched "b" of row 7 alone.
  const fakegfx::Presented& p = last_picture();
  const std::uint32_t marked = colour_of(108);
  EXPECT_FALSE(ink(p, {10, 20 + 9 * 7, 8, 9}, marked).empty());
  EXPECT_TRUE(ink(p, {20, 20 + 9 * 7, 300, 9}, marked).empty());
  EXPECT_TRUE(ink(p, {10, 20 + 9 * 8, 8, 9}, marked).empty());
}

TEST_F(BrowserTest, SubfoldersAndPathEntriesMoveTheBrowser) {
  // The cursor starts on a.txt; above it the subfolders, then games/,
  // home/, the root and the drive.
  struct Row {
    int ups;
    std::string shown;
  };
  const Row rows[] = {
      {1, games + "/sub/"}, {2, games + "/beta.rpgdir/"}, {3, games + "/"}, {4, home + "/"}, {5, "/"}, {6, "/"},
  };
  for (const Row& r : rows) {
    std::vector<std::function<void()>> steps(std::size_t(r.ups), key(navtest::kUp));
    steps.push_back(key(kEnter));
    steps.push_back(key(kEsc));
    std::string start = games;
    script(steps);
    browse(kBrowseAny, start, "*.txt", "");
    EXPECT_EQ(start, r.shown) << r.ups << " up";
  }
}

// The bottom line: the box's top edge and the alert's text.
XYWHRect alert_text_area(int page_size) { return {8, page_size * 9 + 34, 304, 9}; }

TEST_F(BrowserTest, PageSizeFollowsTheVersionBar) {
  struct Row {
    std::int32_t kind;
    std::string mask;
    int page_size;
    bool bar;
  };
  const Row rows[] = {{kBrowseRpg, "", 16, true}, {kBrowseAny, "*.txt", 17, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    std::string start = games;
    script({key(kEsc)});
    browse(r.kind, start, r.mask, "");
    const fakegfx::Presented& p = last_picture();
    // The bottom box's top edge, under the last of page size + 1 rows.
    const int box_top = r.page_size * 9 + 31;
    EXPECT_EQ(rgb(p.at(160, box_top)), colour_of(kEdge));
    EXPECT_NE(rgb(p.at(160, box_top - 1)), colour_of(kEdge));
    EXPECT_EQ(rgb(p.at(316, 199)) == colour_of(kDisabled), r.bar);
  }
}

TEST_F(BrowserTest, TheBottomLineNamesWhatIsHighlighted) {
  struct Row {
    int ups;
    std::string alert;
  };
  const Row rows[] = {{1, "Subdirectory"}, {2, "Subdirectory"}, {3, "Directory"},
                      {4, "Directory"},    {5, "Root directory"}, {6, "Drive"}};
  for (const Row& r : rows) {
    std::vector<std::function<void()>> steps(std::size_t(r.ups), key(navtest::kUp));
    steps.push_back(key(kEsc));
    std::string start = games;
    script(steps);
    browse(kBrowseAny, start, "*.txt", "");
    const XYWHRect area = alert_text_area(17);
    EXPECT_EQ(ink(last_picture(), area, colour_of(kText)), ink_of_text(r.alert, area)) << r.alert;
  }
}

TEST_F(BrowserTest, RowColours) {
  // One master colour is exactly the folders' colour.
  library_master_palette()[200] = RGBcolor{208, 132, 128, 255};
  rebuild_palette_lookup();
  std::string start = games;
  script({[] {
            // The pointer over "b c.txt" (a.txt, highlighted, is row 6).
            dev.mouse_x = 40;
            dev.mouse_y = 20 + 9 * 7 + 4;
          },
          key(kEsc)});
  browse(kBrowseAny, start, "*.txt", "");
  const fakegfx::Presented& p = last_picture();
  auto row = [](int n) { return XYWHRect{10, 20 + 9 * n, 310, 9}; };
  // The root and the folders of the path (rows 1-3) stand on a bar of the
  // disabled colour reaching the 38th character; subfolders (4, 5) have none.
  const std::uint32_t folders = colour_of(200);
  for (int n : {1, 2, 3, 4, 5}) {
    EXPECT_FALSE(ink(p, row(n), folders).empty()) << n;
    EXPECT_EQ(rgb(p.at(10 + 8 * 37 + 7, 20 + 9 * n + 4)) == colour_of(kDisabled), n <= 3) << n;
  }
  // The hovered file is drawn in the hover colour, the others not.
  EXPECT_FALSE(ink(p, row(7), colour_of(kHover)).empty());
  EXPECT_TRUE(ink(p, row(6), colour_of(kHover)).empty());
  EXPECT_TRUE(ink(p, row(6), folders).empty());
  // ">" marks the highlighted row.
  const XYWHRect mark{0, 20 + 9 * 6, 9, 9};
  EXPECT_EQ(ink(p, mark, colour_of(kText)), ink_of_text(">", mark));
}

TEST_F(BrowserTest, F5ListsTheDrivesAgain) {
  std::string start = games;
  script({key(kF5), key(kEnter)});
  EXPECT_EQ(browse(kBrowseAny, start, "*.txt", ""), games + "/a.txt");
}

TEST_F(BrowserTest, TheTopLineShowsTheFolderAndForGamesTheHighlightedGame) {
  // Bytes 127-160 are shown as "?" and returned as they are.
  const std::string game = std::string("g") + char(0x9f) + ".rpgdir";
  std::filesystem::create_directory(home + "/" + game);
  write_file(home + "/x.txt");
  struct Row {
    std::int32_t kind;
    std::string mask, start, top_line, chosen;
  };
  const Row rows[] = {
      {kBrowseRpg, "", game, "g?.rpgdir", game},
      {kBrowseAny, "*.txt", "x.txt", "", "x.txt"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.top_line);
    std::string start = home + "/" + r.start;
    script({nullptr, key(kEnter)});
    const std::size_t first = fakegfx::backend.presents.size();
    EXPECT_EQ(browse(r.kind, start, r.mask, ""), home + "/" + r.chosen);
    const XYWHRect area{8, 6, 304, 9};
    const fakegfx::Presented& p = fakegfx::backend.presents[first];
    EXPECT_EQ(ink(p, area, colour_of(kText)), ink_of_text(home + "/" + r.top_line, area));
  }
}

TEST_F(BrowserTest, TheGamesVersionBar) {
  std::string start = games;
  script({key(kEsc)});
  browse(kBrowseRpg, start, "", "");
  const std::string version = std::string(version_string) + " " + backend_name() + "/" + music_backend();
  // Menu item on the disabled colour, the text's foot one pixel below the
  // screen's edge.
  const int y0 = 200 - font_line_height(1) + 1;
  const XYWHRect text{8, y0, 312, 200 - y0};
  EXPECT_EQ(ink(last_picture(), text, colour_of(101)), ink_of_text(version, text));
  EXPECT_EQ(rgb(last_picture().at(316, 191)), colour_of(kDisabled));
}

TEST_F(BrowserTest, CtrlPSwitchesThePicturePreviewsMode) {
  std::string start = games;
  script({ctrl(25), key(kEsc)});
  browse(kBrowseImage, start, "", "");
  EXPECT_EQ(overlay_message().text, "8-bit preview (converted to master palette)");
  // Other kinds have no picture to switch.
  overlay_message().text.clear();
  script({ctrl(25), key(kEsc)});
  browse(kBrowseAny, start, "*.txt", "");
  EXPECT_EQ(overlay_message().text, "");
}

TEST_F(BrowserTest, AResizedScreenLaysTheListOutAgain) {
  std::string start = games;
  script({[] {
            fakegfx::backend.resize_pending = true;
            fakegfx::backend.resize_to = {320, 300};
          },
          nullptr, key(kEsc)});
  browse(kBrowseAny, start, "*.txt", "");
  const fakegfx::Presented& p = last_picture();
  ASSERT_EQ(p.h, 300);
  // Page size (300 - 37) / 9 - 1 = 28.
  EXPECT_EQ(rgb(p.at(160, 28 * 9 + 31)), colour_of(kEdge));
}

TEST_F(BrowserTest, F1OpensTheHelpViewerOverTheBrowser) {
  // The viewer ignores keys while it slides in; the first Esc after that
  // closes it and Enter then chooses in the browser.
  std::vector<std::function<void()>> steps(40);
  steps[0] = key(kF1);
  steps[35] = key(kEsc);
  steps[37] = key(kEnter);
  EXPECT_EQ(txt(steps), games + "/a.txt");
  // Without F1 the same Esc cancels the browser.
  steps[0] = nullptr;
  EXPECT_EQ(txt(steps), "");
}

std::vector<std::string> g_hooked;

TEST_F(BrowserTest, TheHostHookBrowsesACopyOfItsFolder) {
  const std::string start = games + "/b c.txt";
  script({key(kEnter)});
  EXPECT_EQ(host_tool_hooks().browse(kBrowseAny, start, "*.txt", ""), games + "/b c.txt");
  EXPECT_EQ(remembered_browse_folder(), games + "/b c.txt");

  // The reset takes back only our hook.
  reset_tools_floor_state();
  script({});
  EXPECT_EQ(host_tool_hooks().browse(kBrowseAny, start, "*.txt", ""), "");
  EXPECT_EQ(g_frames, 0);
  HostToolHooks h = host_tool_hooks();
  h.browse = [](std::int32_t, const std::string& folder, const std::string&, const std::string&) {
    g_hooked.push_back(folder);
    return std::string("theirs");
  };
  set_host_tool_hooks(h);
  install_tools_hooks();
  reset_tools_floor_state();
  EXPECT_EQ(host_tool_hooks().browse(kBrowseAny, start, "", ""), "theirs");
}

TEST_F(BrowserTest, TheScreenIsLeftAsFound) {
  frame_clear(page_frame(2), 7);
  frame_clear(page_frame(3), 9);
  const bool was_32 = using_32bit_color();
  const std::int32_t depth = gfxio_stack_depth();
  std::string start = games;
  script({key(kEsc)});
  browse(kBrowseAny, start, "*.txt", "");
  EXPECT_EQ(gfxtest::pix(page_frame(2), 5, 5), 7);
  EXPECT_EQ(gfxtest::pix(page_frame(3), 5, 5), 9);
  EXPECT_EQ(using_32bit_color(), was_32);
  EXPECT_EQ(gfxio_stack_depth(), depth);
}

}  // namespace
