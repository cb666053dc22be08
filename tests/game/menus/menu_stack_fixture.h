// The fixture of the menu stack's tests: the world's floor installed over
// the scripted input devices, and a game whose two menu files hold the
// menus a test writes (header only: every test file is its own program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_stack.h"
#include "game/world_test_util.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/input_fixture.h"
#include "kit/fixtures.h"
#include "slices/planks.h"

namespace stacktest {

constexpr std::int32_t kScUp = 72, kScDown = 80, kScLeft = 75, kScRight = 77, kScEnter = 28, kScEsc = 1;

struct ItemSpec {
  std::string caption;
  std::int32_t type = 0, subtype = 0;
  std::int32_t tag1 = 0;
  std::int32_t bits = 0;  // bit 0 hide if disabled, 1 close, 2 skip the on-close script
};

struct MenuSpec {
  std::int32_t bits = 0;  // the eleven menu bits
  std::int32_t esc_menu = 0;
  std::int32_t on_close = 0;
  std::vector<ItemSpec> items;
};

inline void put_word(testkit::Bytes& b, std::size_t at, std::int32_t value) {
  b[at] = std::uint8_t(value & 0xFF);
  b[at + 1] = std::uint8_t(value >> 8 & 0xFF);
}

class MenuStackTest : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    testkit::Bytes sizes;
    for (std::int32_t kind = 0; kind < kBinsizeKinds; kind++) testkit::put_le16(sizes, std::uint16_t(curbinsize(kind)));
    ASSERT_TRUE(testkit::write_file(world.file("binsize.bin"), sizes));
    clear_binsize_cache();
    install_game_hooks();
  }
  void TearDown() override {
    reset_game_floor_state();
    InputTest::TearDown();
  }

  // Menu records 0..n-1 with their items, in the layout of the two files.
  void write_menus(const std::vector<MenuSpec>& menus) {
    constexpr std::size_t kMenuBytes = 56, kItemBytes = 68;
    testkit::Bytes mb(menus.size() * kMenuBytes, 0), ib;
    for (std::size_t r = 0; r < menus.size(); ++r) {
      const MenuSpec& m = menus[r];
      put_word(mb, r * kMenuBytes + 2 * 14, m.bits);
      put_word(mb, r * kMenuBytes + 2 * 23, m.on_close);
      put_word(mb, r * kMenuBytes + 2 * 24, m.esc_menu);
      for (std::size_t i = 0; i < m.items.size(); ++i) {
        const ItemSpec& it = m.items[i];
        const std::size_t at = ib.size();
        ib.resize(at + kItemBytes, 0);
        put_word(ib, at, std::int32_t(r) + 1);
        put_word(ib, at + 2, std::int32_t(it.caption.size()));
        for (std::size_t c = 0; c < it.caption.size(); ++c) ib[at + 4 + c] = std::uint8_t(it.caption[c]);
        put_word(ib, at + 2 * 21, std::int32_t(i));
        put_word(ib, at + 2 * 22, it.type);
        put_word(ib, at + 2 * 23, it.subtype);
        put_word(ib, at + 2 * 24, it.tag1);
        put_word(ib, at + 2 * 28, it.bits);
      }
    }
    ASSERT_TRUE(testkit::write_file(world.file("menus.bin"), mb));
    ASSERT_TRUE(testkit::write_file(world.file("menuitem.bin"), ib));
    gen()[80] = std::int32_t(menus.size()) - 1;
    gen()[81] = std::int32_t(ib.size() / kItemBytes) - 1;
    dim_remembered_menu_pts(gen()[80]);
  }

  // A menu built in code on top, named name, one caption item a letter of
  // captions; it stands for a menu of record.
  static std::int32_t open_built(const std::string& name, const std::string& captions = "", std::int32_t record = -1) {
    const std::int32_t handle = add_menu(-1);
    MenuDef& menu = menu_at(topmenu());
    menu.name = name;
    menu.record = record;
    for (char c : captions) append_menu_item(menu, std::string(1, c));
    init_menu_state_for_menu(menu_state_at(topmenu()), &menu);
    return handle;
  }
  // The open menus' names from slot 0 up, the active one marked with "*".
  static std::string stack() {
    std::string out;
    for (std::int32_t slot = 0; slot <= topmenu(); ++slot) {
      if (!out.empty()) out += " ";
      out += menu_at(slot).name + (menu_state_at(slot).active ? "*" : "");
    }
    return out;
  }
  static std::vector<std::string> shown(std::int32_t slot) {
    std::vector<std::string> out;
    for (const MenuDefItem* item : menu_at(slot).items) out.push_back(item->caption);
    return out;
  }
  // One tick of input with sc pressed, then released.
  void press_once(std::int32_t sc) {
    press(sc);
    tick();
    release(sc);
  }

  worldtest::WorldScope world;
};

}  // namespace stacktest
