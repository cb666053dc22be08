/*
 * Checks path routines, first through tables of text with both kinds of slash and drive letters,
 * then against a real folder. The disk tests share a fixture that makes a temporary folder the
 * current directory; they build files, folders and symlinks in it, call a routine and compare its
 * result or the messages caught by a sink. The current directory and start_dir belong to the whole
 * process, so they are put back after use, and these tests can't run side by side in threads of
 * one process.
 */
#include "core/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "core/filesys.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

// One row of the table: the routine's name for the failure message, the routine itself, its input
// and the expected result. Wrapping each routine as text in, text out lets different signatures
// share one table.
struct TextCase {
  const char* routine;
  std::function<std::string(const std::string&)> f;
  std::string in;
  std::string out;
};

std::string yes_no(bool b) { return b ? "yes" : "no"; }

TEST(Paths, TextRoutinesFollowTheTables) {
  // A root is a leading slash, or a letter, a colon and a slash, so C:x and 1:/x have none. The
  // slash comes back as it was written.
  auto root = [](const std::string& p) { return path_root_part(p); };
  auto drive = [](const std::string& p) { return path_drive_part(p); };
  auto absolute = [](const std::string& p) { return yes_no(is_absolute_path(p)); };
  // Empty text stays empty: a slash added to it would turn a relative path into the root.
  auto slash = [](const std::string& p) { return add_trailing_slash(p); };
  auto strip = [](const std::string& p) { return strip_trailing_slashes(p); };
  // Trailing slashes are skipped first, so a/b/ gives b; a bare root has no name and gives empty
  // text.
  auto name = [](const std::string& p) { return filename_of_path(p); };
  // The result uses forward slashes even for backslash input, and a path directly under the root
  // gives the root with its slash: C:\a gives C:/.
  auto dir = [](const std::string& p) { return directory_of_path(p); };
  // A dot counts only inside the last component and not as its first character, so dir.d/name and
  // .profile have no extension.
  auto ext = [](const std::string& p) { return file_extension(p); };
  // A final dot is removed too: archive. becomes archive, although its extension is empty.
  auto noext = [](const std::string& p) { return strip_extension(p); };
  // A .. removes the component before it if there is one. In a/../../b the first .. cancels a and
  // the second has nothing left to cancel, so it stays: ../b. Under a root such a .. is dropped
  // instead, and a path with nothing left becomes a single dot.
  auto simple = [](const std::string& p) { return simplify_path(p); };
  auto up1 = [](const std::string& p) { return ancestor_dir(p, 1); };
  // Going up stops at the root: two levels above /a is still /.
  auto up2 = [](const std::string& p) { return ancestor_dir(p, 2); };
  // Unwanted characters are removed, not replaced, so the result can be empty. Of the bytes tried,
  // 0x01, 0x80 and 0xff go, while 0x7f stays.
  auto sane = [](const std::string& p) { return sanitize_filename(p); };
  // Empty text and spaces pass; a slash of either kind or a tab doesn't.
  auto plain = [](const std::string& p) { return yes_no(is_plain_filename(p)); };
  auto norm = [](const std::string& p) { return normalize_slashes(p); };
  const TextCase cases[] = {
      {"path_root_part", root, "C:/x", "C:/"},
      {"path_root_part", root, "c:\\x", "c:\\"},
      {"path_root_part", root, "C:x", ""},
      {"path_root_part", root, "/x", "/"},
      {"path_root_part", root, "\\x", "\\"},
      {"path_root_part", root, "x/y", ""},
      {"path_root_part", root, "1:/x", ""},
      {"path_drive_part", drive, "/x", ""},
      {"path_drive_part", drive, "z:/", "z:/"},
      {"is_absolute_path", absolute, "C:x", "no"},
      {"is_absolute_path", absolute, "\\x", "yes"},
      {"normalize_slashes", norm, "a\\b/c\\", "a/b/c/"},
      {"add_trailing_slash", slash, "", ""},
      {"add_trailing_slash", slash, "dir/", "dir/"},
      {"add_trailing_slash", slash, "dir\\", "dir\\"},
      {"add_trailing_slash", slash, "dir", "dir/"},
      {"strip_trailing_slashes", strip, "C:\\\\\\", "C:\\"},
      {"strip_trailing_slashes", strip, "/", "/"},
      {"strip_trailing_slashes", strip, "a/b//\\", "a/b"},
      {"filename_of_path", name, "C:/", ""},
      {"filename_of_path", name, "a/b/", "b"},
      {"filename_of_path", name, "a\\b.txt", "b.txt"},
      {"filename_of_path", name, "name", "name"},
      {"directory_of_path", dir, "C:/x/y.txt", "C:/x"},
      {"directory_of_path", dir, "/y", "/"},
      {"directory_of_path", dir, "a/b/c/", "a/b"},
      {"directory_of_path", dir, "name", ""},
      {"directory_of_path", dir, "C:\\a", "C:/"},
      {"directory_of_path", dir, "a\\b", "a"},
      {"file_extension", ext, "a.tar.gz", "gz"},
      {"file_extension", ext, ".profile", ""},
      {"file_extension", ext, "dir/.x", ""},
      {"file_extension", ext, "dir.d/name", ""},
      {"file_extension", ext, "dir.d\\name", ""},
      {"file_extension", ext, "archive.", ""},
      {"strip_extension", noext, "archive.", "archive"},
      {"strip_extension", noext, "a.tar.gz", "a.tar"},
      {"strip_extension", noext, "dir.d/name", "dir.d/name"},
      {"simplify_path", simple, "", "."},
      {"simplify_path", simple, "a/./b//c/..", "a/b"},
      {"simplify_path", simple, "../../a", "../../a"},
      {"simplify_path", simple, "a/../../b", "../b"},
      {"simplify_path", simple, "\\..\\a", "/a"},
      {"simplify_path", simple, "C:\\", "C:/"},
      {"simplify_path", simple, "C:\\x\\..\\..\\y", "C:/y"},
      {"simplify_path", simple, "./", "."},
      {"simplify_path", simple, "\\\\host\\share", "/host/share"},
      {"simplify_path", simple, "a/b/", "a/b"},
      {"ancestor_dir", up1, "C:/a/b", "C:/a/"},
      {"ancestor_dir", up2, "/a/b/c", "/a/"},
      {"ancestor_dir", up2, "/a", "/"},
      {"sanitize_filename", sane, "a:b?.txt", "ab.txt"},
      {"sanitize_filename", sane, "/\\:*?[]<>", ""},
      {"sanitize_filename", sane, "x\x01\x7f\x80\xff", "x\x7f"},
      {"is_plain_filename", plain, "", "yes"},
      {"is_plain_filename", plain, "a b.txt", "yes"},
      {"is_plain_filename", plain, "a/b", "no"},
      {"is_plain_filename", plain, "a\\b", "no"},
      {"is_plain_filename", plain, "a\tb", "no"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.f(c.in), c.out) << c.routine << "('" << c.in << "')";
}

TEST(Paths, RelativePathComparesPrefixesIgnoringCase) {
  // A base must match whole components: C:\Gam is a prefix of the text but not a folder on the
  // path. When nothing matches, the path comes back whole with forward slashes. A path equal to
  // its base gives a dot, and a base that is only a drive root leaves the path absolute.
  struct Case {
    const char* path;
    const char* base;
    const char* out;
  } cases[] = {
      {"C:\\Games\\X\\f.rpg", "c:\\games", "X/f.rpg"},
      {"C:\\Games\\X\\f.rpg", "C:\\Gam", "C:/Games/X/f.rpg"},
      {"/games/x", "/games/x/", "."},
      {"/gamesx/y", "/games", "/gamesx/y"},
      {"C:/a", "C:/", "C:/a"},
      {"/other/f", "/games", "/other/f"},
  };
  for (const Case& c : cases) EXPECT_EQ(relative_path(c.path, c.base), c.out) << c.path << " from " << c.base;
}

TEST(Paths, PathIsInsideComparesWholeComponents) {
  // A folder counts as inside itself, and /a/bc is not inside /a/b although the text begins the
  // same way.
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"/a/b", "/a/b", true}, {"/a/b/c", "/a/b", true}, {"/a/bc", "/a/b", false},
      {"/a", "/a/b", false},  {"/x", "/", true},         {"/", "/", true},
  };
  for (const Case& c : cases) EXPECT_EQ(path_is_inside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

// Runs each test inside a fresh folder as the current directory.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // getcwd returns its own buffer on success and null on failure. If either assertion here
    // fails, GoogleTest skips the test body, so no test writes into the wrong folder.
    ASSERT_EQ(::getcwd(old_, sizeof old_), old_);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  }
  // Runs before the members are destroyed, so the process has left the folder by the time dir_
  // goes away.
  void TearDown() override { ASSERT_EQ(::chdir(old_), 0); }
  // Creates one level only, so parents have to be made first. A failed assertion in this helper or
  // in touch ends the helper, not the test that called it.
  void mkdirs(const std::string& p) { ASSERT_EQ(::mkdir(dir_.file(p).c_str(), 0700), 0) << p; }
  void touch(const std::string& p) { ASSERT_TRUE(testkit::write_file(dir_.file(p), std::string("x"))) << p; }
  testkit::TempDir dir_;
  char old_[4096];
};

