// Helpers on top of RELOAD nodes: node paths ('/a/b[3]/c': a child name,
// optionally with the integer value that picks among children of that
// name), comparing trees, integer-keyed key/value entries and integer
// arrays of 16-bit words stored in one string node. Children are read from
// a delayed document's file wherever these look at them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "storage/reload.h"

namespace RELOAD::EXT {

// The path's first segment names a child of node. With create, missing
// nodes on the way are appended.
ReloadNode* NodeByPath(ReloadNode* node, const std::string& path, bool create);
// Paths start below the root and do not name it.
ReloadNode* DocumentNodeByPath(ReloadDocument* doc, const std::string& path, bool create);
// "/" + every name from the root down to node, root included; no indices.
std::string NodePath(const ReloadNode* node);

// True when both trees are equal. Without strict_types values compare as
// NodeValueString texts. With report every difference becomes a debug line.
bool CompareNodes(ReloadNode* node1, ReloadNode* node2, bool strict_types, bool report);

// A key/value entry: a child key_name whose integer value is key, holding
// a child value_name with the value.
ReloadNode* GetKeyValueNode(ReloadNode* parent, const std::string& key_name, std::int32_t key,
                            const std::string& value_name);
std::int64_t GetKeyValueInteger(ReloadNode* parent, const std::string& key_name, std::int32_t key,
                                std::int64_t default_value, const std::string& value_name);
// Returns the value node.
ReloadNode* SETKEYVALUENODE(ReloadNode* parent, const std::string& key_name, std::int32_t key, std::int32_t value,
                            const std::string& value_name);

// Elements 0..last_index as unsigned 16-bit words, two bytes each, low byte
// first; words past the string's end are 0.
void LoadBitsetArray(ReloadNode* node, std::span<std::int32_t> array, int last_index);
void SaveBitsetArray(ReloadNode* node, std::span<const std::int32_t> array, int last_index);

}  // namespace RELOAD::EXT
