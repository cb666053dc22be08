/*
 * Edits strings from the keyboard and converts them to and from backslash codes. stredit is the
 * full editor: clipboard first, then cursor movement, then deletion and typing, each step relying
 * on the cursor the step before has left inside the text. edit_text_line is the short form that
 * works at the end of the text only. The decoder also reads whole files of lines, which the slice
 * lookup code receives through a hook. g_paste_buffer is shared by all edited texts and lasts
 * until the state is reset.
 */
#include "tools/text_editing.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/encodings.h"
#include "core/fileio.h"
#include "core/filesys.h"
#include "core/filelayer.h"
#include "core/helpers.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/screens/hosttools.h"
#include "graphics/text/fonts.h"
#include "menus/menu_nav.h"
#include "slices/slice_lookup.h"

namespace {

using std::int32_t;

constexpr int32_t scBackspace = 14, scCtrl = 29, scSpace = 57, scHome = 71, scUp = 72, scPageUp = 73,
                  scLeft = 75, scRight = 77, scEnd = 79, scDown = 80, scPageDown = 81, scDelete = 83,
                  scAlt = 119, scAnyEnter = 120;
constexpr int32_t kCancelControl = -9;

// Kept besides the system clipboard, which may be missing or hold nothing.
std::string g_paste_buffer;

// Bit 0 alone means the key is merely down; a higher bit is needed to count as fired.
bool fired(int32_t key) { return keyval(key) > 1; }
bool held(int32_t key) { return (keyval(key) & 1) != 0; }
bool word_modifier_held() { return held(scCtrl) || held(scAlt); }
// Only spaces and line feeds end a word; punctuation belongs to it.
bool is_break(char c) { return c == ' ' || c == '\n'; }

bool latin1_font() { return font_type(current_font_bitmap()) == 1; }

// Line feed and 32 to 126 are printable in either kind of font, 161 and up only in a Latin-1 one,
// and 127 to 160 in neither.
bool printable(unsigned char c, bool latin1) {
  if (c == 10 || (c >= 32 && c <= 126)) return true;
  return latin1 && c >= 161;
}

// A Latin-1 byte has the same value as its Unicode code point, so it can be encoded directly: 233
// becomes the two bytes C3 A9.
std::string latin1_to_utf8(const std::string& text) {
  std::string out;
  char buffer[4];
  for (unsigned char c : text) out.append(buffer, std::size_t(encode_utf8_char(buffer, c)));
  return out;
}

// Just after the last character of set found searching backwards from
// index from; 0 when none (or from is before the text).
int32_t after_last_before(const std::string& text, int32_t from, bool (*match)(char)) {
  // The start is limited to the last character, so from may lie past the end. In "ab cd" a search
  // for a break from 4 finds index 2 and gives 3.
  for (int32_t i = std::min<int32_t>(from, int32_t(text.size()) - 1); i >= 0; --i) {
    if (match(text[std::size_t(i)])) return i + 1;
  }
  return 0;
}
// The first index at or after from whose character matches; the length
// when none.
int32_t first_at_or_after(const std::string& text, int32_t from, bool (*match)(char)) {
  // A negative from is taken as the start of the text.
  for (int32_t i = std::max<int32_t>(from, 0); i < int32_t(text.size()); ++i) {
    if (match(text[std::size_t(i)])) return i;
  }
  return int32_t(text.size());
}

bool is_line_feed(char c) { return c == '\n'; }

// One word back from the end: the breaks there, then the word before them.
void delete_word_back(std::string& before) {
  while (!before.empty() && is_break(before.back())) before.pop_back();
  // Keeps the break in front of the removed word: "one two  " is first cut to "one two" and then
  // to "one ".
  before.resize(std::size_t(after_last_before(before, int32_t(before.size()) - 1, is_break)));
}

// The mirror image: the breaks at the front go first, then the word after them, so "  two three"
// becomes " three".
void delete_word_forward(std::string& after) {
  std::size_t start = 0;
  while (start < after.size() && is_break(after[start])) ++start;
  after.erase(0, start);
  after.erase(0, std::size_t(first_at_or_after(after, 0, is_break)));
}

// There is no selection: copying takes the whole text and pasting replaces it. The clipboard holds
// UTF-8 while the strings here are Latin-1, so both directions convert.
void apply_clipboard_chords(std::string& text) {
  if (is_copy_keychord()) {
    g_paste_buffer = text;
    backend_set_clipboard_text(latin1_to_utf8(text).c_str());
  } else if (is_paste_keychord()) {
    // The string from the backend is freed with std::free on leaving the block; a null result
    // counts as an empty clipboard.
    std::unique_ptr<char, decltype(&std::free)> clip(backend_get_clipboard_text(), &std::free);
    std::string pasted = clip ? clip.get() : "";
    crlf_to_lf(pasted);
    pasted = utf8_to_latin1(pasted);
    if (!pasted.empty()) g_paste_buffer = pasted;
    // Nothing copied yet and an empty clipboard must not wipe the text.
    if (!g_paste_buffer.empty()) text = g_paste_buffer;
  }
}

void move_along_line(const std::string& text, int32_t& cursor) {
  const int32_t length = int32_t(text.size());
  if (word_modifier_held()) {
    // Starts two back to step over the break just before the cursor. In "one two" with the cursor
    // at 4 it looks from 2 and reaches 0; from 3 it would find the space and stay at 4.
    if (fired(scLeft) && cursor > 0) cursor = after_last_before(text, cursor - 2, is_break);
    // Lands after the next break: from 0 in "one two" the space at 3 gives 4. With no break left,
    // the result is limited to the length.
    if (fired(scRight)) cursor = std::min(length, first_at_or_after(text, cursor + 1, is_break) + 1);
    // With the modifier these go to the ends of the whole text; the plain keys are handled in
    // move_between_lines.
    if (fired(scHome)) cursor = 0;
    if (fired(scEnd)) cursor = length;
  } else {
    if (fired(scLeft)) cursor = std::max(0, cursor - 1);
    if (fired(scRight)) cursor = std::min(length, cursor + 1);
  }
}

// The cursor's line in the wrapped text, after the line keys moved it.
int32_t move_between_lines(const std::string& text, int32_t& cursor, int32_t line_count, int32_t wrap_width) {
  // Wraps the text afresh, then finds where each wrapped line begins in the unwrapped text, so
  // that line and column can be turned back into a cursor.
  std::vector<std::string> lines;
  split_string(wordwrap(text, std::max(1, wrap_width), "\n"), lines, "\n");
  std::vector<int32_t> starts;
  split_line_positions(text, lines, starts, "\n");
  const int32_t last = int32_t(starts.size()) - 1;

  int32_t line = -1;
  // The last line starting at or before the cursor wins, so a cursor exactly on a start belongs to
  // that line and not to the end of the one above.
  for (int32_t i = 0; i <= last; ++i) {
    if (starts[std::size_t(i)] <= cursor) line = i;
  }
  int32_t column = 0;
  if (line < 0) {
    report_engine_bug("Ignorable engine bug: stredit couldn't find line");
  } else {
    column = cursor - starts[std::size_t(line)];
  }

  int32_t step = fired(scDown) ? 1 : fired(scUp) ? -1 : 0;
  // Two lines short of a full page: a line_count of 17 moves 15 lines.
  if (fired(scPageUp)) step = 2 - line_count;
  if (fired(scPageDown)) step = line_count - 2;
  step += 3 * get_mouse_state().wheel_steps;
  if (step != 0 && last >= 0) {
    // One past the last line is allowed and means the end of the text, so Down on the last line
    // goes there.
    line = std::clamp(line + step, 0, last + 1);
    if (line > last) {
      cursor = int32_t(text.size());
    } else {
      // A shorter line limits the column to its length.
      cursor = starts[std::size_t(line)] + std::min(column, int32_t(lines[std::size_t(line)].size()));
    }
  }
  if (!held(scCtrl)) {
    // These look for line feeds, not wrapped lines, so they move within the paragraph. At its
    // start, Home goes on to the start of the one before.
    if (fired(scHome)) cursor = after_last_before(text, cursor - 2, is_line_feed);
    if (fired(scEnd)) cursor = first_at_or_after(text, cursor + 1, is_line_feed);
  }
  return line;
}

void report_notification(const std::string& text) { debug_at_errlvl(ErrorLevel::LogAndPopup, text); }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The lookup hooks' own defaults, read by setting an empty table and
// putting the table in force back.
SliceLookupHooks default_slice_lookup_hooks() {
  const SliceLookupHooks in_force = slice_lookup_hooks();
  set_slice_lookup_hooks(SliceLookupHooks{});
  SliceLookupHooks defaults = slice_lookup_hooks();
  set_slice_lookup_hooks(in_force);
  return defaults;
}

}  // namespace

