// The help viewer driven by keys scripted frame by frame on the fake
// backend; what it shows is read from its slices through the F6 seam.
#include "tools/help_viewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "core/paths.h"
#include "game/game_floor.h"
#include "game/menus/menu_defs.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/window.h"
#include "graphics/screens/hosttools.h"
#include "graphics/screens/slice_popup.h"
#include "graphics/text_test_util.h"
#include "kit/temp_dir.h"
#include "menus/nav_fixture.h"
#include "script/scriptdialogs.h"
#include "slices/slice.h"
#include "slices/slice_types.h"
#include "tools/prompts.h"
#include "tools/tools_floor.h"

namespace {

namespace fs = std::filesystem;
using fakeinput::dev;

// Scan codes, used as indexes into dev.down and dev.pressed.
constexpr int kEsc = 1, kR = 19, kE = 18, kS = 31, kG = 34, kEnter = 28, kCtrl = 29, kF1 = 59, kF3 = 61, kF6 = 64,
              kLeftShift = 42, kLeftWin = 91, kBackspace = 14, kHome = 71, kEnd = 79, kUp = 72, kDown = 80,
              kPgDn = 81, kLeft = 75, kRight = 77, kDelete = 83, kV = 47;
// The frames the viewer ignores input for while it slides in.
constexpr int kLocked = 25;
// Past this many frames every loop is told the run has ended.
constexpr int kGiveUp = 400;

// The page as the slices hold it. SetUp writes the same text to disk with CR LF line ends, so a
// match with this also shows that they were turned into plain LF.
const std::string kPage = "game Game GAME\none two three\nfour five\n";

// One step a presented frame: keys pressed (and held ones kept down), text
// typed, or something done.
std::vector<std::function<void()>> g_steps;
// Counts presented frames and serves as the index of the next step in g_steps. Once a viewer has
// returned it tells how many frames that viewer took, which several tests compare.
int g_frames = 0;
// Scan codes the last step put down. The next frame lets them up again, so a modifier lasts for a
// single frame.
std::vector<int> g_held;

// Called by the fake backend after each present, so step k acts once frame k has been shown and
// the loop under test meets its keys afterwards. From frame kGiveUp on it presses Esc each frame,
// to get a stuck loop closed.
void after_frame() {
  const int k = g_frames++;
  // Old modifiers go up before the new step runs, or a chord that holds the same key again would
  // lose it at once.
  for (int sc : g_held) dev.down[sc] = false;
  g_held.clear();
  // Past the end of the script, and at a null step, the frame goes by without input.
  if (k < int(g_steps.size()) && g_steps[std::size_t(k)]) g_steps[std::size_t(k)]();
  if (k >= kGiveUp) dev.pressed[kEsc] = true;
}

// Modifiers are set both down and pressed and noted in g_held for release. The main key is only
// pressed, so it needs no release here.
std::function<void()> chord(std::vector<int> held, int key) {
  return [held, key] {
    for (int sc : held) {
      dev.down[sc] = dev.pressed[sc] = true;
      g_held.push_back(sc);
    }
    dev.pressed[key] = true;
  };
}
std::function<void()> key(int sc) { return chord({}, sc); }
std::function<void()> ctrl(int sc) { return chord({kCtrl}, sc); }
std::function<void()> type(const std::u16string& text) {
  return [text] { dev.typed = text; };
}

// Builds a script: waits and steps in order.
struct Script {
  std::vector<std::function<void()>> steps;
  Script& wait(int frames) {
    // Null functions are the idle frames: after_frame skips them but still counts them.
    steps.insert(steps.end(), std::size_t(frames), nullptr);
    return *this;
  }
  // The viewer's locked frames go by.
  Script& unlock() { return wait(kLocked); }
  Script& then(std::function<void()> step) {
    steps.push_back(std::move(step));
    return *this;
  }
};

// What F6 saw of the viewer's slices each time: every text slice's text in
// tree order, the page text's offset and whether the labels showed.
struct Seen {
  // The tests rely on this order: 0 is the page, 1 the search label and 2 the label with the match
  // count.
  std::vector<std::string> texts;
  int text_y = 0;
  bool labels_visible = false;
};
std::vector<Seen> g_seen;

// Walks depth first, noting a slice before its children. The slice passed in is not itself
// recorded.
void collect(Slice* sl, Seen& seen) {
  for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
    if (ch->SliceType == slText) {
      seen.texts.push_back(GetTextSliceString(ch));
      // Wrapping tells the page's text from the labels. With several labels, the last one met
      // decides labels_visible.
      if (GetTextSliceData(ch)->wrap) seen.text_y = ch->Pos.y;
      if (!GetTextSliceData(ch)->wrap) seen.labels_visible = ch->Visible != 0;
    }
    collect(ch, seen);
  }
}

