// Help pages on disk: which folder wins, what a missing page reads, how a
// page is saved, keys that name paths, and the colour markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/uicolors.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "tools/help_viewer.h"
#include "tools/tools_floor.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as it is on disk. A file that can't be opened reads as an empty string,
// so callers must tell that apart themselves.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) {
  // Makes the parent folders first, since opening a file for writing doesn't create them. The
  // temporary stream closes at the end of its statement, so the bytes are on disk on return.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Everything the folders below hold, as "name=bytes" lines.
std::string listing(const std::string& folder) {
  std::string out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    out += fs::relative(e.path(), folder).string();
    // A folder adds its bare name, so even an empty folder made by mistake changes the listing.
    if (e.is_regular_file()) out += "=" + read_file(e.path().string());
    out += "\n";
  }
  return out;
}

// A home with a Documents folder, a program folder and an engine data
// folder, none holding "mvlhelp" until a test makes it.
class HelpPages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values are saved in the order of this list, and TearDown restores them by the same
    // positions. An unset variable is kept apart from one set to nothing.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    fs::create_directories(docs());
    fs::create_directories(prog());
    fs::create_directories(data());
    // Both variables now point into the temporary folder, so lookups based on them don't reach the
    // real user's files.
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str(), 1);
    set_program_dir_path(prog() + "/");
    reset_tools_floor_state();
  }
  void TearDown() override {
    reset_tools_floor_state();
    // Removes the hook that refuses writes, which would otherwise stay on for later tests.
    set_OPEN_hook(nullptr, true, false);
    reset_paths();
    const char* names[] = {"HOME", "XDG_CONFIG_HOME"};
    for (std::size_t i = 0; i < saved_.size(); i++) {
      if (saved_[i]) {
        setenv(names[i], saved_[i]->c_str(), 1);
      } else {
        // A variable that was unset before goes back to unset, not to an empty value.
        unsetenv(names[i]);
      }
    }
  }
  std::string home() const { return dir_.path() + "/home"; }
  std::string docs() const { return home() + "/Documents"; }
  std::string prog() const { return dir_.path() + "/prog"; }
  std::string data() const { return dir_.path() + "/data"; }

  testkit::TempDir dir_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(HelpPages, TheFirstFolderHoldingThePageWins) {
  // The engine data folder takes part in the search only after this setting, as the end of the
  // test shows.
  set_help_engine_data_dir(data());
  write_file(data() + "/mvlhelp/only_data.txt", "data\n");
  write_file(data() + "/mvlhelp/everywhere.txt", "data\n");
  write_file(prog() + "/mvlhelp/everywhere.txt", "program\n");
  write_file(prog() + "/mvlhelp/not_docs.txt", "program\r\nsecond\r\n");
  write_file(docs() + "/mvlhelp/everywhere.txt", "documents copy");
  struct Row {
    const char* key;
    std::string folder, text;
  };
  // Documents come before the program's folder, and that before the engine data. The texts also
  // show how loading treats line ends: CR LF becomes LF, and "documents copy", stored without a
  // line end, gains one.
  const Row rows[] = {
      {"everywhere", docs() + "/mvlhelp", "documents copy\n"},
      {"not_docs", prog() + "/mvlhelp", "program\nsecond\n"},
      {"only_data", data() + "/mvlhelp", "data\n"},
      // Nowhere: the program's folder, and the page says so.
      {"x", prog() + "/mvlhelp", "No help found for \"x\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(find_help_dir(std::string(r.key) + ".txt"), r.folder);
    EXPECT_EQ(load_help_file(r.key), r.text);
    // True for the rows whose expected text doesn't begin with the message for a page that wasn't
    // found.
    EXPECT_EQ(help_page_exists(r.key), r.text.find("No help") != 0);
  }
  // For no file name, the first folder that exists.
  EXPECT_EQ(find_help_dir(""), docs() + "/mvlhelp");
  // Taking the folders away one at a time lets the next in the order win.
  fs::remove_all(docs() + "/mvlhelp");
  EXPECT_EQ(find_help_dir(""), prog() + "/mvlhelp");
  fs::remove_all(prog() + "/mvlhelp");
  EXPECT_EQ(find_help_dir(""), data() + "/mvlhelp");
  // Without the setting the engine data folder is never looked in.
  set_help_engine_data_dir("");
  // The data folder still exists but is no longer set, so the answer falls back to the program's
  // folder even though that was removed above.
  EXPECT_EQ(find_help_dir(""), prog() + "/mvlhelp");
  EXPECT_EQ(load_help_file("only_data"), "No help found for \"only_data\"");
}

TEST_F(HelpPages, SavedPagesLoseTrailingBlanksAndEndEveryLineInCrLf) {
  struct Row {
    std::string text, bytes;
  };
  // Blank lines at the end go, including one of spaces only, but the spaces after "a" stay because
  // that line has text. Empty text still writes one line end.
  const Row rows[] = {
      {"one\ntwo\n\n\n", "one\r\ntwo\r\n"},
      {"a  \r\nb\r\n  \r\n", "a  \r\nb\r\n"},
      {"game Game GAME\none 2 three!\n5five\n", "game Game GAME\r\none 2 three!\r\n5five\r\n"},
      {"", "\r\n"},
  };
  for (const Row& r : rows) {
    // No help folder yet: the program's is made.
    save_help_file("page", r.text);
    EXPECT_EQ(read_file(prog() + "/mvlhelp/page.txt"), r.bytes);
    // Removed after each row, so every save has to make the folder again.
    fs::remove_all(prog() + "/mvlhelp");
  }
  // A documents folder of help takes the saves once it exists.
  fs::create_directories(docs() + "/mvlhelp");
  save_help_file("page", "mine\n");
  // With a help folder in Documents, the save goes there without the program's folder being made
  // first.
  EXPECT_EQ(read_file(docs() + "/mvlhelp/page.txt"), "mine\r\n");
  EXPECT_EQ(load_help_file("page"), "mine\n");
}

// Refuses every write and every new folder under one folder.
std::string g_refused;
// Compares by plain text prefix, so the trailing slash in g_refused keeps the folder's own name
// out of the match. Reading is not refused, and an empty g_refused would match every name being
// written.
FilterVerdict refuse_under(const std::string& name, bool writing, bool) {
  return writing && name.rfind(g_refused, 0) == 0 ? DENY : DONT_HOOK;
}

TEST_F(HelpPages, AFolderThatCantBeWrittenIsNamedAndTheOldPageKept) {
  write_file(prog() + "/mvlhelp/page.txt", "old\r\n");
  g_refused = prog() + "/mvlhelp/";
  set_OPEN_hook(refuse_under, true, false);
  {
    // Closed before the second half, so this sink holds the messages of one save and can be
    // compared whole.
    testkit::MessageSinkScope sink;
    save_help_file("page", "new\n");
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"help file \"" + prog() + "/mvlhelp/page.txt\" is not writeable."});
  }
  EXPECT_EQ(read_file(prog() + "/mvlhelp/page.txt"), "old\r\n");

  fs::remove_all(prog() + "/mvlhelp");
  // The prefix now covers mvlhelp itself, so the save fails at making the folder rather than at
  // opening the page.
  g_refused = prog() + "/";
  testkit::MessageSinkScope sink;
  save_help_file("page", "new\n");
  const auto texts = sink.texts();
  // Looks for the message among all those collected, because the failed save may report more than
  // this one.
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "\"" + prog() + "/mvlhelp\" does not exist and could not be created."),
            texts.end());
  EXPECT_FALSE(fs::exists(prog() + "/mvlhelp"));
}

