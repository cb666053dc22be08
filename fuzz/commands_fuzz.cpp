// The world's commands on a new game of the built test game (three maps,
// NPCs on them, the save folder beside it): the input is a list of command
// calls made into one script, which runs as the game's scripts do, followed
// by 50 ticks of the game (keys pressed in turn, the screen drawn every
// tenth tick). Requests that would end the game or change it
// are dropped so that every input stays in play: gameover, startnewgame,
// rungame and loadfromslot are never called, and after each tick the quit,
// new-game and game-switch requests are cleared; a load the tick serves
// reads nothing.
// Input, a call after another while bytes are left (at most 64 calls):
//   2 bytes: the command id, little-endian, % 727;
//   1 byte: the argument count, b % 17;
//   per argument one byte s: below 64 the edge value s % 8 of kEdges, 64 to
//     127 the value s - 64, 128 to 191 the value 127 - s (-1 to -64, NPC
//     references), 192 and above the next 4 bytes as a little-endian int.
// Missing bytes read as 0. Nothing may crash or hang; afterwards no script
// is left, and no file has appeared in or gone from the run's folder but
// in the save folder and the temporary folder, and in the current folder
// only screenshots (the screenshot command writes there). The current
// folder is one of the run's own, emptied of its screenshots after each
// input, never the folder the fuzzer was started from.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "commands/command_floor.h"
#include "fuzz_files.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/tick.h"
#include "graphics/draw/frame.h"
#include "graphics/images/screenshots.h"
#include "graphics/input/input_sampling.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/backendprocs.h"
#include "graphics/pages/pages.h"
#include "savegame/save_slots.h"
#include "script/dispatch.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"
#include "script/scriptdata.h"
#include "world_saves.h"

namespace {

using fuzzfiles::check;

constexpr std::int32_t kEdges[8] = {0, 1, -1, 300, 600, 50000, INT32_MAX, INT32_MIN};
// The commands that end the game, start a new one, switch games or load one.
constexpr std::int32_t kDropped[] = {73, 174, 438, 620};
constexpr std::size_t kMaxCalls = 64;
constexpr std::int32_t kMaxArgs = 16;
constexpr std::int32_t kTicks = 50;
// Far from the ids of the game's own scripts.
constexpr std::int32_t kScriptId = 32000;

using fuzzworld::Reader;

// One argument's value.
std::int32_t value(Reader& in) {
  const std::uint8_t s = in.byte();
  if (s < 64) return kEdges[s % 8];
  if (s < 128) return s - 64;
  if (s < 192) return 127 - s;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; i++) v |= std::uint32_t(in.byte()) << (8 * i);
  return static_cast<std::int32_t>(v);
}

struct Call {
  std::int32_t id;
  std::vector<std::int32_t> args;
};

std::vector<Call> read_calls(Reader& in) {
  std::vector<Call> calls;
  while (in.at < in.size && calls.size() < kMaxCalls) {
    Call c;
    c.id = std::int32_t((in.byte() | in.byte() << 8) % (kMaxCommandId + 1));
    const std::int32_t argc = in.byte() % (kMaxArgs + 1);
    for (std::int32_t i = 0; i < argc; i++) c.args.push_back(value(in));
    bool dropped = false;
    for (std::int32_t d : kDropped) dropped |= c.id == d;
    if (!dropped) calls.push_back(std::move(c));
  }
  return calls;
}

// The calls as a compiled script: the root do, then per call its command
// node followed by the number leaves of its arguments.
std::vector<std::int32_t> script_words(const std::vector<Call>& calls) {
  std::vector<std::int32_t> w{tyflow, flowdo, std::int32_t(calls.size())};
  w.resize(3 + calls.size());
  for (std::size_t k = 0; k < calls.size(); k++) {
    const std::size_t node = w.size();
    w[3 + k] = std::int32_t(node);
    const auto argc = std::int32_t(calls[k].args.size());
    w.insert(w.end(), {tyfunct, calls[k].id, argc});
    w.resize(w.size() + calls[k].args.size());
    for (std::size_t i = 0; i < calls[k].args.size(); i++) {
      w[node + 3 + i] = std::int32_t(w.size());
      w.insert(w.end(), {tynumber, calls[k].args[i], 0});
    }
  }
  return w;
}

void write_script(const std::string& path, const std::vector<std::int32_t>& code) {
  std::vector<std::uint8_t> bytes;
  for (std::int32_t v : {18, 0, 0, 3, 0, 0, 0, 0, 0}) {
    bytes.push_back(std::uint8_t(v));
    bytes.push_back(std::uint8_t(v >> 8));
  }
  for (std::int32_t v : code)
    for (int i = 0; i < 4; i++) bytes.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
  fuzzfiles::folder().write(path, bytes.data(), bytes.size());
}

// A screen a command opens waits for a key: every other reading of the
// keys has one pressed, Esc, Enter and Space in turn, which the tick takes
// as the player's too.
std::int32_t g_readings = 0;
std::int32_t g_tick = 0;
void press_keys(std::int32_t* keys) {
  static constexpr std::int32_t kKeys[3] = {1, 28, 57};
  for (std::int32_t k = 0; k < KEYBITS_SIZE; k++) keys[k] = 0;
  if (g_readings++ % 2 == 0) keys[kKeys[g_readings / 2 % 3]] = 3;
}