// Handles one frame of input. A negative cursor stands for the end of the text. A line_count of 1
// or less makes it a single-line editor: no line keys, no line feed from Enter, and 0 as the
// result.
int32_t stredit(std::string& text, int32_t& cursor, int32_t max_length, int32_t line_count, int32_t wrap_width) {
  max_length = std::max(0, max_length);
  apply_clipboard_chords(text);

  // A paste may have made the text too long, or shorter than the cursor, so both are limited
  // before anything indexes with them.
  if (int32_t(text.size()) > max_length) text.resize(std::size_t(max_length));
  if (cursor < 0) cursor = int32_t(text.size());
  cursor = std::clamp(cursor, 0, int32_t(text.size()));

  move_along_line(text, cursor);
  int32_t line = 0;
  if (line_count > 1) line = move_between_lines(text, cursor, line_count, wrap_width);

  // Split at the cursor, Backspace touches only the first half and Delete only the second. The
  // length of the first half is then the new cursor.
  std::string before = text.substr(0, std::size_t(cursor));
  std::string after = text.substr(std::size_t(cursor));
  if (fired(scBackspace)) {
    if (word_modifier_held()) {
      delete_word_back(before);
    } else if (!before.empty()) {
      before.pop_back();
    }
  }
  if (fired(scDelete)) {
    if (word_modifier_held()) {
      delete_word_forward(after);
    } else if (!after.empty()) {
      after.erase(0, 1);
    }
  }

  // The std::min keeps the unsigned subtraction from wrapping round. With a maximum of 10 and
  // halves of 4 and 3, three more characters fit.
  const std::size_t room = std::size_t(max_length) - std::min(std::size_t(max_length), before.size() + after.size());
  // Ctrl+Space is kept from typing a space.
  if (room > 0 && !(fired(scSpace) && held(scCtrl))) {
    if (!fired(scAnyEnter)) {
      // Only what fits goes in, so the text after the cursor is kept.
      before += getinputtext().substr(0, room);
    } else if (line_count > 1) {
      before += '\n';
    }
  }

  cursor = int32_t(before.size());
  text = before + after;
  if (int32_t(text.size()) > max_length) text.resize(std::size_t(max_length));
  return line;
}

