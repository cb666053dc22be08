// The save document's `script` section: script globals, script strings, the
// game-over and load-game scripts, the suspend bits and the backdrop.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "game/suspend_bits.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "savegame/save_document.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// Passed to the report helpers as the name of the reader that met the node.
constexpr const char* kScriptReader = "gamestate_script_from_reload";
constexpr const char* kStringsReader = "gamestate_strings_from_reload";

// The highest global id, itself valid. Writer and reader cut the range they are given to 0 through
// this id.
constexpr std::int32_t kLastGlobal = 50000;
constexpr std::int32_t kGameoverScriptWord = 42;
constexpr std::int32_t kScriptBackdropWord = 50;
constexpr std::int32_t kLoadgameScriptWord = 57;
// "!Save gameover/loadgame script IDs": set, the game keeps its own.
constexpr std::int32_t kKeepTriggerScriptsBit = 18;

// The flag nodes of gen word 44, bit i the i-th.
constexpr std::array<SaveName, 10> kSuspendFlags = {
    SaveName::npcs,        SaveName::player,        SaveName::obstruction, SaveName::herowalls,
    SaveName::npcwalls,    SaveName::caterpillar,   SaveName::randomenemies, SaveName::boxadvance,
    SaveName::overlay,     SaveName::ambientmusic,
};
// The low ten bits, 1023. The mask, the length of kSuspendFlags and the ten passes in
// gamestate_script_to_reload have to change together, or a flag would be written and not restored,
// or the reverse.
constexpr std::int32_t kSuspendMask = (1 << 10) - 1;

// Only the presence of the strings node counts, not its value. Writer and reader both ask, so
// without the setting the strings in a document are ignored too.
bool strings_saved() { return ChildByName(ChildByName(get_general_reld(), "saved_games"), "strings") != nullptr; }

// A string in this state is left out of the document. The untouched colour is -1, so a string
// whose only change is colour 0 is still written.
bool blank(const PlotString& s) {
  return s.text.empty() && s.colour == -1 && s.x == 0 && s.y == 0 && s.background == 0 && s.bits == 0;
}

// A flag is on when its node is present; the node's value is not looked at.
void read_suspend(ReloadNode* suspend) {
  std::int32_t bits = 0;
  for (ReloadNode* ch = FirstChildNode(suspend); ch; ch = NextSiblingNode(ch)) {
    const SaveName code = save_name_code(ch);
    // The position in the table is the bit number: caterpillar is at index 5 and so sets bit 5,
    // value 32.
    auto it = std::find(kSuspendFlags.begin(), kSuspendFlags.end(), code);
    if (it == kSuspendFlags.end()) save_unexpected_node(412, kScriptReader, "_ch1://", ch);
    else bits |= 1 << (it - kSuspendFlags.begin());
  }
  // Replaces only the ten saved flags and keeps the higher bits of the word. A word of 1027 read
  // with caterpillar alone becomes 1024 + 32 = 1056.
  gen()[kSuspendWord] = (gen()[kSuspendWord] & ~kSuspendMask) | bits;
}

// Fields the node does not name keep their values, and the flag bits are only added, never
// cleared. The string therefore matches the document exactly only if it was blank beforehand.
void read_string(PlotString& s, ReloadNode* node) {
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    switch (save_name_code(ch)) {
      case SaveName::x: s.x = saved_int(ch); break;
      case SaveName::y: s.y = saved_int(ch); break;
      case SaveName::str:
        // Kept within what a script string may hold.
        s.text = NodeValueString(ch).substr(0, kMaxPlotStringLength);
        break;
      case SaveName::col: s.colour = saved_int(ch); break;
      case SaveName::bgcol: s.background = saved_int(ch); break;
      case SaveName::visible:
        if (NodeInteger(ch) != 0) s.bits |= 1;
        break;
      case SaveName::style: {
        const std::int64_t style = NodeInteger(ch);
        // Style 1 is bit 1 of the flags, value 2, and style 0 adds nothing. Any other style is
        // reported, and the rest of the string is still read.
        if (style == 1) s.bits |= 2;
        else if (style != 0) save_slot_error("invalid plotstr style " + std::to_string(style));
        break;
      }
      default: save_unexpected_node(438, kStringsReader, "n:/", ch);
    }
  }
}

}  // namespace

