// What the game-data benchmarks share: a game built by the python test-game
// builder in a fresh temporary folder, and `cat` of some of its lumps as the
// peer.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "peer_tool.h"

namespace builtgame {

struct Game {
  std::string root;
  std::string folder;  // root + "/demo.rpgdir"
};

// Makes a new folder $TMPDIR (or /tmp)/<prefix>.XXXXXX as root.
inline bool make_root(std::string& root, const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return false;
  root = name.data();
  return true;
}

// Builds into $TMPDIR (or /tmp)/<prefix>.XXXXXX/demo.rpgdir.
inline bool build(Game& game, const std::string& prefix, const std::vector<std::string>& options) {
  if (!make_root(game.root, prefix)) return false;
  game.folder = game.root + "/demo.rpgdir";
  std::vector<std::string> args = {"python3", MVL_SOURCE_DIR "/tests/gamedata/testgame.py", "build", game.folder};
  args.insert(args.end(), options.begin(), options.end());
  return run_peer_tool(args);
}

// The peer's loop: `cat` of the lumps to /dev/null.
inline void time_cat(benchmark::State& state, const Game& game, const std::vector<std::string>& lumps) {
  std::vector<std::string> args = {"cat"};
  for (const std::string& lump : lumps) args.push_back(game.folder + "/" + lump);
  for (auto _ : state)
    if (!run_peer_tool(args)) {
      state.SkipWithError("cat did not run");
      break;
    }
}

inline void remove(const Game& game) {
  std::error_code ec;
  std::filesystem::remove_all(game.root, ec);
}

}  // namespace builtgame