// Has no cursor: Backspace and typing act on the end of the text. The result tells whether the
// text differs from what came in, so a key that had no effect gives false.
bool edit_text_line(std::string& text, int32_t max_length) {
  const std::string old = text;
  if (fired(scBackspace)) {
    if (word_modifier_held()) {
      delete_word_back(text);
    } else if (!text.empty()) {
      text.pop_back();
    }
  }
  max_length = std::max(0, max_length);
  // A text already over the maximum is not cut here; it just takes no more typing until Backspace
  // has made it short enough.
  if (int32_t(text.size()) < max_length) {
    text += getinputtext();
    if (int32_t(text.size()) > max_length) text.resize(std::size_t(max_length));
  }
  return text != old;
}

// Leaves text unchanged when either question is cancelled: a negative choice returns at once and
// an empty path skips the reading. Appending puts a line feed between the old text and the file.
// An empty text skips the first question.
void import_string_from_file(std::string& text) {
  const HostToolHooks& tools = host_tool_hooks();
  std::string prefix;
  if (!text.empty()) {
    const int32_t choice = tools.multiple_choice_menu("Do you want to append to the text or replace it?",
                                                      {"Append", "Replace"}, 0, -1,
                                                      "import_string_from_file_append", "");
    if (choice < 0) return;
    if (choice == 0) prefix = text + "\n";
  }
  const std::string path = tools.browse(0, "", "*.txt", "import_string_from_file");
  if (!path.empty()) text = prefix + read_whole_text_file(path);
}

// Walks the text with three modes: 0 copies, 1 has just seen a backslash, 2 is collecting three
// digits. The digits are decimal, unlike C's octal: \065 runs through 0, 6 and 65 and gives "A".
// Malformed codes are reported and left out of the result.
std::string decode_backslash_codes(const std::string& text, const std::string& context, bool& show_font_warnings) {
  const bool latin1 = latin1_font();
  std::string out;
  int32_t mode = 0;
  int32_t code = 0, digits = 0;
  bool nonprintable = false;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (mode == 0) {
      if (ch == '\\') {
        mode = 1;
      } else if (ch == '\t') {
        // Fills up to the next multiple of 4, counted from the start of the result: after 5
        // characters it adds 3 spaces, after 4 it adds 4.
        out.append(4 - out.size() % 4, ' ');
      } else {
        out += ch;
        // The character stays in the result; it is only noted for the single warning after the
        // loop.
        if (!printable(c, latin1)) {
          debug_at_errlvl(ErrorLevel::DebugLine,
                          "decode_backslash_codes: found nonprintable char " + std::to_string(int(c)));
          nonprintable = true;
        }
      }
    } else if (mode == 1) {
      mode = 0;
      if (ch == '\\') {
        out += '\\';
      } else if (ch == 'n') {
        out += '\n';
      } else if (ch == 'r') {
        out += '\r';
      } else if (ch == 't') {
        out += '\t';
      } else if (ch >= '0' && ch <= '2') {
        // Only 0 to 2 can begin a code, as no valid one is above 255. A backslash before 3 to 9 is
        // kept as it stands, like one before an unknown letter.
        mode = 2;
        code = ch - '0';
        digits = 1;
      } else {
        out += '\\';
        out += ch;
      }
    } else if (ch < '0' || ch > '9') {
      report_notification(context + " Bogus backslash ascii escape code in string " + quoted(text));
      mode = 0;
    } else {
      code = code * 10 + (ch - '0');
      if (++digits == 3) {
        if (code > 255) {
          report_notification(context + " Bogus backslash ascii escape code (larger than 255) in string " +
                              quoted(text));
        } else {
          out += char(code);
        }
        mode = 0;
      }
    }
  }
  // The text ended inside a code, so the part already read adds nothing to the result.
  if (mode != 0) {
    report_notification(context + " Bogus backslash code (mode=" + std::to_string(mode) + ") at end of string " +
                        quoted(text));
  }
  if (nonprintable && show_font_warnings) {
    const MessageHooks hooks = message_hooks();
    hooks.notification(context +
                       " This string contains characters which apparently aren't in your font. Maybe your text "
                       "editor saved the file using the wrong encoding? Expected " +
                       (latin1 ? "Latin-1" : "7-bit ASCII") + ". (Press ESC to skip warnings)\n\n" + text);
    // Written through the reference, so a caller that passes the same flag for many strings gets
    // no more font warnings.
    if (held(kCancelControl)) show_font_warnings = false;
  }
  return out;
}

