// The fixture of the game-data tests: every floor through the game data at
// its start, a fresh working folder holding a game whose archinym is "t",
// and a message sink (header only: every test file is its own program).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "gamedata/gamefolder.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/gfx_test_util.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "storage/storage_state.h"

namespace gdtest {

inline void reset_through_gamedata() {
  reset_gamedata_state();
  gfxtest::reset_through_graphics();
  reset_storage_state();
}

struct GameScope {
  GameScope() {
    reset_through_gamedata();
    game_session().working_folder = dir.path();
    game_session().archinym = "t";
    game_session().game_source_path = dir.file("t.rpgdir");
    tmp.reset(new testkit::TempDir);
    set_tmpdir_path(tmp->path() + "/");
  }
  ~GameScope() { reset_through_gamedata(); }
  std::string file(const std::string& name) const { return dir.file(name); }
  testkit::TempDir dir;
  // The run's temporary folder.
  std::unique_ptr<testkit::TempDir> tmp;
  testkit::MessageSinkScope sink;
};

// Little-endian 16-bit words.
inline testkit::Bytes words(const std::vector<int>& values) {
  testkit::Bytes b;
  for (int v : values) testkit::put_le16(b, std::uint16_t(v));
  return b;
}

// Messages whose text contains needle.
inline int count_containing(const testkit::MessageSinkScope& sink, const std::string& needle) {
  int n = 0;
  for (const auto& m : sink.messages()) n += m.text.find(needle) != std::string::npos;
  return n;
}

// The builder's options for the game of one map and two heroes that tests
// reading map or hero content were written against.
inline const std::vector<std::string> kOneMapTwoHeroes = {"--maps", "1", "--heroes", "2"};

// Builds the test game with testgame.py into folder and points the session
// at it (gen loaded, caches cleared). The builder's output on failure.
inline std::string build_and_open_game(const std::string& folder, std::vector<std::string> options = {}) {
  std::vector<std::string> argv = {"python3", testkit::test_source_dir() + "/gamedata/testgame.py", "build",
                                   folder, folder + ".rpg"};
  argv.insert(argv.end(), options.begin(), options.end());
  testkit::ToolResult r = testkit::run_tool(argv);
  if (r.status != 0) return r.out.empty() ? "builder failed" : r.out;
  game_session().working_folder = folder;
  game_session().archinym = read_archinym(folder);
  clear_binsize_cache();
  clear_fixbits_cache();
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  return "";
}

}  // namespace gdtest
