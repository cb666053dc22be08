// What the game-data benchmarks share: a game built by the python test-game
// builder in a fresh temporary folder, best-of wall-clock timing, `cat` of
// some of its lumps as the peer, and the ratio line `make bench` collects.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "peer_tool.h"

namespace builtgame {

struct Game {
  std::string root;
  std::string folder;  // root + "/demo.rpgdir"
  double best_ours = std::numeric_limits<double>::infinity();
  double best_peer = std::numeric_limits<double>::infinity();
};

// Builds into $TMPDIR (or /tmp)/<prefix>.XXXXXX/demo.rpgdir.
inline bool build(Game& game, const std::string& prefix, const std::vector<std::string>& options) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return false;
  game.root = name.data();
  game.folder = game.root + "/demo.rpgdir";
  std::vector<std::string> args = {"python3", MVL_SOURCE_DIR "/tests/gamedata/testgame.py", "build", game.folder};
  args.insert(args.end(), options.begin(), options.end());
  return run_peer_tool(args);
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peer's loop: `cat` of the lumps to /dev/null.
inline void time_cat(benchmark::State& state, Game& game, const std::vector<std::string>& lumps) {
  std::vector<std::string> args = {"cat"};
  for (const std::string& lump : lumps) args.push_back(game.folder + "/" + lump);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!run_peer_tool(args)) {
      state.SkipWithError("cat did not run");
      break;
    }
    game.best_peer = std::min(game.best_peer, seconds_since(start));
  }
}

// Removes the folder and prints "ratio <name> <x>" when both sides ran.
inline void finish(const Game& game, const char* name) {
  std::error_code ec;
  std::filesystem::remove_all(game.root, ec);
  if (game.best_ours < std::numeric_limits<double>::infinity() &&
      game.best_peer < std::numeric_limits<double>::infinity()) {
    std::printf("ratio %s %.3f"
        "  (best of the runs; peer a whole process, ours in-process)\n", name, game.best_ours / game.best_peer);
  }
}

}  // namespace builtgame