// Reuses a child of that name if there is one, so writing the same trigger again does not add a
// second node.
void script_trigger_to_node(ReloadNode* parent, const std::string& name, std::int32_t script_id) {
  SetChildInteger(GetOrCreateChild(parent, name), "id", script_id);
}

// Gives 0 for a null node, for a trigger stored by name and for one with neither id nor name. If
// there are several ids, the first counts.
std::int32_t script_trigger_from_node(ReloadNode* node) {
  if (!node) return 0;
  ReloadNode* id = nullptr;
  bool named = false;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    const SaveName code = save_name_code(ch);
    if (code == SaveName::name) named = true;
    else if (code == SaveName::id && !id) id = ch;
  }
  // Decided after the whole walk, so a name rules out the id wherever the two stand in the node.
  if (named) {
    save_slot_error("still don't have code to lookup a script id by string!");
    return 0;
  }
  if (id) return saved_int(id);
  save_slot_error("neither 'id' nor 'name' found in script trigger node");
  return 0;
}

// Rewrites only the ids from first to last, so a caller can update part of an existing globals
// node: saved globals outside the range stay as they are.
void gamestate_globals_to_reload(ReloadNode* parent, std::int32_t first, std::int32_t last) {
  ReloadNode* globals = GetOrCreateChild(parent, "globals");
  if (!globals) return;
  first = std::max(first, 0);
  last = std::min(last, kLastGlobal);
  for (ReloadNode* ch = FirstChildNode(globals, "global"); ch;) {
    // Fetched before the node may be freed, since the sibling link cannot be read from it
    // afterwards.
    ReloadNode* next = NextSiblingNode(ch, "global");
    const std::int64_t id = NodeInteger(ch);
    if (id >= first && id <= last) FREENODE(ch);
    ch = next;
  }
  for (std::int32_t id = first; id <= last; ++id) {
    const std::int32_t value = script_global(id);
    // Zeros are left out; gamestate_globals_from_reload clears the range before reading, so a
    // global without a node comes back as 0.
    if (value != 0) SetChildInteger(AppendChildInteger(globals, "global", id), "int", value);
  }
}

void gamestate_globals_from_reload(ReloadNode* parent, std::int32_t first, std::int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, kLastGlobal);
  // Clearing comes before the search for the globals node, so the range ends up at 0 even when the
  // document has none.
  for (std::int32_t id = first; id <= last; ++id) set_script_global(id, 0);
  ReloadNode* globals = nullptr;
  for (ReloadNode* ch = FirstChildNode(parent); ch && !globals; ch = NextSiblingNode(ch)) {
    if (save_name_code(ch) == SaveName::globals) globals = ch;
  }
  if (!globals) {
    save_slot_error("savegame:497, in gamestate_globals_from_reload: Expected node parent:/globals missing");
    return;
  }
  for (ReloadNode* ch = FirstChildNode(globals); ch; ch = NextSiblingNode(ch)) {
    if (save_name_code(ch) != SaveName::global) {
      save_unexpected_node(507, "gamestate_globals_from_reload", "parent:/globals/", ch);
      continue;
    }
    const std::int64_t id = NodeInteger(ch);
    // Three cases. With a range of 100 to 200, id 150 is stored, id 300 is a valid global outside
    // the request and is skipped without a message, and id 60000 is reported.
    if (id >= first && id <= last) {
      // A global node without an int child sets 0; if it has several, the last one counts.
      std::int32_t value = 0;
      for (ReloadNode* v = FirstChildNode(ch); v; v = NextSiblingNode(v)) {
        if (save_name_code(v) == SaveName::int_value) value = saved_int(v);
      }
      set_script_global(std::int32_t(id), value);
    } else if (id < 0 || id > kLastGlobal) {
      save_slot_error("invalid global id " + std::to_string(id));
    }
  }
}

