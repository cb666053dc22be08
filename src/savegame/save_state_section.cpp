// The save document's `state` section: the map, the caterpillar, the
// camera, money, play time and the caps.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/xypair.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/party/trail.h"
#include "gamedata/maplumps.h"
#include "gamedata/session.h"
#include "savegame/save_document.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// Passed with each report of an unexpected or missing node, from the helpers too, so that all of
// them name the one entry point.
constexpr const char* kStateReader = "gamestate_state_from_reload";

// Positions in gen(). Values that lie in a row are reached by an offset from the first: camera
// mode is word 45 and its arguments 46 to 49, play time is 51 to 54.
constexpr std::int32_t kLastMapWord = 0;
constexpr std::int32_t kCameraModeWord = 45;  // then its four arguments
constexpr std::int32_t kPlaytimeWord = 51;    // days, hours, minutes, seconds
constexpr std::int32_t kTextboxBackdropWord = 58;
constexpr std::int32_t kDamageCapWord = 63;
constexpr std::int32_t kStatCapWord = 65;  // one a stat
constexpr std::int32_t kLevelCapWord = 87;
constexpr std::int32_t kMaxLevelWord = 191;
constexpr std::int32_t kOffsetPixels = 20;  // a save offset counts tiles

// The working copy's own general data, for the caps that differ from it.
// False when it can't be read: bload_into_array would end the program, and
// the caps are then simply written.
bool load_stored_gen(std::array<std::int32_t, kGenWords>& stored) {
  const std::string path = game_lump("gen");
  bool readable = false;
  int fnum = 0;
  if (fileisreadable(path) && OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) == 0) {
    OpenedFile held(fnum);
    std::uint8_t header[7] = {};
    // A file shorter than the 7 header bytes, or one that doesn't begin with 0xFD, is turned away
    // here before bload_into_array gets to see it.
    readable = file_read(fnum, header, sizeof header) == sizeof header && header[0] == 0xFD;
  }
  if (!readable) {
    debug_at_errlvl(ErrorLevel::DebugLine, ".gen unreadable");
    return false;
  }
  bload_into_array(path, stored, ".gen unreadable");
  return true;
}

void write_caterpillar(ReloadNode* state, XYPair offset) {
  ReloadNode* cat = SetChildNull(state, "caterpillar");
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) {
    const TrailPoint& p = hero_trail_pos(rank);
    ReloadNode* hero = AppendChildInteger(cat, "hero", rank);
    // Positions are saved without the map's offset, and the reader adds the offset the map has by
    // then. With x 100 and offset 3 the file holds 40; if the map's offset is 5 on loading, x
    // becomes 140. The 64-bit arithmetic keeps large offsets from overflowing.
    SetChildInteger(hero, "x", std::int64_t(p.x) - kOffsetPixels * std::int64_t(offset.x));
    SetChildInteger(hero, "y", std::int64_t(p.y) - kOffsetPixels * std::int64_t(offset.y));
    SetChildInteger(hero, "d", p.dir);
  }
}

void read_caterpillar_hero(ReloadNode* hero, XYPair offset) {
  const std::int64_t rank = NodeInteger(hero);
  // Read into locals first, because the index is checked only after the loop; a child that is
  // missing counts as 0.
  std::int32_t x = 0, y = 0, d = 0;
  for (ReloadNode* ch = FirstChildNode(hero); ch; ch = NextSiblingNode(ch)) {
    switch (save_name_code(ch)) {
      case SaveName::x: x = saved_int(ch); break;
      case SaveName::y: y = saved_int(ch); break;
      case SaveName::d: d = saved_int(ch); break;
      default: save_unexpected_node(335, kStateReader, "n:/", ch);
    }
  }
  // The index comes from the file and selects a trail entry, so anything outside the active party
  // is reported and dropped without touching the trail.
  if (rank < 0 || rank >= kActivePartySlots) {
    save_slot_error("invalid caterpillar hero index " + std::to_string(rank));
    return;
  }
  TrailPoint& p = hero_trail_pos(std::int32_t(rank));
  // The reverse of write_caterpillar, summed in 64 bits and then clamped, since both the saved
  // value and the offset may be large.
  p.x = saturate_int32(std::int64_t(x) + kOffsetPixels * std::int64_t(offset.x));
  p.y = saturate_int32(std::int64_t(y) + kOffsetPixels * std::int64_t(offset.y));
  p.dir = d;
}

void read_caterpillar(ReloadNode* cat, XYPair offset) {
  for (ReloadNode* ch = FirstChildNode(cat); ch; ch = NextSiblingNode(ch)) {
    // A rank that has no hero node keeps the trail position it had; nothing is reset for it.
    if (save_name_code(ch) == SaveName::hero) read_caterpillar_hero(ch, offset);
    else save_unexpected_node(340, kStateReader, "_ch1://", ch);
  }
}

