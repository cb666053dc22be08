/*
 * Supplies the texts for the insert codes in the item screen's slices. item_screen_codes and
 * item_plank_codes pack what a text depends on into InsertCodeArgs, and the callbacks unpack it
 * again for the two insert functions. Codes not known here leave the text as it was.
 */
#include "screens/item_screen_codes.h"

#include "game/game_state.h"
#include "game/state/inventory.h"
#include "gamedata/items.h"
#include "gamedata/names.h"
#include "slices/slice.h"

namespace {

constexpr std::int32_t kTextDone = 35, kTextSort = 36, kTextTrash = 37, kTextDiscard = 41, kTextCannot = 42;

// The used slot an inventory number stands for, or null.
const InventorySlot* used_slot(std::int32_t slot) {
  if (slot < 0 || slot > last_inventory_slot() || !inventory().holds(slot)) return nullptr;
  const InventorySlot& s = inventory()[slot];
  return s.used ? &s : nullptr;
}

std::string without_trailing_blanks(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  // A text of nothing but blanks finds no last character and is erased whole.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// For a caption of "Potion  " this gives "Discard Potion", or "Cannot Discard Potion!" when the
// item must be kept, with the default words.
std::string trash_description(const InventorySlot& s) {
  const std::string discard = short_name_from_table(kTextDiscard, "Discard", 10);
  const std::string what = without_trailing_blanks(s.text);
  if (item_discardable(s.id)) return discard + " " + what;
  return short_name_from_table(kTextCannot, "Cannot", 10) + " " + discard + " " + what + "!";
}

void screen_callback(const std::string& code, std::string& text, const InsertCodeArgs& args) {
  // The cast relies on item_screen_codes having stored a Slice pointer in data.
  item_screen_insert_code(code, text, static_cast<Slice*>(args.data), args.arg0);
}

void plank_callback(const std::string& code, std::string& text, const InsertCodeArgs& args) {
  item_plank_insert_code(code, text, args.arg0);
}

}  // namespace

void item_screen_insert_code(const std::string& code, std::string& text, Slice* slice, std::int32_t selected) {
  if (code == "EXIT") {
    text = short_name_from_table(kTextDone, "DONE", 10);
  } else if (code == "SORT") {
    text = short_name_from_table(kTextSort, "AUTOSORT", 10);
  } else if (code == "TRASH") {
    text = short_name_from_table(kTextTrash, "TRASH", 10);
  } else if (code == "ITEM" || code == "DESC") {
    const InventorySlot* held = used_slot(selected);
    // Over the trash button the description tells what would happen to the held item. Otherwise a
    // button has no slot, and both codes give an empty text.
    if (code == "DESC" && slice && slice->Lookup == lookup::item_trashbutton && held) {
      text = trash_description(*held);
      return;
    }
    const InventorySlot* s = slice ? used_slot(slice->Extra[0]) : nullptr;
    text = !s ? "" : code == "ITEM" ? read_item_name(s->id) : read_item_description(s->id);
  }
}

void item_plank_insert_code(const std::string& code, std::string& text, std::int32_t slot) {
  if (code != "ITEM" && code != "NUM") return;
  const InventorySlot* s = used_slot(slot);
  text = !s ? "" : code == "ITEM" ? read_item_name(s->id) : inventory_count_caption(*s);
}

// Holds the bare slice pointer, so the result must be used while that slice exists.
InsertCodeArgs item_screen_codes(Slice* slice, std::int32_t selected) {
  InsertCodeArgs args;
  args.callback = screen_callback;
  args.data = slice;
  args.arg0 = selected;
  return args;
}

InsertCodeArgs item_plank_codes(std::int32_t slot) {
  InsertCodeArgs args;
  args.callback = plank_callback;
  args.arg0 = slot;
  return args;
}
