// The output file chooser, the export and the multi-line editor, answered by
// keys scripted frame by frame on the fake backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "game/menus/menu_defs.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/window.h"
#include "graphics/screens/hosttools.h"
#include "graphics/text_test_util.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "menus/nav_fixture.h"
#include "tools/text_editing.h"
#include "tools/tools_floor.h"

namespace {

namespace fs = std::filesystem;
using fakeinput::dev;

constexpr int kEsc = 1, kTab = 15, kEnter = 28, kF2 = 60, kF3 = 61, kUp = 72, kEnd = 79, kDown = 80, kDelete = 83;
constexpr int kGiveUp = 300;

std::vector<std::function<void()>> g_steps;
int g_frames = 0;
bool g_ended = false;

void after_frame() {
  const int k = g_frames++;
  if (k < int(g_steps.size()) && g_steps[std::size_t(k)]) g_steps[std::size_t(k)]();
  if (k >= kGiveUp) g_ended = true;
}

std::function<void()> key(int sc) {
  return [sc] { dev.pressed[sc] = true; };
}
std::function<void()> type(const std::u16string& text) {
  return [text] { dev.typed = text; };
}
std::vector<std::function<void()>> waited(int frames, std::vector<std::function<void()>> then) {
  std::vector<std::function<void()>> steps(std::size_t(frames), nullptr);
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct BrowseCall {
  int kind;
  std::string folder, mask, help;
};
std::vector<BrowseCall> g_browsed;
std::string g_browse_answer;

class TextScreens : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    add_textinput_slot();
    start_modal_screen();
    install_menu_defs_hooks();
    init_slices();
    install_tools_hooks();
    ToolsFloorHooks th;
    th.headless_end = [] { return g_ended; };
    set_tools_floor_hooks(th);
    HostToolHooks tools = host_tool_hooks();
    tools.browse = [](std::int32_t kind, const std::string& folder, const std::string& mask,
                      const std::string& help) {
      g_browsed.push_back({kind, folder, mask, help});
      return g_browse_answer;
    };
    set_host_tool_hooks(tools);
    g_steps.clear();
    g_frames = 0;
    g_ended = false;
    g_browsed.clear();
    g_browse_answer.clear();
    fakegfx::backend.on_present = after_frame;
  }
  void TearDown() override {
    set_OPEN_hook(nullptr, true, false);
    reset_tools_floor_state();
    remove_menu_defs_hooks();
    reset_slices_state();
    reset_host_tool_hooks();
    NavTest::TearDown();
  }
  static void script(std::vector<std::function<void()>> steps) {
    g_steps = std::move(steps);
    g_frames = 0;
    g_ended = false;
  }
  std::string choose(std::string& folder, bool ask_overwrite, const std::string& default_name = "") {
    return browse_for_folder("Save as?", ".txt", folder, "help_key", default_name, ask_overwrite);
  }
  testkit::TempDir dir_;
};

TEST_F(TextScreens, TheChooserGivesFolderAndNameWithoutTheExtension) {
  std::string folder = dir_.path();
  script({type(u"no:tes/"), key(kEnter)});
  EXPECT_EQ(choose(folder, false), dir_.path() + "/notes");
  // A file as the folder means its folder; Delete empties the default name.
  std::ofstream(dir_.file("there.dat")) << "x";
  folder = dir_.file("there.dat");
  script({key(kDelete), type(u"b"), key(kEnter)});
  EXPECT_EQ(choose(folder, false, "a"), dir_.path() + "/b");
  EXPECT_EQ(folder, dir_.path());
  // Spaces round the name go; a name of spaces alone is no name.
  script({type(u"  "), key(kEnter), type(u" c "), key(kEnter)});
  EXPECT_EQ(choose(folder, false), dir_.path() + "/c");
  EXPECT_LT(g_frames, kGiveUp);
  // Cancel, and the run's end, give "".
  script({type(u"d"), key(kEsc)});
  EXPECT_EQ(choose(folder, false), "");
  script({type(u"d"), [] { g_ended = true; }});
  EXPECT_EQ(choose(folder, false), "");
}

