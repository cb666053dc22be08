/*
 * Plays a scripted mouse into the in-memory backend in step with input sampling. Loading parses
 * the text into lines whose ticks strictly ascend; installing takes the sampling's last hook slot
 * and applies what is due at tick 0. Each finished sample raises the tick and applies the lines
 * now due, so a line with tick 5 goes in at the end of sample 4. One global holds the lines, the
 * position and the tick, so loading has to come before installing, and the reset clears it all.
 */
#include "player/mouse_script.h"

#include <charconv>
#include <mutex>

#include "core/filesys.h"
#include "graphics/input/keyarrays.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/pages.h"
#include "platform/fb/fbmem.h"
#include "player/cmdline.h"

namespace {

struct MouseScript {
  std::vector<MouseScriptLine> lines;
  std::size_t next = 0;      // the first line not yet applied
  std::int32_t tick = 0;     // the sample about to be taken
  void (*after_sample)() = nullptr;  // whoever had the slot before
};
MouseScript g_script;

// Moves `at` past the number only on success. std::from_chars takes a minus sign but no plus sign,
// and a number too big for 32 bits gives an error, so both "+5" and an overflow return false.
bool take_int(const std::string& text, std::size_t& at, std::int32_t& value) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) at++;
  const char* first = text.data() + at;
  const char* last = text.data() + text.size();
  auto r = std::from_chars(first, last, value);
  if (r.ec != std::errc() || r.ptr == first) return false;
  at = std::size_t(r.ptr - text.data());
  return true;
}

bool parse_line(const std::string& line, MouseScriptLine& out) {
  std::size_t at = 0;
  if (!take_int(line, at, out.tick) || !take_int(line, at, out.x) || !take_int(line, at, out.y) ||
      !take_int(line, at, out.buttons))
    return false;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) at++;
  // Anything left after the fourth number fails the line. x and y have no range check, so negative
  // positions pass.
  return at == line.size() && out.tick >= 0 && out.buttons >= 0 && out.buttons <= 0xFFFF;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// Every caller samples the input directly, so the lines go in at the last
// step of each sample, for the sample after it.
void after_sample() {
  if (g_script.after_sample) g_script.after_sample();
  g_script.tick++;
  apply_mouse_script_tick();
}

}  // namespace

bool parse_mouse_script(const std::string& text, std::vector<MouseScriptLine>& lines, std::string& error) {
  lines.clear();
  std::size_t at = 0;
  std::int32_t number = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // For a last line without a newline, end is the text's size, so this steps past it and the
    // loop stops.
    at = end + 1;
    number++;
    if (blank(line)) continue;
    MouseScriptLine parsed;
    if (!parse_line(line, parsed) || (!lines.empty() && parsed.tick <= lines.back().tick)) {
      error = "line " + std::to_string(number) + ": expected \"tick x y buttons\", ticks ascending";
      lines.clear();
      return false;
    }
    lines.push_back(parsed);
  }
  return true;
}

void load_mouse_script(const std::string& path) {
  if (!is_file(path)) {
    print_message_and_exit("mouse script cannot be read from \"" + path + "\" because the file is not readable.");
    return;
  }
  std::string error;
  if (!parse_mouse_script(read_whole_text_file(path), g_script.lines, error))
    print_message_and_exit("mouse script \"" + path + "\" " + error);
}

void install_mouse_script() {
  if (g_script.lines.empty()) return;
  InputHooks h = input_hooks();
  // Installing twice would otherwise save this routine as its own predecessor, and the next sample
  // would call itself without end.
  if (h.editor_lump_hook == after_sample) return;
  g_script.after_sample = h.editor_lump_hook;
  h.editor_lump_hook = after_sample;
  set_input_hooks(h);
  apply_mouse_script_tick();
}

void apply_mouse_script_tick() {
  MouseScript& s = g_script;
  while (s.next < s.lines.size() && s.lines[s.next].tick <= s.tick) {
    const MouseScriptLine& line = s.lines[s.next++];
    // The backend turns game-screen pixels into the window's.
    gated_setmouse(line.x, line.y);
    std::lock_guard<std::mutex> lock(gfx_mutex());
    fbmem().buttons = line.buttons;
  }
}

void reset_mouse_script_state() {
  InputHooks h = input_hooks();
  if (h.editor_lump_hook == after_sample) {
    h.editor_lump_hook = g_script.after_sample;
    set_input_hooks(h);
  }
  g_script = MouseScript{};
}
