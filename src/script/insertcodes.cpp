/*
 * Replaces codes such as ${H3} in a text with names, numbers and strings.
 * expand_insert_codes_within scans the text and passes each well-formed code to live_value or
 * saved_value, depending on the save slot. Both try party_code first, which reads either party
 * through a PartyView, and then handle the remaining letters themselves. A lookup that returns
 * false leaves the code standing as written. The party and the saves are reached through g_hooks,
 * whose defaults give an empty party and no loadable save.
 */
#include "script/insertcodes.h"

#include <cctype>

#include "core/hook_tables.h"
#include "gamedata/heroservices.h"
#include "gamedata/names.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"

namespace {

using std::int32_t;

constexpr int32_t kLastPartySlot = 40;
constexpr int32_t kActiveSlots = 4;

int32_t no_hero(int32_t) { return -1; }
std::string no_name(int32_t) { return std::string(); }
bool no_save(int32_t, SavedCodeValues&) { return false; }
const InsertCodeHooks kDefaultHooks{no_hero, no_name, no_save};
InsertCodeHooks g_hooks = kDefaultHooks;

// Rebuilds the code with the letter as the caller gave it, so a lower-case letter without a value
// comes back in lower case.
std::string literal(char letter, int32_t number) {
  return "${" + std::string(1, letter) + std::to_string(number) + "}";
}

// A non-negative decimal integer that fits, else -1.
int32_t code_number(const std::string& digits) {
  if (digits.empty()) return -1;
  std::int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    // Checked at each digit, so n cannot overflow its 64 bits however long the text is.
    // "2147483647" is accepted and "2147483648" gives -1.
    if (n > INT32_MAX) return -1;
  }
  return static_cast<int32_t>(n);
}

// The party as either source gives it.
struct PartyView {
  // The two functions receive src back on each call. It is null for the running game and points to
  // a SavedCodeValues for a save, which must outlive the view.
  int32_t (*id)(const void* src, int32_t slot);
  std::string (*name)(const void* src, int32_t slot);
  const void* src;
};

int32_t live_id(const void*, int32_t slot) { return g_hooks.party_hero_id(slot); }
std::string live_name(const void*, int32_t slot) { return g_hooks.party_hero_name(slot); }
// A save may hold fewer slots than are asked for; those beyond its end count as empty.
int32_t saved_id(const void* src, int32_t slot) {
  const auto& ids = static_cast<const SavedCodeValues*>(src)->hero_ids;
  return slot >= 0 && static_cast<std::size_t>(slot) < ids.size() ? ids[static_cast<std::size_t>(slot)] : -1;
}
std::string saved_name(const void* src, int32_t slot) {
  const auto& names = static_cast<const SavedCodeValues*>(src)->hero_names;
  return slot >= 0 && static_cast<std::size_t>(slot) < names.size() ? names[static_cast<std::size_t>(slot)]
                                                                      : std::string();
}

// not_party passes the letter on to the caller's own switch, while unchanged ends the lookup and
// keeps the code as written.
enum class Party { not_party, value, unchanged };

// H, P and C, which the running game and a save answer alike.
Party party_code(const PartyView& party, char letter, int32_t number, std::string& out) {
  switch (letter) {
    case 'H':
      // A hero in the party shows the name held there; otherwise get_hero_name supplies it from
      // the hero id.
      for (int32_t slot = 0; slot <= kLastPartySlot; ++slot)
        if (party.id(party.src, slot) == number) {
          out = party.name(party.src, slot);
          return Party::value;
        }
      out = get_hero_name(number, false);
      return Party::value;
    case 'P':
      // A slot above 40 keeps the code as written, but an empty slot within the range becomes an
      // empty text.
      if (number > kLastPartySlot) return Party::unchanged;
      out = party.id(party.src, number) >= 0 ? party.name(party.src, number) : std::string();
      return Party::value;
    case 'C': {
      out.clear();
      int32_t rank = 0;
      // Counts occupied slots, not positions. With heroes in slots 0 and 2 only, C0 shows slot 0,
      // C1 shows slot 2 and C2 is empty.
      for (int32_t slot = 0; slot < kActiveSlots; ++slot) {
        if (party.id(party.src, slot) < 0) continue;
        if (rank++ == number) {
          out = party.name(party.src, slot);
          break;
        }
      }
      return Party::value;
    }
    default:
      return Party::not_party;
  }
}

}  // namespace

