// The after-actions of a text box that change the whole state of play: a
// battle, the end of the game, a door. Advancing a box may happen inside a
// script or a menu, so these wait for the end of the tick's game logic.
#pragma once

#include "gamedata/textbox.h"

// Each flag says whether that action's condition fired when the box was
// advanced; the box's numbers are kept with it.
void defer_textbox_actions(const TextBox& box, bool battle, bool savegame, bool door);
void reset_textbox_actions();