TEST_F(TextScreens, AnExistingNameIsRefusedOrAskedAbout) {
  std::ofstream(dir_.file("taken.txt")) << "x";
  std::string folder = dir_.path();
  {
    testkit::MessageSinkScope messages;
    script({type(u"taken"), key(kEnter), nullptr, key(kEsc)});
    EXPECT_EQ(choose(folder, false), "");
    const auto texts = messages.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "taken.txt already exists"), texts.end());
    // Open still after the refusal: the Esc two frames on ended it.
    EXPECT_EQ(g_frames, 4);
  }
  // Asked: Yes (the default) takes it, No goes on editing.
  script({type(u"taken"), key(kEnter), nullptr, key(kEnter)});
  EXPECT_EQ(choose(folder, true), dir_.path() + "/taken");
  script({type(u"taken"), key(kEnter), nullptr, key(kDown), key(kEnter), nullptr, key(kEsc)});
  EXPECT_EQ(choose(folder, true), "");
}

TEST_F(TextScreens, TabBrowsesForAWritableFolder) {
  fs::create_directories(dir_.file("sub"));
  std::string folder = dir_.path();
  g_browse_answer = dir_.file("sub");
  script({key(kTab), type(u"n"), key(kEnter)});
  EXPECT_EQ(choose(folder, false), dir_.file("sub") + "/n");
  EXPECT_EQ(folder, dir_.file("sub"));
  ASSERT_EQ(g_browsed.size(), 1u);
  EXPECT_EQ(g_browsed[0].kind, 10);
  EXPECT_EQ(g_browsed[0].folder, dir_.path());
  EXPECT_EQ(g_browsed[0].mask, "");
  EXPECT_EQ(g_browsed[0].help, "browse_for_folder");
  // Enter on the folder line browses too; a path that is no folder is not
  // taken, and the folder line keeps the focus until Up.
  g_browse_answer = dir_.file("missing");
  folder = dir_.path();
  script({key(kDown), key(kEnter), key(kUp), type(u"m"), key(kEnter)});
  EXPECT_EQ(choose(folder, false), dir_.path() + "/m");
  EXPECT_EQ(g_browsed.size(), 2u);
}

// The colours along one row of the last picture.
std::vector<int> colours_on_row(int y) {
  const auto& p = fakegfx::backend.presents.back();
  std::vector<int> out;
  for (int x = 0; x < p.w; x++) {
    const int c = int(p.at(x, y));
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(TextScreens, TheLineWithTheFocusIsDrawnSelected) {
  // UI colours 100 + n: Selected 103 and its flash 104, Menu item 101,
  // Highlight A 107, Text 113.
  for (int n = 0; n < kUiColourCount; n++) uilook()[std::size_t(n)] = 100 + n;
  std::string folder = dir_.path();
  script({nullptr, nullptr, key(kEsc)});
  choose(folder, false);
  const auto name_row = colours_on_row(62), folder_row = colours_on_row(47);
  EXPECT_TRUE(std::count(name_row.begin(), name_row.end(), 103) + std::count(name_row.begin(), name_row.end(), 104));
  EXPECT_TRUE(std::count(name_row.begin(), name_row.end(), 113));  // the extension
  EXPECT_TRUE(std::count(folder_row.begin(), folder_row.end(), 101));
  EXPECT_TRUE(std::count(folder_row.begin(), folder_row.end(), 107));
  script({key(kDown), nullptr, key(kEsc)});
  choose(folder, false);
  const auto moved = colours_on_row(47);
  EXPECT_TRUE(std::count(moved.begin(), moved.end(), 103) + std::count(moved.begin(), moved.end(), 104));
  reset_uicolors();
}

TEST_F(TextScreens, ExportWritesCrLfAndAsksBeforeOverwriting) {
  const std::string path = dir_.file("out.txt");
  testkit::MessageSinkScope messages;
  // The chooser starts in the current folder.
  const fs::path old = fs::current_path();
  fs::current_path(dir_.path());
  script({type(u"out"), key(kEnter)});
  export_string_to_file("one\ntwo");
  EXPECT_EQ(read_file(path), "one\r\ntwo");
  const auto texts = messages.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Successfully wrote the text to \"" + path + "\""), texts.end());
  // Yes to the chooser's question, then No (the default) to the export's.
  script({type(u"out"), key(kEnter), nullptr, key(kEnter), nullptr, key(kEnter)});
  export_string_to_file("changed");
  EXPECT_EQ(read_file(path), "one\r\ntwo");
  script({type(u"out"), key(kEnter), nullptr, key(kEnter), nullptr, key(kUp), key(kEnter)});
  export_string_to_file("changed");
  EXPECT_EQ(read_file(path), "changed");
  fs::current_path(old);
  EXPECT_LT(g_frames, kGiveUp);
}

