/*
 * Covers start-up work that changes the whole process: choosing the locale, making the multipart
 * boundary and running the core start-up and shutdown hooks. The locale tests change environment
 * variables, call set_user_locale and then query the C library, with LocaleScope undoing the
 * changes. The hook test has each step append a name to g_steps, then compares the full sequence.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/debuglog.h"
#include "core/util_startup.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"

namespace {

// Restores the environment variables and the process locale it touched.
class LocaleScope {
 public:
  explicit LocaleScope(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      // The value is copied because a later setenv may invalidate the pointer from getenv. An
      // empty optional means the variable was unset, which differs from being set to empty text.
      saved_.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  ~LocaleScope() {
    for (const auto& [n, v] : saved_) {
      if (v)
        setenv(n.c_str(), v->c_str(), 1);
      else
        unsetenv(n.c_str());
    }
    // Goes back to "C", the locale in which a C or C++ program starts, not to a saved one.
    std::setlocale(LC_ALL, "C");
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SetUserLocale, TakesTheUsersLocaleButKeepsNumbersInTheCForm) {
  if (!testkit::have_tool("localedef")) GTEST_SKIP() << "localedef is not installed";
  testkit::TempDir dir;
  // A decimal-comma locale of our own, so the test needs no installed locales.
  auto made = testkit::run_tool(
      {"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", dir.file("de_DE.UTF-8")});
  if (made.status != 0) GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
  // Declared after dir, so it is destroyed first and the locale is back to "C" before the folder
  // holding its data goes.
  LocaleScope scope({"LOCPATH", "LC_ALL", "LANG"});
  setenv("LOCPATH", dir.path().c_str(), 1);
  // LC_ALL outranks LANG and the variables for single categories, so whatever else the user has
  // set doesn't matter.
  setenv("LC_ALL", "de_DE.UTF-8", 1);

  // The locale really writes decimal commas.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  // Back to "C", so what the checks below find was set by set_user_locale.
  std::setlocale(LC_ALL, "C");

  testkit::MessageSinkScope sink;
  set_user_locale();
  EXPECT_TRUE(sink.empty());
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_MONETARY, nullptr), "de_DE.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char buf[32];
  // Both calls follow LC_NUMERIC: with a decimal comma this would print 0,5, and strtod would stop
  // at the dot in 0.25 and return 0.
  std::snprintf(buf, sizeof buf, "%.1f", 0.5);
  EXPECT_STREQ(buf, "0.5");
  EXPECT_EQ(std::strtod("0.25", nullptr), 0.25);
}

TEST(SetUserLocale, AnUnknownLocaleIsReportedAndStartUpGoesOn) {
  LocaleScope scope({"LOCPATH", "LC_ALL", "LANG"});
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  testkit::MessageSinkScope sink;
  set_user_locale();
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::ErrorLine, "setlocale failed"}}));
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST(MultipartBoundary, IsAFreshDoubleTextEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; i++) {
    multipart_boundary.clear();
    init_multipart_boundary();
    const std::string& b = multipart_boundary;
    // Starts out of range on purpose: for empty text from_chars stops at the end as well, so the
    // pointer check passes and only the unchanged -1 fails the test.
    double v = -1;
    auto r = std::from_chars(b.data(), b.data() + b.size(), v);
    ASSERT_EQ(r.ptr, b.data() + b.size()) << b;
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
    // The fixed form 0.000 followed by 16 digits takes 21 characters, and so does
    // 1.234567890123456e-05.
    EXPECT_LE(b.size(), 22u) << b;  // "%.16g": at most 16 significant digits
    seen.insert(b);
  }
  EXPECT_EQ(seen.size(), 20u);
}

// At namespace scope, so the hook lambdas can reach it without a capture.
std::vector<std::string> g_steps;

TEST(CoreModuleSteps, RunInTheirOrderAndEmptySlotsDoNothing) {
  testkit::reset_through_core();
  g_steps.clear();
  // The hooks are registered in a different order from the one expected below, which shows that
  // the step decides when a hook runs, not the time it was set.
  set_core_startup_hook(CoreStartupStep::GfxioStateStack, [] { g_steps.push_back("gfxio"); });
  set_core_startup_hook(CoreStartupStep::ElementTypeTables, [] { g_steps.push_back("types"); });
  set_core_startup_hook(CoreStartupStep::GlobalReloadDocument, [] { g_steps.push_back("reload"); });
  set_core_startup_hook(CoreStartupStep::MasterPalette, [] { g_steps.push_back("palette"); });
  set_core_shutdown_hook(CoreShutdownStep::GlobalReloadDocument, [] { g_steps.push_back("-reload"); });
  set_core_shutdown_hook(CoreShutdownStep::SpriteTypeTable, [] { g_steps.push_back("-sprites"); });
  set_core_shutdown_hook(CoreShutdownStep::GfxioStateStack, [] { g_steps.push_back("-gfxio"); });
  // Zeroed so that the check after start-up proves that start-up sets the time.
  set_log_start_time(0);
  core_module_startup();
  EXPECT_GT(log_start_time(), 0.0);
  core_module_shutdown();
  EXPECT_EQ(g_steps, (std::vector<std::string>{"types", "palette", "reload", "gfxio", "-gfxio",
                                               "-sprites", "-reload"}));
  reset_core_module_hooks();
  // Without this the seven names from the first run would still be there and the emptiness check
  // would fail.
  g_steps.clear();
  core_module_startup();
  core_module_shutdown();
  EXPECT_TRUE(g_steps.empty());
  testkit::reset_through_core();
}

}  // namespace
