/*
 * Builds the short texts that menus show for tags, key hints, numbers, percentages, money and
 * colours, and starts a song by its number. Most functions turn a value into a string, but several
 * read shared state on the way: the loaded game's general data, its tag name records and global
 * texts, and the interface colours with their flash tick. The larger captions are put together
 * from the smaller ones, so a change to number formatting also shows in percentages, and one to
 * tag names in tag conditions.
 */
#include "menus/captions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/musicformats.h"
#include "game/state/audio.h"
#include "gamedata/names.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/audio/audiofiles.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/text/text_measure.h"

namespace {

using std::int32_t;

constexpr int32_t kNamedTagsWord = 56;
constexpr int32_t kTagNameRecordBytes = 42;
constexpr int32_t kTagNameLength = 20;
constexpr int32_t kMoneyNameText = 32;
constexpr int32_t kMoneyFormatText = 330;
constexpr int32_t kSelectedColour = 3;

// The longest start of text that fits width pixels.
std::string keep_start_within(const std::string& text, int32_t width) {
  // Characters come off the end one at a time and the width is measured again each time. The test
  // for empty text ends the loop even when width is negative.
  std::string kept = text;
  while (!kept.empty() && text_width(kept, 0, false) > width) kept.pop_back();
  return kept;
}

std::string printf_text(const char* format, int32_t digits, double value) {
  char buf[512];
  // Output longer than the buffer is cut off, not written past it.
  std::snprintf(buf, sizeof buf, format, digits, value);
  return buf;
}

}  // namespace

// A game's table holds every slot, so a text it never set is empty there
// rather than missing.
std::string global_text_or(int32_t slot, const std::string& fallback, int32_t max_length) {
  std::string text = short_name_from_table(slot, fallback, max_length);
  return text.empty() ? fallback : text;
}

std::string onoff_caption(int32_t n) { return n >= 0 ? "ON" : "OFF"; }

std::string tag_name(int32_t tag) {
  if (tag == 0) return "";
  if (tag == 1) return "Never";
  if (tag == -1) return "Always";
  // Widened before taking the absolute value, since the lowest 32-bit number has no positive
  // counterpart in 32 bits. Numbers above the limit held in gen() give an empty name without a
  // record being read.
  std::int64_t number = std::llabs(static_cast<std::int64_t>(tag));
  if (number > gen()[kNamedTagsWord]) return "";
  return read_record_string(static_cast<int32_t>(number), game_lump("tmn"), kTagNameRecordBytes, 0, kTagNameLength,
                            0, false);
}

std::string tag_condition_caption(int32_t tag, const std::string& zero_caption, int32_t max_width) {
  if (tag == 0) return zero_caption;
  if (tag == 1) return "NEVER";
  if (tag == -1) return "ALWAYS";
  std::string text = "IF TAG " + std::to_string(std::llabs(static_cast<std::int64_t>(tag))) + "=" +
                     onoff_caption(tag) + " (" + tag_name(tag);
  // The closing bracket is left out of the trimming and its width reserved beforehand, so a long
  // tag name is cut but the bracket stays. Tag -5 reads "IF TAG 5=OFF (", then the name and ")".
  return keep_start_within(text, max_width - text_width(")", 0, false)) + ")";
}

std::string key_caption(const std::string& text, int32_t colour) {
  // Colour -1 picks between two neighbouring interface colours by the parity of the flash tick, so
  // the caption must be rebuilt for the flashing to show.
  if (colour == -1) colour = uilook_at(kSelectedColour + ui_flash_tick() % 2);
  std::string out;
  bool open = false;
  for (char c : text) {
    if (c != '`') {
      out += c;
      continue;
    }
    // Backticks work in pairs: with colour 7, "a`b`c" becomes "a${K7}b${K-1}c". An unpaired one
    // leaves the colour on to the end of the text.
    out += open ? "${K-1}" : "${K" + std::to_string(colour) + "}";
    open = !open;
  }
  return out;
}

std::string format_number(double value, int32_t digits) {
  // Zero has to be settled before the logarithm below, which has no finite value for it.
  if (value == 0) return "0";
  if (!std::isfinite(value)) return printf_text("%.*g", digits, value);
  double e = std::floor(std::log10(std::fabs(value)));
  // Turns significant digits into decimal places. With 3 digits, 3.14159 has e = 0 and gets 2
  // places, "3.14", while 12345678 has e = 7, giving -5, and goes to the exponent form "1.23e+07".
  double decimals = std::nearbyint(digits - e - 1);
  if (decimals < -4) return printf_text("%.*g", digits, value);
  int32_t places = static_cast<int32_t>(std::max(0.0, std::min(decimals, static_cast<double>(digits))));
  std::string text = printf_text("%.*f", places, value);
  // Zeros are stripped only after a decimal point; otherwise 100 would shrink to 1.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string percent_text(double fraction, int32_t digits) { return format_number(fraction * 100, digits) + "%"; }

std::string format_money(const std::string& amount_text) {
  std::string fallback = "# " + global_text_or(kMoneyNameText, "$", 10);
  // The plain dollar sign goes before the amount: 50 gives "$50", while a currency named Gold
  // gives "50 Gold". A format text set by the game replaces either.
  if (fallback == "# $") fallback = "$#";
  std::string format = global_text_or(kMoneyFormatText, fallback, 16);
  std::string out;
  for (char c : format) out += c == '#' ? amount_text : std::string(1, c);
  return out;
}

std::string money_text(std::int32_t amount) { return format_money(std::to_string(amount)); }

std::string rgb_text(RGBcolor colour) {
  char buf[64];
  if (colour.a == 255)
    std::snprintf(buf, sizeof buf, "rgb(%d,%d,%d)", colour.r, colour.g, colour.b);
  else
    std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%d)", colour.r, colour.g, colour.b, colour.a);
  return buf;
}

void play_song(int32_t song) {
  std::string file = find_song_file(song);
  // When no file is found, the music hook is not called.
  if (!file.empty()) game_audio_hooks().music_play(file, music_format_of_file(file));
}
