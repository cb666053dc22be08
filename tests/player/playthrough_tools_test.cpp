// The program MVL_PLAYER_PROGRAM choosing its game in the file browser and
// reading and editing the browser's help page, headless, from key
// recordings. HOME is the test's home/: a games folder written by
// tests/gamedata/demo_games.py and a documents copy of the browser's help
// page. A recording cut after a stage ends the run there (the tools give up
// as cancelled once the replay has ended), so the final shot shows that
// stage; the pictures are compared with golden/, the browser's with its
// top line masked, since it shows an absolute path. Every run must end with
// status 0 and leave the games, the home folder (but for a saved page) and
// the pages shipped beside the program as they were.
#include <lodepng.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/fixtures.h"
#include "play_test_util.h"
#include "playthrough_checks.h"

namespace {

namespace fs = std::filesystem;
using playtest::PlayFolder;
using playtest::read_dump;
using playtest::RunResult;

constexpr int kEsc = 1, kBackspace = 14, kE = 18, kEnter = 28, kCtrl = 29, kS = 31, kH = 35,
              kShift = 42, kV = 47, kF1 = 59, kF3 = 61, kHome = 71, kLeft = 75, kRight = 77, kEnd = 79,
              kDown = 80, kDelete = 83;
// What the player's key sampling would have recorded beside a key: the
// combined codes it derives (Any Shift, Any Enter, the left Ctrl's own).
const std::map<int, int> kAlsoRecorded = {{kShift, 97}, {kEnter, 120}, {kCtrl, 100}};

// Ticks between one action and the next: enough for a screen opened or
// closed by the last one to be sampling input again.
constexpr int kGap = 4;
// A help viewer ignores input for its first 25 frames.
constexpr int kViewerSettles = 30;

const char* const kPage = "game Game GAME\none two three\nfour five\n";
const char* const kPagePath = "home/Documents/mvlhelp/game_browse_rpg.txt";

// A recording built action by action: each key is pressed on one tick
// (its modifiers from the tick before) and let go on the next.
class Keys {
 public:
  Keys& tap(int key, std::vector<int> mods = {}) {
    for (int m : mods) {
      set(tick_ - 1, m, 7);
      set(tick_, m, 1);
      set(tick_ + 1, m, 0);
    }
    set(tick_, key, 7);
    set(tick_ + 1, key, 0);
    tick_ += kGap;
    return *this;
  }
  Keys& taps(int key, int times) {
    for (int i = 0; i < times; i++) tap(key);
    return *this;
  }
  // One character a tick.
  Keys& type(const std::string& text) {
    for (char c : text) records_[tick_++].text += c;
    tick_ += kGap;
    return *this;
  }
  Keys& wait(int ticks) {
    tick_ += ticks;
    return *this;
  }
  Keys& mark(const std::string& name) {
    marks_[name] = tick_;
    return *this;
  }
  int at(const std::string& name) const { return marks_.at(name); }
  int end() const { return tick_; }

  // The records before tick `last`, and an empty one at it that closes
  // the recording: what was to happen from that tick on does not.
  std::vector<std::string> records(int last) const {
    std::map<int, Record> cut;
    for (const auto& [tick, r] : records_)
      if (tick < last) cut[tick] = r;
    cut[last];
    std::vector<std::string> out;
    for (const auto& [tick, r] : cut) {
      std::string line = std::to_string(tick) + " 16";
      for (const auto& [code, state] : r.keys) line += " " + std::to_string(code) + "=" + std::to_string(state);
      if (!r.text.empty()) {
        line += " x=";
        for (unsigned char c : r.text) {
          char hex[3];
          std::snprintf(hex, sizeof hex, "%02x", c);
          line += hex;
        }
      }
      out.push_back(line);
    }
    return out;
  }

