// Reading the nodes of graphics documents: the children of several names
// of one node, found in one walk over its children.
#pragma once

#include <span>
#include <string_view>

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD

// found[i] becomes RELOAD::ChildByName(parent, names[i]) for each of the
// distinct names (of no 0 byte; found as long as names), the parent's
// children loaded as ChildByName loads them.
void children_by_name(RELOAD::ReloadNode* parent, std::span<const std::string_view> names,
                      std::span<RELOAD::ReloadNode*> found);
