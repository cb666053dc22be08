// Several children of one node found in one walk: always the children
// ChildByName finds, whether the parent has fewer than ten children (found
// by their names' texts) or more (by their names' indexes in the table),
// in documents whose name table holds a name twice.
#include "graphics/sprites/nodefields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/fixtures.h"
#include "kit/temp_dir.h"
#include "storage/reload.h"

namespace {

using testkit::Bytes;

// Name indexes of the table written below: "w" is there twice.
constexpr int kRoot = 1, kW = 2, kSecondW = 3, kX = 4, kParent = 5;

// A childless null node, or a null parent of these children.
Bytes node(int name, const std::vector<Bytes>& children = {}) {
  Bytes body{std::uint8_t(name), 0, std::uint8_t(children.size())};
  for (const Bytes& c : children) body.insert(body.end(), c.begin(), c.end());
  Bytes out;
  testkit::put_le32(out, std::uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A root of parents, each of these children's names.
Bytes document(const std::vector<std::vector<int>>& parents) {
  std::vector<Bytes> nodes;
  for (const std::vector<int>& names : parents) {
    std::vector<Bytes> children;
    for (int name : names) children.push_back(node(name));
    nodes.push_back(node(kParent, children));
  }
  Bytes root = node(kRoot, nodes);
  Bytes out = testkit::bytes_of("RELD");
  testkit::put_u8(out, 1);
  testkit::put_le32(out, 13);
  testkit::put_le32(out, std::uint32_t(13 + root.size()));
  out.insert(out.end(), root.begin(), root.end());
  testkit::put_u8(out, 5);
  for (const char* name : {"r", "w", "w", "x", "p"}) {
    testkit::put_u8(out, 1);
    testkit::put_text(out, name);
  }
  return out;
}

TEST(ChildrenByName, FindWhatChildByNameFinds) {
  const std::vector<int> x8(8, kX), x12(12, kX);
  auto with = [](std::vector<int> names, std::vector<int> front) {
    names.insert(names.begin(), front.begin(), front.end());
    return names;
  };
  const std::vector<std::vector<int>> parents = {
      {},
      {kX},
      with(x8, {kSecondW, kW}),  // 10 children: the table's first "w"
      with(x12, {kSecondW, kW}),
      with(x12, {kSecondW}),  // none of the first "w"
      with({kX}, {kSecondW, kW}),  // few children: the first text "w"
      with(x8, {kSecondW}),  // 9 children: the first text "w"
      with(x12, {kW, kSecondW}),
  };
  testkit::TempDir dir;
  std::string path = dir.file("names.reld");
  ASSERT_TRUE(testkit::write_file(path, document(parents)));
  const std::string_view names[] = {"x", "w", "absent", "r"};
  for (int flags : {RELOAD::LOAD_WHOLE_TREE, 0}) {
    RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(path, flags));
    ASSERT_TRUE(doc);
    RELOAD::DocPtr same(RELOAD::LOADDOCUMENT(path, flags));
    std::size_t i = 0;
    RELOAD::ReloadNode* other = RELOAD::FirstChildNode(RELOAD::DocumentRoot(same.get()));
    for (RELOAD::ReloadNode* parent = RELOAD::FirstChildNode(RELOAD::DocumentRoot(doc.get())); parent;
         parent = RELOAD::NextSiblingNode(parent), other = RELOAD::NextSiblingNode(other), i++) {
      RELOAD::ReloadNode* found[4];
      children_by_name(parent, names, found);
      // Positions among the children, as found in a second copy by ChildByName.
      auto position = [](RELOAD::ReloadNode* p, RELOAD::ReloadNode* child) {
        int at = 0;
        for (RELOAD::ReloadNode* c = RELOAD::FirstChildNode(p); c; c = RELOAD::NextSiblingNode(c), at++)
          if (c == child) return at;
        return -1;
      };
      for (std::size_t n = 0; n < 4; n++)
        EXPECT_EQ(position(parent, found[n]), position(other, RELOAD::ChildByName(other, names[n])))
            << "parent " << i << " name " << names[n] << " flags " << flags;
    }
    EXPECT_EQ(i, parents.size());
  }
  RELOAD::ReloadNode* none[1] = {reinterpret_cast<RELOAD::ReloadNode*>(&dir)};
  children_by_name(nullptr, std::span(names, 1), none);
  EXPECT_EQ(none[0], nullptr);
}

}  // namespace
