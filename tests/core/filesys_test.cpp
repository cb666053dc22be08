/*
 * Checks folder listing, path tests, deleting and copying on real files in a temporary folder. The
 * two tests that compare listings with the find tool ask it the same question and compare sorted
 * names; the rest state the expected result directly. Most others also open a MessageSinkScope
 * after the setup and compare the messages gathered there, so a silent success and a reported
 * refusal can be told apart. Some tests install an open filter or move the temporary path without
 * undoing it themselves, and the reset in TearDown is the one cleanup step they share.
 */
#include "core/filesys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/env_scope.h"
#include "core/filelayer.h"
#include "core/paths.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"

namespace {

using testkit::Message;

// Takes its list by value, so the caller's own order is left alone. Folder order is arbitrary, so
// both sides of a comparison go through here.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Keeps only text that ends in a newline: "a\nb\n" gives a and b, while "a\nb" gives just a. Empty
// output gives an empty list, which is what a search without matches must compare equal to.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Paths given to the helpers are relative to the test's own folder, and the helpers return the
// full path. GoogleTest builds a new fixture object for each test, so nothing in dir_ carries over
// to the next one.
class FileSys : public ::testing::Test {
 protected:
  void TearDown() override { testkit::reset_through_core(); }
  std::string mkdirs(const std::string& p) {
    // Makes one level only, so "made" has to exist before "made/sub" is asked for. A folder that
    // is already there fails the expectation, as mkdir then returns -1.
    std::string full = dir_.file(p);
    EXPECT_EQ(::mkdir(full.c_str(), 0700), 0) << p;
    return full;
  }
  // Writes "x" unless told otherwise, so a file made here is not empty by default.
  std::string touch(const std::string& p, const std::string& text = "x") {
    std::string full = dir_.file(p);
    EXPECT_TRUE(testkit::write_file(full, text)) << p;
    return full;
  }
  testkit::TempDir dir_;
};

TEST_F(FileSys, FindfilesListsWhatFindLists) {
  if (!testkit::have_tool("find")) GTEST_SKIP() << "find not installed";
  for (const char* f : {"a.txt", "B.TXT", "c.dat", "noext", ".hidden.txt", "b.txt.bak"}) touch(f);
  for (const char* d : {"Sub", ".hdir", "d.x"}) mkdirs(d);
  // With find -L a link has the kind of its target: link.txt counts as a file and linkdir as a
  // folder. The broken link and the fifo are neither, so they must be missing from every listing
  // although their names match *.txt.
  ASSERT_EQ(::symlink("a.txt", dir_.file("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("Sub", dir_.file("linkdir").c_str()), 0);
  ASSERT_EQ(::symlink("missing", dir_.file("broken.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir_.file("fifo.txt").c_str(), 0600), 0);
  // Each row puts one question twice, as arguments for findfiles and as tests for find. The "*.*"
  // row has no name test because that mask must also match "noext", which has no dot. Rows that
  // leave hidden names out but lack the ".*" test have masks that match none of the hidden names
  // made above. The -iname tests show that letter case is ignored, so "*.txt" must find B.TXT.
  struct Case {
    const char* mask;
    int kind;
    bool hidden;
    std::vector<std::string> find_args;  // after the folder
  } cases[] = {
      {"", fileTypeFile, false, {"-type", "f", "!", "-name", ".*"}},
      {"*.*", fileTypeFile, true, {"-type", "f"}},
      {"*", fileTypeFileOrDir, true, {"(", "-type", "f", "-o", "-type", "d", ")"}},
      {"", fileTypeDirectory, false, {"-type", "d", "!", "-name", ".*"}},
      {"", fileTypeDirectory, true, {"-type", "d"}},
      {"*.txt", fileTypeFile, false, {"-type", "f", "-iname", "*.txt", "!", "-name", ".*"}},
      {"*.TXT", fileTypeFile, true, {"-type", "f", "-iname", "*.txt"}},
      {"?.dat", fileTypeFileOrDir, false, {"(", "-type", "f", "-o", "-type", "d", ")", "-iname", "?.dat"}},
      {"b*", fileTypeFile, false, {"-type", "f", "-iname", "b*"}},
      {"*.x", fileTypeDirectory, false, {"-type", "d", "-iname", "*.x"}},
  };
  for (const Case& c : cases) {
    // The depth limits leave out the folder itself and whatever lies below its direct entries,
    // since findfiles is expected to list one level.
    std::vector<std::string> argv = {"find", "-L", dir_.path(), "-maxdepth", "1", "-mindepth", "1"};
    argv.insert(argv.end(), c.find_args.begin(), c.find_args.end());
    // The doubled backslash hands find the two characters \n, which its -printf turns into the
    // newline that lines_of needs. %f prints the name without the folder.
    argv.insert(argv.end(), {"-printf", "%f\\n"});
    testkit::ToolResult r = testkit::run_tool(argv);
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> found;
    findfiles(dir_.path(), c.mask, c.kind, c.hidden, found);
    EXPECT_EQ(sorted(found), sorted(lines_of(r.out))) << "mask '" << c.mask << "' kind " << c.kind;
  }
}

// One listing with each name's kind, links followed, as find -L sees them.
TEST_F(FileSys, ListFolderGivesKindsAsFindDoes) {
  if (!testkit::have_tool("find")) GTEST_SKIP() << "find not installed";
  for (const char* f : {"a.txt", ".hidden"}) touch(f);
  for (const char* d : {"Sub", ".hdir"}) mkdirs(d);
  ASSERT_EQ(::symlink("a.txt", dir_.file("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("Sub", dir_.file("linkdir").c_str()), 0);
  ASSERT_EQ(::symlink("missing", dir_.file("broken").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir_.file("fifo").c_str(), 0600), 0);
  for (bool hidden : {false, true}) {
    std::vector<std::string> argv = {"find", "-L", dir_.path(), "-maxdepth", "1", "-mindepth", "1",
                                     "(", "-type", "f", "-o", "-type", "d", ")"};
    if (!hidden) argv.insert(argv.end(), {"!", "-name", ".*"});
    // Under -L, %y prints the kind of a link's target, so link.txt must come out as "f" and
    // linkdir as "d".
    argv.insert(argv.end(), {"-printf", "%y %f\\n"});
    testkit::ToolResult r = testkit::run_tool(argv);
    ASSERT_EQ(r.status, 0);
    std::vector<FolderEntry> entries;
    // Starts non-empty to prove that a successful call clears the error text.
    std::string error = "stale";
    ASSERT_TRUE(list_folder(dir_.path(), hidden, entries, error));
    EXPECT_EQ(error, "");
    std::vector<std::string> ours;
    // Anything that is not a folder is written as "f", so a fifo or broken link that slipped into
    // the listing would add a line find did not print.
    for (const FolderEntry& e : entries) ours.push_back((e.kind == fileTypeDirectory ? "d " : "f ") + e.name);
    EXPECT_EQ(sorted(ours), sorted(lines_of(r.out))) << "hidden " << hidden;
  }
  // Holds one entry beforehand, so the check for an empty list proves that a failed call drops old
  // contents.
  std::vector<FolderEntry> entries(1);
  std::string error;
  EXPECT_FALSE(list_folder(dir_.file("missing"), true, entries, error));
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(error, "No such file or directory");
}

TEST_F(FileSys, FindfilesKeepsWindowsWildcardMeanings) {
  for (const char* f : {"readme", "readme.txt", "[x].txt", "x.txt"}) touch(f);
  std::vector<std::string> found;
  // "readme.*" must also match "readme": an ending of ".*" does not demand a dot.
  findfiles(dir_.path(), "readme.*", fileTypeFile, false, found);
  EXPECT_EQ(sorted(found), (std::vector<std::string>{"readme", "readme.txt"}));
  // Brackets are plain characters here. Read as a shell pattern, "[x].txt" would match x.txt
  // instead. The list still holds the two names from the call before, so the result also shows
  // that findfiles replaces the contents and does not append.
  findfiles(dir_.path(), "[x].txt", fileTypeFile, false, found);
  EXPECT_EQ(found, (std::vector<std::string>{"[x].txt"}));
}

TEST_F(FileSys, FindfilesRefusesBadArguments) {
  testkit::MessageSinkScope sink;
  // The old entry must be gone after a refused call, so a caller cannot mistake earlier names for
  // results.
  std::vector<std::string> found = {"stale"};
  findfiles("", "*", fileTypeFile, true, found);
  EXPECT_TRUE(found.empty());
  found = {"stale"};
  findfiles(dir_.path(), "*", 3, true, found);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::BugScreen, "findfiles called with empty directory"},
                                                   {ErrorLevel::BugScreen, "findfiles: bad filetype"}}));
}

TEST_F(FileSys, TestsOfPathsAndTheirMessages) {
  std::string file = touch("f.bin");
  std::string sub = mkdirs("sub");
  testkit::MessageSinkScope sink;
  EXPECT_TRUE(fileisreadable(file));
  EXPECT_TRUE(is_file(file));
  EXPECT_FALSE(fileisreadable(sub));
  EXPECT_TRUE(real_isfile(file));
  EXPECT_FALSE(real_isfile(sub));
  EXPECT_TRUE(is_directory(sub));
  // The empty path counts as a folder here, while the three file tests further down answer false
  // for it and report a bug.
  EXPECT_TRUE(is_directory(""));
  EXPECT_FALSE(is_directory(file));
  // Up to this point every false answer was an ordinary one and must not have produced a message.
  EXPECT_TRUE(sink.empty());
  EXPECT_FALSE(fileisreadable(""));
  EXPECT_FALSE(fileiswriteable(""));
  EXPECT_FALSE(real_isfile(""));
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"fileisreadable: no filename", "fileiswriteable: no filename",
                                                    "real_isfile: no filename"}));
  // A missing file is created for the test and removed again.
  EXPECT_TRUE(fileiswriteable(dir_.file("new.bin")));
  EXPECT_FALSE(testkit::file_exists(dir_.file("new.bin")));
  EXPECT_EQ(file_type_name(2), "a directory");
  EXPECT_EQ(file_type_name(5), "Invalid filetype 5");
  // An index outside the list gives a text naming the kind and the number, not an element.
  EXPECT_EQ(array_element_or_invalid({"a", "b"}, -1, "thing"), "Invalid thing -1");
}

// Refuses writes to one file name and to folders named "locked".
FilterVerdict deny_protected(const std::string& name, bool writing, bool) {
  // Reading is left alone, so a test can still look at the files it protects.
  if (!writing) return DONT_HOOK;
  std::string base = filename_of_path(name);
  // Only the last part of the path is compared, with exact letter case. The conditional binds more
  // loosely than ||, so any one of the three matches gives DENY.
  return base == "ARCHINYM.LMP" || base == "keep.gen" || base == "locked" ? DENY : DONT_HOOK;
}

TEST_F(FileSys, ChangesAskTheOpenFilterFirst) {
  // The fixtures are laid down before the filter is installed.
  std::string game = mkdirs("game");
  std::string archinym = touch("game/ARCHINYM.LMP");
  std::string keep = touch("keep.gen");
  set_OPEN_hook(deny_protected, true, true);
  testkit::MessageSinkScope sink;
  // The filter knows ARCHINYM.LMP in capitals only, so a false answer means that this spelling was
  // put to it. The outer folder has no such file and is reported writable under the same filter.
  EXPECT_FALSE(dir_is_writable(game));  // found whatever its letter case
  EXPECT_TRUE(dir_is_writable(dir_.path()));
  EXPECT_FALSE(delete_file(keep));
  // A denied delete is a failure here too; only a file that is already absent counts as success
  // for this form.
  EXPECT_FALSE(delete_file_if_present(keep));
  EXPECT_TRUE(testkit::file_exists(keep));
  // makedir returns 0 on success and 1 on failure, the reverse of the true and false of the delete
  // functions.
  EXPECT_EQ(makedir(dir_.file("locked")), 1);
  EXPECT_FALSE(is_directory(dir_.file("locked")));
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "delete_file(" + keep + ") denied by filter"));
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "makedir(" + dir_.file("locked") + ") denied by filter"));
}

