// Shared by the slice persistence tests: a document holding one node, and
// the keys of a node as "name=value" texts.
#pragma once

#include <string>
#include <vector>

#include "kit/message_sink.h"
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
