// What runs every tick while the world's text box is up: its lines appear
// one a frame with the line sound, its two choices take the cursor keys and
// the mouse and show which one is chosen; and whether a click (or a touch)
// advances a box.
#pragma once

// Always false: this build runs on no touch platform.
bool running_on_mobile();
// "/mouse/click_textboxes" (on a touch platform the touch setting first).
bool textbox_click_advance_enabled();
// One more line revealed (its sound played) until all are; the choice
// texts coloured.
void update_textbox_reveal();
// The Up and Down keys and, with mouse menus, the pointer over the choices.
void update_textbox_choice();

// Fills the world's reveal, choice and click-advance seams and the key
// waits' click-advance check.
void install_textbox_reveal_hooks();
// The flash phase back to its start.
void reset_textbox_reveal_state();
