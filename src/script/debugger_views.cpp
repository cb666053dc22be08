// The script debugger's display: the five views and the stack list, drawn
// in the edged font in lines 9 pixels apart from the page's bottom edge.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/text/text_render.h"
#include "script/commandnames.h"
#include "script/debugger.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "script/scriptdata.h"
#include "script/scriptnames.h"
#include "script/scripttree.h"

namespace {

using std::int32_t;

// These three are indices for uilook_at, which turns them into the colours that text draws with.
constexpr int32_t kUiSelected = 3;
constexpr int32_t kUiText = 13;
constexpr int32_t kUiValue = 15;
constexpr int32_t kLine = 9;
constexpr int32_t kCharWidth = 8;

// The three dots and the tail of 197 add up to this limit, so a shortened text is exactly 200
// characters long.
constexpr int32_t kPositionLimit = 200;
constexpr int32_t kPositionTail = 197;
constexpr std::size_t kStringPiece = 36;

// Globals, strings and timers: 20 rows with the bottom one on the last
// line, and the heading 180 pixels above it.
constexpr int32_t kListRows = 20;
// Twenty rows of 9 pixels take 180, which puts the heading one line above the top row: 189 pixels
// above the bottom edge against 180.
constexpr int32_t kHeadingAbove = 180;
constexpr int32_t kGlobalColumns = 3;
constexpr int32_t kColumnWidth = 96;
constexpr int32_t kGlobalStep = 21;
// The view holds 20 rows of 3, so at this scroll the last cell is id 49941 + 59 = 50000.
constexpr int32_t kLastGlobalScroll = 49941;
constexpr int32_t kLocalsShown = 9;
constexpr int32_t kLocalsStep = 3;
constexpr int32_t kTimersStep = 4;
// One fewer than the 20 list rows, because the column captions take the top one.
constexpr int32_t kTimerRows = 19;

// The stack list grows upward from this line: its first row is at y 137 and its fifteenth at 146 -
// 135 = 11.
constexpr int32_t kStackHeadingY = 146;
constexpr int32_t kStackRows = 15;
constexpr std::size_t kStackName = 17;

constexpr int32_t kRunScriptById = 176;
// ScriptInstance::waiting: on the command in curvalue, or a number of ticks
// in waitarg that the instance was made to wait.
constexpr int32_t kWaitingOnCommand = 1;
constexpr int32_t kWaitingOnTicks = 2;

DebuggerDisplay g_display;
// Filled by prepare_debugger_display alone, so a string changed after that call keeps its old
// lines in view 3 until the next one.
std::vector<DebuggerStringLine> g_lines;

void text(const std::string& s, int32_t x, int32_t y, int32_t ui, int32_t page) {
  print_text_at(s, x, y, uilook_at(ui), page, false, false);
}
// A name in the text colour with its value right after it.
void named_value(const std::string& name, int32_t value, int32_t x, int32_t y, int32_t page) {
  text(name, x, y, kUiText, page);
  text(std::to_string(value), x + kCharWidth * static_cast<int32_t>(name.size()), y, kUiValue, page);
}
// Pads but never cuts: a value wider than its column pushes the rest of the row to the right.
std::string padded(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}
std::string padded(std::int64_t n, std::size_t width) { return padded(std::to_string(n), width); }

// The lower bound is applied last, so a list shorter than its view, whose last scroll is negative,
// stays at 0: 5 lines give 5 - 20 = -15, and the result is 0. std::clamp would not allow such a
// reversed range.
int32_t clamp_scroll(std::int64_t value, std::int64_t last) {
  return static_cast<int32_t>(std::max<std::int64_t>(0, std::min(value, last)));
}

// Null when no script is on the stack, and also when the selected entry has no script data, so
// callers must test it. The index is used as it stands, relying on the clamp in
// draw_script_debugger.
const ScriptData* selected_data() {
  if (nowscript() < 0) return nullptr;
  return scrat(g_display.selected_script).scr;
}
int32_t selected_variables() {
  const ScriptData* d = selected_data();
  return d ? d->variables : 0;
}
int32_t timer_count() { return debugger_hooks().timer_count(); }

// The text is wrapped to the page width in 8-pixel characters and stacked up from the bottom edge:
// three lines land at h - 27, h - 18 and h - 9.
void draw_position(int32_t page, int32_t w, int32_t h) {
  const std::string s = nowscript() < 0 ? std::string("Script debugger: no scripts")
                                        : debugger_position_text(script_tree_text(g_display.selected_script, -1));
  std::vector<std::string> lines;
  split_string(wordwrap(s, w / kCharWidth, "\n"), lines, "\n");
  const auto n = static_cast<int32_t>(lines.size());
  for (int32_t i = 0; i < n; ++i) text(lines[static_cast<std::size_t>(i)], 0, h - kLine * (n - i), kUiText, page);
}

// Uses the bottom five lines: the return value, a heading, then a grid of three rows by three
// columns.
void draw_locals(int32_t page, int32_t h) {
  if (nowscript() < 0) return;
  const ScriptState& s = scrat(g_display.selected_script);
  named_value("Return value = ", s.ret, 0, h - 5 * kLine, page);
  const ScriptData* d = s.scr;
  if (!d || d->variables == 0) {
    text("Has no variables", 0, h - 4 * kLine, kUiText, page);
    return;
  }
  const int32_t args = d->arguments;
  const std::string vars = std::to_string(d->variables);
  // The split into args and locals needs a fixed argument count; 7 variables with 2 arguments read
  // "2 args and 5 locals". With kAnyArguments only the total can be given.
  text(args == kAnyArguments ? vars + " local variables and args:"
                             : std::to_string(args) + " args and " + std::to_string(d->variables - args) +
                                   " locals (excluding " + std::to_string(d->nonlocals) + " non-locals):",
       0, h - 4 * kLine, kUiText, page);
  // Slots fill the grid row by row: k = 4 is drawn at x 96, y h - 18.
  for (int32_t k = 0; k < kLocalsShown; ++k) {
    const int32_t slot = g_display.locals_scroll + k;
    if (slot >= d->variables) break;
    // A script's variables lie one after another in the script heap from frames[0], so the slot is
    // simply added to that base.
    named_value(describe_script_var(slot, args) + "=", script_heap_at(s.frames[0] + slot),
                kColumnWidth * (k % kGlobalColumns), h - 3 * kLine + kLine * (k / kGlobalColumns), page);
  }
}

// Row r of the 20-row lists (0 the top one).
int32_t list_row_y(int32_t r, int32_t h) { return h - kLine * (kListRows - r); }
int32_t list_heading_y(int32_t h) { return h - kLine - kHeadingAbove; }

void draw_globals(int32_t page, int32_t h) {
  text("Global variables:", 0, list_heading_y(h), kUiText, page);
  for (int32_t r = 0; r < kListRows; ++r)
    for (int32_t c = 0; c < kGlobalColumns; ++c) {
      // Ids run along the rows: at scroll 21, row 2, column 1 shows 21 + 6 + 1 = 28. They only
      // rise, so the first one past kMaxGlobal can end the whole drawing.
      const int32_t id = g_display.globals_scroll + r * kGlobalColumns + c;
      if (id > kMaxGlobal) return;
      named_value(std::to_string(id) + "=", script_global(id), kColumnWidth * c, list_row_y(r, h), page);
    }
}

void draw_strings(int32_t page, int32_t h) {
  text("Plotstrings:", 0, list_heading_y(h), kUiText, page);
  for (int32_t r = 0; r < kListRows; ++r) {
    const auto at = static_cast<std::size_t>(g_display.strings_scroll + r);
    if (at >= g_lines.size()) return;
    text(g_lines[at].prefix, 0, list_row_y(r, h), kUiText, page);
    // Starts at x 24, right after the three characters to which every prefix is cut or padded.
    text(g_lines[at].text, 3 * kCharWidth, list_row_y(r, h), kUiValue, page);
  }
}

// The widths 3, 6, 6, 6 and 4 match the captions drawn by draw_timers, and "Trigg " and "Done  "
// are six characters as well, so that they stand in for a count without moving the columns.
std::string timer_row(int32_t id, const DebuggerTimer& t) {
  std::string row = padded(id, 3);
  if (t.count < 0) row += t.fired_this_tick ? "Trigg " : "Done  ";
  else row += padded(t.count, 6);
  // A negative speed is shown by its size. It is widened to 64 bits before the sign changes, since
  // the lowest 32-bit value has no positive counterpart.
  row +=
      padded(t.speed < 0 ? -static_cast<std::int64_t>(t.speed) : t.speed, 6) + padded(t.flags, 6) + padded(t.string, 4);
  if (t.trigger == -2) row += "Game Over";
  else if (t.trigger > 0) row += scriptname(t.trigger);
  return row;
}

void draw_timers(int32_t page, int32_t h) {
  text("Timers:", 0, list_heading_y(h), kUiText, page);
  text("ID Count Speed Flags Str Trigger", 0, list_row_y(0, h), kUiText, page);
  const int32_t n = timer_count();
  for (int32_t r = 0; r < kTimerRows; ++r) {
    const int32_t id = g_display.timers_scroll + r;
    if (id >= n) return;
    // Row 0 holds the captions, so timer r goes one row further down.
    text(timer_row(id, debugger_hooks().timer(id)), 0, list_row_y(r + 1, h), kUiValue, page);
  }
}

void draw_stack(int32_t page) {
  text("# Name           Depth State CmdKn CmdID", 0, kStackHeadingY, kUiText, page);
  const int32_t now = nowscript();
  DebuggerDisplay& d = g_display;
  // Moves the window only as far as needed to keep the selection in its 15 rows: with entry 20
  // selected, a first row of 3 becomes 6; with entry 3 selected, a first row of 6 becomes 3.
  d.first_row = std::clamp(d.first_row, d.selected_script - (kStackRows - 1), d.selected_script);
  for (int32_t k = 0; k < kStackRows; ++k) {
    const int32_t i = d.first_row + k;
    // Entries above nowscript are not live. With no scripts at all nowscript is -1 and just the
    // heading is drawn.
    if (i > now) return;
    const int32_t y = kStackHeadingY - kLine * (k + 1);
    const int32_t ui = i == d.selected_script ? kUiSelected : kUiText;
    const ScriptState& s = scrat(i);
    const ScriptInstance& in = script_instance(i);
    text(std::to_string(i), 0, y, ui, page);
    // Seventeen characters from x 16 end at x 152, clear of the depth column at 160.
    text(scriptname(s.id).substr(0, kStackName), 16, y, ui, page);
    text(std::to_string(s.depth), 160, y, ui, page);
    const std::string state = debugger_stack_state(i);
    // A worded state runs across the three number columns, so the numbers are left out for that
    // row.
    if (!state.empty()) {
      text(state, 184, y, ui, page);
      continue;
    }
    text(std::to_string(s.state), 184, y, ui, page);
    text(std::to_string(in.curkind), 232, y, ui, page);
    text(std::to_string(in.curvalue), 280, y, ui, page);
  }
}

// The command ids for which the stack list adds waitarg in brackets after the name; for the others
// the name stands alone.
bool shows_wait_argument(int32_t command) {
  return command == 1 || command == 3 || command == 4 || command == 9 || command == 244;
}

}  // namespace

