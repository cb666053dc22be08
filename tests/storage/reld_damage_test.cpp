// Damaged RELD files load to no document or to a tree, never to a crash,
// a hang or an allocation beyond what the file holds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "storage/bufferedfile.h"
#include "storage/reld_fixtures.h"
#include "storage/reload_ext.h"

using namespace RELOAD;
using reldtest::Doc;
using testkit::Bytes;

namespace {

struct Outcome {
  int loaded = 0;
  int refused = 0;
};

// Loads the file whole and delayed and looks at everything it can reach;
// a tree loaded whole must save and load back equal.
void exercise(const std::string& file, const std::string& scratch, Outcome& outcome) {
  Doc whole(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
  if (whole) {
    ++outcome.loaded;
    ASSERT_TRUE(SerializeBin(scratch, whole.get()));
    Doc again(LOADDOCUMENT(scratch, LOAD_WHOLE_TREE));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(EXT::CompareNodes(DocumentRoot(whole.get()), DocumentRoot(again.get()), true, false));
  } else {
    ++outcome.refused;
  }
  Doc delayed(LOADDOCUMENT(file, 0));
  if (delayed) {
    std::string text = reldtest::dump(delayed.get());
    EXPECT_FALSE(text.empty());
  }
}

Bytes mutate(const Bytes& base, std::mt19937& rng) {
  Bytes b = base;
  auto at = [&](std::size_t room) { return rng() % (b.size() > room ? b.size() - room : 1); };
  int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits && !b.empty(); ++e) {
    switch (rng() % 6) {
      case 0: b[at(0)] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
      case 1: b[at(0)] = static_cast<std::uint8_t>(rng()); break;
      case 2: {  // an extreme 32-bit value where a size or offset may be
        static const std::uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x00010000};
        std::uint32_t v = extremes[rng() % 6];
        std::size_t p = at(4);
        for (int i = 0; i < 4 && p + i < b.size(); ++i) b[p + i] = static_cast<std::uint8_t>(v >> (8 * i));
        break;
      }
      case 3: b.resize(at(0)); break;
      case 4: {
        std::size_t p = at(0);
        Bytes extra = testkit::random_bytes(1 + rng() % 16, rng());
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(p), extra.begin(), extra.end());
        break;
      }
      default: {
        std::size_t p = at(0);
        std::size_t n = std::min<std::size_t>(1 + rng() % 8, b.size() - p);
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(p), b.begin() + static_cast<std::ptrdiff_t>(p + n));
      }
    }
  }
  return b;
}