void set_insert_code_hooks(const InsertCodeHooks& hooks) {
  InsertCodeHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &InsertCodeHooks::party_hero_id, &InsertCodeHooks::party_hero_name,
                       &InsertCodeHooks::read_save);
  g_hooks = h;
}
const InsertCodeHooks& insert_code_hooks() { return g_hooks; }
void reset_insert_code_hooks() { g_hooks = kDefaultHooks; }

namespace {

// The value of a code; false leaves the code as it is.
bool live_value(char letter, int32_t number, std::string& out) {
  const Party p = party_code(PartyView{live_id, live_name, nullptr}, letter, number, out);
  if (p != Party::not_party) return p == Party::value;
  switch (letter) {
    // A number past the last global or string gives an empty text and still counts as a value, so
    // the code disappears.
    case 'V': out = number <= kMaxGlobal ? std::to_string(script_global(number)) : std::string(); return true;
    case 'S': out = number <= kLastPlotString ? plotstring(number).text : std::string(); return true;
    case 'B': out = get_buttonname_code(number); return true;
    default: return false;
  }
}

// The save is read anew for each code. When it cannot be loaded no letter gets a value, not even
// B, which takes nothing from the save.
bool saved_value(int32_t slot, char letter, int32_t number, std::string& out) {
  SavedCodeValues save;
  if (!g_hooks.read_save(slot, save)) return false;
  const Party p = party_code(PartyView{saved_id, saved_name, &save}, letter, number, out);
  if (p != Party::not_party) return p == Party::value;
  auto n = static_cast<std::size_t>(number);
  switch (letter) {
    case 'V':
      // A global the save does not hold reads as 0, while one beyond kMaxGlobal gives an empty
      // text, as in the running game.
      out = number > kMaxGlobal ? std::string() : std::to_string(n < save.globals.size() ? save.globals[n] : 0);
      return true;
    case 'S': out = n < save.strings.size() ? save.strings[n] : std::string(); return true;
    case 'B': out = get_buttonname_code(number); return true;
    default: return false;
  }
}

// toupper is undefined for negative values other than EOF, which a plain char can hold, hence the
// cast.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

// The number must be 0 or more, as code_number ensures for codes found in a text.
std::string insert_code_value(char letter, int32_t number) {
  std::string out;
  return live_value(upper(letter), number, out) ? out : literal(letter, number);
}

std::string insert_code_value_from_save(int32_t slot, char letter, int32_t number) {
  std::string out;
  return saved_value(slot, upper(letter), number, out) ? out : literal(letter, number);
}

bool expand_insert_codes_within(const std::string& text, int32_t save_slot, std::size_t max_length, std::string& out,
                                InsertCodeCallback callback, void* args) {
  // Built in one pass: splicing each replacement into the text would move
  // the rest of it at every code.
  out.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find("${", pos);
    if (start == std::string::npos) break;
    // Starting 4 characters on leaves room for a letter and at least one more character, so
    // code[0] and code.substr(1) below are valid.
    const std::size_t close = text.find('}', start + 4);
    // Without a closing brace the rest of the text is copied unchanged after the loop.
    if (close == std::string::npos) break;
    const std::string code = text.substr(start + 2, close - start - 2);
    std::string replacement = "${" + code + "}";
    const int32_t number = code_number(code.substr(1));
    if (number >= 0) {
      std::string value;
      if (save_slot < 0 ? live_value(upper(code[0]), number, value)
                        : saved_value(save_slot, upper(code[0]), number, value))
        replacement = value;
    }
    // Runs for codes without a value too, and before the length test, so the limit applies to what
    // the callback leaves.
    if (callback) callback(code, replacement, args);
    // Tested before anything is appended. With a limit of 5, "ab${V0}" and a value of 1234 need 2
    // + 4 = 6, so out stays empty.
    if (out.size() + (start - pos) + replacement.size() > max_length) return false;
    out.append(text, pos, start - pos);
    out += replacement;
    pos = close + 1;
  }
  if (out.size() + (text.size() - pos) > max_length) return false;
  out.append(text, pos, std::string::npos);
  return true;
}

std::string expand_insert_codes(const std::string& text, int32_t save_slot, InsertCodeCallback callback, void* args) {
  std::string out;
  // With npos as the limit the call cannot fail on length, so its result needs no check.
  expand_insert_codes_within(text, save_slot, std::string::npos, out, callback, args);
  return out;
}

void expand_text_codes(std::string& text, int32_t max_length, int32_t save_slot) {
  text = expand_insert_codes(text, save_slot);
  // The cut follows the expansion and counts bytes, so it can fall inside an inserted value.
  if (max_length >= 1 && text.size() > static_cast<std::size_t>(max_length)) text.resize(static_cast<std::size_t>(max_length));
}
