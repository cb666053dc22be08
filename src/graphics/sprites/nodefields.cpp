#include "graphics/sprites/nodefields.h"

#include <algorithm>

#include "storage/reload.h"

namespace {

// Names are a few letters long: comparing them in place beats a call.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

void children_by_name(RELOAD::ReloadNode* parent, std::span<const std::string_view> names,
                      std::span<RELOAD::ReloadNode*> found) {
  std::fill(found.begin(), found.end(), nullptr);
  RELOAD::ReloadNode* child = RELOAD::FirstChildNode(parent);
  // Among ten children or more ChildByName goes by the name's index in the
  // name table, and a damaged table may give one text two indexes: there
  // only ChildByName itself finds what it finds.
  if (RELOAD::ChildNodeCount(parent) >= 10) {
    for (std::size_t i = 0; i < names.size(); i++) found[i] = RELOAD::ChildByName(parent, names[i]);
    return;
  }
  std::size_t missing = names.size();
  for (; child && missing > 0; child = RELOAD::NextSiblingNode(child)) {
    std::string_view name = RELOAD::NodeNameView(child);
    for (std::size_t i = 0; i < names.size(); i++) {
      if (found[i] || !same_name(name, names[i])) continue;
      found[i] = child;
      missing--;
      break;
    }
  }
}
