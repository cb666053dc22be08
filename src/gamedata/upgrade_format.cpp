// Format-version steps: each turns the data of one old version into the
// next and raises genVersion.
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"

namespace upgrade_detail {

void upgrade_from_1997() {}

void upgrade_format_versions() {}

}  // namespace upgrade_detail