std::vector<std::string> g_popups;
// The seam's function from before SetUp replaced it. It is a global because the replacement is a
// plain function pointer, whose lambda can't capture anything.
void (*g_change_text)(Slice*, const std::string&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) = nullptr;

// A step sets this to make the headless_end hook report the end of the run.
bool g_ended = false;

std::string read_file(const std::string& path) {
  // Binary mode keeps CR LF as it is on disk, so the tests can check the line ends that were
  // saved.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void write_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // viewer opens it.
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test its own home and program folders in a temporary directory, a page to show and
// hooks that record what the viewer does. TearDown puts the hooks, paths and environment back,
// since these are shared by the whole process.
class HelpViewer : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    add_textinput_slot();
    start_modal_screen();
    install_menu_defs_hooks();
    init_slices();
    // The pop-up's text, read as it is put on its slice.
    SliceSeam seam = slice_seam();
    // Kept before the entry is overwritten; taken afterwards, it would be the lambda itself, which
    // would then call itself without end.
    g_change_text = seam.ChangeTextSlice;
    seam.ChangeTextSlice = [](Slice* sl, const std::string& text, std::int32_t c, std::int32_t o, std::int32_t w,
                              std::int32_t b) {
      g_popups.push_back(text);
      g_change_text(sl, text, c, o, w, b);
    };
    set_slice_seam(seam);
    install_tools_hooks();
    ToolsFloorHooks th;
    // The second way out of a stuck loop: beyond frame 405 the run counts as ended, in case the
    // Esc presses from frame 400 on did not close it.
    th.headless_end = [] { return g_ended || g_frames > kGiveUp + 5; };
    set_tools_floor_hooks(th);
    HelpViewerHooks vh;
    vh.edit_slices = [](Slice* root) {
      Seen seen;
      collect(root, seen);
      g_seen.push_back(seen);
    };
    set_help_viewer_hooks(vh);

    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to "", so that TearDown can unset
      // it again. The order must match the names there.
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    fs::create_directories(docs());
    setenv("HOME", (dir_.path() + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str(), 1);
    set_program_dir_path(prog() + "/");
    write_file(docs() + "/mvlhelp/page.txt", "game Game GAME\r\none two three\r\nfour five\r\n");
    write_file(prog() + "/mvlhelp/share_helphelp.txt", "About help\n");

    g_steps.clear();
    g_frames = 0;
    g_seen.clear();
    g_popups.clear();
    g_ended = false;
    fakegfx::backend.on_present = after_frame;
  }
  void TearDown() override {
    // Some tests leave a close request or a file hook behind, so both are cleared here, which also
    // covers a test that stopped at a failed ASSERT.
    set_quit_request(false);
    set_OPEN_hook(nullptr, true, false);
    reset_tools_floor_state();
    remove_menu_defs_hooks();
    reset_slice_seam();
    reset_slices_state();
    reset_host_tool_hooks();
    reset_paths();
    const char* names[] = {"HOME", "XDG_CONFIG_HOME"};
    // Goes by what was saved, so a SetUp that stopped early does not lead to variables being
    // changed that were never recorded.
    for (std::size_t i = 0; i < saved_.size(); i++) {
      if (saved_[i]) {
        setenv(names[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(names[i]);
      }
    }
    NavTest::TearDown();
  }
  // Returns when the viewer has closed, with g_frames holding its length. It leaves g_seen alone,
  // so a test that runs twice and counts the records must clear it between.
  static void run(const Script& s, const std::string& page_key = "page") {
    g_steps = s.steps;
    g_frames = 0;
    help_viewer(page_key);
  }
  std::string docs() const { return dir_.path() + "/home/Documents"; }
  std::string prog() const { return dir_.path() + "/prog"; }

  testkit::TempDir dir_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(HelpViewer, InputIsIgnoredWhileTheBoxSlidesIn) {
  // Esc at every frame closes at the first that listens, as Esc there alone.
  Script every;
  // 40 steps reach well past the 25 locked frames, so one of them falls on the first frame that
  // listens.
  for (int i = 0; i < 40; i++) every.then(key(kEsc));
  run(every);
  const int closed_every = g_frames;
  run(Script().unlock().then(key(kEsc)));
  EXPECT_EQ(g_frames, closed_every);
  // Esc just before then is lost; the next one, 15 frames on, closes.
  run(Script().wait(kLocked - 1).then(key(kEsc)).wait(15).then(key(kEsc)));
  // The lost Esc is step 24, the idle steps are 25 to 39 and the second Esc is step 40, which is
  // 15 after the lone Esc at step 25.
  EXPECT_EQ(g_frames, closed_every + 15);
  EXPECT_LT(g_frames, kGiveUp);
}

TEST_F(HelpViewer, TypingSearchesAndTheStepKeysMoveBetweenMatches) {
  // Gives the colour of the current match a known number, so that its tag in the page's text reads
  // ${K42}.
  uilook()[3] = 42;
  run(Script()
          .unlock()
          .then(type(u"game"))
          .then(key(kF6))
          .then(key(kF3))
          .then(key(kF6))
          .then(key(kF3))
          .then(key(kF6))
          .then(chord({kLeftShift}, kF3))
          .then(key(kF6))
          .then(key(kEsc))
          .then(key(kF6))
          .then(key(kEsc)));
  ASSERT_EQ(g_seen.size(), 5u);
  // Finds the first such tag. Were the other matches tagged alike, this would stay at 0 while
  // stepping, so growing offsets show that the mark has moved.
  const auto where = [&](std::size_t i) { return g_seen[i].texts[0].find("${K42}"); };
  EXPECT_EQ(g_seen[0].texts[1].find("Search: "), 0u);
  EXPECT_NE(g_seen[0].texts[1].find("game"), std::string::npos);
  EXPECT_EQ(g_seen[0].texts[2], "Ctrl+S: next (3 matches)");
  EXPECT_EQ(where(0), 0u);
  // F3 steps on to "Game", again to "GAME", Shift+F3 back to "Game".
  EXPECT_LT(where(0), where(1));
  EXPECT_LT(where(1), where(2));
  EXPECT_EQ(where(3), where(1));
  // The first Esc clears the search instead of closing.
  EXPECT_EQ(g_seen[4].texts[1], "Type to search");
  EXPECT_EQ(g_seen[4].texts[2], "");
  EXPECT_EQ(g_seen[4].texts[0], kPage);
}

// Calls search_step_keys directly, without a viewer: 1 is the next match, -1 the one before and 0
// no step. The last three rows show that S and G do nothing without their modifier.
TEST_F(HelpViewer, SearchStepKeys) {
  struct Row {
    std::vector<int> held;
    int key, want;
  };
  const Row rows[] = {{{kCtrl}, kS, 1},          {{kCtrl}, kR, -1},
                      {{}, kF3, 1},              {{kLeftShift}, kF3, -1},
                      {{kLeftWin}, kG, 1},       {{kLeftWin, kLeftShift}, kG, -1},
                      {{}, kS, 0},               {{}, kG, 0},
                      {{kLeftShift}, kS, 0}};
  for (const Row& r : rows) {
    for (int sc : r.held) press(sc);
    keys({r.key});
    EXPECT_EQ(search_step_keys(), r.want) << r.key;
    for (int sc : r.held) release(sc);
    tick();
  }
}

// The steps run on through the nested viewer, as both loops present frames. After the second F1
// the wait is long enough for another viewer to unlock; had one opened, the single Esc would
// uncover the help page again and not the first page.
TEST_F(HelpViewer, F1ShowsHelpAboutHelpOnceAndNotFromThere) {
  run(Script()
          .unlock()
          .then(key(kF1))
          .unlock()
          .then(key(kF6))
          .then(key(kF1))
          .wait(kLocked + 2)
          .then(key(kF6))
          .then(key(kEsc))
          .wait(20)
          .then(key(kF6))
          .then(key(kEsc)));
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].texts[0], "About help\n");
  EXPECT_EQ(g_seen[1].texts[0], "About help\n");
  EXPECT_EQ(g_seen[2].texts[0], kPage);
  EXPECT_LT(g_frames, kGiveUp);
}

// The edits of the walk through the editor, then Esc and the
// answer to the save question.
Script edit_walk(std::function<void()> answer) {
  // The chain yields a reference to a temporary, so the script is moved out before that dies. "fox
  // jump" goes to the search: Ctrl+Backspace takes "jump", four Backspaces take "fox ", and then
  // "five" is searched for, so that the "5" lands before it.
  return std::move(Script()
                       .unlock()
                       .then(ctrl(kE))
                       .then(ctrl(kLeft))
                       .then(ctrl(kBackspace))
                       .then(key(kHome))
                       .then(ctrl(kRight))
                       .then(ctrl(kDelete))
                       .then(type(u"2"))
                       .then(ctrl(kV))
                       .then(key(kEnd))
                       .then(type(u"!"))
                       .then(ctrl(kS))
                       .then(type(u"fox jump"))
                       .then(ctrl(kBackspace))
                       .then(key(kBackspace))
                       .then(key(kBackspace))
                       .then(key(kBackspace))
                       .then(key(kBackspace))
                       .then(type(u"five"))
                       .then(key(kEnter))
                       .wait(2)
                       .then(type(u"5"))
                       .then(key(kF6))
                       .then(key(kEsc))
                       .wait(2)
                       .then(std::move(answer)));
}

TEST_F(HelpViewer, EditingAndTheSaveQuestion) {
  const std::string old = read_file(docs() + "/mvlhelp/page.txt");
  // Down moves to the answer that drops the changes. The second run below presses Enter alone and
  // takes the default, which saves.
  run(edit_walk([] { dev.pressed[kDown] = true; }).then(key(kEnter)));
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].texts[0], "game Game GAME\none 2 three!\n5five\n");
  EXPECT_FALSE(g_seen[0].labels_visible);
  EXPECT_EQ(read_file(docs() + "/mvlhelp/page.txt"), old);
  EXPECT_LT(g_frames, kGiveUp);

  // The first run's record goes, as run does not clear it.
  g_seen.clear();
  run(edit_walk(key(kEnter)));
  // The editor works on LF, but saving writes CR LF again.
  EXPECT_EQ(read_file(docs() + "/mvlhelp/page.txt"), "game Game GAME\r\none 2 three!\r\n5five\r\n");
  EXPECT_LT(g_frames, kGiveUp);
}

