/*
 * Checks palette records that are built from index lists, copied and released, with no palette
 * file involved. Such records are loose: they carry number -1 and a count of one, and
 * palette16_unload takes the address of the pointer so that it can null it. Refused calls are
 * checked by the message they leave in a sink.
 */
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/palette.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;

TEST(Palette16Records, FromIndices) {
  MessageSinkScope sink;
  Palette16* pal = PALETTE16_NEW_FROM_INDICES({3, 4});
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(palette16_describe(pal), "<Palette16 num=-1 numcolors=2 refc=1 3,4>");
  EXPECT_EQ(pal->col[2], 0);
  palette16_unload(&pal);

  pal = PALETTE16_NEW_FROM_INDICES({});
  EXPECT_EQ(palette16_describe(pal), "<Palette16 num=-1 numcolors=0 refc=1 >");
  palette16_unload(&pal);

  std::vector<std::int32_t> many(256);
  // Descending values tell a colour's position from its value: entry 0 must be 255 and entry 255
  // must be 0.
  for (int i = 0; i < 256; i++) many[i] = 255 - i;
  pal = PALETTE16_NEW_FROM_INDICES(many);
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(pal->numcolors, 256);
  EXPECT_EQ(pal->col[0], 255);
  EXPECT_EQ(pal->col[255], 0);
  palette16_unload(&pal);
  EXPECT_TRUE(sink.empty());

  // The 256 entries above just fit; the 257th makes the call return null instead of a shortened
  // palette.
  many.push_back(1);
  EXPECT_EQ(PALETTE16_NEW_FROM_INDICES(many), nullptr);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "PALETTE16_NEW_FROM_INDICES: Palette indices pal() too long!"}}));
}

TEST(Palette16Records, DuplicateIsALooseCopyOfAllColours) {
  Palette16 cached{};
  cached.numcolors = 4;
  cached.refcount = 3;
  cached.palnum = 9;
  // Times 7 modulo 256 never repeats within 256 steps, so a copy cut off at numcolors or shifted
  // would show.
  for (int i = 0; i < 256; i++) cached.col[i] = std::uint8_t(i * 7 + 1);  // past numcolors too
  Palette16* copy = palette16_duplicate(&cached);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->numcolors, 4);
  EXPECT_EQ(copy->refcount, 1);
  EXPECT_EQ(copy->palnum, -1);
  EXPECT_EQ(std::vector<std::uint8_t>(copy->col, copy->col + 256), std::vector<std::uint8_t>(cached.col, cached.col + 256));
  EXPECT_EQ(cached.refcount, 3);
  palette16_unload(&copy);

  MessageSinkScope sink;
  EXPECT_EQ(palette16_duplicate(nullptr), nullptr);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"palette16_duplicate null ptr"}));
}

// A record that bears the freed marker is reported and never freed a second
// time (the sanitizer build would catch a free of this stack record).
TEST(Palette16Records, UnloadOfAFreedRecordOnlyReports) {
  Palette16 gone{};
  gone.numcolors = 1;
  gone.refcount = PALETTE16_FREED;
  gone.palnum = -1;
  gone.col[0] = 6;
  Palette16* var = &gone;
  MessageSinkScope sink;
  palette16_unload(&var);
  // The caller's pointer is nulled even though the record is refused.
  EXPECT_EQ(var, nullptr);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "Too many frees of <Palette16 num=-1 numcolors=1 refc=-4321 6>"}}));
}

}  // namespace