TEST_F(FileSys, MakedirAndDeleteReportAsTheySay) {
  testkit::MessageSinkScope sink;
  // A folder that already exists is a success, noted at log level only.
  EXPECT_EQ(makedir(dir_.path()), 0);
  EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::LogOnly, "makedir: " + dir_.path() + " already exists"}}));
  sink.clear();
  EXPECT_EQ(makedir(dir_.file("a/b")), 1);  // parents are not made
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Could not mkdir(" + dir_.file("a/b") + "): No such file or directory"}));
  sink.clear();
  // The same missing file is success without a message here and a reported failure for plain
  // delete_file below.
  EXPECT_TRUE(delete_file_if_present(dir_.file("missing")));
  EXPECT_TRUE(sink.empty());
  EXPECT_FALSE(delete_file(dir_.file("missing")));
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Could not remove(" + dir_.file("missing") + "): No such file or directory"}));
  std::string f = touch("f");
  EXPECT_TRUE(delete_file(f));
  EXPECT_FALSE(testkit::file_exists(f));
  // touchfile creates an empty file when there is none, and the second call shows that it leaves
  // existing text as it was.
  touchfile(f);
  EXPECT_EQ(testkit::read_text(f), "");
  testkit::write_file(f, std::string("kept"));
  touchfile(f);
  EXPECT_EQ(testkit::read_text(f), "kept");
}

