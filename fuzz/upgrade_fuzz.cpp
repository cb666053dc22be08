// The upgrade of a built game whose general words, record sizes, fix bits
// and one record lump (or the journal or start-version record that a run
// cut short leaves) come from the input. The game is built once with the
// test-game builder; each input works on a fresh copy, behind an open
// filter that refuses, and stops the run on, any write outside the copy.
// Input: a lump byte, a count k of general words, k pairs of 16-bit word
// number and value, 26 bytes of binsize.bin, 4 of fixbits.bin, then the
// lump.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "fuzz_files.h"
#include "gamedata/gamefolder.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"

namespace {

namespace fs = std::filesystem;
using fuzzfiles::check;

const char* const kLumps[] = {"u.say", "u.dt1", "u.dt6", "u.for", "u.itm", "attack.bin", "u.pal", "u.map",
                              "u.d00", "u.n00", "u.l00", "u.t00", "songdata.bin", "defpal0.bin", "u.dor",
                              "u.sng", "upgrade_commit.txt", "upgrade_start_version.txt"};
constexpr std::size_t kLumpCount = sizeof kLumps / sizeof kLumps[0];

std::string g_copy;

// Everything the upgrade changes must lie in the copy.
FilterVerdict inside_copy(const std::string& name, bool opening_for_writing, bool) {
  if (!opening_for_writing) return DONT_HOOK;
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(name), ec);
  std::string s = p.string();
  check(!ec && s.compare(0, g_copy.size() + 1, g_copy + "/") == 0);
  return DONT_HOOK;
}

const std::string& base_game() {
  static std::string base = [] {
    std::string dir = fuzzfiles::folder().file("base");
    std::string builder = std::string(MVL_SOURCE_DIR) + "/tests/gamedata/testgame.py";
    std::string command = "python3 '" + builder + "' build '" + dir + "' --archinym u --version 4 --binsize legacy "
                          "--old-pal used --dor --fixbits none >/dev/null 2>&1";
    check(std::system(command.c_str()) == 0);
    return dir;
  }();
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string& base = base_game();
  std::size_t k = data[1];
  std::size_t header = 2 + 4 * k + 26 + 4;
  if (size < header) return 0;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  g_copy = fs::weakly_canonical(dir.file("copy")).string();
  close_lazyclosed_files();
  fs::remove_all(g_copy);
  fs::copy(base, g_copy);

  reset_gamedata_state();
  game_session().working_folder = g_copy;
  game_session().archinym = "u";
  set_tmpdir_path(dir.file("tmp/"));
  makedir(dir.file("tmp"));
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  for (std::size_t i = 0; i < k; i++) {
    const std::uint8_t* p = data + 2 + 4 * i;
    std::int32_t word = (p[0] | p[1] << 8) % kGenWords;
    gen()[word] = std::int16_t(p[2] | p[3] << 8);
  }
  const std::uint8_t* rest = data + 2 + 4 * k;
  dir.write(g_copy + "/binsize.bin", rest, 26);
  dir.write(g_copy + "/fixbits.bin", rest + 26, 4);
  dir.write(g_copy + "/" + kLumps[data[0] % kLumpCount], data + header, size - header);
  clear_binsize_cache();
  clear_fixbits_cache();

  set_OPEN_hook(inside_copy, true, true);
  upgrade(false);
  reset_file_layer();
  return 0;
}