// The reverse of decode_backslash_codes. Other unprintable characters become a backslash and
// exactly three decimal digits, such as \007, and as a byte's first digit is at most 2 the decoder
// accepts them all. What counts as unprintable depends on the current font.
std::string escape_backslash_codes(const std::string& text) {
  const bool latin1 = latin1_font();
  std::string out;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (ch == '\\') {
      out += "\\\\";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (!printable(c, latin1)) {
      out += '\\';
      out += char('0' + c / 100);
      out += char('0' + c / 10 % 10);
      out += char('0' + c % 10);
    } else {
      out += ch;
    }
  }
  return out;
}

void decoded_lines_from_file(std::vector<std::string>& lines, const std::string& path) {
  // Cleared before opening, so a file that cannot be opened gives an empty list and not the
  // caller's old lines.
  lines.clear();
  int fnum = 0;
  if (OPENFILE(path, FOR_INPUT, fnum) != 0) return;
  // Read again at every lookup-code name, so held for the next open.
  OpenedFile file(fnum, OpenedFile::Close::Lazily);
  const std::string context = filename_of_path(path);
  // The decoder takes its flag by reference, so a variable is needed to pass false and suppress
  // the font warnings.
  bool no_font_warnings = false;
  std::string line;
  while (file_read_line(fnum, line)) lines.push_back(decode_backslash_codes(line, context, no_font_warnings));
}

// Drops the listed symbols and, unless keep_spaces is set, spaces. Underscore, colon, apostrophe
// and question mark are not listed and stay.
std::string remove_symbol_chars(const std::string& text, bool keep_spaces) {
  static const std::string kSymbols = "`!@#$%^&*()-+=[]{}\\|<>,.;/\"";
  std::string out;
  for (char ch : text) {
    if (kSymbols.find(ch) != std::string::npos) continue;
    if (ch == ' ' && !keep_spaces) continue;
    out += ch;
  }
  return fix_text_for_font(out);
}

// Fills only slots that are still at their default. The host tool table is copied before the reset
// that exposes its defaults, and set again afterwards.
void install_text_editing_hooks() {
  SliceLookupHooks h = slice_lookup_hooks();
  hooks::fill_if_default(h, default_slice_lookup_hooks(), &SliceLookupHooks::decoded_lines_from_file,
                         decoded_lines_from_file);
  set_slice_lookup_hooks(h);

  HostToolHooks tools = host_tool_hooks();
  reset_host_tool_hooks();
  hooks::fill_if_default(tools, host_tool_hooks(), &HostToolHooks::browse_for_folder, browse_for_folder);
  set_host_tool_hooks(tools);
}

// Changes a table only if it still holds the function from here, so hooks set by other code are
// left in force.
void reset_text_editing_state() {
  g_paste_buffer.clear();
  SliceLookupHooks h = slice_lookup_hooks();
  if (h.decoded_lines_from_file == decoded_lines_from_file) {
    h.decoded_lines_from_file = nullptr;
    set_slice_lookup_hooks(h);
  }
  HostToolHooks tools = host_tool_hooks();
  if (tools.browse_for_folder == browse_for_folder) {
    tools.browse_for_folder = nullptr;
    set_host_tool_hooks(tools);
  }
}