 private:
  struct Record {
    std::map<int, int> keys;
    std::string text;
  };
  void set(int tick, int code, int state) {
    records_[tick].keys[code] = state;
    auto also = kAlsoRecorded.find(code);
    if (also != kAlsoRecorded.end()) records_[tick].keys[also->second] = state;
  }
  int tick_ = 2;
  std::map<int, Record> records_;
  std::map<std::string, int> marks_;
};

// A: from games/notes up to games/, hidden folders shown and hidden again,
// down to the second game and into it; Enter on its title screen (twice,
// the first may come while it fades in).
Keys run_a() {
  Keys k;
  k.wait(2).mark("notes");
  k.tap(kBackspace).mark("games");
  k.tap(kH, {kCtrl}).mark("hidden");
  k.tap(kH, {kCtrl}).mark("hidden_again");
  k.tap(kDown).tap(kEnter).wait(12).tap(kEnter).wait(12).tap(kEnter).wait(30);
  return k;
}

Keys run_b() {
  Keys k;
  k.wait(2).mark("browser");
  k.tap(kEsc).wait(2);
  return k;
}

// C: the page opened, an Esc while it slides in, "game" searched and
// stepped through, the search cleared, the help on help opened (F1 there
// does nothing), then Esc out of both viewers and the browser.
Keys run_c() {
  Keys k;
  k.wait(2).tap(kF1).wait(1).tap(kEsc).wait(kViewerSettles);
  k.type("game").tap(kF3).tap(kF3).tap(kF3, {kShift}).mark("searched");
  k.tap(kEsc).mark("cleared");
  k.tap(kF1).wait(kViewerSettles).mark("helphelp");
  k.tap(kF1).wait(kViewerSettles).mark("helphelp_again");
  k.tap(kEsc).wait(kViewerSettles).tap(kEsc).wait(kViewerSettles).mark("back_in_browser");
  k.tap(kEsc).wait(2);
  return k;
}

// D: the page edited (see the expected bytes below), a search asked for
// while editing, then Esc and the save question answered.
Keys run_d(bool save) {
  Keys k;
  k.wait(2).tap(kF1).wait(kViewerSettles).tap(kE, {kCtrl}).wait(kGap);
  k.tap(kLeft, {kCtrl}).tap(kBackspace, {kCtrl}).tap(kHome).tap(kRight, {kCtrl}).tap(kDelete, {kCtrl});
  k.type("2").tap(kV, {kCtrl}).tap(kEnd).type("!");
  k.tap(kS, {kCtrl}).wait(kGap).type("fox jump").mark("prompt");
  k.tap(kBackspace, {kCtrl}).taps(kBackspace, 4).type("five").tap(kEnter).wait(kGap);
  k.type("5").tap(kEsc).wait(kGap).mark("question");
  if (!save) k.tap(kDown);
  k.tap(kEnter).wait(kViewerSettles);
  return k;
}

// The regular files under root by sha1sum, folders as "/", relative to root.
std::map<std::string, std::string> tree_digests(const std::string& root) {
  std::map<std::string, std::string> out;
  std::vector<std::string> argv = {"sha1sum"};
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root, ec).string();
    if (it->is_directory(ec) && !it->is_symlink(ec))
      out[rel] = "/";
    else
      argv.push_back(it->path().string());
  }
  if (argv.size() == 1) return out;
  const testkit::ToolResult r = testkit::run_tool(argv);
  EXPECT_EQ(r.status, 0) << "sha1sum " << root;
  std::size_t at = 0;
  while (at < r.out.size()) {
    std::size_t end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    const std::string line = r.out.substr(at, end - at);
    const std::size_t space = line.find("  ");
    if (space != std::string::npos)
      out[fs::relative(line.substr(space + 2), root, ec).string()] = line.substr(0, space);
    at = end + 1;
  }
  return out;
}

// What differs between two trees of tree_digests, one line a name.
std::string tree_changes(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [name, digest] : after) {
    auto was = before.find(name);
    if (was == before.end())
      out += "new: " + name + "\n";
    else if (was->second != digest)
      out += "changed: " + name + "\n";
  }
  for (const auto& [name, digest] : before)
    if (!after.count(name)) out += "gone: " + name + "\n";
  return out;
}

// The pages shipped beside the program.
std::string shipped_pages() { return fs::path(MVL_PLAYER_PROGRAM).parent_path().string() + "/mvlhelp"; }

