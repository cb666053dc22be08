// Choosing, loading, starting and switching graphics backends. The sdl
// backend runs on SDL's dummy driver and fb on the in-memory framebuffer
// library; a library backend is a test library copied into a program
// folder of the test's own.
#include "platform/backends.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/paths.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/screens/hosttools.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "platform/backend_test_util.h"
#include "platform/fb/fbmem.h"
#include "platform/hosthooks.h"
#include "platform/platform.h"

namespace {

using backend_test::table;

// The hooks installed in SetUp capture nothing, so they report through these globals. ended_with
// collects the messages with which the program would have ended.
std::vector<std::string> ended_with;
std::string menu_caption;
std::vector<std::string> menu_items;
// The index the replaced menu returns, -1 for no choice. SetUp does not reset it, so a test that
// opens the menu sets it first.
std::int32_t menu_answer = -1;

// Every test begins with the three backends registered and an empty program folder, so directx has
// no library to load until install_library puts one there.
class BackendsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("MVL_FAKE_GFX_VERSION");
    unsetenv("MVL_FAKE_GFX_INIT");
    // The reset empties the backend list, so the registration has to follow it.
    backend_test::reset_through_platform();
    set_program_dir_path(dir_.path() + "/");
    register_gfx_backends();
    fb_set_library(&fb_memory_library());
    ended_with.clear();
    GfxLibHooks ends = gfxlib_hooks();
    // The hook records the message and returns, so the code that asked for the end carries on and
    // its return value can be checked.
    ends.print_message_and_exit = [](const std::string& text, std::int32_t) { ended_with.push_back(text); };
    set_gfxlib_hooks(ends);
    HostToolHooks h = host_tool_hooks();
    h.multiple_choice_menu = [](const std::string& caption, const std::vector<std::string>& items, std::int32_t,
                                std::int32_t, const std::string&, const std::string&) {
      menu_caption = caption;
      menu_items = items;
      return menu_answer;
    };
    set_host_tool_hooks(h);
  }
  void TearDown() override {
    // This runs before dir_ is destroyed with the fixture, so a loaded library is released while
    // its folder still exists.
    backend_test::reset_through_platform();
    // A test may have set a driver that does not exist; later tests in the same process get the
    // dummy one back.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  std::vector<std::string> list_names() {
    std::vector<std::string> names;
    for (GfxBackendInfo* e : gfx_backend_list()) names.push_back(e->name);
    return names;
  }
  void start() { init_preferred_gfx_backend(); }
  // Copies a test library under the file name the directx entry loads. copy_file throws when the
  // target exists, so a test installs at most one library.
  void install_library(const std::string& testlib) {
    std::filesystem::copy_file(std::string(MVL_BUILD_DIR) + "/testlibs/" + testlib + ".so",
                               dir_.file("gfx_directx.so"));
  }
  // The lines that begin with "Initialising".
  static std::vector<std::string> initialising(const testkit::MessageSinkScope& sink) {
    std::vector<std::string> out;
    for (const std::string& t : sink.texts())
      if (t.rfind("Initialising", 0) == 0) out.push_back(t);
    return out;
  }

  testkit::TempDir dir_;
};

TEST_F(BackendsTest, ListAndNames) {
  // This is the order in which a start tries the backends.
  EXPECT_EQ(list_names(), (std::vector<std::string>{"directx", "sdl", "fb"}));
  // The flag is -1 for yes and 0 for no, as in the other yes/no results here.
  EXPECT_EQ(gfx_backend_list()[2]->wantpollingthread, -1);
  EXPECT_EQ(gfx_backend_list()[1]->wantpollingthread, 0);
  ASSERT_NE(find_gfx_backend("fb"), nullptr);
  // Having an entry and being a known name are separate questions: sdl2 has no entry here, yet the
  // loop below finds it known. Names match whole, so directxx finds nothing.
  EXPECT_EQ(find_gfx_backend("sdl2"), nullptr);
  EXPECT_EQ(find_gfx_backend("directxx"), nullptr);
  for (const char* name : {"alleg", "directx", "dummy", "fb", "sdl", "sdl2", "console", "sdlpp", "sdl++"})
    EXPECT_EQ(is_known_gfx_backend_name(name), -1) << name;
  EXPECT_EQ(is_known_gfx_backend_name("vga"), 0);
  EXPECT_EQ(is_known_gfx_backend_name(""), 0);
}

