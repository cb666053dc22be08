// Text boxes: showing a box of the game's data (after its "instead"
// redirection), its slices, advancing it through its after-actions and
// closing it. One box is up at a time; its record is textbox_state(). The
// per-tick line reveal and the choice input are the menu engine's
// (MenuEngineHooks::update_textbox_reveal, update_textbox_choice).
#pragma once

#include <cstdint>
#include <vector>

#include "gamedata/textbox.h"

struct TextboxState;

void show_textbox(std::int32_t n);
// The choice tag, music, sound, money, items and the party change at once;
// a battle, shop or inn, the save-game actions and a door are left for the
// tick's end (serve_textbox_actions); then the next box, a script, or the
// box closes.
void advance_textbox();
// No after-actions: tags, NPCs and menus refreshed, the speaker turned
// back, the record reset, the input sampled again.
void close_textbox();
// Destroys the record (its slices too) and makes it fresh.
void reset_textbox();
// Whether the player asks to advance the box in this tick.
bool textbox_advance_pressed();

// 88 - 4 x shrink; shrink -1 sizes the box to its last non-blank line.
std::int32_t textbox_height(const TextBox& box);
// The highest line whose trimmed text is not empty; -1 none.
std::int32_t last_nonblank_line(const std::vector<std::string>& lines);
void build_textbox_slices(TextboxState& state);
// The game's translation of box n's text ("tb" + n) and choices ("tb" + n
// + "c" + i), where it has one.
void translate_textbox(TextBox& box, std::int32_t n);
void textbox_party_change(const TextBox& box);

// What advance_textbox left for the tick, served at the end of its game
// logic in this order: battle, shop or inn, save-game actions, door.
void serve_textbox_actions();
bool textbox_actions_pending();

// Fills the loop's text box slots, the script engine's textbox_showing,
// the click test of the key waits and the world's speaker and backdrop
// seams.
void install_textboxes_hooks();
// The record fresh, nothing pending, the context cleared.
void reset_textboxes_state();
