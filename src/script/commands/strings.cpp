// The script strings' commands that need no game: filling and editing,
// reading, position, colour and bits, showing and logging, key and script
// names, insert codes; the slice handle check and the debugger's opening.
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/messages.h"
#include "core/strings.h"
#include "script/commands/command_table.h"
#include "script/debugger.h"
#include "script/handles.h"
#include "script/insertcodes.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "script/scriptdata.h"
#include "script/scriptdialogs.h"
#include "script/scripterr.h"
#include "script/scriptnames.h"

namespace {

using std::int32_t;

// Widths beyond this would only build huge texts from script input.
constexpr int32_t kMaxWidth = 1000;

int32_t arg(int32_t i) { return command_args()[static_cast<std::size_t>(i)]; }
void give(int32_t v) { script_return_value() = v; }
// Gives a reference into the string itself, so edits through it are stored at once. The commands
// check the id before they come here.
std::string& text_of(int32_t id) { return plotstring(id).text; }
int32_t length_of(int32_t id) { return static_cast<int32_t>(text_of(id).size()); }

// The running script's literal at a string-table offset.
std::string literal(int32_t offset) {
  const ScriptData* scr = nowscript() >= 0 ? scrat(nowscript()).scr : nullptr;
  // Empty when no script is running or the running entry has no script data.
  return scr ? read_script_string(*scr, offset) : std::string();
}

// Negative numbers arrive here as their 32-bit pattern, so -1 in base 16 becomes ffffffff. The
// base may not exceed 16, the number of digits in the table.
std::string unsigned_in_base(std::uint32_t v, std::uint32_t base) {
  if (v == 0) return "0";
  std::string digits;
  // The lowest digit comes out first, so each new one goes to the front. Zero would skip the loop
  // and give an empty text, hence the case above.
  for (; v; v /= base) digits.insert(digits.begin(), "0123456789abcdef"[v % base]);
  return digits;
}

std::string binary_grouped(int32_t v) {
  const std::string digits = unsigned_in_base(static_cast<std::uint32_t>(v), 2);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Groups of eight are counted from the right, so only the first may be shorter: 256 becomes 1
    // 00000000.
    if (i > 0 && (digits.size() - i) % 8 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

// n in decimal in a field of |width| characters: a negative width pads on
// the right with blanks, a positive one on the left with blanks or, with
// zero_pad, with zeros after the sign.
std::string padded_number(int32_t n, int32_t width, bool zero_pad) {
  std::string digits = std::to_string(n);
  // Negating the lowest int32 would overflow, so the width must be limited beforehand, as
  // appendnumber does.
  const std::size_t field = static_cast<std::size_t>(width < 0 ? -width : width);
  // A number wider than the field is never cut.
  if (digits.size() >= field) return digits;
  const std::size_t fill = field - digits.size();
  if (width < 0) return digits + std::string(fill, ' ');
  if (!zero_pad) return std::string(fill, ' ') + digits;
  const std::size_t sign = n < 0 ? 1 : 0;
  // For n = -5 and width 4 the fill is 2, and the zeros go in after the sign, giving -005.
  return digits.substr(0, sign) + std::string(fill, '0') + digits.substr(sign);
}

// Both ids valid at the level.
bool two_ids(int32_t a, int32_t b, int32_t level = 4) { return valid_string_id(a, level) && valid_string_id(b, level); }

void clearstring() {
  if (valid_string_id(arg(0), 4)) text_of(arg(0)).clear();
}
void copystring() {
  if (two_ids(arg(0), arg(1))) text_of(arg(0)) = text_of(arg(1));
}
void concatenatestrings() {
  // The joined length is checked before anything is changed, so a refused call leaves both the
  // text and the return value as they were.
  if (!two_ids(arg(0), arg(1)) || !plotstring_fits(text_of(arg(0)).size() + text_of(arg(1)).size())) return;
  text_of(arg(0)) += text_of(arg(1));
  give(length_of(arg(0)));
}
void appendascii() {
  if (!valid_string_id(arg(0), 4) || arg(1) < 0 || arg(1) > 255 || !plotstring_fits(text_of(arg(0)).size() + 1))
    return;
  text_of(arg(0)) += static_cast<char>(arg(1));
  give(length_of(arg(0)));
}
void appendnumber() {
  if (!valid_string_id(arg(0), 4)) return;
  const int32_t argc = command_argc();
  int32_t width = arg(2);
  std::string number;
  // A width of -1, 0 or 1 cannot pad, as a number has at least one character. The argument count
  // is tested because the width may not have been passed.
  if (argc >= 3 && width != -1 && width != 0 && width != 1) {
    // Limited before padded_number negates it and builds the fill.
    width = width < -kMaxWidth ? -kMaxWidth : width > kMaxWidth ? kMaxWidth : width;
    number = padded_number(arg(1), width, argc >= 4 && arg(3) != 0);
  } else {
    number = std::to_string(arg(1));
  }
  if (!plotstring_fits(text_of(arg(0)).size() + number.size())) return;
  text_of(arg(0)) += number;
  give(length_of(arg(0)));
}
// Shared by the set and append commands. Only the part that will remain counts towards the limit:
// the old text is included when appending and left out when replacing. The result is the string's
// id, not its length.
void string_from_table(bool append, const char* context) {
  if (!check_arg_in_range(arg(0), 0, kLastPlotString, "string ID", context, ErrorLevel::DebugAndPopup)) return;
  std::string& t = text_of(arg(0));
  const std::string text = literal(arg(1));
  if (!plotstring_fits((append ? t.size() : 0) + text.size())) return;
  if (append) t += text;
  else t = text;
  give(arg(0));
}
void setstringfromtable() { string_from_table(false, "$# = \"...\""); }
void appendstringfromtable() { string_from_table(true, "$# + \"...\""); }
void deletechar() {
  if (!valid_string_id(arg(0), 4)) return;
  // Positions count from 1 in scripts, so position 1 erases index 0. A position outside the text
  // changes nothing.
  if (arg(1) >= 1 && arg(1) <= length_of(arg(0))) text_of(arg(0)).erase(static_cast<std::size_t>(arg(1) - 1), 1);
}
void replacechar() {
  if (!valid_string_id(arg(0), 4)) return;
  if (arg(2) >= 0 && arg(2) <= 255 && arg(1) >= 1 && arg(1) <= length_of(arg(0)))
    text_of(arg(0))[static_cast<std::size_t>(arg(1) - 1)] = static_cast<char>(arg(2));
}
void trimstring() {
  if (!valid_string_id(arg(0), 4)) return;
  std::string& t = text_of(arg(0));
  // A start of -1 selects trimming of blanks, tabs and newlines at both ends; other values cut out
  // a range by position and length.
  if (arg(1) == -1) {
    const std::size_t first = t.find_first_not_of(" \n\t");
    if (first == std::string::npos) {
      t.clear();
      return;
    }
    // Some other character is known to exist here, so the search from the end cannot fail. In a
    // text of two blanks, ab and one blank, first is 2 and last is 3, which keeps 2 characters.
    t = t.substr(first, t.find_last_not_of(" \n\t") - first + 1);
    return;
  }
  const std::size_t start = static_cast<std::size_t>(arg(1) < 1 ? 0 : arg(1) - 1);
  // substr throws when the start lies past the end, so that case is settled first.
  if (start >= t.size()) {
    t.clear();
    return;
  }
  // A negative count keeps everything from the start on. From ABCDE, start 2 and count 3 keep BCD.
  t = arg(2) < 0 ? t.substr(start) : t.substr(start, static_cast<std::size_t>(arg(2)));
}
// The replacement of replacesubstring while the text stays within a
// script string's length; past it the match is kept and over set.
struct Growth {
  // Borrowed from a local of replacesubstring, which outlives the replacing call.
  const std::string* replacement;
  // The length the whole text has after the replacements accepted so far, beginning with the
  // original length.
  std::size_t length;
  bool over;
};
std::string grown(const std::string& match, void* data) {
  Growth& g = *static_cast<Growth*>(data);
  // With a length of 10, a match of 2 and a replacement of 5, the next length is 13.
  const std::size_t next = g.length - match.size() + g.replacement->size();
  // Once over is set, later matches are kept as well, even those that would fit.
  if (g.over || next > kMaxPlotStringLength) {
    g.over = true;
    return match;
  }
  g.length = next;
  return *g.replacement;
}

void replacesubstring() {
  if (!valid_string_id(arg(0), 5) || !valid_string_id(arg(1), 5) || !valid_string_id(arg(2), 5)) return;
  // The find and replacement texts are copied first: either may be S itself.
  const std::string find = text_of(arg(1)), replacement = text_of(arg(2));
  // The work is done on a copy, so the stored string stays whole when the result grows too long.
  std::string text = text_of(arg(0));
  Growth growth{&replacement, text.size(), false};
  const int32_t count = replace_with_callback(text, find, grown, &growth, arg(3), arg(4) != 0);
  if (growth.over) {
    // A length one past the limit makes the check fail, which is how this command reports the
    // overflow.
    plotstring_fits(kMaxPlotStringLength + 1);
    return;
  }
  text_of(arg(0)).swap(text);
  give(count);
}

// False, reported, when the text would not fit a script string.
bool format_string_command(const std::string& f, std::string& out) {
  const int32_t argc = command_argc();
  const std::string context = interpreter_context_name();
  // Arguments 0 and 1 are the target and the format, so the values begin at 2.
  int32_t value_index = 2;
  std::size_t pos = 0;
  while (true) {
    // Tested on every pass, so a format full of %s codes is stopped soon after it passes the
    // limit.
    if (!plotstring_fits(out.size())) return false;
    const std::size_t pct = f.find('%', pos);
    if (pct == std::string::npos) {
      out += f.substr(pos);
      break;
    }
    out += f.substr(pos, pct - pos);
    if (pct + 1 >= f.size()) {
      scripterr(context + "Found lone % at end of format string:\n" + f, 5);
      out += '%';
      break;
    }
    const char c = f[pct + 1];
    // Continues after the percent sign and its code character.
    pos = pct + 2;
    if (c == '%') {
      out += '%';
      continue;
    }
    if (value_index >= argc || value_index >= kMaxCommandArgs) {
      scripterr(context + "There are only " + std::to_string(argc) +
                    " formatting arguments, but format string has more codes than that:\n" + f,
                5);
      // With no value left, the rest of the format is copied as it stands, codes included, and the
      // formatting ends there.
      out += f.substr(pct);
      return plotstring_fits(out.size());
    }
    // The argument is used up even when the code is unknown or its value is refused, so later
    // codes still match their own arguments.
    const int32_t v = arg(value_index++);
    switch (c) {
      case 'd': out += std::to_string(v); break;
      case 'x': out += unsigned_in_base(static_cast<std::uint32_t>(v), 16); break;
      case 'o': out += unsigned_in_base(static_cast<std::uint32_t>(v), 8); break;
      case 'b': out += binary_grouped(v); break;
      case 'c':
        if (check_arg_in_range(v, 0, 255, "%c character code", nullptr, ErrorLevel::ErrorLine))
          out += static_cast<char>(v);
        break;
      case 's':
        // The value is a string id here, and a bad one adds nothing to the text.
        if (valid_string_id(v, 5)) out += text_of(v);
        break;
      default: break;
    }
  }
  if (!plotstring_fits(out.size())) return false;
  // For a format with one %d and four arguments, value_index ends at 3 and the spare one is
  // reported. Both counts include the target and format ids.
  if (value_index != argc)
    scripterr(context + "There were more arguments (" + std::to_string(argc) + ") than were needed (only " +
                  std::to_string(value_index) + "):\n" + f,
              5);
  return true;
}

void formatstring() {
  if (!two_ids(arg(0), arg(1), 5)) return;
  // The format is copied and the result is built apart, so the target may also be the format or a
  // %s value; such codes read its old text.
  const std::string f = text_of(arg(1));
  std::string out;
  if (!format_string_command(f, out)) return;
  text_of(arg(0)).swap(out);
  give(arg(0));
}

void stringlength() {
  if (valid_string_id(arg(0), 4)) give(length_of(arg(0)));
}
// The byte is widened as unsigned, so characters above 127 give 128 to 255 and not negative
// numbers. A position outside the text leaves the return value alone.
void asciifromstring() {
  if (valid_string_id(arg(0), 4) && arg(1) >= 1 && arg(1) <= length_of(arg(0)))
    give(static_cast<unsigned char>(text_of(arg(0))[static_cast<std::size_t>(arg(1) - 1)]));
}
void stringcompare() {
  // Gives 1 for equal texts, the reverse of strcmp's zero.
  if (two_ids(arg(0), arg(1))) give(text_of(arg(0)) == text_of(arg(1)) ? 1 : 0);
}
void searchstring() {
  if (!two_ids(arg(0), arg(1))) return;
  const std::string& t = text_of(arg(0));
  // With an empty text the start below could be clamped to 0, and start - 1 would then wrap to a
  // huge offset.
  if (t.empty()) return;
  const int32_t start = arg(2) < 1 ? 1 : arg(2) > length_of(arg(0)) ? length_of(arg(0)) : arg(2);
  const std::size_t at = t.find(text_of(arg(1)), static_cast<std::size_t>(start - 1));
  // Back to positions from 1, with 0 for not found. Searching banana for an from position 3 finds
  // index 3 and gives 4.
  give(at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1);
}
void numberfromstring() {
  if (valid_string_id(arg(0), 4)) give(parse_int_or_default(text_of(arg(0)), arg(1), false));
}

void positionstring() {
  if (!valid_string_id(arg(0), 4)) return;
  plotstring(arg(0)).x = arg(1);
  plotstring(arg(0)).y = arg(2);
}
void stringx() {
  if (valid_string_id(arg(0), 4)) give(plotstring(arg(0)).x);
}
void stringy() {
  if (valid_string_id(arg(0), 4)) give(plotstring(arg(0)).y);
}
void stringcolor() {
  if (!valid_string_id(arg(0), 4)) return;
  // The text colour may be -1, while the background goes no lower than 0.
  plotstring(arg(0)).colour = arg(1) < -1 ? -1 : arg(1) > 255 ? 255 : arg(1);
  plotstring(arg(0)).background = arg(2) < 0 ? 0 : arg(2) > 255 ? 255 : arg(2);
}
void setstringbit() {
  // Only bits 0 to 15 can be changed; another number is ignored without touching the string.
  if (!valid_string_id(arg(0), 4) || arg(1) < 0 || arg(1) > 15) return;
  int32_t& bits = plotstring(arg(0)).bits;
  if (arg(2)) bits |= 1 << arg(1);
  else bits &= ~(1 << arg(1));
}
void getstringbit() {
  if (valid_string_id(arg(0), 4) && arg(1) >= 0 && arg(1) <= 15) give((plotstring(arg(0)).bits >> arg(1)) & 1);
}

void showstring() {
  if (valid_string_id(arg(0), 4)) shown_value() = text_of(arg(0));
}
void showvalue() { shown_value() = std::to_string(arg(0)); }
void shownovalue() { shown_value().clear(); }
void trace() {
  if (valid_string_id(arg(0), 4)) debug("TRACE: " + text_of(arg(0)));
}
void tracevalues() {
  // Bounded because the loop below reads through arg, which has no check of its own.
  const int32_t argc = command_argc() < kMaxCommandArgs ? command_argc() : kMaxCommandArgs;
  std::string line = "TRACE: ";
  // Arguments come in pairs, a string-table offset and then a value, as in hp = 12, mp = 3. An odd
  // last offset prints its text with nothing after the equals sign.
  for (int32_t i = 0; i < argc; i += 2) {
    if (i > 0) line += ", ";
    line += literal(arg(i)) + " = ";
    if (i + 1 < argc) line += std::to_string(arg(i + 1));
  }
  debug(line);
}
void scripterror() {
  if (arg(0) == -1) {
    scripterr("(Triggered with \"scripterror\", no message)", 5);
    return;
  }
  if (!valid_string_id(arg(0), 5)) return;
  // The flag counts only when it was really passed, hence the look at the argument count.
  const bool raw = command_argc() >= 2 && arg(1) != 0;
  scripterr(raw ? text_of(arg(0)) : "(Triggered with \"scripterror\"):\n" + text_of(arg(0)), 5);
}
void assertequal() {
  // Equal values leave the return value untouched; a failed assertion gives 1 and puts its message
  // in the string named by argument 2.
  if (arg(0) == arg(1)) return;
  if (!check_arg_in_range(arg(2), 0, kLastPlotString, "string ID", "assert expression string",
                          ErrorLevel::DebugAndPopup))
    return;
  const std::string text =
      literal(arg(3)) + " [actual values were " + std::to_string(arg(0)) + " == " + std::to_string(arg(1)) + "]";
  // Given before the length check, so the failure is still signalled when the message is too long
  // to store.
  give(1);
  if (plotstring_fits(text.size())) text_of(arg(2)) = text;
}

void getscriptname() {
  if (!valid_string_id(arg(0), 5)) return;
  const std::string name = scriptname(arg(1));
  // A name starting with a bracket is taken to mean that the id has no script, and the target
  // string then keeps its old text.
  if (!name.empty() && name[0] == '[') {
    scripterr("getscriptname: invalid script ID " + std::to_string(arg(1)), 5);
    return;
  }
  text_of(arg(0)) = name;
}
void keyname() {
  if (!valid_string_id(arg(0), 4)) return;
  if (!check_arg_in_range(arg(1), -9, 163, "keyboard scancode", nullptr, ErrorLevel::DebugAndPopup)) return;
  text_of(arg(0)) = key_name_of_scancode(arg(1), arg(2) != 0);
}
void expandstring() {
  if (!valid_string_id(arg(0), 4)) return;
  // A missing slot counts as 0. Slot 0 skips the validity check and reaches the expander as -1.
  const int32_t slot = command_argc() >= 2 ? arg(1) : 0;
  if (slot != 0 && !valid_save_slot(slot)) return;
  // Save slots count from 1 in scripts and from 0 in the save readers.
  std::string out;
  // Expanded into a separate text, so a result that is too long leaves the string unexpanded.
  if (!expand_insert_codes_within(text_of(arg(0)), slot - 1, kMaxPlotStringLength, out)) {
    plotstring_fits(kMaxPlotStringLength + 1);
    return;
  }
  text_of(arg(0)).swap(out);
  give(arg(0));
}

void slicehandlevalid() { give(plotslice_at(arg(0)) ? 1 : 0); }

void openscriptdebugger() {
  int32_t& mode = script_debug_mode();
  // The paused form loops only in mode 2; a lower mode would draw one frame and return. A higher
  // mode is kept with its bits.
  if (mode < 2) mode = 2;
  // mode refers to the shared setting, so keys pressed in the form change what later checks see.
  script_debugger(mode, false);
  delay_interrupt_check();
}

// The handlers are local to this file, so a new command needs a row here as well as its function;
// without the row nothing can reach it.
constexpr CommandRow kRows[] = {
    {211, clearstring},       {214, copystring},       {215, concatenatestrings},
    {212, appendascii},       {213, appendnumber},     {251, setstringfromtable},
    {252, appendstringfromtable}, {217, deletechar},   {218, replacechar},
    {239, trimstring},        {690, replacesubstring}, {565, formatstring},
    {216, stringlength},      {219, asciifromstring},  {229, stringcompare},
    {238, searchstring},      {358, numberfromstring}, {220, positionstring},
    {224, stringx},           {225, stringy},          {223, stringcolor},
    {221, setstringbit},      {222, getstringbit},     {210, showstring},
    {77, showvalue},          {79, shownovalue},       {232, trace},
    {466, tracevalues},       {566, scripterror},      {659, assertequal},
    {567, getscriptname},     {692, keyname},          {241, expandstring},
    {439, slicehandlevalid},  {714, openscriptdebugger},
};

}  // namespace

std::span<const CommandRow> script_string_commands() { return kRows; }
