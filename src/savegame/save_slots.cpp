/*
 * Settles which folder a game's saves live in, then writes, reads, tests, counts and erases the
 * slot files there, as whole game states or as script globals alone. init_save_dir has to run
 * first, because it fills the paths in g_state that save_slot_file and the fallback to the old
 * format build on. A save is put together as a RELOAD document in memory and written to disk as
 * the last step; a load opens the document and hands its root or script node to the gamestate
 * readers. The install function at the end connects all this to the game loop, the menus and the
 * insert codes.
 */
#include "savegame/save_slots.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/settings_dir.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/program_paths.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "savegame/old_save.h"
#include "savegame/save_document.h"
#include "script/insertcodes.h"
#include "script/interpreter.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

// The two paths last from init_save_dir until reset_save_slots_state, while the other two fields
// change with each SaveSlotScope.
struct SlotState {
  std::string savedir;
  std::string old_save_file;
  std::int32_t current_slot = -1;
  std::string current_prefix;
};
SlotState g_state;

// The number of normal slots is gen word 197, 4 while it is 0.
std::int32_t normal_slot_count() { return gen()[197] == 0 ? 4 : gen()[197]; }

// Both limits apply. With gen word 197 at 0, slots 0 to 3 are normal and slot 4 is not, whatever
// highest says; a prefixed file never counts as normal.
bool is_normal_slot(std::int32_t slot, const std::string& prefix, std::int32_t highest) {
  return prefix.empty() && slot >= 0 && slot <= highest && slot < normal_slot_count();
}

// A save name taken from game data becomes a folder name: one that is
// empty, all dots and blanks, or ends in a dot or blank ("..", "x.") is
// not taken.
bool usable_save_name(const std::string& name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  return name.find_first_not_of(". ") != std::string::npos;
}

std::string save_name() {
  // The start-up asks before the game's data is upgraded: the document is
  // not kept unless it already was, so the upgrade's changes are read later.
  const bool cached = general_reld_document() != nullptr;
  ReloadNode* node = EXT::NodeByPath(get_general_reld(), "/saved_games/savename", false);
  std::string name = node ? sanitize_filename(NodeValueString(node)) : std::string();
  if (!cached) close_general_reld();
  // The test runs on the sanitized name, the one that would become a folder. When it fails, the
  // game file's own name without its extension is used.
  if (usable_save_name(name)) return name;
  return strip_extension(filename_of_path(program_paths().game_path));
}

// The folder in any letter case; made when missing.
std::string folder_anycase(const std::string& folder) {
  std::string found = find_path_anycase(folder, fileTypeDirectory);
  if (!is_directory(found)) makedir(found);
  return found;
}

// Both sides are made canonical before they are compared, since the plain text of a path does not
// show where a link leads.
bool resolves_inside(const std::string& path, const std::string& base) {
  return path_is_inside(canonical_path(path), canonical_path(base));
}

std::string settings_folder() {
  const std::string& dir = program_paths().settings_dir;
  return dir.empty() ? settings_dir() : dir;
}

// The text loadgame returns can be dropped here, because loadgame has already shown it.
void load_game_slot_hook(std::int32_t slot, const std::string& prefix) { loadgame(slot, prefix); }
void save_game_hook(std::int32_t slot) { savegame(slot, ""); }
bool save_slot_used_hook(std::int32_t slot) { return save_slot_used_either_format(slot, ""); }
std::string save_folder_hook() { return g_state.savedir; }

}  // namespace

SaveSlotScope::SaveSlotScope(std::int32_t slot, const std::string& prefix) {
  g_state.current_slot = slot;
  g_state.current_prefix = prefix;
}
// Goes back to -1 and "", not to the values from before, so scopes must not be nested: the end of
// an inner one would clear the outer one's slot as well.
SaveSlotScope::~SaveSlotScope() {
  g_state.current_slot = -1;
  g_state.current_prefix.clear();
}

