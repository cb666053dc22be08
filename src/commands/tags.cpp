// Tags and one-time bits, and the general data a script may read and write
// directly.
#include <array>

#include "commands/command_rows.h"
#include "core/bitarray.h"
#include "core/messages.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/state/tags.h"
#include "script/scripterr.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kLastOnetimeBit = 15999;
constexpr std::int32_t kBitsetWord = 101;
constexpr std::int32_t kScriptBitset = 13;

// Tag 0 tests false.
void checktag() { give(check_tag_or_onetime(arg(0), false) ? 1 : 0); }

// Unlike tags 0 and 1, one-time bits 0 and 1 can be written.
void set_onetime_bit(std::int32_t bit, std::int32_t value) { setbit(onetime(), 0, bit, value); }

// Only positive tag numbers are targets; one past the highest tag is the
// old way to reach the one-time bits, from bit 0.
void settag() {
  const std::int32_t tag = arg(0);
  if (tag < 2) return;
  const std::int32_t highest = max_tag_number();
  if (tag > highest) {
    scripterr("Setting onetime tags with the settag command is deprecated", 1);
    set_onetime_bit(tag - highest - 1, arg(1));
  } else {
    set_tag_bit(tags(), tag, arg(1));
  }
  refresh_tag_dependents(-1);
}

bool onetime_arg() {
  return check_arg_in_range(arg(0), 1, kLastOnetimeBit, "onetime use tag", nullptr, ErrorLevel::DebugAndPopup);
}

void checkonetime() {
  if (onetime_arg()) give(readbit(onetime(), 0, arg(0)));
}

void setonetime() {
  if (!onetime_arg()) return;
  set_onetime_bit(arg(0), arg(1));
  refresh_tag_dependents(-1);
}

void readgeneral() {
  if (gen().holds(arg(0))) give(gen()[arg(0)]);
}

void writegeneral() {
  if (gen().holds(arg(0))) gen()[arg(0)] = arg(1);
}

template <std::int32_t Word>
void general_word() {
  give(gen()[Word]);
}

void readgeneralbit13() { give(read_general_bitset(kScriptBitset) ? 1 : 0); }
void writegeneralbit13() { setbit(gen(), kBitsetWord, kScriptBitset, arg(0)); }

constexpr auto kRows = std::to_array<CommandRow>({
    {12, checktag},
    {13, settag},
    {540, checkonetime},
    {541, setonetime},
    {147, readgeneral},
    {148, writegeneral},
    {92, general_word<51>},
    {93, general_word<52>},
    {94, general_word<53>},
    {707, general_word<0>},
    {570, readgeneralbit13},
    {571, writegeneralbit13},
});

}  // namespace

std::span<const CommandRow> world_tag_commands() { return kRows; }