TEST_F(HelpPages, KeysThatNamePathsReachNothing) {
  // What each key would reach if it were joined to the folder as it is.
  write_file(docs() + "/secret.txt", "secret\n");
  write_file(prog() + "/mvlhelp/sub/page.txt", "inner\n");
  // On Linux a backslash is an ordinary character in a file name, so this page exists and its key
  // must be turned down for its form, not because nothing is there.
  write_file(prog() + "/mvlhelp/a\\b.txt", "odd\n");
  // Taken before any save is tried. The same listing at the end proves that no key created,
  // changed or removed a file, wherever it pointed.
  const std::string before = listing(dir_.path());
  for (const std::string key : {"../secret", "sub/page", "a\\b", "..", "sub/../../x", ""}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(load_help_file(key), "No help found for \"" + key + "\"");
    EXPECT_FALSE(help_page_exists(key));
    EXPECT_FALSE(help_key_is_plain(key));
    testkit::MessageSinkScope sink;
    save_help_file(key, "overwritten\n");
    // One message per refused save; the size is asserted because the next line indexes the first
    // entry.
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("a help key is a plain name"), std::string::npos);
  }
  EXPECT_EQ(listing(dir_.path()), before);
  EXPECT_TRUE(help_key_is_plain("game_browse_rpg"));
  // A dot inside a name is allowed, although ".." alone is not.
  EXPECT_TRUE(help_key_is_plain("a.b"));
}

