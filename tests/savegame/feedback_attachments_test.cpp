// Feedback through the save folder the start-up sets up: a slot that holds
// a save attaches it and the debug logs; a slot without one attaches
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debuglog.h"
#include "game/feedback.h"
#include "gamedata/datapaths.h"
#include "kit/fixtures.h"
#include "savegame/save_slots_fixture.h"

namespace {

using slotstest::SlotsScope;

class FeedbackAttachments : public ::testing::Test, protected SlotsScope {
 protected:
  void SetUp() override {
    set_save_name(nullptr);
    init_save_dir();
    install_savegame_hooks();
    set_log_dir(logs.path() + "/");
    ASSERT_TRUE(savegame(2, ""));
    sink.clear();
  }
  // The files of the mail service's first line.
  std::string attached() const {
    for (const std::string& line : sink.texts()) {
      if (line.rfind("Emailing ", 0) == 0) return line.substr(9, line.find(" to ") - 9);
    }
    return "(no mail)";
  }
  testkit::TempDir logs;
};

TEST_F(FeedbackAttachments, ASavedSlotBringsItsFileAndTheLogs) {
  const std::string save = savedir() + "/2.rsav", log = logs.file("g_debug.txt");
  const std::string archive = logs.file("g_debug_archive.txt");
  struct Case {
    std::int32_t slot;
    bool archive_present;
    std::string files;
  } cases[] = {
      {2, false, save + " " + log + " "},
      {9, false, "  "},
      {2, true, save + " " + log + " " + archive},
      {9, true, "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + (c.archive_present ? " with the archive" : ""));
    if (c.archive_present) {
      ASSERT_TRUE(testkit::write_file(archive, std::string("old log")));
    }
    sink.clear();
    EMAIL_SAVE_TO_DEVELOPER(c.slot, "", "s", "b");
    EXPECT_EQ(attached(), c.files);
  }
}

}  // namespace