DebuggerDisplay& debugger_display() { return g_display; }

const std::vector<DebuggerStringLine>& debugger_string_lines() { return g_lines; }

void prepare_debugger_display() {
  g_lines.clear();
  for (int32_t id = 0; id <= kLastPlotString; ++id) {
    const std::string& t = plotstring(id).text;
    // The cut keeps the column at three characters: id 7 gives "7: ", 12 gives "12:" and 123 gives
    // "123".
    std::string prefix = (std::to_string(id) + ": ").substr(0, 3);
    std::size_t at = 0;
    // The body runs once even for an empty string, which therefore still gets a line with its id.
    do {
      const std::size_t brk = t.find('\n', at);
      std::size_t end = std::min(t.size(), at + kStringPiece);
      std::size_t next = end;
      // A break directly after a full piece is taken along with it. With 36 characters, a break
      // and "x", end and brk are both 36 and next is 37, giving two lines; left for the next pass,
      // the break would add an empty line between them.
      if (brk != std::string::npos && brk <= end) {
        end = brk;
        next = brk + 1;
      }
      g_lines.push_back({prefix, t.substr(at, end - at)});
      prefix = "   ";
      // A break at the very end still begins a line of its own.
      if (next == t.size() && end == brk) g_lines.push_back({prefix, std::string()});
      at = next;
    } while (at < t.size());
  }
  // The strings may make fewer lines than at the last opening, so the kept scroll is brought back
  // into range.
  g_display.strings_scroll =
      clamp_scroll(g_display.strings_scroll, static_cast<std::int64_t>(g_lines.size()) - kListRows);
}