TEST_F(HelpViewer, AHeldButtonPutsTheInsertCursorUnderThePointer) {
  write_file(docs() + "/mvlhelp/short.txt", "abc\ndef\n");
  // The page's text starts at (12, 12): 4 pixels of the outer padding and 8
  // of the box's. "e" is the second character of the second line.
  run(Script()
          .unlock()
          .then(ctrl(kE))
          .then([] {
            dev.mouse_x = 12 + 8 + 3;
            dev.mouse_y = 12 + 10 + 3;
            dev.buttons = 1;
          })
          .then([] { dev.buttons = 0; })
          .then(type(u"X"))
          .then(key(kF6))
          .then(key(kEsc))
          .wait(2)
          .then(key(kDown))
          .then(key(kEnter)),
      "short");
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].texts[0], "abc\ndXef\n");
  EXPECT_EQ(read_file(docs() + "/mvlhelp/short.txt"), "abc\ndef\n");
}

TEST_F(HelpViewer, AWindowClosedDuringTheQuestionClosesWithoutSaving) {
  const std::string old = read_file(docs() + "/mvlhelp/page.txt");
  run(Script().unlock().then(ctrl(kE)).then(type(u"x")).then(key(kEsc)).wait(2).then([] {
    set_quit_request(true);
  }).wait(2).then(key(kEsc)));
  EXPECT_EQ(read_file(docs() + "/mvlhelp/page.txt"), old);
  // The viewer leaves the request set, so whoever called it can still see it.
  EXPECT_TRUE(get_quit_request());
  EXPECT_LT(g_frames, kGiveUp);

  // Escape from the question goes on editing; a close request pending from
  // before is kept for after.
  set_quit_request(true);
  run(Script().unlock().then(ctrl(kE)).then(type(u"x")).then(key(kEsc)).wait(2).then(key(kEsc)).wait(2).then(
      [] { g_ended = true; }));
  EXPECT_EQ(read_file(docs() + "/mvlhelp/page.txt"), old);
  EXPECT_TRUE(get_quit_request());
  EXPECT_LT(g_frames, kGiveUp);
}