TEST_F(FileSys, KilldirRefusesShortAndForeignPathsAndSkipsNonFolders) {
  std::string foreign = mkdirs("foreign");
  touch("foreign/f");
  testkit::MessageSinkScope sink;
  // Builds the one message expected for a refusal. The path is quoted just as it was passed, so
  // "/tmp/../" keeps its dots and final slash.
  auto refusal = [](const std::string& p) {
    return Message{ErrorLevel::BugScreen, "killdir: refusing suspicious attempt to delete directory '" + p + "'"};
  };
  // The folder "foreign" was made with plain mkdir and not through makedir, so killdir has no
  // claim to it. c_str() gives the braced list a single element type, which it needs to be
  // deduced.
  for (std::string p : {"/", "/tmp", "/usr", "/tmp/..", "/tmp/../", foreign.c_str()}) {
    sink.clear();
    killdir(p, true);
    EXPECT_EQ(sink.messages(), (std::vector<Message>{refusal(p)})) << p;
  }
  EXPECT_TRUE(testkit::file_exists(foreign + "/f"));
  sink.clear();
  // For a path that is not a folder, the skip message comes in place of the refusal, and its level
  // depends on whether the path is missing or is a file.
  killdir(dir_.file("missing"), true);
  killdir(dir_.file("foreign/f"), true);
  EXPECT_EQ(sink.messages(),
            (std::vector<Message>{
                {ErrorLevel::LogOnly, "killdir: '" + dir_.file("missing") + "' is not a directory, it is nonexistent. Skipping."},
                {ErrorLevel::DebugAndPopup, "killdir: '" + foreign + "/f' is not a directory, it is a file. Skipping."}}));
  // Inside the run's temporary folder it may go.
  set_tmpdir_path(dir_.path() + "/");
  sink.clear();
  // This is the folder refused above. Only the temporary path has changed, and that alone now
  // permits the deletion.
  killdir(foreign, true);
  EXPECT_TRUE(sink.empty());
  EXPECT_FALSE(testkit::file_exists(foreign));
}

