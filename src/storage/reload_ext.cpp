// RELOAD extensions: node paths, tree comparison, key/value entries and
// bit-set strings.
#include "storage/reload_ext.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <vector>

#include "core/messages.h"
#include "core/strings.h"
#include "storage/reload_internal.h"

namespace RELOAD::EXT {

namespace {

// Builds on the public node calls to find nodes by path, compare trees, keep keyed entries and
// pack words into strings. Path segments such as "item[5]" and the keyed entries share one lookup,
// child_with_index, which picks a child by its name and integer value. An entry is a child holding
// the key, with the value in a child of its own. Ordinary mismatches go to the debug log, while a
// null parent given to the keyed functions is reported at the BugScreen level.
void debug(const std::string& text) { debug_at_errlvl(ErrorLevel::DebugLine, text); }

std::string float_text(double value) {
  char text[64];
  // Serves the difference messages only, never the comparison: at 16 significant digits, 0.1 + 0.2
  // shows as 0.3. The longest result fits well within 64 bytes.
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16);
  return std::string(text, result.ptr);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The child named name (whole text) whose NodeInteger is index.
ReloadNode* child_with_index(ReloadNode* node, const std::string& name, std::int32_t index) {
  // The first match in child order wins, so later duplicates of a name and integer are never
  // reached.
  for (ReloadNode* child = FirstChildNode(node, name.c_str()); child; child = NextSiblingNode(child, name.c_str())) {
    if (NodeInteger(child) == index) return child;
  }
  return nullptr;
}

}  // namespace

// Walks down from node, whose own name is not part of the path: "/a/b[2]" is its child a, then a
// child b holding the integer 2. With create, missing nodes are added as they are reached, so
// those made before a malformed segment stay in the tree.
ReloadNode* NodeByPath(ReloadNode* node, const std::string& path, bool create) {
  std::size_t pos = 0;
  while (node) {
    // The path is used up and node is the answer; only an empty path gets here with pos 0.
    if (pos >= path.size()) return pos == 0 ? nullptr : node;
    if (path[pos] != '/') {
      debug("malformed path segment " + path.substr(pos));
      return nullptr;
    }
    std::size_t next = path.find('/', pos + 1);
    std::string segment = path.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    // Leaves pos on the next slash or at the end. For "/a/b[2]" it goes 0, 2, 7, with the segments
    // "a" and "b[2]".
    pos = next == std::string::npos ? path.size() : next;
    ReloadNode* child;
    std::size_t bracket = segment.find('[');
    if (bracket != std::string::npos) {
      std::size_t close = segment.find(']');
      std::int32_t index = 0;
      // The bracket must close on the last character, so "b[2", "b[2]x" and "b]2[" are refused.
      // Tested first, this also keeps the length passed to substr from going below zero.
      if (close != segment.size() - 1 ||
          !parse_integer(segment.substr(bracket + 1, close - bracket - 1), &index, false)) {
        debug("malformed path index " + segment);
        return nullptr;
      }
      std::string name = segment.substr(0, bracket);
      child = child_with_index(node, name, index);
      if (!child && create) {
        child = AppendChildNode(node, name);
        // Stores the index as the node's value, which is what lets the same path find it next
        // time.
        SetNodeInteger(child, index);
      }
    } else {
      // Without an index the child's value plays no part in the choice.
      child = ChildByName(node, segment);
      if (!child && create) child = AppendChildNode(node, segment);
    }
    node = child;
  }
  return nullptr;
}

ReloadNode* DocumentNodeByPath(ReloadDocument* doc, const std::string& path, bool create) {
  // Starts below the root. A null document or one without a root gives nullptr.
  return NodeByPath(DocumentRoot(doc), path, create);
}

// Climbs to the top and joins the names in reverse. The topmost name is included, so child a of
// root r gives "/r/a", while NodeByPath called on r expects "/a". No indexes are added: siblings
// of one name share a path.
std::string NodePath(const ReloadNode* node) {
  std::vector<const ReloadNode*> chain;
  for (; node; node = ParentNode(node)) chain.push_back(node);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += "/" + NodeName(*it);
  return path;
}

// Compares name, value and then the children pairwise by position, so the same children in another
// order count as different. A difference in a node's own name, type, value or child count ends the
// work on that node before its children are compared.
bool CompareNodes(ReloadNode* node1, ReloadNode* node2, bool strict_types, bool report) {
  if (!node1 || !node2) {
    if (node1 == node2) return true;
    if (report) debug("CompareNodes: a node is missing");
    return false;
  }
  if (NodeName(node1) != NodeName(node2)) {
    if (report) debug("Names of nodes differ! '" + NodePath(node1) + "' vs '" + NodePath(node2) + "'");
    return false;
  }
  auto differ = [&](const std::string& v1, const std::string& v2) {
    if (report) debug("Value of node " + NodePath(node1) + " differ! " + v1 + " vs " + v2);
    return false;
  };
  if (strict_types) {
    int type1 = NodeType(node1);
    int type2 = NodeType(node2);
    if (type1 != type2) {
      if (report) {
        debug("Types of node " + NodePath(node1) + " differ! " + std::to_string(type1) + " vs " +
              std::to_string(type2));
      }
      return false;
    }
    if (type1 == NODE_INTEGER && NodeInteger(node1) != NodeInteger(node2)) {
      return differ(std::to_string(NodeInteger(node1)), std::to_string(NodeInteger(node2)));
    }
    // Written as a negated equality so that NaN counts as different, even from itself; 0.0 and
    // -0.0 are equal.
    if (type1 == NODE_FLOAT && !(NodeFloat(node1) == NodeFloat(node2))) {
      return differ(float_text(NodeFloat(node1)), float_text(NodeFloat(node2)));
    }
    if (type1 == NODE_STRING && NodeValueString(node1) != NodeValueString(node2)) {
      return differ(quoted(NodeValueString(node1)), quoted(NodeValueString(node2)));
    }
  } else {
    // Without strict types only the text forms count, whatever the two types are.
    std::string v1 = NodeValueString(node1);
    std::string v2 = NodeValueString(node2);
    if (v1 != v2) return differ(quoted(v1), quoted(v2));
  }
  // Reads delayed children before the counts are compared.
  ReloadNode* child1 = FirstChildNode(node1);
  ReloadNode* child2 = FirstChildNode(node2);
  int count1 = ChildNodeCount(node1);
  int count2 = ChildNodeCount(node2);
  if (count1 != count2) {
    if (report) {
      debug("Number of children on node " + NodePath(node1) + " differ! " + std::to_string(count1) + " vs " +
            std::to_string(count2));
    }
    return false;
  }
  bool equal = true;
  for (; child1 && child2; child1 = NextSiblingNode(child1), child2 = NextSiblingNode(child2)) {
    // Goes on after a mismatch so that the report covers the remaining siblings too.
    if (!CompareNodes(child1, child2, strict_types, report)) equal = false;
  }
  return equal;
}

ReloadNode* GetKeyValueNode(ReloadNode* parent, const std::string& key_name, std::int32_t key,
                            const std::string& value_name) {
  if (!parent) {
    debug_at_errlvl(ErrorLevel::BugScreen, "RELOAD.EXT.GETKEYVALUENODE: NULL node ptr");
    return nullptr;
  }
  ReloadNode* entry = child_with_index(parent, key_name, key);
  // A missing key is ordinary and stays silent; only an entry without its value child is logged.
  if (!entry) return nullptr;
  ReloadNode* value = ChildByName(entry, value_name);
  if (!value) {
    debug("GetKeyValueNode(" + NodeName(parent) + ", " + key_name + ", " + std::to_string(key) + "): no '" +
          value_name + "' child!");
  }
  return value;
}

std::int64_t GetKeyValueInteger(ReloadNode* parent, const std::string& key_name, std::int32_t key,
                                std::int64_t default_value, const std::string& value_name) {
  ReloadNode* value = GetKeyValueNode(parent, key_name, key, value_name);
  // The default stands in for a missing node only, not for a value of another type.
  return value ? NodeInteger(value) : default_value;
}

ReloadNode* SETKEYVALUENODE(ReloadNode* parent, const std::string& key_name, std::int32_t key, std::int32_t value,
                            const std::string& value_name) {
  if (!parent) {
    debug_at_errlvl(ErrorLevel::BugScreen, "RELOAD.EXT.SETKEYVALUENODE: NULL node ptr");
    return nullptr;
  }
  ReloadNode* entry = child_with_index(parent, key_name, key);
  // A known key keeps its node and its place among the siblings but loses all its children, not
  // just the one named value_name.
  if (entry) FREECHILDREN(entry);
  else entry = AppendChildInteger(parent, key_name, key);
  return AppendChildInteger(entry, value_name, value);
}

void LoadBitsetArray(ReloadNode* node, std::span<std::int32_t> array, int last_index) {
  // Leaves the array untouched when the node holds no string.
  if (!node || NodeType(node) != NODE_STRING) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(NodeZString(node));
  std::int64_t size = NodeZStringSize(node);
  // Never past the caller's array, whatever last index it names.
  std::int64_t last = std::min<std::int64_t>(last_index, static_cast<std::int64_t>(array.size()) - 1);
  for (std::int64_t i = 0; i <= last; ++i) {
    // Low byte first: 0x34, 0x12 gives 4660. Bytes past the string's end read as 0, so shorter
    // strings clear the remaining words and an odd length loses only a high byte.
    int low = 2 * i < size ? bytes[2 * i] : 0;
    int high = 2 * i + 1 < size ? bytes[2 * i + 1] : 0;
    array[static_cast<std::size_t>(i)] = low + 256 * high;
  }
}

void SaveBitsetArray(ReloadNode* node, std::span<const std::int32_t> array, int last_index) {
  if (!node) return;
  // Turns the node into a string, as ResizeNodeZString requires, and drops old bytes so that the
  // resized string starts out all zero. A negative last index leaves it empty.
  SetNodeEmptyString(node);
  // Keeps 2 * (last_index + 1) within an int.
  if (last_index < 0 || last_index >= INT32_MAX / 2) return;
  auto* bytes = reinterpret_cast<std::uint8_t*>(ResizeNodeZString(node, 2 * (last_index + 1)));
  if (!bytes) return;
  // Words beyond the caller's array stay 0, so the string still has the
  // length the last index gives.
  std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(last_index) + 1, array.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::int32_t word = array[i];
    bytes[2 * i] = static_cast<std::uint8_t>(word & 0xFF);
    // Words of 0 to 65535 come back unchanged from LoadBitsetArray: 4660 is stored as 0x34, 0x12.
    bytes[2 * i + 1] = static_cast<std::uint8_t>((word / 256) & 0xFF);
  }
}

}  // namespace RELOAD::EXT