using PathsOnDisk = InTempDir;

TEST_F(PathsOnDisk, AbsolutePathsJoinTheRightFolder) {
  // The expected paths start from the resolved name, as the temporary folder may itself be reached
  // through a symlink.
  std::string here = canonical_path(".");
  EXPECT_EQ(absolute_path("a/b"), here + "/a/b");
  EXPECT_EQ(absolute_path("/x"), "/x");
  // absolute_path joins to the current directory, absolute_path_from to start_dir. A failed EXPECT
  // doesn't leave the test, so the line that restores start_dir is still reached.
  std::string saved = start_dir;
  start_dir = "/start";
  EXPECT_EQ(absolute_path_from("a"), "/start/a");
  EXPECT_EQ(absolute_path_from("a", true), "/start/a/");
  EXPECT_EQ(absolute_path_from("C:\\x"), "C:\\x");
  start_dir = saved;
  EXPECT_EQ(relative_path(here + "/sub/f"), "sub/f");
}

TEST_F(PathsOnDisk, FindPathAnycaseResolvesEachComponent) {
  mkdirs("Games");
  mkdirs("Games/Hero.RPGDIR");
  touch("Games/Hero.RPGDIR/ARCHINYM.LMP");
  touch("Games/Hero.RPGDIR/hero.GEN");
  testkit::MessageSinkScope sink;
  EXPECT_EQ(find_path_anycase("games/hero.rpgdir/archinym.lmp", fileTypeFile), "Games/Hero.RPGDIR/ARCHINYM.LMP");
  // The part that already matches is kept, the other components take the spelling found on disk,
  // and the backslash comes back as a forward slash.
  EXPECT_EQ(find_path_anycase(dir_.path() + "/GAMES\\hero.rpgdir", fileTypeDirectory),
            dir_.path() + "/Games/Hero.RPGDIR");
  // A folder is not a file, and the other way round.
  EXPECT_EQ(find_path_anycase("games/hero.rpgdir", fileTypeFile), "games/hero.rpgdir");
  EXPECT_EQ(find_path_anycase("games/hero.rpgdir/archinym.lmp", fileTypeDirectory), "games/hero.rpgdir/archinym.lmp");
  EXPECT_EQ(find_path_anycase("games/hero.rpgdir", fileTypeFileOrDir), "Games/Hero.RPGDIR");
  // Games holds no matching file, so the whole input comes back unchanged, with games not
  // corrected either.
  EXPECT_EQ(find_path_anycase("games/*.Gen", fileTypeFile), "games/*.Gen");
  EXPECT_EQ(find_path_anycase("games/hero.rpgdir/*.gen", fileTypeFile), "Games/Hero.RPGDIR/hero.GEN");
  EXPECT_EQ(find_path_anycase("games/missing/archinym.lmp", fileTypeFile), "games/missing/archinym.lmp");
  EXPECT_TRUE(sink.empty());
}