void gamestate_strings_to_reload(ReloadNode* script) {
  if (!strings_saved()) return;
  ReloadNode* strings = AppendChildNode(script, "strings");
  for (std::int32_t id = 0; id <= kLastPlotString; ++id) {
    const PlotString& s = plotstring(id);
    // The id is the node's value, so skipped strings leave gaps that do no harm on reading.
    if (blank(s)) continue;
    ReloadNode* node = AppendChildInteger(strings, "string", id);
    SetChildString(node, "str", s.text);
    SetChildInteger(node, "x", s.x);
    SetChildInteger(node, "y", s.y);
    SetChildInteger(node, "col", s.colour);
    SetChildInteger(node, "bgcol", s.background);
    // Splits two flags out of bits: 3 is saved as visible 1 and style 1, 2 as visible 0 and style
    // 1. Higher bits are not stored.
    SetChildInteger(node, "visible", s.bits & 1);
    SetChildInteger(node, "style", (s.bits >> 1) & 1);
  }
}

void gamestate_strings_from_reload(ReloadNode* strings) {
  // Returning here leaves the strings untouched, as does a string id the document does not name.
  if (!strings || !strings_saved()) return;
  for (ReloadNode* ch = FirstChildNode(strings); ch; ch = NextSiblingNode(ch)) {
    if (save_name_code(ch) != SaveName::string) {
      save_unexpected_node(446, kStringsReader, "stringsnode:/", ch);
      continue;
    }
    const std::int64_t id = NodeInteger(ch);
    if (id < 0 || id > kLastPlotString) {
      save_slot_error("invalid plotstring id " + std::to_string(id));
      continue;
    }
    read_string(plotstring(std::int32_t(id)), ch);
  }
}

void gamestate_script_to_reload(ReloadNode* root) {
  ReloadNode* script = SetChildNull(root, "script");
  if (!script) return;
  gamestate_globals_to_reload(script, 0, kLastGlobal);
  gamestate_strings_to_reload(script);
  // Both triggers are written whatever kKeepTriggerScriptsBit says; the bit is consulted on
  // reading.
  script_trigger_to_node(script, "gameover_script", gen()[kGameoverScriptWord]);
  script_trigger_to_node(script, "loadgame_script", gen()[kLoadgameScriptWord]);
  ReloadNode* suspend = SetChildNull(script, "suspend");
  for (std::int32_t bit = 0; bit < 10; ++bit) {
    // The node names come from the same table that read_suspend searches, which keeps bit and name
    // paired in both directions.
    if ((gen()[kSuspendWord] >> bit) & 1) AppendChildNode(suspend, save_name_text(kSuspendFlags[std::size_t(bit)]));
  }
  SetChildInteger(script, "backdrop", gen()[kScriptBackdropWord]);
}

void gamestate_script_from_reload(ReloadNode* node) {
  // The globals have their own walk over the section, which is why the globals case in the switch
  // below does nothing.
  gamestate_globals_from_reload(node, 0, kLastGlobal);
  // With the bit set, both trigger words stay as they are, whether the document names the scripts
  // or not.
  const bool triggers = !read_general_bitset(kKeepTriggerScriptsBit);
  bool seen_gameover = false, seen_loadgame = false, seen_suspend = false, seen_backdrop = false;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    switch (save_name_code(ch)) {
      case SaveName::globals: break;
      case SaveName::strings: gamestate_strings_from_reload(ch); break;
      case SaveName::gameover_script:
        seen_gameover = true;
        if (triggers) gen()[kGameoverScriptWord] = script_trigger_from_node(ch);
        break;
      case SaveName::loadgame_script:
        seen_loadgame = true;
        if (triggers) gen()[kLoadgameScriptWord] = script_trigger_from_node(ch);
        break;
      case SaveName::suspend:
        seen_suspend = true;
        read_suspend(ch);
        break;
      case SaveName::backdrop:
        seen_backdrop = true;
        gen()[kScriptBackdropWord] = saved_int(ch);
        break;
      default: save_unexpected_node(415, kScriptReader, "node:/", ch);
    }
  }
  // A missing trigger becomes 0 without a report, so the script set before the load does not stay
  // in force. A missing suspend node, by contrast, is reported.
  if (!seen_gameover && triggers) gen()[kGameoverScriptWord] = 0;
  if (!seen_loadgame && triggers) gen()[kLoadgameScriptWord] = 0;
  if (!seen_suspend) {
    save_missing_node(401, kScriptReader, "node:/suspend");
    read_suspend(nullptr);
  }
  if (!seen_backdrop) gen()[kScriptBackdropWord] = 0;
}
