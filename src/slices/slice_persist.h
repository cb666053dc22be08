// Saving and loading slice trees as RELOAD nodes: one node per slice, with
// its common fields as named children, then "type", the type's own keys,
// its context's keys and a "children" node holding one node per child. A
// key is written only when its value differs from what loading assumes when
// it is absent, and is read by name, so the form carries no version.
// Saving is deterministic: the slice editor detects changes by comparing
// the node trees of two saves.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "slices/slice.h"

// The property helpers the type savers and loaders use. A null node is
// logged and gives the default. Integers are stored widened with their
// sign; an empty string is never written (and tested before the node).
void SaveProp(RELOAD::ReloadNode* node, const std::string& key, std::int32_t value);
void SaveProp(RELOAD::ReloadNode* node, const std::string& key, const std::string& value);
std::int32_t LoadProp(RELOAD::ReloadNode* node, const std::string& key, std::int32_t default_value = 0);
// -1 for a present nonzero key, 0 for a present zero one.
std::int32_t LoadPropBool(RELOAD::ReloadNode* node, const std::string& key, std::int32_t default_value = 0);
double LoadPropFloat(RELOAD::ReloadNode* node, const std::string& key, double default_value = 0.0);
std::string LoadPropStr(RELOAD::ReloadNode* node, const std::string& key, const std::string& default_value = "");

// The slice and its subtree into node, which should be empty; handles only
// for save games.
void SliceSaveToNode(Slice* sl, RELOAD::ReloadNode* node, bool save_handles = false);
// Turns an existing slice into the saved one: it keeps its parent, links and
// context, takes the saved type with its data and operations, and gets the
// saved children after any it has. An unknown type name or a class slice
// is reported at level 7 and stops that slice's load; its siblings still
// load. With load_handles a saved handle slot is put back in the script
// handle table, when it lies in the range the table can take.
void SliceLoadFromNode(Slice* sl, RELOAD::ReloadNode* node, bool load_handles = false);
// A binary RELD document whose unnamed root is the slice.
void SliceSaveToFile(Slice* sl, const std::string& filename, bool save_handles = false);
// Gives sl a collection context (empty name, collection_id) and loads the
// file's root into it. An unreadable file is an error screen and a slice
// that already has a context an engine bug; neither changes the slice.
void SliceLoadFromFile(Slice* sl, const std::string& filename, bool load_handles = false,
                       std::int32_t collection_id = -1);

// The highest handle slot a document may restore: the handle table grows
// to one and a half times the slot, so a slot from a damaged save must not
// decide an allocation on its own.
constexpr std::int32_t kMaxLoadedSliceHandle = 1000000;

// The context of a loaded collection; only the name is stored.
class SLICECOLLECTIONCONTEXT : public SliceContext {
 public:
  explicit SLICECOLLECTIONCONTEXT(std::int32_t collection_id = -1, std::string collection_name = "")
      : name(std::move(collection_name)), id(collection_id) {}
  // "Collection", then the id when it is 0 or more, then the name.
  std::string description() override;
  void Save(RELOAD::ReloadNode* node) override;
  void Load(RELOAD::ReloadNode* node) override;
  std::string name;
  std::int32_t id;
};
using SliceCollectionContext = SLICECOLLECTIONCONTEXT;
