// The position text of a running script: where in its node tree it stands,
// walked from the node being run up to the root and on through the scripts
// that called it.
#pragma once

#include <cstdint>
#include <string>

// walk 3 covers `script` and the scripts below it, 2 every script down to
// the first; -1 chooses 3 when a script is given and 2 for script -1.
// "" when no script runs.
std::string script_tree_text(std::int32_t script, std::int32_t walk);
