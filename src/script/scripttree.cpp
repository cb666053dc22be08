#include "script/scripttree.h"

// Filled in by the position-text walk; until then no position is known.
std::string script_tree_text(std::int32_t, std::int32_t) { return {}; }