// Camera x, y, then gen words 45-49; every value not in the node is 0.
void read_camera(ReloadNode* camera) {
  // Collected here and stored in one go at the end, so an absent child becomes 0 instead of
  // keeping the running game's value. The caller also passes null to clear everything, which
  // relies on FirstChildNode giving null for a null node.
  std::array<std::int32_t, 7> v{};
  for (ReloadNode* ch = FirstChildNode(camera); ch; ch = NextSiblingNode(ch)) {
    const SaveName code = save_name_code(ch);
    switch (code) {
      case SaveName::x: v[0] = saved_int(ch); break;
      case SaveName::y: v[1] = saved_int(ch); break;
      case SaveName::mode: v[2] = saved_int(ch); break;
      case SaveName::arg1:
      case SaveName::arg2:
      case SaveName::arg3:
      case SaveName::arg4:
        // Needs arg1 to arg4 to be consecutive in SaveName. For arg3 the index is 3 + 2 = 5, and
        // the loop at the end puts v[5] into gen word 48.
        v[std::size_t(3 + static_cast<std::int32_t>(code) - static_cast<std::int32_t>(SaveName::arg1))] = saved_int(ch);
        break;
      default: save_unexpected_node(352, kStateReader, "_ch1://", ch);
    }
  }
  play_state().camera_pos = XYPair{v[0], v[1]};
  for (std::int32_t i = 0; i < 5; ++i) gen()[kCameraModeWord + i] = v[std::size_t(2 + i)];
}

void read_playtime(ReloadNode* playtime) {
  std::array<std::int32_t, 4> v{};
  for (ReloadNode* ch = FirstChildNode(playtime); ch; ch = NextSiblingNode(ch)) {
    const SaveName code = save_name_code(ch);
    switch (code) {
      case SaveName::days:
      case SaveName::hours:
      case SaveName::minutes:
      case SaveName::seconds:
        // Needs days, hours, minutes and seconds to be consecutive in SaveName, in that order:
        // minutes gives index 2 and so gen word 53.
        v[std::size_t(static_cast<std::int32_t>(code) - static_cast<std::int32_t>(SaveName::days))] = saved_int(ch);
        break;
      default: save_unexpected_node(361, kStateReader, "_ch1://", ch);
    }
  }
  // All four words are written even for a null node, which is how a missing play time is set to
  // zero.
  for (std::int32_t i = 0; i < 4; ++i) gen()[kPlaytimeWord + i] = v[std::size_t(i)];
}

// The node's child of that name as an integer, 0 when it has none; other
// children are left to the document's other readers.
std::int32_t only_child_int(ReloadNode* node, SaveName name) {
  std::int32_t v = 0;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    // The loop doesn't stop at the first match, so of several children with this name the last one
    // counts.
    if (save_name_code(ch) == name) v = saved_int(ch);
  }
  return v;
}

void read_stat_caps(ReloadNode* stats) {
  for (ReloadNode* ch = FirstChildNode(stats); ch; ch = NextSiblingNode(ch)) {
    if (save_name_code(ch) != SaveName::stat) {
      save_unexpected_node(381, kStateReader, "_ch1://", ch);
      continue;
    }
    const std::int64_t i = NodeInteger(ch);
    // The index is used as an offset into gen(), so a bad one would overwrite an unrelated word;
    // it is reported and the remaining stats are still read.
    if (i < 0 || i >= kStatCount) {
      save_slot_error("invalid stat cap index " + std::to_string(i));
      continue;
    }
    // A stat node without a cap child sets that cap to 0, while a stat with no node at all keeps
    // the cap already in gen().
    gen()[kStatCapWord + std::int32_t(i)] = only_child_int(ch, SaveName::cap);
  }
}

// The saved map number, or 0 when it is missing or names no map.
std::int32_t read_current_map(ReloadNode* node) {
  ReloadNode* map = ChildByName(node, "current_map");
  if (!map) {
    save_slot_error("savegame:314, in gamestate_state_from_reload: Expected node node:/current_map missing");
    return 0;
  }
  const std::int32_t n = saved_int(map);
  // The last map's number is itself valid, hence the strict comparison. The limit comes from
  // gen(), so the game's general data must be in place before a save is read.
  if (n < 0 || n > gen()[kLastMapWord]) {
    debug_and_notify("This save file is corrupt: it is saved on nonexistent map " + std::to_string(n));
    return 0;
  }
  return n;
}

}  // namespace

