// Feedback to the author on a platform without mail: what is attached,
// the default subject and body, the refused prefix, and the escaping of
// control characters in what reaches the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debuglog.h"
#include "game/feedback.h"
#include "game/game_floor.h"
#include "game/loop_hooks.h"
#include "game/program_paths.h"
#include "gamedata/datapaths.h"
#include "gamedata/session.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "storage/reload.h"

namespace {

// Runs EMAIL_SAVE_TO_DEVELOPER against temporary game, save and log folders and compares what
// reaches the message sink with the lines mail() builds. SetUp clears the global state first, then
// points the folders at the temporary ones and writes the distrib.reld that supplies the
// recipient. The tests vary the slot, prefix, subject, body and the files on disk. Nothing is
// really sent, so the logged text is the whole evidence.
class Feedback : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all();
    game_session().working_folder = game.path();
    set_log_dir(logs.path() + "/");
    program_paths().game_path = "/games/MyQuest.rpg";
    saves_folder = saves.path();
    GameLoopHooks h = game_loop_hooks();
    // Captures nothing and reads the static saves_folder at each call, so a test can change the
    // folder after SetUp. Starting from the current hooks keeps the other slots as they were.
    h.save_folder = [] { return saves_folder; };
    set_game_loop_hooks(h);
    RELOAD::ReloadDocument* doc = RELOAD::CreateDocument();
    RELOAD::ReloadNode* root = RELOAD::CREATENODE(doc, "distrib");
    RELOAD::SETROOTNODE(doc, root);
    RELOAD::SetChildString(root, "email", "author@example.org");
    ASSERT_TRUE(RELOAD::SerializeBin(game.file("distrib.reld"), doc));
    RELOAD::FreeDocument(doc);
  }
  void TearDown() override { reset_all(); }
  static void reset_all() {
    reset_game_floor_state();
    reset_gamedata_state();
    testkit::reset_through_core();
  }
  // The three lines the mail service logs.
  static std::vector<std::string> mail(const std::string& files, const std::string& subject, const std::string& body) {
    // The files argument is save, log and archive joined by single spaces, and an absent one
    // leaves its separator behind. With none attached it is two spaces; with no archive it ends in
    // one.
    return {"Emailing " + files + " to author@example.org", " subject: '" + subject + "' body: '" + body + "'",
            "email_files only supported on Android"};
  }
  testkit::TempDir game, saves, logs;
  static inline std::string saves_folder;
  testkit::MessageSinkScope sink;
};

TEST_F(Feedback, APrefixWithAFolderIsRefusedAndNothingIsSent) {
  for (const char* prefix : {"a/b", "a\\b", "../x", "/abs"}) {
    sink.clear();
    EMAIL_SAVE_TO_DEVELOPER(0, prefix, "s", "b");
    // Compares the complete message list, so a mail line following the refusal would fail too.
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                   {ErrorLevel::BugScreen,
                                    "EMAIL_SAVE_TO_DEVELOPER: save slot prefix may not include path"}}))
        << prefix;
  }
  // Without a slot the prefix names nothing.
  sink.clear();
  EMAIL_SAVE_TO_DEVELOPER(-1, "a/b", "s", "b");
  EXPECT_EQ(sink.texts(), mail("  ", "s", "b"));
}

TEST_F(Feedback, ASaveThatIsThereBringsTheLogsAlong) {
  const std::string log = logs.file("g_debug.txt"), archive = logs.file("g_debug_archive.txt");
  // A missing save: neither save nor logs.
  EMAIL_SAVE_TO_DEVELOPER(3, "game", "s", "b");
  EXPECT_EQ(sink.texts(), mail("  ", "s", "b"));

  // The save's name is the prefix, the slot number and .rsav: "game" and 3 give game3.rsav.
  ASSERT_TRUE(testkit::write_file(saves.file("game3.rsav"), std::string("save")));
  sink.clear();
  EMAIL_SAVE_TO_DEVELOPER(3, "game", "s", "b");
  EXPECT_EQ(sink.texts(), mail(saves.file("game3.rsav") + " " + log + " ", "s", "b"));

  ASSERT_TRUE(testkit::write_file(archive, std::string("old log")));
  sink.clear();
  EMAIL_SAVE_TO_DEVELOPER(3, "game", "s", "b");
  EXPECT_EQ(sink.texts(), mail(saves.file("game3.rsav") + " " + log + " " + archive, "s", "b"));

  // No save folder: no save, whatever is in the current folder.
  saves_folder = "";
  sink.clear();
  EMAIL_SAVE_TO_DEVELOPER(3, "game", "s", "b");
  EXPECT_EQ(sink.texts(), mail("  ", "s", "b"));
}

TEST_F(Feedback, AnEmptySubjectAndBodyGetTheDefaults) {
  EMAIL_SAVE_TO_DEVELOPER(-1, "", "", "");
  EXPECT_EQ(sink.texts(),
            mail("  ", "MyQuest.rpg feedback", "(Please include a helpful description of the problem here)"));
  // With no browse record the subject came from the file name in game_path; the long name written
  // here takes its place.
  write_browse_record("", 0, "The Quest");
  sink.clear();
  EMAIL_SAVE_TO_DEVELOPER(-1, "", "", "body");
  EXPECT_EQ(sink.texts(), mail("  ", "The Quest feedback", "body"));
}

TEST_F(Feedback, ControlCharactersAreLoggedEscaped) {
  // The body has nine bytes, the last two being carriage return and 0x7F. Each control byte is
  // expected as a backslash, x and two hex digits, while the printable "[2J" stays as it is.
  EMAIL_SAVE_TO_DEVELOPER(-1, "", "line\none", std::string("esc\x1b[2J\r\x7f", 9));
  EXPECT_EQ(sink.texts(), mail("  ", "line\\x0Aone", "esc\\x1B[2J\\x0D\\x7F"));
}

}  // namespace