TEST_F(HelpPages, ThePagesOfTheBuiltScreensShipBesideTheProgram) {
  // Points the program folder at the build folder. The test's Documents has no help folder, so the
  // pages there are the ones found.
  set_program_dir_path(std::string(MVL_BUILD_DIR) + "/");
  const std::string source = std::string(MVL_SOURCE_DIR) + "/data/mvlhelp/";
  for (const char* key : {"game_browse_rpg", "share_helphelp", "share_macro_menu", "share_replay",
                          "browse_for_folder", "export_string_to_file", "import_string_from_file",
                          "import_string_from_file_append", "game_script_debugger", "game_scripterr",
                          "game_script_interrupt"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(find_help_dir(std::string(key) + ".txt"), std::string(MVL_BUILD_DIR) + "/mvlhelp");
    const std::string bytes = read_file(source + key + ".txt");
    EXPECT_EQ(read_file(std::string(MVL_BUILD_DIR) + "/mvlhelp/" + key + ".txt"), bytes);
    // read_file gives an empty string for a file it can't open, so two absent copies would compare
    // equal above. This check rules that out.
    ASSERT_FALSE(bytes.empty());
    // Shipped pages are printable ASCII with bare LF line ends; a tab or a CR fails.
    for (char c : bytes) EXPECT_TRUE(c == '\n' || (c >= 32 && c <= 126)) << int(c);
  }
}

TEST_F(HelpPages, AnyBytesLoadAsLinesAndABigPageCostsLittle) {
  // Every byte but the line feed, then lines ended by CR LF, LF and nothing.
  std::string bytes;
  // The run includes a zero byte and a CR. With LF left out, that CR is followed by byte 14, so it
  // isn't part of a line end and must survive loading.
  for (int c = 0; c < 256; c++)
    if (c != '\n') bytes += char(c);
  write_file(docs() + "/mvlhelp/bytes.txt", bytes + "\r\nb\r\r\nc\n\nd");
  // Just the one CR directly before an LF is dropped: "b", CR, CR, LF loads as "b", CR, LF. The
  // empty line after "c" stays, and the unended "d" gets its LF.
  EXPECT_EQ(load_help_file("bytes"), bytes + "\nb\r\nc\n\nd\n");
  // Not a page: a folder of the page's name, a link to something else.
  fs::create_directories(docs() + "/mvlhelp/folder.txt");
  // Reading this target would never reach an end, so the loader has to turn it down without trying
  // to read it whole.
  fs::create_symlink("/dev/zero", docs() + "/mvlhelp/zero.txt");
  EXPECT_EQ(load_help_file("folder"), "No help found for \"folder\"");
  EXPECT_EQ(load_help_file("zero"), "No help found for \"zero\"");
  // One line of 8 MiB.
  write_file(docs() + "/mvlhelp/big.txt", std::string(8 << 20, 'x'));
  // Loading and searching run under the limits of run_limited_checks, so a cost that grows too
  // fast with the page's size fails here instead of just being slow.
  const auto run = testkit::run_limited_checks([] {
    const std::string text = load_help_file("big");
    ASSERT_EQ(text.size(), (8u << 20) + 1);
    int32_t count = 0;
    highlight_search_matches(text, "xx", 0, count);
    // Matches don't overlap, so 8 MiB of "x" holds half as many "xx", which is 4 << 20.
    EXPECT_EQ(count, 4 << 20);
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

// With text, the colour is ended by a -1 code; with empty text the code stands alone and the
// colour stays on for what follows. The two functions take their arguments in opposite order.
TEST(HelpMarkup, ColourCodesAroundTextOrAloneForNone) {
  EXPECT_EQ(fgcolor_markup(5, "x"), "${K5}x${K-1}");
  EXPECT_EQ(fgcolor_markup(5, ""), "${K5}");
  EXPECT_EQ(bgcolor_markup("x", 7), "${KB7}x${KB-1}");
  EXPECT_EQ(bgcolor_markup("", 7), "${KB7}");
}

TEST(HelpMarkup, MatchesAreFoundInThePageTextAndMarkedAfterwards) {
  uilook()[3] = 42;  // Selected
  // The expected background code is computed from the colour rather than written as a number, so
  // it follows the master palette.
  const std::string bg = std::to_string(rgb_to_master_index(150, 150, 0));
  const auto mark = [&](const std::string& s) { return "${KB" + bg + "}" + s + "${KB-1}"; };
  // The selected match has the text colour outside and the background inside; the nesting order
  // matters because whole strings are compared.
  const auto selected = [&](const std::string& s) { return "${K42}" + mark(s) + "${K-1}"; };
  struct Row {
    std::string text, search;
    int cursor;
    std::string want;
    int count;
  };
  // The cursor is an offset in the unmarked page text: in "Keys: K k" the second K is at 6, while
  // 1 falls on no match and selects none. Case is ignored in the search but kept in the output. In
  // "aaa" with the cursor at 1, the match at 1 is taken and the one at 0 is given up, so the count
  // is 1; an offset of 99, past the end, still marks matches.
  const Row rows[] = {
      // "k" is in every code the marking adds: only the page's own count.
      {"Keys: K k", "k", 0, selected("K") + "eys: " + mark("K") + " " + mark("k"), 3},
      {"Keys: K k", "k", 6, mark("K") + "eys: " + selected("K") + " " + mark("k"), 3},
      {"Keys: K k", "k", 1, mark("K") + "eys: " + mark("K") + " " + mark("k"), 3},
      {"b{KB", "kb", 0, "b{" + mark("KB"), 1},
      // The occurrence at the cursor wins over an earlier one overlapping it.
      {"aaa", "aa", 1, "a" + selected("aa"), 1},
      {"aaaa", "aa", 0, selected("aa") + mark("aa"), 2},
      {"none here", "zz", 0, "none here", 0},
      {"past the end", "d", 99, "past the en" + mark("d"), 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text + " / " + r.search + " @" + std::to_string(r.cursor));
    // An impossible count to start with, so a call that left it unset would be noticed.
    int32_t count = -5;
    EXPECT_EQ(highlight_search_matches(r.text, r.search, r.cursor, count), r.want);
    EXPECT_EQ(count, r.count);
  }
  int32_t count = 9;
  // An empty search returns the page unmarked and sets the count to 0 instead of matching
  // everywhere.
  EXPECT_EQ(highlight_search_matches("plain", "", 0, count), "plain");
  EXPECT_EQ(count, 0);
  // There is no fixture here, so the test itself undoes the colour it changed at the start.
  reset_uicolors();
}

}  // namespace
