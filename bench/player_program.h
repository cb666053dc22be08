// What the benchmarks of the whole player share: a game built by the
// test-game builder (as a folder and an archive) in a temporary folder that
// is also the player's TMPDIR, XDG_CONFIG_HOME and HOME, a headless run of
// the program named by the including benchmark, and its state dump.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "built_game.h"
#include "peer_tool.h"

namespace playerbench {

struct Game {
  std::string root;
  std::string folder;  // root/demo.rpgdir
  std::string rpg;     // root/demo.rpg, the same lumps archived
  std::string dump;    // root/dump.txt
};

// Builds into $TMPDIR (or /tmp)/<prefix>.XXXXXX and points the player's
// folders into it for every run that follows.
inline bool build(Game& game, const std::string& prefix, const std::vector<std::string>& options) {
  if (!builtgame::make_root(game.root, prefix)) return false;
  game.folder = game.root + "/demo.rpgdir";
  game.rpg = game.root + "/demo.rpg";
  game.dump = game.root + "/dump.txt";
  std::vector<std::string> args = {"python3", MVL_SOURCE_DIR "/tests/gamedata/testgame.py", "build", game.folder,
                                   game.rpg};
  args.insert(args.end(), options.begin(), options.end());
  if (!spawn_and_wait("python3", args)) return false;
  for (const char* sub : {"tmp", "config", "home"}) ::mkdir((game.root + "/" + sub).c_str(), 0700);
  ::setenv("TMPDIR", (game.root + "/tmp").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (game.root + "/config").c_str(), 1);
  ::setenv("HOME", (game.root + "/home").c_str(), 1);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  return true;
}

inline void remove(const Game& game) {
  std::error_code ec;
  std::filesystem::remove_all(game.root, ec);
}

inline std::map<std::string, std::string> read_dump(const std::string& path) {
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find(" = ");
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return out;
}

// The player, headless, on the game with these arguments before it; its
// state dump (empty when it failed or wrote none). Counted as our process.
inline std::map<std::string, std::string> play(const Game& game, std::vector<std::string> args) {
  std::remove(game.dump.c_str());
  args.insert(args.begin(), {MVL_PLAYER_PROGRAM, "-headless"});
  args.insert(args.end(), {"-statedump", game.dump, game.rpg});
  own_processes_started()++;
  if (!spawn_and_wait(MVL_PLAYER_PROGRAM, args)) return {};
  return read_dump(game.dump);
}

}  // namespace playerbench
