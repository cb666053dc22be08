// Shared by the slice persistence tests: a document holding one node, and
// the keys of a node as "name=value" texts.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/filesys.h"
#include "core/paths.h"
#include "graphics/gfx_test_util.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritetypes.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "slices/slice.h"
#include "slices/slice_sprite.h"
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

// Types 0 to 8 and 10 are paletted, as in the sprite-type table.
inline bool table_paletted(std::int32_t type) { return type != 9 && type < 11; }

// Slices loaded as the program loads them: sprite sets shared through the
// sprite cache with the sprite-type table's palette flags (through
// paletted) and room for a thousand sets of each type, and an asset folder
// (the program folder's "data").
class PersistTest : public ::testing::Test {
 protected:
  explicit PersistTest(bool (*paletted)(std::int32_t) = table_paletted) : paletted_(paletted) {}
  void SetUp() override {
    reset_slices_state();
    init_sprite_type_table();
    install_sprite_cache_hooks();
    SpriteSliceHooks h;
    h.sprite_type_paletted = paletted_;
    h.sprite_type_highest_set = [](std::int32_t) { return 1000; };
    set_sprite_slice_hooks(h);
    set_program_dir_path(program_.path());
    ASSERT_EQ(makedir(program_.file("data")), 0);
  }
  void TearDown() override { reset_slices_state(); }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
  testkit::TempDir program_;

 private:
  bool (*paletted_)(std::int32_t);
};

// The messages of a sink but the log's own lines and the sprite loader's
// reports of the sprite files and palettes a test has no game for.
inline std::vector<std::string> own_messages(const testkit::MessageSinkScope& sink) {
  static const char* const kSpriteFileReports[] = {"OPENFILE: empty filename", "frame_load_4bit: could not open",
                                                   "failed to load palette", "load_sprite_and_pal:"};
  std::vector<std::string> out;
  for (const testkit::Message& m : sink.messages()) {
    bool theirs = m.level == ErrorLevel::LogOnly;
    for (const char* prefix : kSpriteFileReports) theirs = theirs || m.text.starts_with(prefix);
    if (!theirs) out.push_back(m.text);
  }
  return out;
}

}  // namespace persisttest