void gamestate_state_to_reload(ReloadNode* root) {
  ReloadNode* state = SetChildNull(root, "state");
  if (!state) return;
  std::array<std::int32_t, kGenWords> stored{};
  // The stored copy is read once and serves both cap comparisons below; without it both caps are
  // written.
  const bool have_stored = load_stored_gen(stored);
  SetChildInteger(state, "current_map", current_map());
  // The offset has to be that of the map saved just above, because the reader looks it up again
  // from current_map.
  write_caterpillar(state, load_map_gmap_pair(current_map()));
  const PlayState& play = play_state();
  SetChildInteger(state, "random_battle_countdown", play.random_battle_countdown);
  ReloadNode* camera = SetChildNull(state, "camera");
  SetChildInteger(camera, "x", play.camera_pos.x);
  SetChildInteger(camera, "y", play.camera_pos.y);
  SetChildInteger(camera, "mode", gen()[kCameraModeWord]);
  for (std::int32_t i = 1; i <= 4; ++i)
    SetChildInteger(camera, "arg" + std::to_string(i), gen()[kCameraModeWord + i]);
  SetChildInteger(state, "gold", play.money);
  ReloadNode* playtime = SetChildNull(state, "playtime");
  const char* units[] = {"days", "hours", "minutes", "seconds"};
  for (std::int32_t i = 0; i < 4; ++i) SetChildInteger(playtime, units[i], gen()[kPlaytimeWord + i]);
  SetChildInteger(SetChildNull(state, "textbox"), "backdrop", gen()[kTextboxBackdropWord]);
  // Left out when it equals the game's own value, and the reader then leaves the word alone. A
  // save that never changed the cap thus follows a later change in the game's data.
  if (!have_stored || gen()[kDamageCapWord] != stored[kDamageCapWord])
    SetChildInteger(state, "damage_cap", gen()[kDamageCapWord]);
  if (!have_stored || gen()[kLevelCapWord] != stored[kLevelCapWord])
    SetChildInteger(state, "level_cap", gen()[kLevelCapWord]);
  ReloadNode* stats = SetChildNull(state, "stats");
  // The stat caps are written each time, with no comparison to the stored data, unlike the two
  // caps above.
  for (std::int32_t i = 0; i < kStatCount; ++i)
    SetChildInteger(AppendChildInteger(stats, "stat", i), "cap", gen()[kStatCapWord + i]);
}

void gamestate_state_from_reload(ReloadNode* node) {
  // The map comes before the loop because the caterpillar's positions need its offset, and the
  // children may stand in any order in the file.
  current_map() = read_current_map(node);
  const XYPair offset = load_map_gmap_pair(current_map());
  PlayState& play = play_state();
  // These record which children turned up, so that defaults and reports for the absent ones can
  // follow the loop. damage_cap has no flag, since its absence means that the current value stays.
  bool seen_caterpillar = false, seen_countdown = false, seen_camera = false, seen_gold = false;
  bool seen_playtime = false, seen_textbox = false, seen_level_cap = false, seen_stats = false;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    switch (save_name_code(ch)) {
      // Already read above; named here only so that it isn't reported as unexpected.
      case SaveName::current_map: break;
      case SaveName::caterpillar:
        seen_caterpillar = true;
        read_caterpillar(ch, offset);
        break;
      case SaveName::random_battle_countdown:
        seen_countdown = true;
        play.random_battle_countdown = saved_int(ch);
        break;
      case SaveName::camera:
        seen_camera = true;
        read_camera(ch);
        break;
      case SaveName::gold:
        seen_gold = true;
        play.money = saved_int(ch);
        break;
      case SaveName::playtime:
        seen_playtime = true;
        read_playtime(ch);
        break;
      case SaveName::textbox:
        seen_textbox = true;
        gen()[kTextboxBackdropWord] = only_child_int(ch, SaveName::backdrop);
        break;
      case SaveName::damage_cap: gen()[kDamageCapWord] = saved_int(ch); break;
      case SaveName::level_cap:
        seen_level_cap = true;
        // Held to the game's maximum level: a saved cap of 99 with a maximum of 50 gives 50.
        gen()[kLevelCapWord] = std::min(saved_int(ch), gen()[kMaxLevelWord]);
        break;
      case SaveName::stats:
        seen_stats = true;
        read_stat_caps(ch);
        break;
      default: save_unexpected_node(383, kStateReader, "node:/", ch);
    }
  }
  // Only reported; the trail keeps the positions it had.
  if (!seen_caterpillar) save_missing_node(326, kStateReader, "node:/caterpillar");
  // The countdown and the gold go to 0 without a report, unlike the camera and the play time.
  if (!seen_countdown) play.random_battle_countdown = 0;
  if (!seen_camera) {
    save_missing_node(344, kStateReader, "node:/camera");
    // A null node makes read_camera store zeros in the camera position and its five gen words.
    read_camera(nullptr);
  }
  if (!seen_gold) play.money = 0;
  if (!seen_playtime) {
    save_missing_node(356, kStateReader, "node:/playtime");
    read_playtime(nullptr);
  }
  if (!seen_textbox) gen()[kTextboxBackdropWord] = 0;
  // An absent level cap is normal, as the writer omits one equal to the game's own. The current
  // value still has to be brought within the maximum level.
  if (!seen_level_cap) gen()[kLevelCapWord] = std::min(gen()[kLevelCapWord], gen()[kMaxLevelWord]);
  if (!seen_stats) save_missing_node(371, kStateReader, "node:/stats");
}