// The three names differ only in case, so the test needs a file system that keeps them apart.
TEST_F(PathsOnDisk, FindPathAnycasePrefersTheExactSpellingThenByteOrder) {
  touch("a.txt");
  touch("A.TXT");
  touch("A.txt");
  testkit::MessageSinkScope sink;
  EXPECT_EQ(find_path_anycase("A.txt", fileTypeFile), "A.txt");
  EXPECT_TRUE(sink.empty());
  // None of the files is spelled a.Txt, so the lowest in byte order wins: capitals sort before
  // small letters, which puts A.TXT before A.txt and a.txt. The ambiguity is reported once.
  EXPECT_EQ(find_path_anycase("a.Txt", fileTypeFile), "A.TXT");
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0],
            (testkit::Message{ErrorLevel::DebugLine, "find_path_anycase: multiple files case-insensitively match a.Txt"}));
  sink.clear();
  touch("b.dat");
  EXPECT_EQ(find_path_anycase("*.TXT", fileTypeFile), "A.TXT");  // the mask's own spelling wins
  EXPECT_EQ(find_path_anycase("*.dat", fileTypeFile), "b.dat");
  // One message for the two lookups: *.TXT has three candidates and is reported even though one
  // fits exactly, while *.dat has one.
  EXPECT_EQ(sink.messages().size(), 1u);
}