const std::string& savedir() { return g_state.savedir; }
const std::string& old_save_file() { return g_state.old_save_file; }
std::int32_t lastsaveslot() { return play_state().last_save_slot; }
void set_lastsaveslot(std::int32_t value) { play_state().last_save_slot = value; }
std::int32_t current_save_slot() { return g_state.current_slot; }
const std::string& current_save_prefix() { return g_state.current_prefix; }

// save_slot_file pastes the prefix into the path without a check, so saving, loading and the used
// test ask this first. A prefix such as "../x" differs from its own file name "x" and is refused.
bool plain_save_prefix(const std::string& prefix) {
  return prefix == filename_of_path(prefix) && is_plain_filename(prefix) && prefix != "." && prefix != "..";
}

std::string save_slot_file(std::int32_t slot, const std::string& prefix) {
  return g_state.savedir + "/" + prefix + std::to_string(slot) + ".rsav";
}

void init_save_dir() {
  const ProgramPaths& paths = program_paths();
  std::string game_folder = directory_of_path(paths.game_path);
  // An empty folder means the current directory and must stay empty: a slash added to it would
  // point at the root of the file system.
  if (!game_folder.empty()) game_folder = add_trailing_slash(game_folder);
  const std::string name = save_name();
  g_state.old_save_file = game_folder + name + ".sav";

  std::string dir;
  // The first choice is a folder beside the game: "games/quest.rpg" without a usable save name
  // gives "games/quest.saves". dir stays empty when the game's folder can't be written to, which
  // leads to the settings folder below.
  if (dir_is_writable(game_folder.empty() ? "." : game_folder)) {
    dir = find_path_anycase(game_folder + name + ".saves", fileTypeDirectory);
    // A folder of that name may be a link: saves go where it leads only
    // while that stays inside the game's folder.
    if (!resolves_inside(dir, game_folder.empty() ? "." : game_folder)) dir.clear();
  }
  const std::string settings = settings_folder();
  if (dir.empty()) {
    dir = folder_anycase(settings + "/" + name) + "/saves";
    // The same link test for the fallback; a per-game folder that leads out of the settings folder
    // is replaced by a plain "saves" folder directly in it.
    if (!resolves_inside(dir, settings)) dir = settings + "/saves";
  }
  if (!is_directory(dir)) makedir(dir);
  g_state.savedir = dir;
  log_message("savedir: " + dir);
}

bool savegame(std::int32_t slot, const std::string& prefix) {
  if (!plain_save_prefix(prefix)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SAVEGAME: Not allowed to include path in save prefix!");
    return false;
  }
  // Worked out before the write for the log, but acted on only after SerializeBin has succeeded.
  const bool normal = is_normal_slot(slot, prefix, 999);
  log_message("savegame: " + std::to_string(slot) +
              (normal ? " is a valid normal slot, updating lastsaveslot"
                      : " is special non-normal slot, skipping update of lastsaveslot"));
  log_message("Saving in slot " + prefix + std::to_string(slot));
  // Opened before gamestate_to_reload, so that current_save_slot and current_save_prefix answer
  // for this save while the sections are written.
  SaveSlotScope scope(slot, prefix);
  DocPtr doc(CreateDocument());
  ReloadNode* root = CREATENODE(doc.get(), "rsav");
  SETROOTNODE(doc.get(), root);
  gamestate_to_reload(root);
  // The last slot follows only a save that was written: a failed one left
  // the old file, which may be of another game state or none.
  if (!SerializeBin(save_slot_file(slot, prefix), doc.get())) return false;
  if (normal) set_lastsaveslot(slot + 1);
  return true;
}

