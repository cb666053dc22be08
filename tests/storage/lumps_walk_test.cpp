// The lump walker over archives held in memory: names, the size field,
// faults and masks.
#include <gtest/gtest.h>

#include <map>

#include "kit/fixtures.h"
#include "storage/lumps.h"

namespace {

using testkit::Bytes;

// The size field as the format stores it: high 16-bit half first, each half
// little-endian.
void put_size(Bytes& b, std::uint32_t v) {
  testkit::put_le16(b, static_cast<std::uint16_t>(v >> 16));
  testkit::put_le16(b, static_cast<std::uint16_t>(v & 0xFFFF));
}

void put_lump(Bytes& b, const std::string& name, const std::string& data) {
  testkit::put_text(b, name);
  testkit::put_u8(b, 0);
  put_size(b, static_cast<std::uint32_t>(data.size()));
  testkit::put_text(b, data);
}

struct Walk {
  std::string fault;
  std::map<std::string, std::string> lumps;
  std::vector<std::string> order;
};

int append_to_string(void* context, const void* data, std::size_t count) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), count);
  return 0;
}

bool collect(void* context, LumpSource& archive, const std::string& name, std::int32_t size) {
  auto* w = static_cast<Walk*>(context);
  std::string data;
  copy_lump_data(archive, size, append_to_string, &data);
  w->lumps[name] = data;
  w->order.push_back(name);
  return true;
}

Walk walk(const Bytes& archive, const std::string& mask = "") {
  LumpBytes bytes{archive.data(), archive.size()};
  LumpSource source = memory_lump_source(bytes);
  Walk w;
  w.fault = walk_lumps(source, mask, false, collect, &w);
  return w;
}

}  // namespace