TEST_F(FileSys, KilldirNeverFollowsALink) {
  // A second temporary folder, outside the tree to be deleted, holds the file that must survive.
  testkit::TempDir outside;
  ASSERT_TRUE(testkit::write_file(outside.file("keep.txt"), std::string("keep")));
  std::string root = dir_.file("made");
  ASSERT_EQ(makedir(root), 0);  // made by us, so it may be deleted
  mkdirs("made/sub");
  touch("made/sub/.hidden");
  touch("made/f.txt");
  // The tree gets a link to a folder and a link to a file, both leading outside, and a third link
  // beside the tree points at its root.
  ASSERT_EQ(::symlink(outside.path().c_str(), dir_.file("made/sub/out").c_str()), 0);
  ASSERT_EQ(::symlink(outside.file("keep.txt").c_str(), dir_.file("made/outfile").c_str()), 0);
  ASSERT_EQ(::symlink(root.c_str(), dir_.file("rootlink").c_str()), 0);
  testkit::MessageSinkScope sink;
  // The link leads to a folder killdir would accept, yet it is refused under its own name and the
  // tree stays whole.
  killdir(dir_.file("rootlink"), true);
  EXPECT_EQ(sink.texts(),
            (std::vector<std::string>{"killdir: refusing suspicious attempt to delete directory '" + dir_.file("rootlink") + "'"}));
  EXPECT_TRUE(testkit::file_exists(root + "/f.txt"));
  sink.clear();
  // A trailing slash does not stop the path from being recognised as the folder made above.
  killdir(root + "/", true);
  // The index is evaluated only if the expectation fails, when there is at least one message, so
  // the empty list is not indexed.
  EXPECT_TRUE(sink.empty()) << sink.texts()[0];
  EXPECT_FALSE(testkit::file_exists(root));
  EXPECT_EQ(testkit::read_text(outside.file("keep.txt")), "keep");
}

