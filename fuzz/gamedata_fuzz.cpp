// A game's bookkeeping lumps on arbitrary bytes, through the load-time
// checks, the script-name tables and the UI colours. The input starts with
// six 16-bit lengths; the pieces that follow, cut short by the input's end,
// become binsize.bin, fixbits.bin, the script header (lumped into the .qsp
// archive), lookup1.bin, general.reld and uicolors.bin. Byte 12 and 13 are
// the format version and the highest master palette. The sizes and bits
// read must be the files' own, the checks must leave at most 64 elements,
// the trigger table must hold one entry per whole record with names of at
// most 38 characters, and the UI colours of every palette number around the
// game's must load.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/filesys.h"
#include "fuzz_files.h"
#include "gamedata/gamefolder.h"
#include "gamedata/general.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/uicolors_io.h"

namespace {

using fuzzfiles::check;
using Bytes = std::vector<std::uint8_t>;

constexpr int kPieces = 6;
const char* const kNames[kPieces] = {"binsize.bin", "fixbits.bin", "qs", "lookup1.bin", "general.reld",
                                     "uicolors.bin"};

Bytes lumped(const Bytes& header) {
  Bytes b = {'q', 's', 0};
  std::uint32_t n = std::uint32_t(header.size());
  b.push_back(std::uint8_t(n >> 16));
  b.push_back(std::uint8_t(n >> 24));
  b.push_back(std::uint8_t(n));
  b.push_back(std::uint8_t(n >> 8));
  b.insert(b.end(), header.begin(), header.end());
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 * kPieces + 2) return 0;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  static bool made = [&] {
    makedir(dir.file("tmp"));
    return true;
  }();
  (void)made;
  std::array<Bytes, kPieces> pieces;
  std::size_t at = 2 * kPieces + 2;
  for (int i = 0; i < kPieces; i++) {
    std::size_t want = data[2 * i] | data[2 * i + 1] << 8;
    std::size_t n = std::min(want, size - at);
    pieces[std::size_t(i)].assign(data + at, data + at + n);
    at += n;
  }
  for (int i = 0; i < kPieces; i++) {
    std::string path = dir.file(kNames[i]);
    if (i == 2) {
      Bytes archive = lumped(pieces[2]);
      dir.write(dir.file("f.qsp"), archive.data(), archive.size());
    } else {
      dir.write(path, pieces[std::size_t(i)].data(), pieces[std::size_t(i)].size());
    }
  }

  game_session().working_folder = dir.file("").substr(0, dir.file("").size() - 1);
  game_session().archinym = "f";
  game_session().game_source_path = dir.file("f.rpg");
  set_tmpdir_path(dir.file("tmp/"));
  gen().redim(0, kGenWords - 1);
  gen()[95] = data[12];
  gen()[79] = data[13] % 8;
  gen()[89] = data[12] * 3;
  reset_record_caches();
  reset_compatibility_state();
  close_general_reld();

  check_game_compatibility();
  check(gen()[89] <= 64);

  const Bytes& binsize = pieces[0];
  for (int k = 0; k < kBinsizeKinds; k++) {
    std::size_t b = 2 * std::size_t(k);
    std::int32_t want = b + 2 <= binsize.size() ? std::int16_t(binsize[b] | binsize[b + 1] << 8) : legacy_binsize(k);
    check(GETBINSIZE(k) == want);
    check(record_last_word(k) >= curbinsize(k) / 2 - 1);
  }
  const Bytes& fixbits = pieces[1];
  for (int bit = 0; bit < 8 * int(fixbits.size()) + 9; bit++) {
    bool want = std::size_t(bit / 8) < fixbits.size() && (fixbits[std::size_t(bit / 8)] >> (bit % 8) & 1);
    check(GETFIXBIT(bit) == want);
  }

  load_script_names();
  check(trigger_table().size() == pieces[3].size() / 40);
  check(script_names().size() == trigger_table().size());
  for (const ScriptName& t : trigger_table()) check(t.name.size() <= 38);

  std::array<RGBcolor, 256> pal{};
  for (int i = 0; i < 256; i++) pal[std::size_t(i)] = RGBcolor{std::uint8_t(i), std::uint8_t(3 * i), std::uint8_t(7 * i), 255};
  std::array<std::int32_t, kUiColourCount> ui{};
  std::array<BoxStyle, kBoxStyleCount> box{};
  for (int p = -1; p <= gen()[79] + 1; p++) LoadUIColors(ui, box, p, pal.data());

  close_general_reld();
  close_lazyclosed_files();
  return 0;
}
