#include "game/state/play_time.h"

#include "gamedata/names.h"

namespace {

struct Unit {
  std::int32_t singular_text;
  const char* singular;
  const char* plural;
};
constexpr Unit kUnits[] = {{154, "day", "days"}, {156, "hour", "hours"}, {158, "minute", "minutes"}};

}  // namespace

std::string playtime_text(std::int32_t days, std::int32_t hours, std::int32_t minutes) {
  const std::int32_t amounts[] = {days, hours, minutes};
  std::string text;
  for (int i = 0; i < 3; ++i) {
    if (amounts[i] <= 0) continue;
    const Unit& u = kUnits[i];
    const std::string word = amounts[i] == 1 ? short_name_from_table(u.singular_text, u.singular, 10)
                                             : short_name_from_table(u.singular_text + 1, u.plural, 10);
    text += std::to_string(amounts[i]) + " " + word + " ";
  }
  return text;
}
