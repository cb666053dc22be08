// What the play-through tests check after a run: the pictures it left
// against golden/, and that it left nothing behind.
// (Header only: every test file is its own program.)
#pragma once

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/fixtures.h"
#include "play_test_util.h"

namespace playtest {

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::string log_of(const PlayFolder& t) { return testkit::read_text(t.file("g_debug.txt")); }

// One fast headless run of these key records to their end, writing the
// state dump and, with `shot`, the last frame to T/shot: the run ends with
// status 0 and no script error. Its dump.
inline std::map<std::string, std::string> play_recording(const PlayFolder& t, const std::vector<std::string>& records,
                                                         const std::string& shot = "") {
  const std::string keys = t.keys("keys.mvlkeys", records);
  std::vector<std::string> args = {"-headless", "-runfast", "-replayinput", keys,
                                   "-endafter", "2000",     "-statedump",   t.file("dump.txt")};
  if (!shot.empty()) args.insert(args.end(), {"-finalshot", t.file(shot)});
  args.push_back(t.rpg());
  const RunResult r = t.run(args);
  EXPECT_EQ(r.status, 0) << r.all() << log_of(t);
  EXPECT_FALSE(contains(log_of(t), "Scripterr")) << log_of(t);
  return read_dump(t.file("dump.txt"));
}

// The picture at `shot` against golden/<name>.png, pixel for pixel after
// decoding both; ImageMagick's compare is the independent check. A picture
// that differs is left beside the test as <name>.actual.png.
inline void expect_golden(const std::string& shot, const std::string& name) {
  const std::string golden = testkit::test_source_dir() + "/player/golden/" + name + ".png";
  const char* update = std::getenv("MVL_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::error_code ec;
    fs::copy_file(shot, golden, fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << golden << ": " << ec.message();
    return;
  }
  std::vector<unsigned char> got, want;
  unsigned gw = 0, gh = 0, ww = 0, wh = 0;
  ASSERT_EQ(lodepng::decode(got, gw, gh, shot), 0u) << shot << ": no PNG left";
  ASSERT_EQ(lodepng::decode(want, ww, wh, golden), 0u) << golden << " (MVL_UPDATE_GOLDEN=1 writes it)";
  std::size_t differ = 0, first = 0;
  for (std::size_t i = 0; gw == ww && gh == wh && i + 4 <= got.size(); i += 4)
    if (std::memcmp(&got[i], &want[i], 4) != 0 && differ++ == 0) first = i / 4;
  const bool same = gw == ww && gh == wh && differ == 0;
  if (!same) {
    std::error_code ec;
    fs::copy_file(shot, name + ".actual.png", fs::copy_options::overwrite_existing, ec);
  }
  EXPECT_TRUE(same) << name << ": size " << gw << "*" << gh << " against " << ww << "*" << wh << ", " << differ
                    << " pixels differ, the first at (" << (gw ? first % gw : 0) << ", " << (gw ? first / gw : 0)
                    << ")";
  if (testkit::have_tool("compare")) {
    EXPECT_EQ(testkit::run_tool({"compare", "-metric", "AE", shot, golden, "null:"}).status, same ? 0 : 1)
        << "ImageMagick's compare disagrees about " << name;
  }
}

// What every run must leave: nothing new in T but the run's own files, the
// games as they were, and an empty temporary base.
struct Before {
  std::set<std::string> listing;
  std::string digests;
};
inline Before take(const PlayFolder& t) { return {t.listing(), t.game_digests()}; }

inline void expect_left_clean(const PlayFolder& t, const Before& before, const std::set<std::string>& outputs) {
  for (const std::string& rel : t.listing())
    if (!before.listing.count(rel) && !outputs.count(rel) && !playtest::is_run_file(rel))
      ADD_FAILURE() << "left behind in the test's folder: " << rel;
  for (const std::string& rel : before.listing)
    EXPECT_TRUE(t.listing().count(rel)) << "gone from the test's folder: " << rel;
  EXPECT_EQ(t.game_digests(), before.digests) << "the game files changed";
  EXPECT_TRUE(t.empty("tmp")) << "the temporary base is not empty";
}

}  // namespace playtest
