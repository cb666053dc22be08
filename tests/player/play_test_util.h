// The player program as a whole process on a game the test-game builder
// writes, in a folder of the test's own: T/tmp is its TMPDIR, T/config its
// XDG_CONFIG_HOME and T/home its HOME, so that a run touches nothing outside
// T. Every run has a time limit; its standard output and error are kept in T.
// (Header only: every test file is its own program.)
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/temp_dir.h"
#include "os/process.h"

namespace playtest {

namespace fs = std::filesystem;

constexpr int kRunSeconds = 60;
// Statuses of a run that never gave one of its own.
constexpr int kKilled = 250;      // still running after kRunSeconds
constexpr int kNotStarted = 251;  // the program could not be started
constexpr int kChildFailed = 252;

inline std::string program() { return MVL_PLAYER_PROGRAM; }

// The files the player itself may leave in the folder it runs in (T): its log
// and the archive of the one before, the screenshot of an autotest stop, and
// the empty save folder it makes beside every game it opens.
inline bool is_run_file(const std::string& name) {
  const bool save_folder = name.size() > 6 && name.ends_with(".saves") && name.find('/') == std::string::npos;
  return save_folder || name == "g_debug.txt" || name == "g_debug_archive.txt" ||
         (name.rfind("checkpoint", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".bmp");
}

struct RunResult {
  int status = kNotStarted;
  std::string out, err;
  std::string all() const { return out + err; }
};

class PlayFolder {
 public:
  PlayFolder() {
    for (const char* sub : {"tmp", "config", "home"}) ::mkdir(file(sub).c_str(), 0700);
  }
  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::string rpg() const { return file("demo.rpg"); }
  std::string rpgdir() const { return file("demo.rpgdir"); }
  // The folder later runs start in, relative to T ("" is T itself); the
  // player's log is written there.
  void run_in(const std::string& sub) { run_in_ = sub; }
  std::string run_folder() const { return run_in_.empty() ? path() : file(run_in_); }

  // testgame.py build T/demo.rpgdir T/demo.rpg [options]; "" or the builder's complaint.
  std::string build(const std::vector<std::string>& options = {}) const {
    std::vector<std::string> argv = {"python3", testkit::test_source_dir() + "/gamedata/testgame.py", "build",
                                     rpgdir(), rpg()};
    argv.insert(argv.end(), options.begin(), options.end());
    testkit::ToolResult r = testkit::run_tool(argv);
    return r.status == 0 ? "" : "testgame.py build failed (" + std::to_string(r.status) + "): " + r.out;
  }

  // mvlkeys.py write T/name RECORD...; the path.
  std::string keys(const std::string& name, const std::vector<std::string>& records) const {
    std::vector<std::string> argv = {"python3", testkit::test_source_dir() + "/graphics/mvlkeys.py", "write",
                                     file(name)};
    argv.insert(argv.end(), records.begin(), records.end());
    EXPECT_EQ(testkit::run_tool(argv).status, 0) << "mvlkeys.py write";
    return file(name);
  }

  // Runs the program with these arguments, cwd run_folder(), under the
  // time limit (the process is killed after it). `during` runs beside it,
  // after the start and before the wait, in the child that waits (it
  // shares nothing with the test: what it sees it writes into T). Without
  // `keep_display` the run sees no X or Wayland display, and its address
  // space is limited as a hostile file's is; with it, none (an OpenGL
  // driver reserves far more).
  RunResult run(const std::vector<std::string>& args, const std::string& exe = program(), bool keep_display = false,
                const std::function<void()>& during = {}) const {
    return run_watching(args, during ? std::function<void(pid_t)>([&during](pid_t) { during(); })
                                     : std::function<void(pid_t)>(), exe, keep_display);
  }
  // As run, `watch` given the program's process id.
  RunResult run_watching(const std::vector<std::string>& args, const std::function<void(pid_t)>& watch,
                         const std::string& exe = program(), bool keep_display = false) const {
    const std::string out = file("run.out"), err = file("run.err");
    testkit::LimitedRun child = testkit::run_limited(
        [&] {
          if (::chdir(run_folder().c_str()) != 0) return kChildFailed;
          ::setenv("TMPDIR", file("tmp").c_str(), 1);
          ::setenv("XDG_CONFIG_HOME", file("config").c_str(), 1);
          ::setenv("HOME", file("home").c_str(), 1);
          if (!keep_display) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
          }
          int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
          int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
          ProcessHandle* p = open_process_redirected(exe, args, o, e);
          if (!p) return kNotStarted;
          const auto start = std::chrono::steady_clock::now();
          if (watch) watch(p->pid);
          const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - start);
          int code = wait_or_kill_process(p, std::max<int>(1, kRunSeconds * 1000 - int(spent.count())));
          if (code == -2) return kKilled;
          if (code < 0) return kChildFailed;
          return code;
        },
        keep_display ? ~std::uint64_t(0) : testkit::kHostileAddressSpace, kRunSeconds + 15);
    RunResult r;
    r.status = child.returned ? child.code : kChildFailed;
    if (!child.returned) ADD_FAILURE() << "the run's own child ended badly: " << child.how;
    r.out = testkit::read_text(out);
    r.err = testkit::read_text(err);
    return r;
  }

