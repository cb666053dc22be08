// The save document's `slices` (the script sprite layer), `tags`,
// `onetime` and `vehicle` sections.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/messages.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/state/tags.h"
#include "game/vehicles/vehicles.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "savegame/save_document.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"
#include "slices/slice_persist.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

// The writer saves exactly this many onetime bits and the reader accepts no more, so a change here
// moves both sides.
constexpr std::int32_t kOnetimeCount = 16000;
// Index of the general data word that holds the highest vehicle id the loader accepts.
constexpr std::int32_t kLastVehicleWord = 55;

bool sprite_layer_saved() {
  return ChildByName(ChildByName(get_general_reld(), "saved_games"), "sprite_layer") != nullptr;
}

// bits 0..count - 1 of the array as the `count` and `data` children.
void bits_to_reload(ReloadNode* node, const BoundedArray<std::int32_t>& bits, std::int32_t count) {
  // One word more than count / 16, because count / 16 is passed on below as the last index, not as
  // a length. For 16000 bits that is 1001 words, indexes 0 to 1000, the last of them holding no
  // bit.
  std::vector<std::int32_t> words(std::size_t(count / 16 + 1), 0);
  for (std::int32_t i = 0; i < count; ++i) {
    // Only the low 16 bits of each 32-bit word are used. Bit 37 goes to word 2 as 1 << 5, which is
    // 32. word_bit undoes the same split, so the two must change together.
    if (readbit(bits, bits.first(), i)) words[std::size_t(i / 16)] |= 1 << (i % 16);
  }
  SetChildInteger(node, "count", count);
  EXT::SaveBitsetArray(SetChildNull(node, "data"), words, count / 16);
}

// The saved count (the number of bits) and the `data` node.
struct SavedBits {
  std::int64_t count = 0;
  ReloadNode* data = nullptr;
};
// A missing child leaves count at 0 or data at null, a repeated one overrides the earlier, and
// other names are passed over without a message.
SavedBits saved_bits(ReloadNode* node) {
  SavedBits b;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    const SaveName code = save_name_code(ch);
    if (code == SaveName::count) b.count = NodeInteger(ch);
    else if (code == SaveName::data) b.data = ch;
  }
  return b;
}

// Words 0..count div 16 of the data node; bit i the document's bit i.
std::vector<std::int32_t> saved_words(const SavedBits& b, std::int32_t count) {
  // count must already be clamped to zero or more, as both callers do, since it sizes the vector.
  // It may be lower than b.count.
  std::vector<std::int32_t> words(std::size_t(count / 16 + 1), 0);
  EXT::LoadBitsetArray(b.data, words, count / 16);
  return words;
}

bool word_bit(const std::vector<std::int32_t>& words, std::int32_t i) {
  return (words[std::size_t(i / 16)] >> (i % 16)) & 1;
}

// Resets everything but the id first, so a field the document leaves out ends up off or zero
// instead of keeping the value of the running game. The caller passes null to get just this reset.
void read_vehicle_state(VehicleState& v, ReloadNode* state) {
  v.active = false;
  v.npc = 0;
  v.old_speed = 0;
  v.mounting = v.rising = v.falling = v.init_dismount = v.trigger_cleanup = v.ahead = false;
  for (ReloadNode* ch = FirstChildNode(state); ch; ch = NextSiblingNode(ch)) {
    switch (save_name_code(ch)) {
      case SaveName::active: v.active = NodeInteger(ch) != 0; break;
      case SaveName::npc: v.npc = saved_int(ch); break;
      case SaveName::old_speed: v.old_speed = saved_int(ch); break;
      // This flag and the five below count as set by the mere presence of their node, whatever its
      // value, because the writer adds nodes only for flags that are on.
      case SaveName::mounting: v.mounting = true; break;
      case SaveName::rising: v.rising = true; break;
      case SaveName::falling: v.falling = true; break;
      case SaveName::init_dismount: v.init_dismount = true; break;
      case SaveName::trigger_cleanup: v.trigger_cleanup = true; break;
      case SaveName::ahead: v.ahead = true; break;
      default: save_unexpected_node(836, "gamestate_vehicle_from_reload", "_ch1://", ch);
    }
  }
}

}  // namespace

void gamestate_slices_to_reload(ReloadNode* root) {
  ReloadNode* slices = SetChildNull(root, "slices");
  Slice* layer = game_slices().ScriptSprite;
  // The `slices` node has been made by now, so the section exists but stays empty when there is no
  // layer or the game's settings don't ask for it to be saved.
  if (!slices || !layer || !sprite_layer_saved()) return;
  SliceSaveToNode(layer, SetChildNull(slices, "sprite_layer"), true);
}