TEST_F(BackendsTest, PreferenceMovesOneBackendToTheFront) {
  testkit::MessageSinkScope sink;
  prefer_gfx_backend("fb");
  // Only fb moves; directx and sdl keep their order behind it.
  EXPECT_EQ(list_names(), (std::vector<std::string>{"fb", "directx", "sdl"}));
  // A known name without an entry is merely logged, while an unknown one below also pops up.
  // Neither changes the order.
  prefer_gfx_backend("sdl2");
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "prefer_gfx_backend: gfx backend sdl2 isn't available"));
  prefer_gfx_backend("vga");
  EXPECT_TRUE(sink.has(ErrorLevel::DebugAndPopup, "Invalid graphics backend vga"));
  EXPECT_EQ(list_names(), (std::vector<std::string>{"fb", "directx", "sdl"}));
}

TEST_F(BackendsTest, TheMenusKeyWinsOverThePlainOneAtStartUp) {
  const std::string ini = dir_.file("maverlin_config.ini");
  testkit::write_file(ini, "gfx.backend = sdl\r\n");
  set_config_path(ini);
  set_game_key_prefix("game.");
  prefer_gfx_backend_from_config();
  EXPECT_EQ(list_names(), (std::vector<std::string>{"sdl", "directx", "fb"}));
  testkit::write_file(ini, "gfx.backend = sdl\r\ngame.gfx.backend = fb\r\n");
  prefer_gfx_backend_from_config();
  // The second call works on the list the first one left: sdl, directx, fb becomes fb, sdl,
  // directx.
  EXPECT_EQ(list_names(), (std::vector<std::string>{"fb", "sdl", "directx"}));
}

TEST_F(BackendsTest, AMissingLibraryIsSkippedAndSdlStarts) {
  testkit::MessageSinkScope sink;
  start();
  ASSERT_NE(current_gfx_backend(), nullptr);
  EXPECT_EQ(gfx_backend_name(), "sdl");
  // directx is tried first but gets no such line, because its library is missing and the start
  // never reaches its initialisation.
  EXPECT_EQ(initialising(sink), (std::vector<std::string>{"Initialising gfx_sdl..."}));
  EXPECT_EQ(gfx_backend_info_text().rfind("gfx_sdl \"SDL ", 0), 0u) << gfx_backend_info_text();
  EXPECT_FALSE(backend_needs_polling_thread());
  EXPECT_EQ(table().gfx_keep_exact_tick(), 0);
  EXPECT_EQ(supports_safe_zone_margin(), 0);
  EXPECT_TRUE(ended_with.empty());
}

TEST_F(BackendsTest, AFailingBackendFallsThroughToTheNext) {
  testkit::MessageSinkScope sink;
  // SDL cannot start its video with a driver it does not have, so sdl fails after its
  // "Initialising" line and fb is next.
  setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
  start();
  EXPECT_EQ(gfx_backend_name(), "fb");
  EXPECT_TRUE(backend_needs_polling_thread());
  EXPECT_EQ(initialising(sink), (std::vector<std::string>{"Initialising gfx_sdl...", "Initialising gfx_fb..."}));
  // The text after the prefix is SDL's own reason and may differ between SDL releases, so only the
  // prefix is compared.
  bool reason_logged = false;
  for (const testkit::Message& m : sink.messages())
    if (m.level == ErrorLevel::DebugLine && m.text.rfind("Can't start SDL (video): ", 0) == 0) reason_logged = true;
  EXPECT_TRUE(reason_logged);
}

TEST_F(BackendsTest, WhenNoneStartsTheProgramEnds) {
  setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
  // With directx lacking its library and SDL its driver, this takes away the last backend that
  // could start.
  fbmem().available = false;
  start();
  EXPECT_EQ(current_gfx_backend(), nullptr);
  EXPECT_EQ(ended_with, (std::vector<std::string>{"No working graphics backend!"}));
}

TEST_F(BackendsTest, ALibraryBackendIsBoundAndStarted) {
  testkit::MessageSinkScope sink;
  install_library("fake_backend_testlib");
  start();
  ASSERT_EQ(gfx_backend_name(), "directx");
  EXPECT_EQ(gfx_backend_info_text(), "gfx_directx \"fake backend\"");
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "fake backend: debug callback reached"));
  EXPECT_EQ(table().gfx_keep_exact_tick(), -1);
  EXPECT_NE(table().gfx_printchar, nullptr);  // an optional operation the library has
  EXPECT_EQ(table().gfx_getwindowstate()->windowsize.x, 640);
  // Without io_keybits and io_mousebits of its own it needs the polling thread.
  EXPECT_TRUE(backend_needs_polling_thread());
  EXPECT_NE(table().io_keybits, nullptr);

  // A switch releases the library: no slot keeps one of its routines.
  ASSERT_EQ(SWITCH_GFX_BACKEND("sdl"), -1);
  EXPECT_EQ(gfx_backend_name(), "sdl");
  // sdl has no gfx_printchar, so the slot must be null again and not keep the library's address.
  EXPECT_EQ(table().gfx_printchar, nullptr);
  EXPECT_EQ(table().gfx_keep_exact_tick(), 0);
  EXPECT_EQ(find_gfx_backend("directx")->dllhandle, nullptr);
  EXPECT_EQ(list_names(), (std::vector<std::string>{"sdl", "directx", "fb"}));
}

