// Shops: a shop's stuff (.sho and .stf records) as the stuff-list node tree
// the buy screen works on.
#pragma once

#include <cstdint>

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD

// The shop's entries 0 .. its last index (at most 49), one "stuff_slot"
// child each, appended to stuff_list.
void load_shop_stuff(std::int32_t shop, RELOAD::ReloadNode* stuff_list);