std::string debugger_position_text(const std::string& text) {
  if (text.size() <= static_cast<std::size_t>(kPositionLimit)) return text;
  // The end of the text is what stays: of 201 characters the first 4 go.
  return "..." + text.substr(text.size() - kPositionTail);
}

// The order of the tests matters: a suspended or waiting entry is named as such wherever it is on
// the stack, and only what is left below the top counts as a caller. The empty result thus remains
// for the top entry alone.
std::string debugger_stack_state(int32_t index) {
  const ScriptState& s = scrat(index);
  const ScriptInstance& in = script_instance(index);
  if (s.state < 0) return in.started ? "Suspended" : "Queued (not started)";
  if (s.state == stwait) {
    std::string wait;
    if (in.waiting == kWaitingOnCommand) {
      wait = command_name(in.curvalue);
      if (shows_wait_argument(in.curvalue)) wait += "(" + std::to_string(in.waitarg) + ")";
    } else if (in.waiting == kWaitingOnTicks) {
      wait = "forced-wait(" + std::to_string(in.waitarg) + ")";
    } else {
      wait = "!WAIT ERROR";
    }
    // The menu note is put before the wait and does not replace it, so the reason for waiting
    // stays readable.
    return debugger_hooks().gameplay_allowed() ? wait : "Suspended by menu; " + wait;
  }
  if (index < nowscript()) {
    const bool by_id = in.curkind == tyfunct && in.curvalue == kRunScriptById;
    // Names the entry directly above, the one this script called: row 2 reads "Called #3".
    return "Called #" + std::to_string(index + 1) + (by_id ? " by ID" : "");
  }
  return std::string();
}

