#include "script/plotstrings.h"

#include <array>

namespace {

std::array<PlotString, kLastPlotString + 2> g_strings{};
std::string g_shown;

}  // namespace

PlotString& plotstring(std::int32_t id) {
  return g_strings[static_cast<std::size_t>(id >= 0 && id <= kLastPlotString ? id : kLastPlotString + 1)];
}
std::string& shown_value() { return g_shown; }

void reset_plotstrings() {
  g_strings.fill(PlotString{});
  g_shown.clear();
}