TEST_F(FileSys, KilldirLeavesWhatItMayNotDelete) {
  std::string root = dir_.file("made");
  ASSERT_EQ(makedir(root), 0);
  mkdirs("made/sub");
  touch("made/sub/x");
  touch("made/keep.gen");
  touch("made/other");
  set_OPEN_hook(deny_protected, true, true);
  testkit::MessageSinkScope sink;
  // With false the subfolder is not entered, so sub/x stays. "other" is deleted, "keep.gen" is
  // denied by the filter, and the final rmdir fails because two entries remain. One denied file
  // therefore does not stop the rest from being deleted.
  killdir(root, false);
  EXPECT_TRUE(testkit::file_exists(root + "/keep.gen"));
  EXPECT_TRUE(testkit::file_exists(root + "/sub/x"));
  EXPECT_FALSE(testkit::file_exists(root + "/other"));
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "delete_file(" + root + "/keep.gen) denied by filter"));
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "Could not rmdir(" + root + "): Directory not empty"));
}

TEST_F(FileSys, KilldirTakesStaleTemporaryFoldersOfOurNameForm) {
  // Points TMPDIR at the test folder, so the names below lie directly in the temporary folder.
  EnvScope tmp("TMPDIR", dir_.path());
  // Fourteen digits, a dot, a number and ".tmp" make the accepted form. The other folder has only
  // four digits and no second number, so it must stay, although both were made with plain mkdir.
  std::string stale = mkdirs("maverlin20240131235959.42.tmp");
  touch("maverlin20240131235959.42.tmp/playing");
  std::string other = mkdirs("maverlin2024.tmp");
  testkit::MessageSinkScope sink;
  killdir(stale, true);
  killdir(other, true);
  EXPECT_FALSE(testkit::file_exists(stale));
  EXPECT_TRUE(testkit::file_exists(other));
  // Two calls give one message, because a completed deletion is silent and a refusal is reported.
  EXPECT_EQ(sink.messages().size(), 1u);
}

TEST_F(FileSys, CopydirectoryCopiesTheTreeOnce) {
  mkdirs("src");
  mkdirs("src/sub");
  touch("src/a.txt", "A");
  touch("src/.hidden", "H");
  touch("src/sub/b.txt", "B");
  // From src/sub, ".." is src itself, so a copy that followed this link would go round without
  // end.
  ASSERT_EQ(::symlink("..", dir_.file("src/sub/loop").c_str()), 0);
  testkit::MessageSinkScope sink;
  // An empty string means success; a failure returns its text, as the two calls further down show.
  EXPECT_EQ(copydirectory(dir_.file("src"), dir_.file("copy"), true), "");
  EXPECT_EQ(testkit::read_text(dir_.file("copy/a.txt")), "A");
  EXPECT_EQ(testkit::read_text(dir_.file("copy/.hidden")), "H");
  EXPECT_EQ(testkit::read_text(dir_.file("copy/sub/b.txt")), "B");
  EXPECT_FALSE(testkit::file_exists(dir_.file("copy/sub/loop")));
  // The first copy made the destination, so the same call must now be refused and nothing is
  // merged.
  EXPECT_EQ(copydirectory(dir_.file("src"), dir_.file("copy"), true),
            "copydirectory: Destination \"" + dir_.file("copy") + "\" must not already exist");
  EXPECT_EQ(copydirectory(dir_.file("src"), dir_.file("none/copy"), true),
            "copydirectory: Couldn't create \"" + dir_.file("none/copy") + "\"");
  mkdirs("flat");
  // With both flags false, hidden files are left out and names keep their case. The folder "sub"
  // is not copied in either, which leaves a.txt alone.
  copy_files_in_dir(dir_.file("src"), dir_.file("flat"), false, false);
  std::vector<std::string> found;
  findfiles(dir_.file("flat"), "", fileTypeFileOrDir, true, found);
  EXPECT_EQ(found, (std::vector<std::string>{"a.txt"}));
  touch("src/MiXed.TXT", "M");
  mkdirs("lower");
  // The last flag lowers the names, so MiXed.TXT arrives as mixed.txt.
  copy_files_in_dir(dir_.file("src"), dir_.file("lower"), true, true);
  EXPECT_EQ(testkit::read_text(dir_.file("lower/mixed.txt")), "M");
}