std::string loadgame(std::int32_t slot, const std::string& prefix) {
  log_message("Loading save slot " + prefix + std::to_string(slot));
  const bool normal = is_normal_slot(slot, prefix, 1000);
  log_message("loadgame: " + std::to_string(slot) +
              (normal ? " is a valid normal slot, updating lastsaveslot"
                      : " is special non-normal slot, skipping update of lastsaveslot"));
  // This text stands when neither format has a file. The old format is tried only without a prefix
  // and when no .rsav file exists, so a damaged .rsav file gives an error and not the older save.
  std::string error = "Save slot empty";
  // A bad prefix is sent on to new_loadgame as well, which refuses it with its own message;
  // otherwise it would be reported as an empty slot.
  if (!plain_save_prefix(prefix) || is_file(save_slot_file(slot, prefix)))
    error = new_loadgame(slot, prefix);
  else if (prefix.empty() && is_file(g_state.old_save_file))
    error = old_loadgame(slot);
  if (error.empty()) {
    // Stored one higher, so loading slot 2 gives 3 and 0 remains free for none.
    if (normal) set_lastsaveslot(slot + 1);
    return "";
  }
  // Shown, not fatal: the game goes on from the reset state.
  error = "Couldn't load save slot " + prefix + std::to_string(slot) + ": " + error;
  debug_at_errlvl(ErrorLevel::ErrorScreen, error);
  return error;
}