TEST(LumpSize, StoredHighHalfFirstEachHalfLittleEndian) {
  struct Case {
    std::uint8_t bytes[4];
    std::int32_t size;
  } cases[] = {
      {{0x00, 0x00, 0x10, 0x00}, 16},
      {{0x01, 0x00, 0x00, 0x00}, 65536},
      {{0x34, 0x12, 0x78, 0x56}, 0x12345678},
      {{0x00, 0x00, 0xFF, 0xFF}, 65535},
      {{0xFF, 0x7F, 0xFF, 0xFF}, 0x7FFFFFFF},
      {{0x00, 0x80, 0x00, 0x00}, -2147483647 - 1},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(lump_size_from_bytes(c.bytes), c.size) << c.size;
}

TEST(LumpWalk, ExtractsEveryLumpUnderItsLowerCasedName) {
  Bytes a;
  put_lump(a, "Foo.BIN", "abc");
  put_lump(a, "empty", "");
  put_lump(a, std::string(50, 'N'), "fifty");
  put_lump(a, "\xC9t\xC9.txt", "latin-1 letters keep their case");
  Walk w = walk(a);
  EXPECT_EQ(w.fault, "");
  EXPECT_EQ(w.order, (std::vector<std::string>{"foo.bin", "empty", std::string(50, 'n'), "\xC9t\xC9.txt"}));
  EXPECT_EQ(w.lumps["foo.bin"], "abc");
  EXPECT_EQ(w.lumps["empty"], "");
  EXPECT_EQ(w.lumps[std::string(50, 'n')], "fifty");
}

TEST(LumpWalk, TheSizeFieldIsReadInItsOrder) {
  // 16 bytes of data behind 00 00 10 00, then a second lump: a walk that
  // read the size in another order would land in the middle of the data.
  Bytes a;
  testkit::put_text(a, std::string("sixteen") + '\0');
  testkit::put_text(a, std::string("\x00\x00\x10\x00", 4));
  testkit::put_text(a, "0123456789abcdef");
  put_lump(a, "next", "x");
  Walk w = walk(a);
  EXPECT_EQ(w.fault, "");
  EXPECT_EQ(w.lumps["sixteen"], "0123456789abcdef");
  EXPECT_EQ(w.lumps["next"], "x");

  std::string big(65536, 'b');
  Bytes b;
  testkit::put_text(b, std::string("big") + '\0');
  testkit::put_text(b, std::string("\x01\x00\x00\x00", 4));
  testkit::put_text(b, big);
  Walk wb = walk(b);
  EXPECT_EQ(wb.fault, "");
  EXPECT_EQ(wb.lumps["big"], big);
}

TEST(LumpWalk, FaultsStopTheWalkAndKeepWhatCameBefore) {
  struct Case {
    const char* what;
    Bytes tail;  // appended after a good lump "lump" (12 bytes)
    std::string fault;
  };
  auto bytes = [](const std::string& s) { return testkit::bytes_of(s); };
  std::string n51(51, 'x'), n64(64, 'y');
  const std::string z("\0", 1);
  Case cases[] = {
      {"51 characters", bytes(n51 + z + std::string(4, '\0')), "lump name length not in range 1--50: '" + n51 + "' @ 65"},
      {"collected up to 64", bytes(n64 + "zzzz" + z + std::string(4, '\0')),
       "lump name length not in range 1--50: '" + n64 + "' @ 78"},
      {"empty name", bytes(z + "junk"), "lump name length not in range 1--50: '' @ 14"},
      {"slash", bytes("a/b" + z + std::string(4, '\0')), "unallowable lump name 'a/b'"},
      {"backslash", bytes("A\\B" + z + std::string(4, '\0')), "unallowable lump name 'a\\b'"},
      {"parent", bytes("../../etc/passwd" + z + std::string(4, '\0')), "unallowable lump name '../../etc/passwd'"},
      {"absolute", bytes("/tmp/x" + z + std::string(4, '\0')), "unallowable lump name '/tmp/x'"},
      {"dot dot alone", bytes(".." + z + std::string(4, '\0')), "unallowable lump name '..'"},
      {"dot alone", bytes("." + z + std::string(4, '\0')), "unallowable lump name '.'"},
      {"control byte", bytes("a\tb" + z + std::string(4, '\0')), "unallowable lump name 'a\tb'"},
      {"negative size", bytes("neg" + z + std::string("\x00\x80\x00\x00", 4) + "data"),
       "bad lump size -2147483648 exceeds source size 24 (maybe the file is cut short)"},
      {"size -1", bytes("neg" + z + "\xFF\xFF\xFF\xFF" + "data"),
       "bad lump size -1 exceeds source size 24 (maybe the file is cut short)"},
      {"beyond the archive", bytes("big" + z + std::string("\x01\x00\x00\x00", 4) + "data"),
       "bad lump size 65536 exceeds source size 24 (maybe the file is cut short)"},
      {"one beyond the archive", bytes("big" + z + std::string("\x00\x00\x19\x00", 4) + "data"),
       "bad lump size 25 exceeds source size 24 (maybe the file is cut short)"},
  };
  for (const Case& c : cases) {
    Bytes a;
    put_lump(a, "lump", "123");
    ASSERT_EQ(a.size(), 12u);
    a.insert(a.end(), c.tail.begin(), c.tail.end());
    Walk w = walk(a);
    EXPECT_EQ(w.fault, c.fault) << c.what;
    EXPECT_EQ(w.order, std::vector<std::string>{"lump"}) << c.what;
  }
}

TEST(LumpWalk, TheEndOfTheArchiveEndsTheWalkWithoutAFault) {
  const std::string z("\0", 1);
  struct Case {
    const char* what;
    std::string tail;
  } cases[] = {
      {"nothing more", ""},
      {"a name and its terminator, no size", "last" + z},
      {"a name without terminator", "trailing"},
      {"one stray byte", "x"},
      {"one zero byte", z},
      {"a size field cut short", "cut" + z + std::string("\x00\x00", 2)},
  };
  for (const Case& c : cases) {
    Bytes a;
    put_lump(a, "first", "123");
    testkit::put_text(a, c.tail);
    Walk w = walk(a);
    EXPECT_EQ(w.fault, "") << c.what;
    EXPECT_EQ(w.order, std::vector<std::string>{"first"}) << c.what;
  }
  EXPECT_EQ(walk(Bytes{}).fault, "");
  EXPECT_TRUE(walk(Bytes{}).order.empty());
}

TEST(LumpWalk, ALumpCutShortKeepsWhatTheArchiveHoldsAndEndsTheWalk) {
  // Sizes up to the archive's length pass the size check; the copy stops at
  // the end of the file and the walk with it.
  for (std::uint32_t size : {11u, 31u}) {
    Bytes a;
    put_lump(a, "first", "123");
    testkit::put_text(a, std::string("cut") + '\0');
    put_size(a, size);
    testkit::put_text(a, "only ten..");
    ASSERT_EQ(a.size(), 31u);
    Walk w = walk(a);
    EXPECT_EQ(w.fault, "") << size;
    EXPECT_EQ(w.order, (std::vector<std::string>{"first", "cut"})) << size;
    EXPECT_EQ(w.lumps["cut"], "only ten..") << size;
  }
}

TEST(LumpWalk, ASourceThatEndsBeforeItsLengthEndsTheWalk) {
  // The length says 1000, the bytes stop after the first lump: every read
  // then comes back empty, which must end the walk rather than spin.
  Bytes a;
  put_lump(a, "first", "123");
  put_lump(a, "second", std::string(100, 's'));
  LumpBytes bytes{a.data(), 12};
  LumpSource source = memory_lump_source(bytes);
  source.length = 1000;
  Walk w;
  EXPECT_EQ(walk_lumps(source, "", false, collect, &w), "");
  EXPECT_EQ(w.order, std::vector<std::string>{"first"});
}

TEST(LumpWalk, MasksChooseLumpsAndAnExactOneStopsAtItsLump) {
  Bytes a;
  put_lump(a, "one.bin", "1");
  put_lump(a, "BINSIZE.BIN", "2");
  put_lump(a, "two.txt", "3");
  put_lump(a, "three.bin", "4");
  testkit::put_text(a, std::string("broken/") + '\0' + std::string(4, '\0'));
  struct Case {
    std::string mask;
    std::vector<std::string> order;
    bool faults;
  } cases[] = {
      {"binsize.bin", {"binsize.bin"}, false},
      {"BinSize.Bin", {"binsize.bin"}, false},
      {"*.bin", {"one.bin", "binsize.bin", "three.bin"}, true},
      {"t??.*", {"two.txt"}, true},
      {"", {"one.bin", "binsize.bin", "two.txt", "three.bin"}, true},
      {"missing.bin", {}, true},
  };
  for (const Case& c : cases) {
    Walk w = walk(a, c.mask);
    EXPECT_EQ(w.order, c.order) << c.mask;
    EXPECT_EQ(w.fault.empty(), !c.faults) << c.mask << ": " << w.fault;
  }
}

TEST(LumpNameMatches, WildcardTable) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"anything", "", true},        {"", "", true},
      {"abc", "abc", true},          {"abc", "abd", false},
      {"abc", "ab", false},          {"ab", "abc", false},
      {"abc", "a?c", true},          {"ac", "a?c", false},
      {"abc", "*", true},            {"", "*", true},
      {"ab", "a*b", false},          {"axb", "a*b", true},
      {"axxxb", "a*b", true},        {"axbxb", "a*b", true},
      {"axbc", "a*b", false},        {".gen", "*.gen", false},
      {"x.gen", "*.gen", true},      {"abc", "abc*", true},
      {"abcdef", "abc*", true},      {"abc", "*abc", false},
      {"xabc", "*abc", true},        {"a.b.c", "*.c", true},
      {"archinym.lmp", "*.lmp", true}, {"aaab", "*ab", true},
      {"mississippi", "m*iss*ppi", true}, {"mississippi", "m*iss*pi", true},
      {"ab", "a**", true},           {"ab", "a?*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(lumpname_matches(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(CopyLumpData, StopsAtTheEndAndAfterAFailedWrite) {
  Bytes data = testkit::random_bytes(150000, 3);
  LumpBytes bytes{data.data(), data.size()};
  LumpSource source = memory_lump_source(bytes);
  std::string out;
  EXPECT_EQ(copy_lump_data(source, 1 << 30, append_to_string, &out), 150000);
  EXPECT_EQ(out, std::string(data.begin(), data.end()));

  ASSERT_TRUE(source.seek(source.context, 0));
  int calls = 0;
  auto failing = [](void* context, const void*, std::size_t) {
    ++*static_cast<int*>(context);
    return 1;
  };
  EXPECT_EQ(copy_lump_data(source, 150000, failing, &calls), 0);
  EXPECT_EQ(calls, 1);
}