TEST_F(PathsOnDisk, CheckRelativePathKeepsPathsInsideTheFolder) {
  mkdirs("data");
  touch("data/b.txt");
  testkit::TempDir outside;
  ASSERT_TRUE(testkit::write_file(outside.file("secret"), std::string("s")));
  // This link leads out of the folder. The next one is relative to its own folder, data, and so
  // ends at data/b.txt inside; the last points outside at something that doesn't exist.
  ASSERT_EQ(::symlink(outside.path().c_str(), dir_.file("data/out").c_str()), 0);
  ASSERT_EQ(::symlink("../data/b.txt", dir_.file("data/in").c_str()), 0);
  ASSERT_EQ(::symlink("/nonexistent/x", dir_.file("dangling").c_str()), 0);
  const std::string out = "Path outside the current folder not allowed: ";
  // The result is either the simplified path or an error text. Simplifying comes before the
  // search, so a/../b.txt looks for b.txt although there is no a. The row that leaves through ..
  // and comes back by the folder's own name is refused even though it ends at an existing file. An
  // accepted link keeps its own name, as data/in does.
  struct Case {
    std::string path, result;
  } cases[] = {
      {"/etc/x", "Absolute path not allowed: /etc/x"},
      {"C:\\x", "Absolute path not allowed: C:\\x"},
      {"data/../b.txt", "Can't find b.txt"},
      {"a/../b.txt", "Can't find b.txt"},
      {"data\\b.txt", "data/b.txt"},
      {"data/./b.txt", "data/b.txt"},
      {"data", "data"},
      {"../x", out + "../x"},
      {"..", out + ".."},
      {"data/../../x", out + "data/../../x"},
      {"..\\" + filename_of_path(dir_.path()) + "\\data\\b.txt", out + "..\\" + filename_of_path(dir_.path()) + "\\data\\b.txt"},
      {"data/out/secret", out + "data/out/secret"},
      {"data/in", "data/in"},
      {"dangling", out + "dangling"},
  };
  for (const Case& c : cases) EXPECT_EQ(check_relative_path(c.path), c.result) << c.path;
}

TEST_F(PathsOnDisk, CanonicalPathFollowsEveryLink) {
  mkdirs("real");
  ASSERT_EQ(::symlink("real", dir_.file("link").c_str()), 0);
  // The target doesn't exist, which shows that a link is followed even when nothing is at its end.
  ASSERT_EQ(::symlink("real/new.txt", dir_.file("dangling.tmp").c_str()), 0);
  ASSERT_EQ(::symlink("loop", dir_.file("loop").c_str()), 0);
  std::string here = canonical_path(".");
  // Each link is resolved before the .. after it: link becomes real, .. returns to the start, and
  // the second link leads to real again.
  EXPECT_EQ(canonical_path("link/../link/./f"), here + "/real/f");
  EXPECT_EQ(canonical_path("dangling.tmp"), here + "/real/new.txt");
  // Missing components are handled as text, so x and the .. after it cancel out.
  EXPECT_EQ(canonical_path(here + "//missing/x/.."), here + "/missing");
  EXPECT_EQ(canonical_path("loop/x"), here + "/loop/x");  // gives up on a loop instead of hanging
  EXPECT_EQ(canonical_path("/"), "/");
}

}  // namespace