// The shot against golden/<name>.png with rows 0-19 (the top line's box)
// painted black in both.
void expect_golden_below_top_line(const std::string& shot, const std::string& name) {
  std::vector<unsigned char> rgba;
  unsigned w = 0, h = 0;
  ASSERT_EQ(lodepng::decode(rgba, w, h, shot), 0u) << shot << ": no PNG left";
  for (unsigned y = 0; y < 20 && y < h; y++)
    for (unsigned x = 0; x < w; x++) {
      unsigned char* p = &rgba[4 * (y * w + x)];
      p[0] = p[1] = p[2] = 0;
      p[3] = 255;
    }
  const std::string masked = shot + ".masked.png";
  ASSERT_EQ(lodepng::encode(masked, rgba, w, h), 0u);
  playtest::expect_golden(masked, name);
}

enum class Run { A, B, C, D1, D2 };

struct Stage {
  const char* name;
  Run run;
  const char* cut;     // the mark the recording ends at; "" the whole recording
  const char* golden;  // the final shot's picture, or null
  bool browser_shown;  // the shot is the browser's: its top line masked
  std::function<void(const PlayFolder&)> check;
};
void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

Keys keys_of(Run run) {
  switch (run) {
    case Run::A: return run_a();
    case Run::B: return run_b();
    case Run::C: return run_c();
    case Run::D1: return run_d(false);
    case Run::D2: return run_d(true);
  }
  return {};
}

// The width of what stands out from the left edge's colour along row y of
// a shot: a box drawn across it.
int box_width_at(const std::string& shot, unsigned y) {
  std::vector<unsigned char> rgba;
  unsigned w = 0, h = 0;
  if (lodepng::decode(rgba, w, h, shot) != 0 || y >= h) return -1;
  auto at = [&](unsigned x) { return std::memcmp(&rgba[4 * (y * w + x)], &rgba[4 * y * w], 4) != 0; };
  int first = -1, last = -1;
  for (unsigned x = 0; x < w; x++)
    if (at(x)) {
      if (first < 0) first = int(x);
      last = int(x);
    }
  return first < 0 ? 0 : last - first + 1;
}

void expect_page(const PlayFolder& t, const std::string& bytes) {
  EXPECT_EQ(testkit::read_text(t.file(kPagePath)), bytes);
}

const std::vector<Stage> kStages = {
    {"A_FirstFrameInNotes", Run::A, "notes", "tools_a_notes", true, nullptr},
    {"A_BackInGames", Run::A, "games", "tools_a_games", true, nullptr},
    {"A_HiddenShown", Run::A, "hidden", "tools_a_hidden", true, nullptr},
    // Ctrl+H again lists the folder as before.
    {"A_HiddenAgain", Run::A, "hidden_again", "tools_a_games", true, nullptr},
    {"A_PlaysTheSecondGame", Run::A, "", nullptr, false,
     [](const PlayFolder& t) {
       auto dump = read_dump(t.file("dump.txt"));
       EXPECT_EQ(dump["game"], t.file("home/games/alpha.rpg"));
       EXPECT_EQ(dump["new_game"], "1");
       EXPECT_EQ(dump["global 7"], "1234");
       ASSERT_FALSE(dump["tmpdir"].empty());
       EXPECT_FALSE(fs::exists(dump["tmpdir"])) << dump["tmpdir"];
     }},
    {"B_TheBrowserInGames", Run::B, "browser", "tools_b_browser", true, nullptr},
    {"B_EscLeavesTheBrowser", Run::B, "", nullptr, false, nullptr},
    // The Esc while the box slid in was ignored: the search happened.
    {"C_Searched", Run::C, "searched", "tools_c_searched", false, nullptr},
    {"C_SearchCleared", Run::C, "cleared", "tools_c_cleared", false, nullptr},
    {"C_HelpOnHelp", Run::C, "helphelp", "tools_c_helphelp", false, nullptr},
    // F1 in the help on help opens nothing more: the same picture, and two
    // Escs later the browser again.
    {"C_HelpOnHelpOnce", Run::C, "helphelp_again", "tools_c_helphelp", false, nullptr},
    {"C_BackInTheBrowser", Run::C, "back_in_browser", "tools_b_browser", true, nullptr},
    {"C_EscapesOut", Run::C, "", nullptr, false, nullptr},
    // The prompt's box along the screen's middle row: 300 pixels for "fox jump".
    {"D_SearchPrompt", Run::D1, "prompt", "tools_d_prompt", false,
     [](const PlayFolder& t) { EXPECT_EQ(box_width_at(t.file("final.png"), 100), 300); }},
    {"D_SaveQuestion", Run::D1, "question", "tools_d_question", false, nullptr},
    {"D1_NoKeepsThePage", Run::D1, "", nullptr, false, [](const PlayFolder& t) { expect_page(t, kPage); }},
    {"D2_YesSavesThePage", Run::D2, "", nullptr, false,
     [](const PlayFolder& t) { expect_page(t, "game Game GAME\r\none 2 three!\r\n5five\r\n"); }},
};

