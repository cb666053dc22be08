// The program MVL_PLAYER_PROGRAM opening an archived game whose general.reld
// names its saves: the save folder beside the game takes that name, which
// the archive's general.reld gives only once the game is unpacked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/fixtures.h"
#include "playthrough_checks.h"
#include "storage/reload.h"

namespace {

using playtest::PlayFolder;
using playtest::RunResult;
namespace fs = std::filesystem;

TEST(SaveFolder, AnArchivedGameKeepsItsSavesUnderItsSaveName) {
  PlayFolder t;
  ASSERT_EQ(t.build(), "");
  RELOAD::DocPtr doc(RELOAD::CreateDocument());
  RELOAD::ReloadNode* root = RELOAD::CREATENODE(doc.get(), "general_data");
  RELOAD::SETROOTNODE(doc.get(), root);
  RELOAD::SetChildString(RELOAD::GetOrCreateChild(root, "saved_games"), "savename", "Chronicle");
  ASSERT_TRUE(RELOAD::SerializeBin(t.rpgdir() + "/general.reld", doc.get()));
  // The archive made anew from the folder, general.reld with the rest.
  std::vector<std::string> argv = {"python3", testkit::test_source_dir() + "/storage/lumps.py", t.rpg()};
  for (const auto& entry : fs::directory_iterator(t.rpgdir())) {
    argv.push_back(entry.path().filename().string());
    argv.push_back(entry.path().string());
  }
  ASSERT_EQ(testkit::run_tool(argv).status, 0);
  fs::remove_all(t.rpgdir());

  RunResult r = t.run({"-headless", "-endafter", "3", t.rpg()});
  EXPECT_EQ(r.status, 0) << r.all();
  EXPECT_TRUE(fs::is_directory(t.file("Chronicle.saves"))) << playtest::log_of(t);
  EXPECT_FALSE(fs::exists(t.file("demo.saves")));
}

}  // namespace
