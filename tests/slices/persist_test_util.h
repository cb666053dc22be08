// Shared by the slice persistence tests: a document holding one node, and
// the keys of a node as "name=value" texts.
#pragma once

#include <string>
#include <vector>

#include "storage/reload.h"

namespace persisttest {

// "name=value" for each child of node, in order; "children" alone.
inline std::vector<std::string> keys_of(RELOAD::ReloadNode* node) {
  using namespace RELOAD;
  std::vector<std::string> out;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    std::string name = NodeName(ch);
    out.push_back(name == "children" ? name : name + "=" + NodeValueString(ch));
  }
  return out;
}

// A document whose root node is the node a slice is saved into.
struct Doc {
  Doc() : doc(RELOAD::CreateDocument()) {
    root = RELOAD::CREATENODE(doc.get(), "");
    RELOAD::SETROOTNODE(doc.get(), root);
  }
  RELOAD::DocPtr doc;
  RELOAD::ReloadNode* root;
};

}  // namespace persisttest
