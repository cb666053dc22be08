// Shared by the RELD tests: documents that free themselves, random trees
// and a text dump in the form tests/storage/reld.py prints.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "storage/reload.h"

namespace reldtest {

using Doc = RELOAD::DocPtr;

// Reading each byte as unsigned keeps c >> 4 within 0 to 15, where a negative char would index
// before the table. Byte 0xE9 gives "e9".
inline std::string hex_of(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// depth, name in hex, then "null", "int N", "float <bits in hex>" or
// "string <hex>"; one line a node.
inline void dump(RELOAD::ReloadNode* node, int depth, std::string& out) {
  using namespace RELOAD;
  // The name is in hex because it may hold spaces or newlines, which would break the rule of one
  // line a node.
  out += std::to_string(depth) + " " + hex_of(NodeName(node)) + " ";
  switch (NodeType(node)) {
    case NODE_NULL: out += "null"; break;
    case NODE_INTEGER: out += "int " + std::to_string(NodeInteger(node)); break;
    case NODE_FLOAT: {
      double v = NodeFloat(node);
      std::uint64_t bits;
      // The bit pattern tells apart values that compare equal, such as 0.0 and -0.0; 0.5 prints as
      // 3fe0000000000000.
      std::memcpy(&bits, &v, sizeof bits);
      char text[24];
      std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
      out += std::string("float ") + text;
      break;
    }
    default: out += "string " + hex_of(NodeValueString(node)); break;
  }
  out += "\n";
  // On a delayed document FirstChildNode reads the children from the file, so a dump pulls in the
  // whole tree.
  for (ReloadNode* c = FirstChildNode(node); c; c = NextSiblingNode(c)) dump(c, depth + 1, out);
}

inline std::string dump(RELOAD::ReloadDocument* doc) {
  std::string out;
  if (RELOAD::DocumentRoot(doc)) dump(RELOAD::DocumentRoot(doc), 0, out);
  return out;
}

// Values near every integer type's edges, floats, strings with any bytes.
inline void random_value(RELOAD::ReloadNode* n, std::mt19937_64& rng) {
  using namespace RELOAD;
  static const std::int64_t edges[] = {0,       1,       -1,          127,         128,         -128,
                                       -129,    32767,   32768,       -32768,      -32769,      2147483647,
                                       2147483648LL, -2147483648LL, -2147483649LL, INT64_MAX, INT64_MIN};
  switch (rng() % 5) {
    case 0: break;
    case 1: SetNodeInteger(n, edges[rng() % (sizeof edges / sizeof edges[0])]); break;
    // The shift varies the magnitude and keeps the sign: by 0 all 64 bits stay, by 63 only 0 or -1
    // is left.
    case 2: SetNodeInteger(n, static_cast<std::int64_t>(rng()) >> (rng() % 64)); break;
    case 3: {
      double v;
      std::uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
      if (v != v) v = 0.5;  // NaN equals nothing, not even itself
      SetNodeFloat(n, v);
      break;
    }
    default: {
      std::string s(rng() % (rng() % 8 == 0 ? 400 : 12), '\0');
      for (char& c : s) c = static_cast<char>(rng());
      SetNodeString(n, s);
    }
  }
}

// The whole recursion shares budget, and a child is counted only after its own subtree is built.
// The tree can therefore end a few nodes over: with budget 1, a child that recurses still sees 1
// and may add another. Past depth 6 the count is 0, which ends the recursion.
inline void random_children(RELOAD::ReloadNode* parent, std::mt19937_64& rng, int depth, int& budget) {
  int count = depth > 6 ? 0 : static_cast<int>(rng() % 14);
  for (int i = 0; i < count && budget > 0; ++i, --budget) {
    std::string name = rng() % 10 == 0 ? std::string() : "n" + std::to_string(rng() % 60);
    RELOAD::ReloadNode* child = RELOAD::AppendChildNode(parent, name);
    random_value(child, rng);
    if (rng() % 3 == 0) random_children(child, rng, depth + 1, budget);
  }
}

// The root isn't counted in nodes. One pass may add no children at all, so passes repeat until the
// budget is used up.
inline Doc random_document(std::uint64_t seed, int nodes = 400) {
  std::mt19937_64 rng(seed);
  Doc doc(RELOAD::CreateDocument());
  RELOAD::ReloadNode* root = RELOAD::CREATENODE(doc.get(), "root");
  RELOAD::SETROOTNODE(doc.get(), root);
  random_value(root, rng);
  while (nodes > 0) random_children(root, rng, 0, nodes);
  return doc;
}

}  // namespace reldtest
