// The MP an attack costs after the caster's FOCUS: the battle's cost check
// and payment and the spells screen's price share it.
#pragma once

#include <cstdint>

// cost less focus percent of it, the reduction rounded down (a negative
// cost falls toward zero the same way); cost itself when focus is 0 or
// below or general bit 52 ("Ignore MP~ stat") is on.
std::int32_t focuscost(std::int32_t cost, std::int32_t focus);
