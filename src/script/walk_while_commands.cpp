// The while loops whose passes may run commands, compiled apart from the
// walk (see walk_private.h).
#include "script/walk_private.h"

namespace interp {

bool run_while_with_commands(ScriptState& s, const std::int32_t* rec, const std::int32_t* ops) {
  return run_loop<true>(s, rec, ops);
}

}  // namespace interp