void draw_script_debugger(int32_t page, int32_t mode) {
  DebuggerDisplay& d = g_display;
  const int32_t now = nowscript();
  // Must come before top_seen is updated. With selection and top_seen both 2 and nowscript now 4,
  // the selection moves to 4; a selection of 1 would stay at 1.
  if (d.selected_script == d.top_seen) d.selected_script = now;
  // The outer max gives 0 when nowscript is -1, so the index never goes negative.
  d.selected_script = std::max(0, std::min(d.selected_script, now));
  d.top_seen = now;
  const Frame* f = page_frame(page);
  if (!f) return;
  switch (d.view) {
    case 0: draw_position(page, f->w, f->h); break;
    case 1: draw_locals(page, f->h); break;
    case 2: draw_globals(page, f->h); break;
    case 3: draw_strings(page, f->h); break;
    default: draw_timers(page, f->h); break;
  }
  // Mode 1 draws the view without the stack list.
  if (d.view <= 1 && mode > 1) draw_stack(page);
}

void debugger_scroll(int32_t direction) {
  DebuggerDisplay& d = g_display;
  switch (d.view) {
    // The limit lets the last page end one cell short of full: 20 variables allow a scroll of 12,
    // showing slots 12 to 19 in nine cells. The timers limit below does the same with its 19 rows.
    case 1: d.locals_scroll = clamp_scroll(d.locals_scroll + direction * kLocalsStep, selected_variables() - 8); break;
    // A step of 21 ids is seven whole rows, so each id stays in its column until the clamp at the
    // end cuts a step short.
    case 2: d.globals_scroll = clamp_scroll(d.globals_scroll + direction * kGlobalStep, kLastGlobalScroll); break;
    case 3:
      d.strings_scroll =
          clamp_scroll(d.strings_scroll + direction, static_cast<std::int64_t>(g_lines.size()) - kListRows);
      break;
    case 4: d.timers_scroll = clamp_scroll(d.timers_scroll + direction * kTimersStep, timer_count() - 18); break;
    default: break;
  }
}

// Also drops the string lines, so view 3 shows its heading alone until prepare_debugger_display
// runs again.
void reset_debugger_display() {
  g_display = DebuggerDisplay{};
  g_lines.clear();
}