// version and init go into the environment variables that steer the test library's API version and
// the result of its gfx_init; message is the debug line the refusal must leave.
struct RefusedCase {
  const char* testlib;
  const char* version;
  const char* init;
  const char* message;
};
// googletest finds this function by its name and argument type and prints the message for a
// parameter instead of its raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.message; }

class RefusedLibraryTest : public BackendsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLibraryTest, TheNextBackendStarts) {
  const RefusedCase& c = GetParam();
  testkit::MessageSinkScope sink;
  install_library(c.testlib);
  // Both variables are set before start(), which loads the library and calls its gfx_init.
  setenv("MVL_FAKE_GFX_VERSION", c.version, 1);
  setenv("MVL_FAKE_GFX_INIT", c.init, 1);
  start();
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, c.message));
  EXPECT_EQ(gfx_backend_name(), "sdl");
  // A refused library does not stay loaded, whether it was refused at binding or by its gfx_init.
  EXPECT_EQ(find_gfx_backend("directx")->dllhandle, nullptr);
  EXPECT_EQ(table().gfx_printchar, nullptr);
}

// A library refused while it is bound changes nothing of the backend that
// is current.
class LoadRefusedTest : public RefusedLibraryTest {};

TEST_P(LoadRefusedTest, TheCurrentBackendAndItsTableStayWhole) {
  const RefusedCase& c = GetParam();
  testkit::MessageSinkScope sink;
  // Loading makes sdl current without starting it, which is enough for its table to be in force.
  ASSERT_EQ(load_gfx_backend(find_gfx_backend("sdl")), -1);
  // A copy of the whole table, so the comparison below also covers slots that sdl itself leaves
  // empty.
  const BackendProcs before = table();
  install_library(c.testlib);
  setenv("MVL_FAKE_GFX_VERSION", c.version, 1);
  EXPECT_EQ(load_gfx_backend(find_gfx_backend("directx")), 0);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, c.message));
  EXPECT_EQ(table(), before);
  EXPECT_EQ(current_gfx_backend(), find_gfx_backend("sdl"));
  EXPECT_EQ(gfx_backend_name(), "sdl");
  EXPECT_EQ(find_gfx_backend("directx")->dllhandle, nullptr);
}

// The first two are refused while the library is bound, the last by its
// gfx_init.
const RefusedCase refused_cases[] = {
    {"fake_backend_testlib", "1", "1",
     "gfx_version: gfx_directx.so supports API version 1 rather than current version 2"},
    {"fake_backend_partial_testlib", "2", "1", "gfx_directx.so - Could not load required procedure gfx_present"},
    {"fake_backend_testlib", "2", "0", "fake refused"},
};
INSTANTIATE_TEST_SUITE_P(Libraries, RefusedLibraryTest, ::testing::ValuesIn(refused_cases));
// Leaves out the third case: loading does not call gfx_init, so that library would load without
// complaint here.
INSTANTIATE_TEST_SUITE_P(Libraries, LoadRefusedTest, ::testing::ValuesIn(refused_cases, refused_cases + 2));

// The object file a slot's routine lies in, "" when the address lies in
// none (a library that was released).
std::string object_of(void* address) {
  // dladdr returns 0 for an address that lies in no loaded object.
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return "";
  return info.dli_fname;
}

// Copies the table into a plain row of pointers, so that a test can walk every slot without naming
// it. A member added to BackendProcs has to be pointer-sized for this to hold.
std::vector<void*> slots_of(const BackendProcs& procs) {
  static_assert(sizeof(BackendProcs) % sizeof(void*) == 0);
  std::vector<void*> slots(sizeof(BackendProcs) / sizeof(void*));
  std::memcpy(slots.data(), &procs, sizeof procs);
  return slots;
}

