// The after-actions of a text box that change the whole state of play: a
// battle, a shop or inn, the save-game actions, a door. Advancing a box may
// happen inside a script or a menu, so these wait for the end of the
// tick's game logic. And the item a box gives or takes.
#pragma once

#include "gamedata/textbox.h"

// Each flag says whether that action's condition fired when the box was
// advanced; the box's numbers are kept with it.
void defer_textbox_actions(const TextBox& box, bool battle, bool shop, bool savegame, bool door);
// item + 1 gives one, -(item + 1) takes one.
void change_item_by_box(std::int32_t item);
void reset_textbox_actions();
