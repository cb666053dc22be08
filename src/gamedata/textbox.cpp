/*
 * Turns a text box into a record of 16-bit words and back. Loading checks the record number, reads
 * the words, decodes them and clamps the result; saving clamps a copy, encodes it and stores it.
 * Both directions walk the same tables of member pointers, so the order of a table's entries is
 * the stored layout. The clamping limits come from the current gen words, which must be in place
 * before a box is read or written.
 */
#include "gamedata/textbox.h"

#include <vector>

#include "core/messages.h"
#include "core/numeric.h"
#include "core/records.h"
#include "core/strings.h"
#include "gamedata/general.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace {

constexpr int kLineBytes = 38;
constexpr int kChoiceBytes = 15;
// Odd, since the eight lines end at byte 303 and byte 304 is skipped. So a block value has its low
// byte in the upper half of one word and its high byte in the lower half of the next: the first
// spans words 152 and 153.
constexpr int kBlockByte = 305;
constexpr int kFlagsWord = 174;

using Field = std::int32_t TextBox::*;

// The 21 values at odd byte offsets, in their stored order.
constexpr Field kBlock[] = {
    &TextBox::instead_condition, &TextBox::instead_box,     &TextBox::set_tags_condition,
    &TextBox::set_tag_a,         &TextBox::set_tag_b,       &TextBox::battle_condition,
    &TextBox::battle_formation,  &TextBox::shop_condition,  &TextBox::shop_or_inn,
    &TextBox::party_condition,   &TextBox::hero_join_leave, &TextBox::next_condition,
    &TextBox::next_box,          &TextBox::money_condition, &TextBox::money_change,
    &TextBox::door_condition,    &TextBox::door,            &TextBox::item_condition,
    &TextBox::item_change,       &TextBox::hero_swap,       &TextBox::hero_lock,
};

// Words 192-210.
constexpr Field kTail[] = {
    &TextBox::menu_condition,   &TextBox::box_row,    &TextBox::shrink,       &TextBox::text_colour,
    &TextBox::box_style,        &TextBox::backdrop,   &TextBox::music,        &TextBox::menu,
    &TextBox::portrait_kind,    &TextBox::portrait_id, &TextBox::portrait_palette, &TextBox::portrait_x,
    &TextBox::portrait_y,       &TextBox::sound_effect, &TextBox::line_sound, &TextBox::savegame_condition,
    &TextBox::erase_slot,       &TextBox::save_slot,  &TextBox::load_slot,
};
constexpr int kTailWord = 192;

// Bits 0-6 of word 174.
constexpr Field kFlags[] = {
    &TextBox::has_choices,    &TextBox::hide_box,         &TextBox::solid_box,           &TextBox::restore_music,
    &TextBox::portrait_boxed, &TextBox::stop_sound_after, &TextBox::backdrop_transparent,
};

int byte_at(const std::vector<int>& buf, int offset) {
  int word = buf[offset / 2];
  return (offset % 2 ? word >> 8 : word) & 0xFF;
}

// An even offset replaces the whole word; an odd one only its high byte.
void store_byte(std::vector<int>& buf, int offset, int value) {
  // Bytes must be written in rising order: an even byte written after its odd neighbour would wipe
  // it.
  int& word = buf[offset / 2];
  if (offset % 2 == 0) {
    word = value & 0xFF;
  } else {
    // The cast keeps words in the signed 16-bit range: low byte 0x34 with high byte 0xFF gives
    // -204, not 65332.
    word = static_cast<std::int16_t>((word & 0xFF) | ((value & 0xFF) << 8));
  }
}

std::string bytes_text(const std::vector<int>& buf, int offset, int count) {
  std::string text;
  for (int i = 0; i < count; i++) text += static_cast<char>(byte_at(buf, offset + i));
  // Only trailing zero bytes go. For an all-zero field find_last_not_of gives npos, which plus 1
  // wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of('\0') + 1);
  return text;
}

void store_text(std::vector<int>& buf, int offset, int count, const std::string& text) {
  for (int i = 0; i < count; i++) {
    store_byte(buf, offset + i, i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : 0);
  }
}

void clamp_fields(TextBox& box) {
  const std::int32_t t = max_tag_number();
  for (Field f : {&TextBox::instead_condition, &TextBox::set_tags_condition, &TextBox::set_tag_a,
                  &TextBox::set_tag_b, &TextBox::battle_condition, &TextBox::shop_condition,
                  &TextBox::party_condition, &TextBox::next_condition, &TextBox::money_condition,
                  &TextBox::door_condition, &TextBox::item_condition, &TextBox::menu_condition,
                  &TextBox::savegame_condition}) {
    box.*f = limit_to_range(box.*f, -t, t);
  }
  box.instead_box = limit_to_range(box.instead_box, -32767, gen()[39]);
  box.next_box = limit_to_range(box.next_box, -32767, gen()[39]);
  box.battle_formation = limit_to_range(box.battle_formation, 0, gen()[37]);
  box.shop_or_inn = limit_to_range(box.shop_or_inn, -32000, gen()[97] + 1);
  // One more than gen word 35, with either sign: at 9 the three fields may run from -10 to 10.
  const std::int32_t heroes = gen()[35] + 1;
  for (Field f : {&TextBox::hero_join_leave, &TextBox::hero_swap, &TextBox::hero_lock}) {
    box.*f = limit_to_range(box.*f, -heroes, heroes);
  }
  box.money_change = limit_to_range(box.money_change, -32000, 32000);
  box.door = limit_to_range(box.door, 0, 99);
  const std::int32_t items = gen()[82] + 1;
  box.item_change = limit_to_range(box.item_change, -items, items);
  box.menu = limit_to_range(box.menu, 0, gen()[80]);
  box.erase_slot = limit_to_range(box.erase_slot, -1, 1000);
  box.save_slot = limit_to_range(box.save_slot, -2, 1000);
  box.load_slot = limit_to_range(box.load_slot, -3, 1000);
}