// Run under AddressSanitizer too: a slot left pointing into a released
// library would be called by the next backend call.
TEST_F(BackendsTest, ALibraryLoadedAndReleasedTwiceLeavesNoSlotInIt) {
  install_library("fake_backend_testlib");
  // dladdr reports the path a library was opened by, so this text must equal the program folder
  // plus the file name.
  const std::string library = dir_.file("gfx_directx.so");
  // The second round binds the library again after a full release, so leftovers of the first round
  // would show.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(SWITCH_GFX_BACKEND("directx"), -1);
    ASSERT_EQ(gfx_backend_name(), "directx");
    std::int32_t in_library = 0;
    for (void* slot : slots_of(table()))
      if (slot && object_of(slot) == library) ++in_library;
    // Proves that the path comparison recognises the library's routines; without it the checks
    // after the switch could pass merely because the paths never match.
    EXPECT_GT(in_library, 10);

    ASSERT_EQ(SWITCH_GFX_BACKEND("sdl"), -1);
    for (void* slot : slots_of(table())) {
      if (!slot) continue;
      const std::string object = object_of(slot);
      // An empty name means the slot points into memory that no longer belongs to a loaded object.
      EXPECT_NE(object, "");
      EXPECT_NE(object, library);
    }
    // Every slot the library filled is callable again.
    EXPECT_EQ(table().gfx_getwindowstate()->windowsize.x, 640);
    EXPECT_EQ(supports_safe_zone_margin(), 0);
  }
  // The platform library's reset releases a loaded library the same way.
  ASSERT_EQ(SWITCH_GFX_BACKEND("directx"), -1);
  reset_platform_library();
  // After the reset the table equals the default one in every slot, not just in those the library
  // had filled.
  EXPECT_EQ(table(), default_backend_procs());
  EXPECT_EQ(current_gfx_backend(), nullptr);
  EXPECT_TRUE(gfx_backend_list().empty());
}

TEST_F(BackendsTest, AFailedSwitchLeavesTheOldBackendsTableWhole) {
  testkit::MessageSinkScope sink;
  start();
  ASSERT_EQ(gfx_backend_name(), "sdl");
  // The reference for two failures at different stages, one while starting and one while loading.
  const BackendProcs sdl_table = table();

  fbmem().available = false;  // fb loads but cannot start
  EXPECT_EQ(SWITCH_GFX_BACKEND("fb"), 0);
  EXPECT_EQ(gfx_backend_name(), "sdl");
  EXPECT_EQ(table(), sdl_table);

  install_library("fake_backend_testlib");
  setenv("MVL_FAKE_GFX_VERSION", "1", 1);  // refused while loading
  EXPECT_EQ(SWITCH_GFX_BACKEND("directx"), 0);
  EXPECT_EQ(gfx_backend_name(), "sdl");
  EXPECT_EQ(table(), sdl_table);
}

TEST_F(BackendsTest, TheGfxOption) {
  // The result is 2 even for a refused name, since the replaced end returns and the option has
  // taken its value.
  EXPECT_EQ(gfx_backend_options("gfx", "sdl2"), 2);
  EXPECT_EQ(gfx_backend_options("gfx", "vga"), 2);
  EXPECT_EQ(ended_with, (std::vector<std::string>{"gfx_sdl2 support is not enabled in this build",
                                                  "\"vga\" is not a valid graphics backend"}));
  // Cleared so that the next check speaks of the fb call alone.
  ended_with.clear();
  EXPECT_EQ(gfx_backend_options("gfx", "fb"), 2);
  EXPECT_TRUE(ended_with.empty());
  EXPECT_EQ(gfx_backend_name(), "fb");
  EXPECT_EQ(list_names(), (std::vector<std::string>{"fb", "directx", "sdl"}));
  // fb is loaded by now, so a second choice is refused even though sdl is a valid name.
  EXPECT_EQ(gfx_backend_options("gfx", "sdl"), 2);
  ASSERT_EQ(ended_with.size(), 1u);
  EXPECT_EQ(ended_with[0].rfind("Can't specify --gfx after a backend is loaded!", 0), 0u);
  // Starting afterwards keeps the loaded backend and starts it.
  start();
  EXPECT_EQ(gfx_backend_name(), "fb");
  // The memory framebuffer opens only at the start; the option alone had just loaded fb.
  EXPECT_TRUE(fbmem().open);
}