TEST(ReldDamage, EveryTruncationIsRefused) {
  testkit::TempDir dir;
  std::string file = dir.file("base.reld");
  Doc doc = reldtest::random_document(21, 40);
  ASSERT_TRUE(SerializeBin(file, doc.get()));
  Bytes base = testkit::read_file(file);
  testkit::MessageSinkScope sink;
  for (std::size_t cut = 0; cut < base.size(); ++cut) {
    testkit::write_file(file, Bytes(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(Doc(LOADDOCUMENT(file, LOAD_WHOLE_TREE)), nullptr) << cut;
    EXPECT_EQ(Doc(LOADDOCUMENT(file, 0)), nullptr) << cut;
  }
}

TEST(ReldDamage, MutatedFilesLoadToNothingOrToATree) {
  testkit::TempDir dir;
  std::string file = dir.file("m.reld");
  std::string scratch = dir.file("scratch.reld");
  Bytes bases[2];
  for (int i = 0; i < 2; ++i) {
    Doc doc = reldtest::random_document(31 + i, i == 0 ? 60 : 250);
    ASSERT_TRUE(SerializeBin(file, doc.get()));
    bases[i] = testkit::read_file(file);
  }
  std::mt19937 rng(12345);
  Outcome outcome;
  testkit::MessageSinkScope sink;
  for (int i = 0; i < 1000; ++i) {
    SCOPED_TRACE(i);
    testkit::write_file(file, mutate(bases[i % 2], rng));
    exercise(file, scratch, outcome);
    sink.clear();
  }
  // Both outcomes happen, or the mutations test nothing.
  EXPECT_GT(outcome.loaded, 50);
  EXPECT_GT(outcome.refused, 50);
}

// A chain of nodes whose deepest one lies at depth `deepest`.
Doc chain(int deepest) {
  Doc doc(CreateDocument());
  ReloadNode* n = CREATENODE(doc.get(), "top");
  SETROOTNODE(doc.get(), n);
  for (int d = 1; d <= deepest; ++d) n = AppendChildNode(n, "down");
  SetNodeInteger(n, deepest);
  return doc;
}

// The RELD bytes of chain(deepest), put together here from the layout:
// names "top" (1) and "down" (2), null nodes with one child each, the
// deepest an integer of 16 bits.
Bytes chain_bytes(int deepest) {
  std::vector<std::uint32_t> sizes(std::size_t(deepest) + 1);
  sizes[std::size_t(deepest)] = 1 + 3 + 1;
  for (int d = deepest - 1; d >= 0; --d) sizes[std::size_t(d)] = 1 + 1 + 1 + 4 + sizes[std::size_t(d) + 1];
  Bytes b = testkit::bytes_of("RELD");
  testkit::put_u8(b, 1);
  testkit::put_le32(b, 13);
  testkit::put_le32(b, 13 + 4 + sizes[0]);
  for (int d = 0; d <= deepest; ++d) {
    testkit::put_le32(b, sizes[std::size_t(d)]);
    testkit::put_u8(b, d == 0 ? 1 : 2);
    if (d < deepest) {
      for (std::uint8_t byte : {0, 1}) testkit::put_u8(b, byte);
    } else {
      testkit::put_u8(b, 2);
      testkit::put_le16(b, std::uint16_t(deepest));
      testkit::put_u8(b, 0);
    }
  }
  for (std::uint8_t byte : {2, 3}) testkit::put_u8(b, byte);
  testkit::put_text(b, "top");
  testkit::put_u8(b, 4);
  testkit::put_text(b, "down");
  return b;
}

TEST(ReldDamage, DepthIsBounded) {
  testkit::TempDir dir;
  std::string file = dir.file("deep.reld");
  // The deepest tree a load takes is saved, byte for byte as the layout says.
  Doc ok = chain(MAX_LOAD_DEPTH);
  ASSERT_TRUE(SerializeBin(file, ok.get()));
  EXPECT_EQ(testkit::read_file(file), chain_bytes(MAX_LOAD_DEPTH));
  for (int flags : {LOAD_WHOLE_TREE, 0}) {
    Doc back(LOADDOCUMENT(file, flags));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(EXT::CompareNodes(DocumentRoot(ok.get()), DocumentRoot(back.get()), true, true));
  }

  // One level more is refused by both: the save leaves the old file.
  Doc too_deep = chain(MAX_LOAD_DEPTH + 1);
  testkit::MessageSinkScope sink;
  EXPECT_FALSE(SerializeBin(file, too_deep.get()));
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"RELOAD.SERIALIZEBIN: " + file +
                                                   " not written: its nodes are nested deeper than the 2048 levels a "
                                                   "load accepts"});
  EXPECT_EQ(testkit::read_file(file), chain_bytes(MAX_LOAD_DEPTH));
  EXPECT_FALSE(testkit::file_exists(file + ".tmp"));
  sink.clear();
  ASSERT_TRUE(testkit::write_file(file, chain_bytes(MAX_LOAD_DEPTH + 1)));
  EXPECT_EQ(Doc(LOADDOCUMENT(file, LOAD_WHOLE_TREE)), nullptr);
  ASSERT_FALSE(sink.texts().empty());
  EXPECT_EQ(sink.texts()[0].find("nested deeper than 2048 levels") != std::string::npos, true) << sink.texts()[0];
  Doc delayed(LOADDOCUMENT(file, 0));
  ASSERT_NE(delayed, nullptr);
  ReloadNode* n = DocumentRoot(delayed.get());
  int depth = 0;
  while (ReloadNode* next = FirstChildNode(n)) {
    n = next;
    ++depth;
  }
  EXPECT_EQ(depth, MAX_LOAD_DEPTH - 1);
}

TEST(ReldDamage, AFarTooDeepTreeIsRefusedWithoutRunningOutOfStack) {
  testkit::TempDir dir;
  std::string file = dir.file("deeper.reld");
  testkit::LimitedRun run = testkit::run_limited([&] {
    testkit::MessageSinkScope sink;
    Doc deep = chain(200000);
    if (SerializeBin(file, deep.get()) || testkit::file_exists(file) || sink.texts().size() != 1) return 1;
    // Written node by node, the writer stops at the depth a load accepts.
    sink.clear();
    BufferedFile* out = BufferedFile_open(file);
    if (!out) return 2;
    bool written = SerializeBinNode(DocumentRoot(deep.get()), out, deep.get());
    BufferedFile_close(out);
    return !written && sink.texts() == std::vector<std::string>{"RELOAD.SERIALIZEBIN: nodes nested deeper than 2048 "
                                                                "levels, more than a load accepts"}
               ? 0
               : 3;
  });
  EXPECT_TRUE(run.returned) << run.how;
  EXPECT_EQ(run.code, 0);
}

}  // namespace