std::string new_loadgame(std::int32_t slot, const std::string& prefix) {
  if (!plain_save_prefix(prefix)) return "loadgame: save slot prefix is not allowed to include path";
  const std::string file = save_slot_file(slot, prefix);
  DocPtr doc(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
  ReloadNode* root = doc ? DocumentRoot(doc.get()) : nullptr;
  // Returned before gamestate_from_reload is called, so a file without a readable root changes
  // nothing in the game here.
  if (!root) return "Save file couldn't be opened or is corrupt: " + file;
  SaveSlotScope scope(slot, prefix);
  gamestate_from_reload(root);
  // Success means only that the document had a root; trouble within single sections does not show
  // in the result.
  return "";
}

bool save_slot_used(std::int32_t slot, const std::string& prefix) {
  if (!plain_save_prefix(prefix)) {
    debug_and_notify("save_slot_used: save slot prefix may not include path");
    return false;
  }
  const std::string file = save_slot_file(slot, prefix);
  if (!is_file(file)) return false;
  DocPtr doc(LOADDOCUMENT(file, 0));
  ReloadNode* root = doc ? DocumentRoot(doc.get()) : nullptr;
  // The "ver" node tells a full save from the globals-only file that save_globals_to_slot can
  // create, which holds just a script section and so leaves the slot unused.
  return root && HasChild(root, "ver");
}

bool save_slot_used_either_format(std::int32_t slot, const std::string& prefix) {
  if (save_slot_used(slot, prefix)) return true;
  // The old format knows slots by number alone, so a prefixed name can't be in it.
  return prefix.empty() && old_save_slot_used(slot);
}

std::int32_t count_rsav_slots() {
  std::int32_t count = 0;
  for (std::int32_t slot = 0; slot <= 1000; ++slot) count += save_slot_used(slot, "");
  return count;
}

std::int32_t count_used_save_slots() {
  // The formats are not added up: two new saves beside three old ones count as 2, and the old file
  // is asked only when there are no new saves.
  const std::int32_t count = count_rsav_slots();
  if (count > 0) return count;
  std::int32_t old = 0;
  for (std::int32_t slot = 0; slot <= 3; ++slot) old += old_save_slot_used(slot);
  return old;
}

void erase_save_slot(std::int32_t slot) {
  // Both formats are erased, because loadgame falls back to the old file as soon as the .rsav file
  // is gone.
  delete_file_if_present(save_slot_file(slot, ""));
  old_erase_save_slot(slot);
}

bool save_globals_to_slot(std::int32_t slot, std::int32_t first, std::int32_t last) {
  SaveSlotScope scope(slot, "");
  const std::string file = save_slot_file(slot, "");
  DocPtr doc;
  ReloadNode* script = nullptr;
  if (is_file(file)) {
    // The whole tree is loaded because the document is serialised again over the same file, and
    // the sections not touched here have to survive that.
    doc.reset(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
    ReloadNode* root = doc ? DocumentRoot(doc.get()) : nullptr;
    if (!root) {
      // Writing a fresh document over it would lose the whole save.
      debug("save_globals_to_slot: couldn't read " + file + "; it is left as it was");
      return false;
    }
    // An existing script node is reused, so what else it holds stays in the save.
    script = GetOrCreateChild(root, "script");
  } else {
    log_message("Save file missing: " + file);
    log_message("generating a globals-only file");
    doc.reset(CreateDocument());
    ReloadNode* root = CREATENODE(doc.get(), "rsav");
    SETROOTNODE(doc.get(), root);
    script = AppendChildNode(root, "script");
    AppendChildNode(script, "globals");
  }
  gamestate_globals_to_reload(script, first, last);
  return SerializeBin(file, doc.get());
}

void load_globals_from_slot(std::int32_t slot, std::int32_t first, std::int32_t last) {
  // Ids come from scripts: only the globals that exist are touched.
  const std::int32_t lo = std::max(first, 0), hi = std::min(last, kMaxGlobal);
  // Cleared before the file is looked at, so a global the slot doesn't hold ends as 0 and not at
  // its running value. A range of -5 to 3 clears 0 to 3; a reversed range clears nothing.
  for (std::int32_t id = lo; id <= hi; ++id) set_script_global(id, 0);
  const std::string file = save_slot_file(slot, "");
  if (is_file(file)) {
    DocPtr doc(LOADDOCUMENT(file, 0));
    ReloadNode* root = doc ? DocumentRoot(doc.get()) : nullptr;
    ReloadNode* script = root ? ChildByName(root, "script") : nullptr;
    SaveSlotScope scope(slot, "");
    // A document without a script section is no error: the globals simply stay at the 0 set above.
    if (script) gamestate_globals_from_reload(script, first, last);
  } else {
    old_load_globals(slot, first, last);
  }
}

void install_save_slots_hooks() {
  // Each hook table is copied, changed and set as a whole, which keeps its other members. The loop
  // hooks are filled against their defaults, while the menu and insert code hooks are overwritten
  // outright.
  GameLoopHooks loop = game_loop_hooks();
  const GameLoopHooks& defaults = default_game_loop_hooks();
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::init_save_dir, init_save_dir);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::count_used_save_slots, count_used_save_slots);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::load_game_slot, load_game_slot_hook);
  hooks::fill_if_default(loop, defaults, &GameLoopHooks::save_folder, save_folder_hook);
  set_game_loop_hooks(loop);
  MenuScreenHooks screens = menu_screen_hooks();
  screens.save_game = save_game_hook;
  screens.save_slot_used = save_slot_used_hook;
  screens.delete_save_slot = erase_save_slot;
  set_menu_screen_hooks(screens);
  InsertCodeHooks codes = insert_code_hooks();
  codes.read_save = read_save_for_insert_codes;
  set_insert_code_hooks(codes);
}

// Undoes the install whoever filled the hooks since: the loop members return to their defaults,
// the others to null. The save paths are emptied too, so init_save_dir must run again before slots
// are used.
void reset_save_slots_state() {
  g_state = SlotState{};
  GameLoopHooks loop = game_loop_hooks();
  const GameLoopHooks& defaults = default_game_loop_hooks();
  loop.init_save_dir = defaults.init_save_dir;
  loop.count_used_save_slots = defaults.count_used_save_slots;
  loop.load_game_slot = defaults.load_game_slot;
  loop.save_folder = defaults.save_folder;
  set_game_loop_hooks(loop);
  MenuScreenHooks screens = menu_screen_hooks();
  screens.save_game = nullptr;
  screens.save_slot_used = nullptr;
  screens.delete_save_slot = nullptr;
  set_menu_screen_hooks(screens);
  InsertCodeHooks codes = insert_code_hooks();
  codes.read_save = nullptr;
  set_insert_code_hooks(codes);
}