// Scripts the game's own triggers start may loop: after a budget of
// stuck-script checks or of time every script is killed, as the check's
// dialog would.
int g_passes = 0;
std::chrono::steady_clock::time_point g_start;
bool budget() {
  if (++g_passes < 4000 && std::chrono::steady_clock::now() - g_start < std::chrono::milliseconds(500)) return false;
  kill_all_scripts();
  return true;
}

const fuzzworld::BuiltGame& game() {
  static const fuzzworld::BuiltGame g = fuzzworld::build_game("--quiet-autorun");
  return g;
}

// A name the screenshot command takes: no game source path is set here, so
// "maverlin", four or five digits, and an image format's extension.
bool screenshot_name(const std::string& name) {
  const std::string prefix = "maverlin";
  const std::size_t dot = name.rfind('.');
  if (name.rfind(prefix, 0) != 0 || dot == std::string::npos || dot < prefix.size() + 4 ||
      dot > prefix.size() + 5)
    return false;
  for (std::size_t i = prefix.size(); i < dot; i++)
    if (name[i] < '0' || name[i] > '9') return false;
  const std::string ext = name.substr(dot);
  for (const char* e : {".bmp", ".png", ".jpg", ".jpeg", ".dds", ".gif"})
    if (ext == e) return true;
  return false;
}

// Removes the screenshots the input left in the current folder and starts
// their numbers again; anything else there fails the run.
void remove_screenshots(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> shots;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file() || !screenshot_name(name)) {
      std::fprintf(stderr, "appeared in the current folder: %s\n", name.c_str());
      std::abort();
    }
    shots.push_back(it->path());
  }
  check(!ec);
  for (const fs::path& p : shots) check(fs::remove(p, ec));
  reset_screenshot_state();
}

// Every file and folder of the run's folder outside the save folder, the
// temporary folder and the current folder, as paths relative to it.
std::set<std::string> files_outside(const std::string& root, const std::string& saves, const std::string& tmp) {
  namespace fs = std::filesystem;
  std::set<std::string> out;
  std::error_code ec;
  const fs::path s = fs::path(saves).lexically_normal(), t = fs::path(tmp).lexically_normal();
  const fs::path c = fs::path(fuzzfiles::current_folder()).lexically_normal();
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path p = it->path().lexically_normal();
    if (p == s || p == t || p == c || p.string().rfind(s.string() + "/", 0) == 0 ||
        p.string().rfind(t.string(), 0) == 0) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    out.insert(p.lexically_relative(root).string());
  }
  return out;
}

// The screen is drawn every tenth tick and at the last one, onto pages of
// the default size made once; it is never presented.
void draw_some(std::int32_t tick) {
  if (tick % 10 == 9) draw_game_screen();
}

void play() {
  for (std::int32_t tick = 0; tick < kTicks; tick++) {
    g_tick = tick;
    game_tick();
    PlayState& p = play_state();
    p.quit_flag = false;
    p.new_game_flag = false;
    p.switch_game_path.clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzworld::BuiltGame& g = game();
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  const fuzzfiles::InCurrentFolder inside;
  fuzzworld::set_up_once();
  static const bool made = makedir(g.tmp) == 0;
  check(made);
  // As the player starts a game: its scripts unlumped, the commands
  // registered, then the new game.
  fuzzworld::prepare_saved_game(g);
  load_compiled_scripts();
  register_world_commands();
  fuzzworld::start_new_game();
  GameLoopHooks loop = game_loop_hooks();
  loop.load_game_slot = [](std::int32_t, const std::string&) {};
  set_game_loop_hooks(loop);
  static const bool pages = [] {
    for (int i = 0; i < 4; i++) {
      Frame* f = frame_new(320, 200, 1, true);
      register_page(f);
      frame_unload(&f);
    }
    std::atexit(unload_all_pages);
    return true;
  }();
  (void)pages;
  set_tick_screen_hooks({[] { draw_some(g_tick); }, [] {}});
  BackendProcs procs = default_backend_procs();
  procs.io_keybits = press_keys;
  install_backend_procs(procs);
  install_input_hooks();
  g_readings = 0;
  ScriptRunHooks run = script_run_hooks();
  run.script_interrupt = budget;
  set_script_run_hooks(run);
  g_passes = 0;
  g_start = std::chrono::steady_clock::now();
  const std::string root = dir.file("");
  const std::string& current = fuzzfiles::current_folder();
  static const std::set<std::string> before = files_outside(root, savedir(), g.tmp);

  Reader in{data, size};
  write_script(g.tmp + std::to_string(kScriptId) + ".qsz", script_words(read_calls(in)));
  trigger_script(kScriptId, 0, false, "fuzz", "", 0);
  play();
  kill_all_scripts();
  check(nowscript() == -1);
  const std::set<std::string> after = files_outside(root, savedir(), g.tmp);
  if (after != before) {
    for (const std::string& f : after)
      if (!before.count(f)) std::fprintf(stderr, "appeared: %s\n", f.c_str());
    for (const std::string& f : before)
      if (!after.count(f)) std::fprintf(stderr, "gone: %s\n", f.c_str());
    std::abort();
  }
  remove_screenshots(current);
  fuzzworld::end_saved_game();
  return 0;
}
