// Text boxes: the in-memory box, its .say record (lump kind 8) and the
// wrapping of a free text into a box's lines. Showing a box and carrying out
// its after-actions belong to the game loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every `..._condition` is a tag condition: 0 and 1 never, -1 always, N > 1
// tag N on, -N tag N off. Flags hold -1 or 0.
struct TextBox {
  std::vector<std::string> lines;
  std::int32_t instead_condition = 0;
  std::int32_t instead_box = 0;
  std::int32_t set_tags_condition = 0;
  std::int32_t set_tag_a = 0;
  std::int32_t set_tag_b = 0;
  std::int32_t battle_condition = 0;
  std::int32_t battle_formation = 0;
  std::int32_t shop_condition = 0;
  std::int32_t shop_or_inn = 0;
  std::int32_t party_condition = 0;
  std::int32_t hero_join_leave = 0;
  std::int32_t hero_swap = 0;
  std::int32_t hero_lock = 0;
  std::int32_t savegame_condition = 0;
  std::int32_t erase_slot = 0;
  std::int32_t save_slot = 0;
  std::int32_t load_slot = 0;
  std::int32_t next_condition = 0;
  std::int32_t next_box = 0;
  std::int32_t money_condition = 0;
  std::int32_t money_change = 0;
  std::int32_t door_condition = 0;
  std::int32_t door = 0;
  std::int32_t item_condition = 0;
  std::int32_t item_change = 0;
  std::int32_t menu_condition = 0;
  std::int32_t menu = 0;
  std::int32_t has_choices = 0;
  std::string choice_text[2];
  std::int32_t choice_tag[2] = {0, 0};
  std::int32_t hide_box = 0;
  std::int32_t solid_box = 0;
  std::int32_t box_row = 0;
  std::int32_t shrink = 0;
  std::int32_t text_colour = 0;
  std::int32_t box_style = 0;
  std::int32_t backdrop = 0;
  std::int32_t backdrop_transparent = 0;
  std::int32_t portrait_boxed = 0;
  std::int32_t portrait_kind = 0;
  std::int32_t portrait_id = 0;
  std::int32_t portrait_palette = 0;
  std::int32_t portrait_x = 0;
  std::int32_t portrait_y = 0;
  std::int32_t restore_music = 0;
  std::int32_t music = 0;
  std::int32_t sound_effect = 0;
  std::int32_t stop_sound_after = 0;
  std::int32_t line_sound = 0;
};

// Record id of <archinym>.say; an id past gen word 39 (or negative) loads
// box 0 instead, and leaves the box as it was for id 0. Values out of their
// ranges are clamped.
void LoadTextBox(TextBox& box, std::int32_t id);
// Writes lines 0-7 and every field clamped to the ranges a load gives, so a
// value never wraps into another through its 16 bits.
void SaveTextBox(const TextBox& box, std::int32_t id);
// One line per piece of text wrapped at 38 columns (possibly more than 8).
// The box of a .say record buffer (record_last_word(8) + 1 words), clamped
// as a load clamps it, and the buffer a save writes.
void textbox_from_record(TextBox& box, const std::vector<int>& buf);
std::vector<int> textbox_record(const TextBox& box);
void wrap_text_to_lines(TextBox& box, const std::string& text);
void copy_string_array(const std::vector<std::string>& source, std::vector<std::string>& destination);
