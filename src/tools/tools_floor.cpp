#include "tools/tools_floor.h"

void install_tools_hooks() {}

void reset_tools_floor_state() {}
