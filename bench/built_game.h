// What the game-data benchmarks share: a game built by the python test-game
// builder in a fresh temporary folder, `cat` of some of its files as the
// peer, and the main of a program that plays the game.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "peer_tool.h"
#include "ratio_reporter.h"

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

// The peer's loop: `cat` of the files to /dev/null.
inline void time_cat_files(benchmark::State& state, const std::vector<std::string>& files) {
  std::vector<std::string> args = {"cat"};
  args.insert(args.end(), files.begin(), files.end());
  for (auto _ : state)
    if (!run_peer_tool(args)) {
      state.SkipWithError("cat did not run");
      break;
    }
}

// The same for lumps of the game.
inline void time_cat(benchmark::State& state, const Game& game, const std::vector<std::string>& lumps) {
  std::vector<std::string> files;
  for (const std::string& lump : lumps) files.push_back(game.folder + "/" + lump);
  time_cat_files(state, files);
}

inline void remove(const Game& game) {
  std::error_code ec;
  std::filesystem::remove_all(game.root, ec);
}

// The main of a benchmark program that plays a built game: the game built
// with the options, `start` run on it (false: it did not start as the
// pairs need, and `unstarted` says how), the pairs timed, `stop` run, the
// game removed.
inline int run_pairs_on_game(int argc, char** argv, Game& game, const std::string& program,
                             const std::vector<std::string>& options, bool (*start)(), const char* unstarted,
                             void (*stop)()) {
  int status = 1;
  if (!build(game, program, options))
    std::fprintf(stderr, "%s: couldn't build the test game\n", program.c_str());
  else if (!start())
    std::fprintf(stderr, "%s: %s\n", program.c_str(), unstarted);
  else {
    run_ratio_benchmarks(argc, argv);
    stop();
    status = 0;
  }
  remove(game);
  return status;
}

}  // namespace builtgame
