/*
 * Holds the shared script strings in a fixed table and hands out references for callers to change.
 * Nothing here cuts a long text, so plotstring_fits must be asked before storing one.
 */
#include "script/plotstrings.h"

#include <array>

#include "script/scripterr.h"

namespace {

// Entries 0 to 99, and entry 100 for ids out of range.
std::array<PlotString, kLastPlotString + 2> g_strings{};
std::string g_shown;

}  // namespace

PlotString& plotstring(std::int32_t id) {
  return g_strings[static_cast<std::size_t>(id >= 0 && id <= kLastPlotString ? id : kLastPlotString + 1)];
}
std::string& shown_value() { return g_shown; }

bool plotstring_fits(std::size_t length) {
  if (length <= kMaxPlotStringLength) return true;
  scripterr(interpreter_context_name() + "a string can hold at most " + std::to_string(kMaxPlotStringLength) +
                " characters; it is left as it was",
            5);
  return false;
}

void reset_plotstrings() {
  g_strings.fill(PlotString{});
  g_shown.clear();
}