void gamestate_slices_from_reload(ReloadNode* node) {
  ReloadNode* saved = nullptr;
  for (ReloadNode* ch = FirstChildNode(node); ch && !saved; ch = NextSiblingNode(ch)) {
    if (save_name_code(ch) == SaveName::sprite_layer) saved = ch;
  }
  if (!saved) return;
  // The setting is tested on loading too: a layer saved while it was on is ignored, and the
  // current layer kept, once it is off.
  if (!sprite_layer_saved()) {
    debug_at_errlvl(ErrorLevel::LogOnly, "RSAV: Ignoring saved spritelayer");
    return;
  }
  GameSliceTable& t = edit_game_slices();
  if (!t.Root) return;
  if (t.ScriptSprite && t.ScriptSprite->NumChildren > 0) report_engine_bug("RSAV: old sprite_layer meant to be empty");
  if (t.ScriptSprite) DeleteSlice(t.ScriptSprite);
  Slice* sl = NewSliceByType(slSpecial, t.Root, 0);
  if (!sl) return;
  // The new slice is created under Root and then placed before the text box, so the layer keeps
  // its order relative to it.
  if (t.TextBox) InsertSliceBefore(t.TextBox, sl);
  sl->Fill = -1;
  RefreshSliceScreenPos(sl);
  SliceLoadFromNode(sl, saved, true);
  // Checked after the load, which can replace the code set in the slice. A wrong code is logged
  // and corrected, and the loaded layer is still used.
  if (sl->Lookup != lookup::script_layer) {
    log_error("RSAV: sprite_layer has unexpected lookup code " + std::to_string(sl->Lookup));
    sl->Lookup = lookup::script_layer;
  }
  t.ScriptSprite = sl;
}

void gamestate_tags_to_reload(ReloadNode* root) {
  // The number of bits is one more than the highest tag number, as tags count from 0.
  bits_to_reload(SetChildNull(root, "tags"), tags(), max_tag_number() + 1);
}

void gamestate_tags_from_reload(ReloadNode* node) {
  const SavedBits b = saved_bits(node);
  const std::int32_t most = max_tag_number() + 1;
  if (b.count > most) save_slot_error("too many saved tags " + std::to_string(most) + " < " + std::to_string(b.count));
  // Bounds the loop and the vector whatever the document claims. With a highest tag of 999, a
  // saved count of 1500 is reported and cut to 1000, while a negative one becomes 0 and changes no
  // tag. Tags from count upwards keep their present values.
  const std::int32_t count = std::int32_t(std::clamp<std::int64_t>(b.count, 0, most));
  const std::vector<std::int32_t> words = saved_words(b, count);
  for (std::int32_t i = 0; i < count; ++i) set_tag_or_onetime(i, word_bit(words, i));
}

void gamestate_onetime_to_reload(ReloadNode* root) {
  bits_to_reload(SetChildNull(root, "onetime"), onetime(), kOnetimeCount);
}

void gamestate_onetime_from_reload(ReloadNode* node) {
  const SavedBits b = saved_bits(node);
  if (b.count > kOnetimeCount)
    save_slot_error("too many saved onetime tags " + std::to_string(b.count) + " > " + std::to_string(kOnetimeCount));
  const std::int32_t count = std::int32_t(std::clamp<std::int64_t>(b.count, 0, kOnetimeCount));
  const std::vector<std::int32_t> words = saved_words(b, count);
  for (std::int32_t i = 0; i < count; ++i) set_tag_bit(onetime(), i, word_bit(words, i));
}

void gamestate_vehicle_to_reload(ReloadNode* root) {
  ReloadNode* node = SetChildNull(root, "vehicle");
  const VehicleState& v = vehicle_state();
  // Without a vehicle the section stays an empty node. The reader finds no id in it and leaves the
  // vehicle state alone.
  if (!node || v.id < 0) return;
  SetChildInteger(node, "id", v.id);
  ReloadNode* state = SetChildNull(node, "state");
  // The in-use flag as the engine's true, -1.
  SetChildInteger(state, "active", v.active ? -1 : 0);
  SetChildInteger(state, "npc", v.npc);
  SetChildInteger(state, "old_speed", v.old_speed);
  // Paired by position with the names below, so both lists need the same order and length.
  const bool flags[] = {v.mounting, v.rising, v.falling, v.init_dismount, v.trigger_cleanup, v.ahead};
  const SaveName names[] = {SaveName::mounting,      SaveName::rising,          SaveName::falling,
                            SaveName::init_dismount, SaveName::trigger_cleanup, SaveName::ahead};
  for (std::size_t i = 0; i < std::size(flags); ++i) {
    if (flags[i]) AppendChildNode(state, save_name_text(names[i]));
  }
}

void gamestate_vehicle_from_reload(ReloadNode* node) {
  // The loader works on a copy and stores it only at the end, so a missing or invalid id leaves
  // the live state untouched.
  VehicleState v = vehicle_state();
  bool seen_id = false, seen_state = false;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    switch (save_name_code(ch)) {
      case SaveName::id:
        seen_id = true;
        v.id = saved_int(ch);
        break;
      case SaveName::state:
        seen_state = true;
        read_vehicle_state(v, ch);
        break;
      default: save_unexpected_node(838, "gamestate_vehicle_from_reload", "node:/", ch);
    }
  }
  if (!seen_id) return;
  // An id without a state still needs the reset, or the flags of the vehicle in use before loading
  // would carry over to the loaded one.
  if (!seen_state) read_vehicle_state(v, nullptr);
  // The writer leaves out the id of no vehicle: a negative one in use names
  // no definition either.
  if (v.id < 0 || v.id > gen()[kLastVehicleWord]) {
    save_slot_error("invalid vehicle id " + std::to_string(v.id));
    return;
  }
  // The definition is looked up by id, so this waits until the loop is done: `id` and `state` may
  // come in either order.
  load_vehicle_def(game_lump("veh"), v, v.id);
  vehicle_state() = v;
}
