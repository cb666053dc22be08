// The small caption and text helpers the menus and screens share: ON/OFF,
// tag conditions and tag names, highlighted key captions, numbers,
// percentages and money, colours as text, and playing a song by
// number. (Script names and trigger resolution are script/scriptnames.h's,
// transition names graphics/draw/framedraw.h's, padding core/strings.h's.)
#pragma once

#include <cstdint>
#include <string>

struct RGBcolor;

// Global text slot, or fallback where the game left it empty.
std::string global_text_or(std::int32_t slot, const std::string& fallback, std::int32_t max_length);
// "ON" for n >= 0, "OFF" below.
std::string onoff_caption(std::int32_t n);
// 0 zero_caption, 1 "NEVER", -1 "ALWAYS", else "IF TAG 5=OFF (name)" with
// the name cut so that the whole fits max_width pixels of font 0.
std::string tag_condition_caption(std::int32_t tag, const std::string& zero_caption, std::int32_t max_width);
// 0 "", 1 "Never", -1 "Always"; a tag past the game's named tags "".
std::string tag_name(std::int32_t tag);
// Each run between a pair of backquotes in colour (-1: the flashing
// selection colour), the backquotes dropped.
std::string key_caption(const std::string& text, std::int32_t colour);

// digits significant digits, trailing zeros and point dropped; 0 is "0".
std::string format_number(double value, std::int32_t digits);
std::string percent_text(double fraction, std::int32_t digits);
// The game's money format with amount_text in place of every "#": "$250",
// "250 Gold".
std::string format_money(const std::string& amount_text);
// An amount of money in that format: "$250".
std::string money_text(std::int32_t amount);
std::string rgb_text(RGBcolor colour);

// Plays the file of song number song when there is one.
void play_song(std::int32_t song);
