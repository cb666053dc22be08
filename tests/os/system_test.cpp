/*
 * Exercises the ground floor's functions for drives, folders, opening documents, thread slots and
 * version text on the running system. The fixture records messages, routes the floor's log into
 * that record, and holds a temporary folder and an environment guard. The folder and open tests
 * fill the temporary folder, point variables such as HOME or PATH at it, then compare results.
 * Members are destroyed in reverse order: variables return first, then the folder goes, and the
 * log route ends before the recording does.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <map>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "os/files.h"
#include "os/support.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvScope {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    // Only the first change of a name saves its value. HOME is set twice in one test below, and a
    // second save would keep the test's own folder.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // nullopt records a variable that was unset, which is not the same as empty. The text is
      // copied because a later setenv may invalidate getenv's pointer.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    apply(name, value);
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_) apply(name.c_str(), value);
  }

 private:
  static void apply(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

class System : public ::testing::Test {
 protected:
  testkit::MessageSinkScope sink;
  testkit::OsLogToMessages route;
  testkit::TempDir dir;
  EnvScope env;

  std::string make_dir(const std::string& name) {
    std::string path = dir.file(name);
    mkdir(path.c_str(), 0700);
    return path;
  }
};

TEST_F(System, DrivesAreTheRootAlone) {
  std::vector<std::string> roots = {"stale", "entries"};
  EXPECT_EQ(list_drives(roots), 1);
  EXPECT_EQ(roots, std::vector<std::string>{"/"});
  EXPECT_TRUE(drive_is_ready("/"));
  EXPECT_EQ(drive_label("/"), "");
  EXPECT_FALSE(drive_is_ready(dir.file("no_such_volume")));
  EXPECT_EQ(drive_label(dir.file("no_such_volume")), "<not ready>");
}

TEST_F(System, DocumentsFolderFollowsTheXdgUserDirs) {
  std::string home = make_dir("home"), config = make_dir("config");
  env.set("HOME", home);
  env.set("XDG_CONFIG_HOME", config);
  std::string desk = make_dir("desk"), quoted = make_dir("home/My \"Docs\"");
  auto user_dirs = [&](const std::string& text) { ASSERT_TRUE(testkit::write_file(config + "/user-dirs.dirs", text)); };

  // $HOME is expanded and each \" becomes a plain quote, which gives the folder home/My "Docs"
  // made above.
  user_dirs("# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n");
  EXPECT_EQ(get_documents_folder(), quoted);

  // The documents folder named here does not exist, so the desktop folder is returned and one
  // debug line tells why.
  user_dirs("XDG_DESKTOP_DIR=\"" + desk + "\"\nXDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n");
  EXPECT_EQ(get_documents_folder(), desk);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::DebugLine, "CSIDL_PERSONAL directory doesn't exist: " + home + "/Missing"}}));

  user_dirs("XDG_DOCUMENTS_DIR=relative/not/allowed\n");
  EXPECT_EQ(get_documents_folder(), home);
  std::string documents = make_dir("home/Documents");
  EXPECT_EQ(get_documents_folder(), documents);

  env.set("HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(get_documents_folder(), "/");
}

TEST_F(System, OpenDocumentHandsThePathToXdgOpenAsOneArgument) {
  std::string bin = make_dir("bin");
  // The script stores its first argument without a newline and exits with MVL_CODE, or 0 when that
  // is unset. PATH can hold bin alone because printf is built into the usual shells.
  ASSERT_TRUE(testkit::write_file(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$MVL_OUT\"\nexit ${MVL_CODE:-0}\n"));
  ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
  env.set("PATH", bin);
  env.set("MVL_OUT", dir.file("arg"));
  // A shell reading the first path would run touch and create pwned. The second gains ./ so that
  // its dash is not taken for an option; the address passes unchanged.
  struct Case {
    std::string path, passed;
  } cases[] = {
      {"/games/it's \"mine\"; $(touch " + dir.file("pwned") + ").txt",
       "/games/it's \"mine\"; $(touch " + dir.file("pwned") + ").txt"},
      {"-rf notes.txt", "./-rf notes.txt"},
      {"https://example.invalid/?a=1&b=2", "https://example.invalid/?a=1&b=2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(open_document(c.path), "");
    EXPECT_EQ(testkit::read_text(dir.file("arg")), c.passed);
  }
  EXPECT_FALSE(testkit::file_exists(dir.file("pwned")));

  env.set("MVL_CODE", "4");
  EXPECT_EQ(open_document("/x"), "xdg-open failed with exit code 4");
  env.set("PATH", make_dir("empty"));
  EXPECT_EQ(open_document("/x"), "could not start xdg-open: No such file or directory");
}

TEST_F(System, ThreadLocalSlots) {
  int a = 1, b = 2;
  int slot = tls_alloc_key();
  EXPECT_NE(tls_alloc_key(), slot);
  EXPECT_EQ(tls_get_value(slot), nullptr);
  tls_set_value(slot, &a);
  // Starts non-null, so a null afterwards proves that the thread read the slot and found it empty.
  void* seen_by_other = &b;
  std::thread other([&] {
    seen_by_other = tls_get_value(slot);
    tls_set_value(slot, &b);
  });
  other.join();
  EXPECT_EQ(seen_by_other, nullptr);
  EXPECT_EQ(tls_get_value(slot), &a);
  EXPECT_EQ(tls_get_value(-1), nullptr);
  EXPECT_TRUE(sink.empty());
}

TEST_F(System, VersionTextIsUnames) {
  testkit::ToolResult uname = testkit::run_tool({"uname", "-srvm"});
  ASSERT_EQ(uname.status, 0);
  ASSERT_FALSE(uname.out.empty());
  // Drops uname's final newline; pop_back needs the non-empty text asserted above.
  uname.out.pop_back();
  EXPECT_EQ(get_windows_version(), uname.out);
  // glibc calls the C locale's character set ANSI_X3.4-1968, the name expected in the description.
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(get_system_description(), uname.out + ", ANSI codepage: ANSI_X3.4-1968");
}

TEST_F(System, DesktopQueries) {
  // Non-zero starting values show that both are really written.
  int w = 5, h = 5;
  get_screen_size(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(platform_is_console());
  init_os_dynamic_procs();
  debug_break();  // no debugger attached: carries on
  EXPECT_TRUE(sink.empty());
}

}  // namespace