bool valid_id(std::int32_t id, const char* who) {
  if (id >= 0 && id <= gen()[39]) return true;
  debug_at_errlvl(ErrorLevel::DebugLine, std::string(who) + ": invalid record: " + std::to_string(id));
  return false;
}

}  // namespace

void LoadTextBox(TextBox& box, std::int32_t id) {
  if (!valid_id(id, "LoadTextBox")) {
    // Box 0 stands in for a bad number. The test for 0 ends the recursion when gen word 39 is
    // negative and even box 0 is refused.
    if (id != 0) LoadTextBox(box, 0);
    return;
  }
  std::vector<int> buf(record_last_word(binSAY) + 1, 0);
  loadrecord_from_file(buf, game_lump("say"), GETBINSIZE(binSAY) / 2, id, true, false);
  textbox_from_record(box, buf);
}

void textbox_from_record(TextBox& box, const std::vector<int>& buf) {
  box.lines.assign(8, "");
  for (int i = 0; i < 8; i++) box.lines[i] = bytes_text(buf, kLineBytes * i, kLineBytes);
  for (int k = 0; k < 21; k++) {
    int offset = kBlockByte + 2 * k;
    // The cast restores the sign: bytes 0xFE and 0xFF join to 0xFFFE, which is -2.
    box.*kBlock[k] = static_cast<std::int16_t>(byte_at(buf, offset) | byte_at(buf, offset + 1) << 8);
  }
  for (int k = 0; k < 19; k++) box.*kTail[k] = buf[kTailWord + k];
  for (int b = 0; b < 7; b++) box.*kFlags[b] = (buf[kFlagsWord] >> b & 1) ? -1 : 0;
  for (int c = 0; c < 2; c++) {
    // Each choice is 15 bytes of text followed by its tag word: bytes 349-363 with word 182, then
    // bytes 367-381 with word 191.
    box.choice_text[c] = bytes_text(buf, 349 + 18 * c, kChoiceBytes);
    box.choice_tag[c] = buf[182 + 9 * c];
  }
  clamp_fields(box);
}

void SaveTextBox(const TextBox& original, std::int32_t id) {
  if (!valid_id(id, "SaveTextBox")) return;
  storerecord_to_file(textbox_record(original), game_lump("say"), GETBINSIZE(binSAY) / 2, id);
}

std::vector<int> textbox_record(const TextBox& original) {
  // Clamping works on a copy, so the caller's box keeps its values even when the record gets
  // others.
  TextBox box = original;
  clamp_fields(box);
  if (box.lines.size() > 8) report_engine_bug("Can't save all textbox lines");
  std::vector<int> buf(record_last_word(binSAY) + 1, 0);
  for (int i = 0; i < 8; i++) {
    store_text(buf, kLineBytes * i, kLineBytes, i < static_cast<int>(box.lines.size()) ? box.lines[i] : "");
  }
  for (int k = 0; k < 21; k++) {
    int value = box.*kBlock[k];
    store_byte(buf, kBlockByte + 2 * k, value);
    store_byte(buf, kBlockByte + 2 * k + 1, value >> 8);
  }
  for (int k = 0; k < 19; k++) buf[kTailWord + k] = box.*kTail[k];
  int flags = 0;
  for (int b = 0; b < 7; b++) flags |= (box.*kFlags[b] != 0) << b;
  // Has to come before the choice texts: the first one starts at byte 349, the upper half of this
  // word. store_text then changes only that half and keeps the flags, while the reverse order
  // would erase the first character.
  buf[kFlagsWord] = flags;
  for (int c = 0; c < 2; c++) {
    store_text(buf, 349 + 18 * c, kChoiceBytes, box.choice_text[c]);
    buf[182 + 9 * c] = box.choice_tag[c];
  }
  return buf;
}

void wrap_text_to_lines(TextBox& box, const std::string& text) {
  std::vector<std::string> pieces;
  // Wraps at the width of a stored line, the length past which store_text would cut.
  split_string(wordwrap(text, kLineBytes, "\n"), pieces, "\n");
  copy_string_array(pieces, box.lines);
}

void copy_string_array(const std::vector<std::string>& source, std::vector<std::string>& destination) {
  destination = source;
}
