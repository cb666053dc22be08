// The insert codes of the item screen's texts: ${EXIT}, ${SORT}, ${TRASH},
// ${ITEM} and ${DESC} on the screen, ${ITEM} and ${NUM} on each slot's
// plank.
#pragma once

#include <cstdint>
#include <string>

#include "slices/slice_lookup.h"

struct Slice;

// The screen's codes. slice is the plank the texts speak of (its extra 0
// the inventory slot, -1 a button); selected is the slot picked up for
// moving, -1 none, which the trash button's description names.
void item_screen_insert_code(const std::string& code, std::string& text, Slice* slice, std::int32_t selected);
// A slot's plank: the item's name and its count caption, both empty for an
// unused slot.
void item_plank_insert_code(const std::string& code, std::string& text, std::int32_t slot);

// The same, ready for EXPAND_SLICE_TEXT_INSERT_CODES and PLANK_MENU_APPEND.
InsertCodeArgs item_screen_codes(Slice* slice, std::int32_t selected);
InsertCodeArgs item_plank_codes(std::int32_t slot);