class PlaythroughTools : public ::testing::TestWithParam<Stage> {};

TEST_P(PlaythroughTools, ShowsItsStage) {
  const Stage& s = GetParam();
  PlayFolder t;
  const testkit::ToolResult games = testkit::run_tool(
      {"python3", testkit::test_source_dir() + "/gamedata/demo_games.py", t.file("home/games")});
  ASSERT_EQ(games.status, 0) << "demo_games.py: " << games.out;
  fs::create_directories(fs::path(t.file(kPagePath)).parent_path());
  ASSERT_TRUE(testkit::write_file(t.file(kPagePath), std::string(kPage)));

  const Keys keys = keys_of(s.run);
  const int last = *s.cut ? keys.at(s.cut) : keys.end();
  const std::string recording = t.keys("keys.mvlkeys", keys.records(last));
  std::vector<std::string> args = {"-headless", "-replayinput", recording, "-endafter", "5000",
                                   "-finalshot", t.file("final.png"), "-statedump", t.file("dump.txt")};
  if (s.run == Run::A) {
    t.run_in("home");
    args.push_back("games/notes");
  } else {
    t.run_in("home/games");
  }

  const std::set<std::string> listing_before = t.listing();
  const auto home_before = tree_digests(t.file("home"));
  const auto shipped_before = tree_digests(shipped_pages());
  ASSERT_TRUE(shipped_before.count("share_helphelp.txt")) << shipped_pages();

  const RunResult r = t.run(args);
  const std::string log = testkit::read_text(t.run_folder() + "/g_debug.txt");
  EXPECT_EQ(r.status, 0) << r.all() << log;
  if (s.golden && s.browser_shown) expect_golden_below_top_line(t.file("final.png"), s.golden);
  if (s.golden && !s.browser_shown) playtest::expect_golden(t.file("final.png"), s.golden);
  if (s.check) s.check(t);

  // Nothing written but a saved page, the empty save folder the player
  // makes beside the game it opens (anything in it would still show) and,
  // where the run logged an error (Ctrl+V without a clipboard does), the
  // player's log where it started; B's log is gone.
  auto home_after = tree_digests(t.file("home"));
  auto home_expected = home_before;
  if (s.run == Run::D2) {
    const std::string saved = "Documents/mvlhelp/game_browse_rpg.txt";
    home_expected.erase(saved);
    home_after.erase(saved);
  }
  if (s.run == Run::A) home_after.erase("games/alpha.saves");
  if (s.run != Run::B) {
    const std::string start = s.run == Run::A ? "" : "games/";
    for (const char* name : {"g_debug.txt", "g_debug_archive.txt"}) home_after.erase(start + name);
  }
  EXPECT_EQ(tree_changes(home_expected, home_after), "") << log;
  EXPECT_EQ(tree_changes(shipped_before, tree_digests(shipped_pages())), "") << "the shipped pages changed";
  const std::set<std::string> outputs = {"keys.mvlkeys", "final.png", "final.png.masked.png", "dump.txt"};
  for (const std::string& rel : t.listing())
    if (!listing_before.count(rel) && !outputs.count(rel)) ADD_FAILURE() << "left behind in the test's folder: " << rel;
  EXPECT_TRUE(t.empty("tmp")) << "the temporary base is not empty";
}

INSTANTIATE_TEST_SUITE_P(Player, PlaythroughTools, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<Stage>& p) { return std::string(p.param.name); });

}  // namespace