TEST_F(HelpViewer, TheHeadlessEndClosesWithoutTheQuestion) {
  const std::string old = read_file(docs() + "/mvlhelp/page.txt");
  run(Script().unlock().then(ctrl(kE)).then(type(u"x")).then([] { g_ended = true; }));
  EXPECT_EQ(read_file(docs() + "/mvlhelp/page.txt"), old);
  // The end comes at step 27, so a limit of 55 leaves room for closing but stays far from kGiveUp.
  EXPECT_LT(g_frames, kLocked + 30);
}

// Refuses every write under the program's help folder.
FilterVerdict refuse_program_help(const std::string& name, bool writing, bool) {
  // Reads pass untouched, so the page can still be shown from the folder that refuses writes.
  return writing && name.find("/prog/mvlhelp/") != std::string::npos ? DENY : DONT_HOOK;
}

TEST_F(HelpViewer, AFolderThatCantBeWrittenRefusesEditing) {
  // Without the copy under the home folder, the viewer falls back on the program's page.
  fs::remove_all(docs() + "/mvlhelp");
  write_file(prog() + "/mvlhelp/page.txt", "page\n");
  set_OPEN_hook(refuse_program_help, true, false);
  // Enter closes the pop-up once it listens, and means nothing to the viewer.
  Script s;
  s.unlock().then(ctrl(kE));
  for (int i = 0; i < 80; i++) s.then(key(kEnter));
  run(s.then(type(u"p")).then(key(kF6)).then(key(kEsc)).then(key(kEsc)));
  ASSERT_FALSE(g_popups.empty());
  EXPECT_EQ(g_popups[0], "Your \"" + prog() + "/mvlhelp\" folder is not writable. Try making a copy of it at \"" +
                             docs() + "/mvlhelp\"");
  // Still viewing: typing searched.
  ASSERT_EQ(g_seen.size(), 1u);
  // The page is "page", with a single "p" to match. In the editor the letter would have gone into
  // the text instead.
  EXPECT_EQ(g_seen[0].texts[2], "Ctrl+S: next (1 matches)");
}

