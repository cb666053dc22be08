// RELOAD: the engine's tree documents. A document holds one tree of nodes;
// every node has a name, one typed value (nothing, a 64-bit integer, a
// double or a byte string) and an ordered list of children. All memory of a
// document lives on a private arena that is released in one step with it.
//
// On disk a document is stored in the binary "RELD" form, loaded whole or
// delayed (each node's children are read from the still-open file the first
// time they are needed) and saved to the target's name + ".tmp", which then
// replaces the target.
//
// Refusals are reported at level 8 and leave the tree as it was; getters
// given no node answer with a neutral value. One thread at a time may use a
// document.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct BufferedFile;

namespace RELOAD {

struct ReloadDocument;
struct ReloadNode;

// Node types.
constexpr int NODE_NULL = 0;
constexpr int NODE_INTEGER = 1;
constexpr int NODE_FLOAT = 2;
constexpr int NODE_STRING = 3;

// Documents.
ReloadDocument* CreateDocument();
// Closes the document's open file, if any; every node becomes invalid.
void FreeDocument(ReloadDocument* doc);
// An owner that frees its document once, however its scope is left.
struct DocumentFree {
  void operator()(ReloadDocument* doc) const { FreeDocument(doc); }
};
using DocPtr = std::unique_ptr<ReloadDocument, DocumentFree>;
ReloadNode* DocumentRoot(const ReloadDocument* doc);
// Which document, and how often its tree (links, names, types, values) has
// changed: while a document's stamp is unchanged, what was found in it still
// holds. Reading a delayed document's children is no change. No two
// documents of a process ever share a serial, so a stamp taken from a freed
// document matches no later one.
struct DocumentStamp {
  std::uint64_t serial = 0;
  std::uint64_t changes = 0;
  bool operator==(const DocumentStamp&) const = default;
};
DocumentStamp StampOf(const ReloadDocument* doc);
// The old root, if another, is freed with its subtree.
void SETROOTNODE(ReloadDocument* doc, ReloadNode* node);

// Creating nodes. Names are texts up to their first 0 byte.
ReloadNode* CREATENODE(ReloadDocument* doc, std::string_view name);
ReloadNode* CreateNodeInDocOf(const ReloadNode* node, std::string_view name);
// A new last child, whether or not one of that name exists.
ReloadNode* AppendChildNode(ReloadNode* parent, std::string_view name);
ReloadNode* AppendChildString(ReloadNode* parent, std::string_view name, std::string_view text);
ReloadNode* AppendChildInteger(ReloadNode* parent, std::string_view name, std::int64_t value);
// ChildByName, or a new last child of that name.
ReloadNode* GetOrCreateChild(ReloadNode* parent, std::string_view name);
ReloadNode* SetChildNull(ReloadNode* parent, std::string_view name);
ReloadNode* SetChildString(ReloadNode* parent, std::string_view name, std::string_view text);
ReloadNode* SetChildFloat(ReloadNode* parent, std::string_view name, double value);
ReloadNode* SetChildInteger(ReloadNode* parent, std::string_view name, std::int64_t value);
// A parentless deep copy in doc (nullptr: the node's own document).
ReloadNode* CLONENODETREE(ReloadNode* node, ReloadDocument* doc = nullptr);

// Linking and freeing.
void ADDCHILD(ReloadNode* parent, ReloadNode* child);
void UnlinkNode(ReloadNode* node);
void FREENODE(ReloadNode* node);
void FREECHILDREN(ReloadNode* node);
// A provisional node is dropped by the writer when it has no children.
ReloadNode* MARKPROVISIONAL(ReloadNode* node);
void PruneProvisionalNodes(ReloadNode* node);

// Navigating. A name of nullptr matches every node. Only ParentNode,
// NodeDocument, ChildNodeCount and NextSiblingNode never read children
// from a delayed document's file.
ReloadNode* ParentNode(const ReloadNode* node);
ReloadDocument* NodeDocument(const ReloadNode* node);
int ChildNodeCount(const ReloadNode* node);
ReloadNode* FirstChildNode(ReloadNode* node, const char* name = nullptr);
ReloadNode* NextSiblingNode(const ReloadNode* node, const char* name = nullptr);
ReloadNode* ChildByName(ReloadNode* parent, std::string_view name);
bool HasChild(ReloadNode* parent, std::string_view name);
// The first integer child (from the last when backwards) of that value
// and, when given, that name.
ReloadNode* FindChildByInteger(ReloadNode* parent, std::int64_t value, const char* name = nullptr,
                               bool backwards = false);

// Values. Conversions between types never depend on the locale.
int NodeType(const ReloadNode* node);
std::string NodeName(const ReloadNode* node);
// The same without a copy, for loaders that compare names: valid while the
// document lives.
std::string_view NodeNameView(const ReloadNode* node);
std::int64_t NodeInteger(const ReloadNode* node);
double NodeFloat(const ReloadNode* node);
std::string NodeValueString(const ReloadNode* node);
// A string value's bytes, followed by one 0 byte; nullptr for other types.
char* NodeZString(const ReloadNode* node);
int NodeZStringSize(const ReloadNode* node);
void SetNodeNull(ReloadNode* node);
void SetNodeInteger(ReloadNode* node, std::int64_t value);
void SetNodeFloat(ReloadNode* node, double value);
void SetNodeString(ReloadNode* node, std::string_view text);
// length bytes (zeros when bytes is nullptr).
void SetNodeZString(ReloadNode* node, const char* bytes, int length);
void SetNodeEmptyString(ReloadNode* node);
// Only for string values: new bytes are 0. nullptr when it can't resize.
char* ResizeNodeZString(ReloadNode* node, int length);
std::int64_t ChildInteger(ReloadNode* parent, std::string_view name, std::int64_t default_value = 0);
double ChildFloat(ReloadNode* parent, std::string_view name, double default_value = 0.0);
std::string ChildString(ReloadNode* parent, std::string_view name, const std::string& default_value = "");
bool ChildBool(ReloadNode* parent, std::string_view name, bool default_value = false);

// The name table: every name of the document once, index 0 the empty name.
// -1 when the table can't grow.
int ADDSTRINGTOTABLE(std::string_view name, ReloadDocument* doc);
// -1 when absent.
int FindStringInTable(std::string_view name, const ReloadDocument* doc);
// 16-bit little-endian signed units, hash = hash * 32769 + unit, 32-bit
// wrap-around; "abc" gives 825287364.
std::int32_t NameHash(std::string_view text);

// Name codes: how loaders switch on child names.
struct NameCodeEntry {
  std::int32_t code;  // used as a 16-bit code
  std::int32_t hash;  // NameHash(name), computed in advance
  const char* name;
};
// Makes NodeNameCode answer the table's codes. A new group_key discards the
// codes of the previous group; table_number (a bit of a set of bitset_bytes
// bytes) is registered once per group. extra is room for the names the
// table adds to the name table: at least its number of rows.
void RegisterNameCodes(ReloadDocument* doc, std::span<const NameCodeEntry> table, int table_number,
                       int bitset_bytes, std::intptr_t group_key, int extra);
// 0 for a name of the document in no table of the group, 999999 for a name
// entered after the registration.
int NodeNameCode(const ReloadNode* node);

// The binary form.
constexpr int LOAD_WHOLE_TREE = 1;   // else delayed: the file stays open
constexpr int LOAD_MISSING_OK = 2;   // no message when the file can't be opened
ReloadDocument* LOADDOCUMENT(const std::string& file, int flags);
// Reads the children of a node whose children are still in the file; with
// force, whole subtrees at once.
bool LoadNodeChildren(ReloadNode* node, bool force);
// Writes the document to file + ".tmp" (every write, the sync and the
// close checked), then renames that over file. False, with a report, when
// file was not replaced; it is then as it was.
bool SerializeBin(const std::string& file, ReloadDocument* doc);
bool SerializeBinNode(ReloadNode* node, BufferedFile* file, ReloadDocument* doc);
bool WriteVarInt(BufferedFile* file, std::int64_t value);

// A node's name index is a signed 16-bit number in the file: a document
// with more names is refused when saved.
constexpr int MAX_SAVED_NAMES = 32768;
// Nodes nested deeper than this are refused when loading, and a document
// holding them is not saved.
constexpr int MAX_LOAD_DEPTH = 2048;

}  // namespace RELOAD
