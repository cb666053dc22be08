// The fixture of the vehicle tests: a 20 by 15 map, four heroes on (5, 5)
// at speed 4, the world's hooks installed over the scripted input devices,
// NPC instances with walkabouts under a root of the test's own, and a
// vehicle lump written from plain fields (header only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_floor.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_stack_fixture.h"
#include "game/party/move_test_util.h"
#include "game/party/party_movement.h"
#include "game/vehicle_bits.h"
#include "game/vehicles/vehicles.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/input_fixture.h"
#include "kit/fixtures.h"
#include "script/fibres.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"

namespace vehtest {

struct VehDef {
  std::string name = "Boat";
  std::int32_t speed = 3, bits = 0, battles = -1, use = 0, menu = -1, tag = 25;
  std::int32_t on_mount = 0, on_dismount = 0;
  std::int32_t override_walls = 0, blocked_by = 0, mount_from = 0, dismount_to = 0, elevation = 10;
  std::int32_t name_length = -1;  // the length byte, when not the name's
};

// The 80 bytes of one record: the length in word 0's low byte, the name's
// characters from byte 1.
inline testkit::Bytes vehicle_record(const VehDef& d) {
  testkit::Bytes b(80, 0);
  b[0] = std::uint8_t(d.name_length >= 0 ? d.name_length : std::int32_t(d.name.size()));
  for (std::size_t i = 0; i < d.name.size() && i < 15; ++i) b[1 + i] = std::uint8_t(d.name[i]);
  auto put = [&b](std::size_t word, std::int32_t v) {
    b[word * 2] = std::uint8_t(v & 0xFF);
    b[word * 2 + 1] = std::uint8_t((v >> 8) & 0xFF);
  };
  put(8, d.speed);
  put(9, d.bits);
  put(11, d.battles);
  put(12, d.use);
  put(13, d.menu);
  put(14, d.tag);
  put(15, d.on_mount);
  put(16, d.on_dismount);
  put(17, d.override_walls);
  put(18, d.blocked_by);
  put(19, d.mount_from);
  put(20, d.dismount_to);
  put(21, d.elevation);
  return b;
}

class RideTest : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    testkit::Bytes sizes;
    for (std::int32_t kind = 0; kind < kBinsizeKinds; kind++) testkit::put_le16(sizes, std::uint16_t(curbinsize(kind)));
    ASSERT_TRUE(testkit::write_file(map.file("binsize.bin"), sizes));
    clear_binsize_cache();
    install_game_hooks();
    GameLoopHooks h = game_loop_hooks();
    h.show_textbox = [](std::int32_t box) { boxes().push_back(box); };
    h.play_sound_effect = [](std::int32_t sfx) { sounds().push_back(sfx); };
    set_game_loop_hooks(h);
    boxes().clear();
    sounds().clear();
    for (std::int32_t slot = 0; slot < 4; ++slot) {
      party()[slot].id = slot;
      hero_motion()[slot].slot = slot;
      hero_motion()[slot].speed = 4;
    }
    npc_pools()[0] = NPCDefinitionPool(3);
    map.place_leader(5, 5, 1);
    root = NewSliceByType(slContainer, nullptr, 0);
  }
  void TearDown() override {
    for (Slice*& sl : npc_walkabouts()) sl = nullptr;
    DeleteSlice(root);
    reset_game_floor_state();
    InputTest::TearDown();
  }
  static std::vector<std::int32_t>& boxes() {
    static std::vector<std::int32_t> b;
    return b;
  }
  static std::vector<std::int32_t>& sounds() {
    static std::vector<std::int32_t> s;
    return s;
  }
  void write_vehicles(const std::vector<VehDef>& defs) {
    testkit::Bytes all;
    for (const VehDef& d : defs) {
      const testkit::Bytes r = vehicle_record(d);
      all.insert(all.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(testkit::write_file(game_lump("veh"), all));
  }
  // NPC instance i of definition def (0-based) on tile (x, y), with a
  // walkabout.
  void place_npc(std::int32_t i, std::int32_t x, std::int32_t y, std::int32_t def = 0) {
    NPCInstance& npc = npc_instances()[std::size_t(i)];
    npc = NPCInstance{};
    npc.x = x * 20;
    npc.y = y * 20;
    npc.id = def + 1;
    npc_walkabouts()[std::size_t(i)] = create_walkabout_container(root);
  }
  static bool has_shadow(std::int32_t i) {
    return LookupSlice(lookup::walkabout_shadow, npc_walkabouts()[std::size_t(i)]) != nullptr;
  }
  // The play loop's order: the vehicle, then the party's walk.
  static void tick(std::int32_t n = 1) {
    for (std::int32_t i = 0; i < n; ++i) {
      update_vehicle();
      update_heroes_and_steps(0);
    }
  }
  // Ticks until the vehicle is no longer mounting, at most n; the count.
  static std::int32_t board(std::int32_t n = 40) {
    std::int32_t t = 0;
    while (vehicle_state().mounting && t < n) {
      tick();
      ++t;
    }
    return t;
  }
  static std::vector<std::int32_t> heights() {
    std::vector<std::int32_t> z;
    for (std::int32_t rank = 0; rank < 4; ++rank) z.push_back(trail_z_ref(rank));
    return z;
  }
  static std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < queued_fibre_count(); ++i)
      out.push_back(std::to_string(queued_fibre(i).id) + " " + queued_fibre(i).trigger_type);
    return out;
  }
  // One tick of input with the menu control newly pressed, then the
  // vehicle's tick.
  // A tick of the vehicle with the key of scancode pressed anew.
  void key_tick(std::int32_t scancode) {
    press(scancode);
    InputTest::tick();
    update_vehicle();
    release(scancode);
    InputTest::tick();
  }
  void menu_key_tick() { key_tick(stacktest::kScEsc); }

  movetest::MapScope map;
  Slice* root = nullptr;
};

}  // namespace vehtest
