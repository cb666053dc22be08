// One game record of each kind the battle and text code read (.say, .itm,
// .dt6 with attack.bin, .dt1, .for, .efs, .sho with .stf) on arbitrary
// bytes, with the record size, fix bits, element count and highest record
// numbers taken from the input. The input starts with a kind byte, a 16-bit
// record size, four fix-bit bytes, an element-count byte and six 16-bit gen
// words; the rest is the record file. Loaded values must lie in their
// documented ranges, a saved text box, item or enemy must load back to what
// was saved (the fields whose ranges do not hang on the gen words), and no
// read may leave its buffer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/filesys.h"
#include "fuzz_files.h"
#include "gamedata/attacks.h"
#include "gamedata/enemies.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/shops.h"
#include "gamedata/textbox.h"
#include "storage/reload.h"

namespace {

using fuzzfiles::check;

constexpr std::size_t kHeader = 1 + 2 + 4 + 1 + 12;

void textbox_case() {
  TextBox box;
  LoadTextBox(box, 1);
  // With no box numbers at all even box 0 is refused and the box stays
  // as it was.
  check(box.lines.size() == (gen()[39] >= 0 ? 8u : 0u));
  for (const std::string& line : box.lines) check(line.size() <= 38);
  const std::int32_t t = max_tag_number();
  check(box.instead_condition >= -t && box.instead_condition <= t);
  check(box.door >= 0 && box.door <= 99);
  check(box.load_slot >= -3 && box.load_slot <= 1000);
  check(box.choice_text[0].size() <= 15 && box.choice_text[1].size() <= 15);
  SaveTextBox(box, 1);
  TextBox back;
  LoadTextBox(back, 1);
  check(back.lines == box.lines && back.money_change == box.money_change &&
        back.choice_text[1] == box.choice_text[1] && back.has_choices == box.has_choices &&
        back.load_slot == box.load_slot);
}

void item_case() {
  std::vector<int> w(item_array_size(), 0);
  loaditemdata(w, 1);
  ItemSummary s;
  load_item_summary(s, 1);
  check(s.name.size() <= 8 && s.description.size() <= 36);
  std::vector<float> r;
  load_item_elementals(1, r);
  check(static_cast<int>(r.size()) == std::clamp(gen()[89], 0, kMaxElements));
  saveitemdata(w, 1);
  check(last_inventory_slot() <= 599);
}

void attack_case() {
  AttackData a;
  load_attack_data(a, 1);
  check(a.name.size() <= 10 && a.description.size() <= 38 && a.caption.size() <= 38);
  std::vector<int> w(attack_array_size(), 0);
  load_attack_record(w, 1);
  save_attack_record(w, 1);
  check(read_attack_name(1) == a.name);
}

void enemy_case() {
  EnemyDefinition e;
  load_enemy(e, 1, false);
  check(e.name.size() <= 16);
  save_enemy(e, 1, false);
  EnemyDefinition back;
  load_enemy(back, 1, false);
  check(back.name == e.name && back.stats == e.stats && back.values_l == e.values_l);
  WRITEENEMYNAME(1, "x");
}

void formation_case() {
  Formation f;
  LoadFormation(f, game_lump("for"), 1);
  check(f.background_frames >= 1);
  save_formation_record(f, game_lump("for"), 1);
  FormationSet set;
  LOADFORMATIONSET(set, 2);
}

void shop_case() {
  RELOAD::DocPtr doc(RELOAD::CreateDocument());
  RELOAD::ReloadNode* root = RELOAD::CREATENODE(doc.get(), "stuff_list");
  RELOAD::SETROOTNODE(doc.get(), root);
  load_shop_stuff(0, root);
  check(RELOAD::ChildNodeCount(root) <= 50);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  static bool made = [&] {
    makedir(dir.file("tmp"));
    return true;
  }();
  (void)made;
  static const char* const kLumps[] = {"f.say", "f.itm", "f.dt6", "f.dt1", "f.for", "f.stf"};
  static const int kKinds[] = {binSAY, binITM, binATTACK, binDT1, -1, binSTF};
  const int which = data[0] % 6;
  game_session().working_folder = dir.file("").substr(0, dir.file("").size() - 1);
  game_session().archinym = "f";
  set_tmpdir_path(dir.file("tmp/"));
  reset_record_caches();
  gen().redim(0, kGenWords - 1);
  for (int i = 0; i < kGenWords; i++) gen()[i] = 0;
  gen()[89] = data[7] % 70;
  const int gen_words[6] = {39, 82, 37, 100, 85, 35};
  for (int i = 0; i < 6; i++) gen()[gen_words[i]] = std::int16_t(data[8 + 2 * i] | data[9 + 2 * i] << 8);
  gen()[177] = data[3];  // the tag limit's bit among them

  // binsize.bin: every kind at its current size but the one under test.
  std::vector<std::uint8_t> binsize;
  for (int k = 0; k < kBinsizeKinds; k++) {
    int v = k == kKinds[which] ? std::int16_t(data[1] | data[2] << 8) : curbinsize(k);
    binsize.push_back(std::uint8_t(v));
    binsize.push_back(std::uint8_t(v >> 8));
  }
  dir.write(dir.file("binsize.bin"), binsize.data(), binsize.size());
  dir.write(dir.file("fixbits.bin"), data + 3, 4);
  const std::uint8_t* body = data + kHeader;
  const std::size_t n = size - kHeader;
  dir.write(dir.file(kLumps[which]), body, n);
  if (which == 2) dir.write(dir.file("attack.bin"), body, n);
  if (which == 4) dir.write(dir.file("f.efs"), body, n);
  if (which == 5) dir.write(dir.file("f.sho"), body, std::min<std::size_t>(n, 40));

  switch (which) {
    case 0: textbox_case(); break;
    case 1: item_case(); break;
    case 2: attack_case(); break;
    case 3: enemy_case(); break;
    case 4: formation_case(); break;
    default: shop_case(); break;
  }
  close_lazyclosed_files();
  return 0;
}