TEST_F(BackendsTest, OtherOptionsLoadTheFirstBackendForTheOptionsThatFollow) {
  // 0 means that zoom is not an option of this function. The call still loads a backend, so that
  // the option can be offered to its gfx_setoption next.
  EXPECT_EQ(gfx_backend_options("zoom", "3"), 0);
  EXPECT_EQ(gfx_backend_name(), "sdl");  // loaded, not started
  EXPECT_EQ(table().gfx_setoption("zoom", "3"), 2);
  EXPECT_EQ(gfx_backend_options("f", ""), 1);
  EXPECT_EQ(gfx_backend_options("windowed", ""), 1);
  // The earlier options have loaded sdl, so this comes too late and gives the single message
  // counted below.
  EXPECT_EQ(gfx_backend_options("gfx", "fb"), 2);
  ASSERT_EQ(ended_with.size(), 1u);
  start();
  // The zoom given before the start holds: 320 * 3 = 960. Of the two window options the later one,
  // windowed, wins.
  EXPECT_EQ(table().gfx_getwindowstate()->windowsize.x, 960);
  EXPECT_EQ(table().gfx_getwindowstate()->fullscreen, 0);
}

TEST_F(BackendsTest, ASwitchKeepsTheOldBackendAsTheFallback) {
  testkit::MessageSinkScope sink;
  start();
  ASSERT_EQ(gfx_backend_name(), "sdl");
  ASSERT_EQ(SWITCH_GFX_BACKEND("fb"), -1);
  EXPECT_EQ(gfx_backend_name(), "fb");
  // The old backend moves to second place. From directx, sdl, fb a plain move to the front would
  // give fb, directx, sdl.
  EXPECT_EQ(list_names(), (std::vector<std::string>{"fb", "sdl", "directx"}));

  ASSERT_EQ(SWITCH_GFX_BACKEND("sdl"), -1);
  fbmem().available = false;
  EXPECT_EQ(SWITCH_GFX_BACKEND("fb"), 0);
  EXPECT_EQ(gfx_backend_name(), "sdl");
  // After the failed switch fb stands first in the list although sdl is still the current backend,
  // so the order alone does not tell which one runs.
  EXPECT_EQ(list_names(), (std::vector<std::string>{"fb", "sdl", "directx"}));

  EXPECT_EQ(SWITCH_GFX_BACKEND("vga"), 0);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "SWITCH_GFX_BACKEND: Invalid backend vga"));
  EXPECT_EQ(gfx_backend_name(), "sdl");
}

TEST_F(BackendsTest, TheBackendMenuSwitchesAndRemembersTheChoice) {
  const std::string ini = dir_.file("maverlin_config.ini");
  testkit::write_file(ini, "gfx.backend = fb\r\n");
  set_config_path(ini);
  // start() does not read the configuration, so sdl runs while fb is the configured default, and
  // the menu can mark both.
  start();
  // The answer counts the menu items from 0: gfx_directx, gfx_sdl, gfx_fb.
  menu_answer = 2;  // gfx_fb
  gfx_backend_menu();
  EXPECT_EQ(menu_items, (std::vector<std::string>{"gfx_directx", "gfx_sdl (Current)", "gfx_fb (Selected default)"}));
  EXPECT_NE(menu_caption.find("Switch to which graphics backend?\n"), std::string::npos);
  EXPECT_EQ(gfx_backend_name(), "fb");
  // The file held only the plain key before, so this value was written by the menu under the
  // game's own key.
  EXPECT_EQ(read_ini_str_from_file(ini, "game.gfx.backend", ""), "fb");

  // Leaving the menu without a choice keeps the running backend.
  menu_answer = -1;
  gfx_backend_menu();
  EXPECT_EQ(gfx_backend_name(), "fb");
}

// In a child process the end is real: a message and exit status 0.
TEST_F(BackendsTest, ProgramEndsWithStatusZero) {
  const std::string helper = testkit::helper_program("gfx_backend_helper");
  // SetUp's dummy driver would be inherited by the child and let sdl start, so the first case
  // removes it together with both display variables. The other cases end before a display matters.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", helper, "start", dir_.path()},
       "No working graphics backend!"},
      {{helper, "gfx", "sdl2"}, "gfx_sdl2 support is not enabled in this build"},
      {{helper, "gfx", "nonesuch"}, "\"nonesuch\" is not a valid graphics backend"},
      {{helper, "late-gfx", "fb"}, "Can't specify --gfx after a backend is loaded!"},
  };
  for (const auto& c : cases) {
    testkit::ToolResult r = testkit::run_tool(c.args);
    EXPECT_EQ(r.status, 0) << c.message << ": " << r.out;
    // Searched for and not compared whole, because the child may print more than the message.
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

}  // namespace