TEST_F(FileSys, CopydirectoryNeverFollowsLinksOutOfTheSource) {
  mkdirs("outside");
  touch("outside/secret.txt", "S");
  mkdirs("src");
  mkdirs("src/sub");
  touch("src/a.txt", "A");
  // One link leaves the source by an absolute path and one by a relative path: from src/sub,
  // "../../outside" is the folder beside src. The third stays inside, as "../a.txt" is src/a.txt,
  // and must be copied.
  ASSERT_EQ(::symlink(dir_.file("outside/secret.txt").c_str(), dir_.file("src/secret.txt").c_str()), 0);
  ASSERT_EQ(::symlink("../../outside", dir_.file("src/sub/away").c_str()), 0);
  ASSERT_EQ(::symlink("../a.txt", dir_.file("src/sub/near.txt").c_str()), 0);
  testkit::MessageSinkScope sink;
  EXPECT_EQ(copydirectory(dir_.file("src"), dir_.file("copy"), true), "");
  EXPECT_EQ(testkit::read_text(dir_.file("copy/a.txt")), "A");
  EXPECT_EQ(testkit::read_text(dir_.file("copy/sub/near.txt")), "A");
  EXPECT_FALSE(testkit::file_exists(dir_.file("copy/secret.txt")));
  EXPECT_FALSE(testkit::file_exists(dir_.file("copy/sub/away")));
  // The messages name the source root in resolved form, which can differ from dir_.file("src")
  // when the temporary folder is itself reached through a link.
  std::string root = canonical_path(dir_.file("src"));
  // The whole list is compared, so the inner link near.txt must pass without a message and the top
  // folder must be reported before its subfolder.
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                              "copydirectory: skipping " + dir_.file("src/secret.txt") + ", a link leading out of " + root,
                              "copydirectory: skipping " + dir_.file("src/sub/away") + ", a link leading out of " + root,
                          }));
  EXPECT_EQ(testkit::read_text(dir_.file("outside/secret.txt")), "S");
}

TEST_F(FileSys, LowerCasedCopiesKeepOneOfNamesThatCollide) {
  mkdirs("src");
  mkdirs("src/Maps");
  touch("src/Maps/ONE.T", "1");
  struct Source {
    const char* name;
    const char* text;
  };
  // Needs a file system that tells letter case apart. The three game.gen spellings fall together
  // when lowered, and the one already in lower case must win. Neither b.TXT nor B.txt is all lower
  // case; B.txt wins, which comes first in byte order ('B' is 66, 'b' is 98) though it is written
  // second.
  for (Source f : std::vector<Source>{{"GAME.GEN", "upper"}, {"game.gen", "lower"}, {"Game.Gen", "mixed"},
                                      {"b.TXT", "second"}, {"B.txt", "first"}, {"Solo.Lmp", "solo"}})
    touch(std::string("src/") + f.name, f.text);
  EXPECT_EQ(copydirectory(dir_.file("src"), dir_.file("copy"), false, true), "");
  std::vector<std::string> found;
  findfiles(dir_.file("copy"), "", fileTypeFileOrDir, true, found);
  // Seven entries in src become four: three collapse into game.gen and two into b.txt.
  EXPECT_EQ(sorted(found), (std::vector<std::string>{"b.txt", "game.gen", "maps", "solo.lmp"}));
  EXPECT_EQ(testkit::read_text(dir_.file("copy/game.gen")), "lower");
  EXPECT_EQ(testkit::read_text(dir_.file("copy/b.txt")), "first");
  EXPECT_EQ(testkit::read_text(dir_.file("copy/maps/one.t")), "1");
  mkdirs("flat");
  // The flat copy has to pick the same winners as the tree copy.
  copy_files_in_dir(dir_.file("src"), dir_.file("flat"), false, true);
  EXPECT_EQ(testkit::read_text(dir_.file("flat/game.gen")), "lower");
  EXPECT_EQ(testkit::read_text(dir_.file("flat/b.txt")), "first");
}

}  // namespace