  // Every file and folder under T, relative to it, but those of the
  // program's own temporary, settings and home folders and the run's outputs.
  std::set<std::string> listing() const {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path(), ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (ec) break;
      std::string rel = fs::relative(it->path(), path(), ec).string();
      const std::string top = rel.substr(0, rel.find('/'));
      if (top == "tmp" || top == "config" || top == "home" || top == "run.out" || top == "run.err") continue;
      out.insert(rel);
    }
    return out;
  }

  // sha1sum over every regular file of the games, in name order.
  std::string game_digests() const {
    std::vector<std::string> argv = {"sha1sum", rpg()};
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(rpgdir(), ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (!ec && it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    argv.insert(argv.end(), files.begin(), files.end());
    testkit::ToolResult r = testkit::run_tool(argv);
    return r.status == 0 ? r.out : "sha1sum failed";
  }

  bool empty(const std::string& name) const {
    std::error_code ec;
    return fs::is_directory(file(name), ec) && fs::is_empty(file(name), ec);
  }

 private:
  testkit::TempDir dir_;
  std::string run_in_;
};

// The builder's options plus the one that leaves the NPC instances off maps
// 0 and 1: the game the play-throughs from before NPCs were shown and moved
// walk, so that no NPC stands in their way, draws from the random
// generator or shows in their pictures.
inline std::vector<std::string> before_npcs(std::vector<std::string> options = {}) {
  options.push_back("--no-npcs");
  return options;
}

// The game before NPCs, plus the option that leaves the text box out of map
// 0's autorun script: the game as it was before its boxes and menus were
// played, for the play-throughs that walk the map or picture it.
inline std::vector<std::string> before_boxes(std::vector<std::string> options = {}) {
  options.push_back("--quiet-autorun");
  return before_npcs(options);
}

// The builder's options plus the one that leaves the Keeper off map 0: the
// game the play-throughs from before its party corner walk, along row 7
// and through the Keeper's tile.
inline std::vector<std::string> before_keeper(std::vector<std::string> options = {}) {
  options.push_back("--no-keeper");
  return options;
}

// "name = value" lines of a state dump; "global N" keys for the globals.
inline std::map<std::string, std::string> read_dump(const std::string& path) {
  std::map<std::string, std::string> out;
  const std::string text = testkit::read_text(path);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const std::size_t eq = line.find(" = ");
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 3);
    at = end + 1;
  }
  return out;
}

// A key held from input sample `from` for `ticks` samples.
struct Hold {
  int from, key, ticks;
};

// A recording's records ("TICK MS SC=STATE ..."): 7 on the first sample of
// a hold, 1 while held, 0 when let go; the last record on sample `end`.
inline std::vector<std::string> recording(const std::vector<Hold>& holds, int end) {
  std::map<int, std::map<int, int>> at;
  for (const Hold& h : holds) {
    at[h.from][h.key] = 7;
    if (h.ticks > 1) at[h.from + 1][h.key] = 1;
    at[h.from + h.ticks][h.key] = 0;
  }
  at[end];
  std::vector<std::string> out;
  for (const auto& [tick, keys] : at) {
    std::string r = std::to_string(tick) + " 16";
    for (const auto& [key, state] : keys) r += " " + std::to_string(key) + "=" + std::to_string(state);
    out.push_back(r);
  }
  return out;
}

}  // namespace playtest
