// What the fuzz targets that play the built test game share: the game
// built once per process with the builder's options, the fake clock the
// tick runs on, each input's start on the built data, and a new game's
// party entering map 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "fuzz_files.h"
#include "game/game_state.h"
#include "game/map/enter_map.h"
#include "game/party/party.h"
#include "game/party/party_movement.h"
#include "game/state/tags.h"
#include "gamedata/gamefolder.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/pages/timing.h"

namespace fuzzworld {

// An input read front to back; past its end every byte is 0.
struct Reader {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::int32_t signed_byte() { return std::int8_t(byte()); }
};

struct BuiltGame {
  std::string folder, archinym, tmp;
  std::vector<std::int16_t> gen;  // the general data as built
};

// The test game in the fuzz folder, built with the builder's options (a
// shell-quoted text); the session is pointed at it.
inline BuiltGame build_game(const std::string& options) {
  BuiltGame out;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  out.folder = dir.file("demo.rpgdir");
  out.tmp = dir.file("tmp/");
  const std::string builder = std::string(MVL_SOURCE_DIR) + "/tests/gamedata/testgame.py";
  const std::string command = "python3 '" + builder + "' build '" + out.folder + "' " + options + " >/dev/null 2>&1";
  fuzzfiles::check(std::system(command.c_str()) == 0);
  out.archinym = read_archinym(out.folder);
  game_session().working_folder = out.folder;
  game_session().archinym = out.archinym;
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  out.gen.assign(gen().items().begin(), gen().items().end());
  return out;
}

inline double g_clock = 0;
inline double fake_now() { return g_clock; }
inline void fake_sleep(std::int32_t ms) { g_clock += ms / 1000.0; }

// Once a process: the tick on the fake clock, and with MVL_FUZZ_VERBOSE=1
// every message printed, to see what an input does.
inline void set_up_once() {
  static bool once = [] {
    set_tick_clock(TickClock{fake_now, fake_sleep});
    if (std::getenv("MVL_FUZZ_VERBOSE"))
      set_message_sink([](void*, ErrorLevel, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); },
                       nullptr);
    return true;
  }();
  (void)once;
}

// The session, the temporary folder and the general data back to the built
// game's, after the floors' resets.
inline void open_built_game(const BuiltGame& g) {
  game_session().working_folder = g.folder;
  game_session().archinym = g.archinym;
  set_tmpdir_path(g.tmp);
  std::copy(g.gen.begin(), g.gen.end(), gen().items().begin());
}

// The party of a new game placed at the start and map 0 entered.
inline void start_new_game() {
  place_party_at_start();
  load_hero_and_item_tag_tables();
  for (std::int32_t slot = 0; slot < kActivePartySlots && slot <= gen()[35]; slot++)
    addhero(slot == 0 ? gen()[206] : slot, slot, -1, false, false);
  enter_map(false, false);
}

constexpr std::int32_t kTile = 20;

// The arrow keys as the tick sets the leader's step: the distance still to
// go, with its sign against the direction, and the facing. Nothing while
// the leader is between tiles.
inline void press(std::int32_t arrow) {
  HeroMotion& leader = hero_motion()[0];
  if (leader.xgo != 0 || leader.ygo != 0) return;
  static constexpr std::int32_t kGo[4][3] = {{0, kTile, 0}, {-kTile, 0, 1}, {0, -kTile, 2}, {kTile, 0, 3}};
  leader.xgo = kGo[arrow][0];
  leader.ygo = kGo[arrow][1];
  cats()[0].dir = kGo[arrow][2];
}

}  // namespace fuzzworld