FilterVerdict refuse_writes(const std::string&, bool writing, bool) { return writing ? DENY : DONT_HOOK; }

TEST_F(TextScreens, ExportToAFileThatCantBeWrittenSaysSo) {
  const fs::path old = fs::current_path();
  fs::current_path(dir_.path());
  set_OPEN_hook(refuse_writes, true, false);
  testkit::MessageSinkScope messages;
  script({type(u"out"), key(kEnter)});
  export_string_to_file("text");
  fs::current_path(old);
  EXPECT_FALSE(fs::exists(dir_.file("out.txt")));
  const auto texts = messages.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "File \"" + dir_.file("out.txt") + "\"  is not writeable"),
            texts.end());
}

TEST_F(TextScreens, TheEditorKeepsOrDropsTheChanges) {
  struct Row {
    bool ask_keep;
    std::vector<std::function<void()>> answer;
    const char* want;
  };
  const Row rows[] = {
      {true, {key(kEnter)}, "abcX"},
      {true, {key(kDown), key(kEnter)}, "abc"},
      {false, {}, "abcX"},
  };
  for (const Row& r : rows) {
    // The cursor starts at 0; End takes it past "abc".
    std::vector<std::function<void()>> steps{key(kEnd), type(u"X"), nullptr, key(kEsc), nullptr};
    steps.insert(steps.end(), r.answer.begin(), r.answer.end());
    script(steps);
    EXPECT_EQ(edit_multiline_text("abc", "", r.ask_keep), r.want);
    EXPECT_LT(g_frames, kGiveUp);
  }
  // Unchanged: Esc ends at once, without a question.
  script({key(kEsc)});
  EXPECT_EQ(edit_multiline_text("abc", "", true), "abc");
  EXPECT_LT(g_frames, 30);
  // The run's end gives back the text as it came.
  script({type(u"zz"), nullptr, [] { g_ended = true; }});
  EXPECT_EQ(edit_multiline_text("abc", "", true), "abc");
}

TEST_F(TextScreens, TheEditorsKeysListenAfterItsFirstFrames) {
  const std::string file = dir_.file("in.txt");
  std::ofstream(file) << "x\ny";
  g_browse_answer = file;
  // F3 (import) early is lost; later it reads the file (no question for an
  // empty text). F2 early is lost too: no chooser opens.
  script(waited(2, {key(kF3), key(kF2)}));
  g_steps.insert(g_steps.end(), std::size_t(30), nullptr);
  g_steps.push_back(key(kF3));
  g_steps.push_back(nullptr);
  g_steps.push_back(key(kEsc));
  EXPECT_EQ(edit_multiline_text("", "", false), "x\ny\n");
  ASSERT_EQ(g_browsed.size(), 1u);
  EXPECT_EQ(g_browsed[0].kind, 0);
  EXPECT_EQ(g_browsed[0].mask, "*.txt");
}

TEST_F(TextScreens, InstallFillsTheHostsChooser) {
  std::string folder = dir_.path();
  script({type(u"h"), key(kEnter)});
  EXPECT_EQ(host_tool_hooks().browse_for_folder("Q", ".x", folder, "", "", false), dir_.path() + "/h");
  reset_tools_floor_state();
  script({});
  EXPECT_EQ(host_tool_hooks().browse_for_folder("Q", ".x", folder, "", "", false), "");
  EXPECT_EQ(g_frames, 0);
}

}  // namespace