TEST_F(HelpViewer, ScrollingStaysWithinThePage) {
  std::string long_page;
  for (int i = 0; i < 60; i++) long_page += "line " + std::to_string(i) + "\n";
  write_file(docs() + "/mvlhelp/long.txt", long_page);
  run(Script()
          .unlock()
          .then(key(kDown))
          .then(key(kF6))
          .then(key(kPgDn))
          .then(key(kF6))
          .then(key(kEnd))
          .then(key(kF6))
          .then(key(kDown))
          .then(key(kF6))
          .then(key(kHome))
          .then(key(kF6))
          .then(key(kUp))
          .then(key(kF6))
          .then(key(kEsc)),
      "long");
  ASSERT_EQ(g_seen.size(), 6u);
  // The scroll area: 200 - 2 * 4 - 8 - 8 high.
  const int area = 176, largest = 600 - area;
  // Offsets are negative as the text moves up: Down gives -8, Page Down a further 164 for -172,
  // and End -424. Down at the end and Up at the top change nothing.
  const int want[] = {-8, -8 - (area - 12), -largest, -largest, 0, 0};
  for (std::size_t i = 0; i < 6; i++) EXPECT_EQ(g_seen[i].text_y, want[i]) << i;
}

TEST_F(HelpViewer, TheHooksOpenTheViewerAndResetTakesThemBack) {
  run(Script().unlock().then(key(kEsc)));
  const int alone = g_frames;
  g_frames = 0;
  // The hooks call the viewer themselves, so the script is set by hand here and not through run.
  // The same frame count as before shows that the same viewer ran.
  g_steps = Script().unlock().then(key(kEsc)).steps;
  host_tool_hooks().help_viewer("page");
  EXPECT_EQ(g_frames, alone);
  g_frames = 0;
  g_steps = Script().unlock().then(key(kEsc)).steps;
  script_dialog_hooks().show_help("page");
  EXPECT_EQ(g_frames, alone);
  EXPECT_TRUE(prompt_hooks().help_page_exists("page"));
  EXPECT_FALSE(prompt_hooks().help_page_exists("nothing"));

  reset_tools_floor_state();
  g_frames = 0;
  host_tool_hooks().help_viewer("page");
  script_dialog_hooks().show_help("page");
  // No frame was presented, so neither hook opened a viewer after the reset.
  EXPECT_EQ(g_frames, 0);
  // The page is still on disk; the answer changes because the hook was taken back.
  EXPECT_FALSE(prompt_hooks().help_page_exists("page"));
}

}  // namespace
