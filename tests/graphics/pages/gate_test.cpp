/*
 * Checks the gate that lets one backend call run at a time. GFX_ENTER runs a callable with the
 * gate held, and gfx_enter and gfx_leave are its two halves. A second entry while it is held is
 * refused with a BugLine message, and its work is skipped rather than queued. A mutex is held
 * along with the gate, which the tests probe from a second thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "graphics/fake_backend.h"

using namespace fakegfx;

namespace {

class Gate : public GfxTest {};

bool called(const std::string& name) {
  return std::find(backend.calls.begin(), backend.calls.end(), name) != backend.calls.end();
}

TEST_F(Gate, ReentryIsReportedAndSkipped) {
  bool inner_ran = false;
  bool outer = GFX_ENTER([&] {
    EXPECT_TRUE(inside_backend());
    // The refused call returns false without running its lambda; the outer call is unaffected and
    // still returns true.
    EXPECT_FALSE(GFX_ENTER([&] { inner_ran = true; }));
  });
  EXPECT_TRUE(outer);
  EXPECT_FALSE(inner_ran);
  EXPECT_FALSE(inside_backend());
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0], (testkit::Message{ErrorLevel::BugLine, "GFX_ENTER reentered!"}));
}

TEST_F(Gate, GatedCallsInsideAPresentAreSkipped) {
  std::int32_t p = allocatepage(4, 4);
  // This runs inside the backend's present, while setvispage holds the gate, so both calls here
  // are refused and each reports once.
  backend.on_present = [] {
    set_window_title("inner");
    present_palette();
  };
  setvispage(p, false);
  EXPECT_EQ(backend.presents.size(), 1u);
  EXPECT_TRUE(backend.titles.empty());
  EXPECT_TRUE(backend.setpals.empty());
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"GFX_ENTER reentered!", "GFX_ENTER reentered!"}));
  // The stored title is kept even though the backend never saw it.
  EXPECT_EQ(window_title(), "inner");
}

TEST_F(Gate, UngatedQueriesAreMadeWhileTheGateIsHeld) {
  allocatepage();
  GfxLibHooks h = gfxlib_hooks();
  // A key that is already down lets wait_for_any_key below return instead of looping.
  h.first_pressed_key = [](bool, bool, std::int32_t) -> std::int32_t { return 28; };
  set_gfxlib_hooks(h);
  backend.accepts = {"zoomonly"};
  backend.ws.windowsize = XYPair{700, 300};
  GFX_ENTER([] {
    unlock_resolution(320, 200);  // gfx_supports_variable_resolution, gfx_set_resizable, gfx_get_resize
    set_scale_factor(2, false);   // gfx_getwindowstate, gfx_setoption
    std::int32_t wide, high;
    get_desktop_size(wide, high);      // gfx_get_screen_size
    set_safe_zone_margin(get_safe_zone_margin());
    schedule_tick(16, 0);
    DOWAIT();                     // io_waitprocessing
    wait_for_any_key(false, 2);   // io_pollkeyevents
    // With this slot empty the earlier set_scale_factor went through gfx_setoption; once it is
    // filled, the same call sets the window size directly.
    set_slot(&BackendProcs::gfx_set_window_size,
             [](XYPair, std::int32_t) { backend.calls.push_back("gfx_set_window_size"); });
    set_scale_factor(2, false);   // gfx_set_window_size
  });
  for (const char* name : {"gfx_supports_variable_resolution", "gfx_get_resize", "gfx_set_resizable",
                           "gfx_getwindowstate", "gfx_setoption", "gfx_set_window_size", "gfx_get_screen_size",
                           "gfx_get_safe_zone_margin", "gfx_set_safe_zone_margin", "io_waitprocessing",
                           "io_pollkeyevents"})
    EXPECT_TRUE(called(name)) << name;
  for (const testkit::Message& m : sink.messages()) EXPECT_NE(m.text, "GFX_ENTER reentered!");
}

TEST_F(Gate, TheMutexIsHeldDuringAGatedCallAndTheBackendCanTakeTheGate) {
  std::int32_t p = allocatepage(2, 2);
  // Both flags start at the failing value, so the test also fails if on_present never runs.
  bool locked_elsewhere = true;
  bool backend_entered = true;
  backend.on_present = [&] {
    // The probe needs its own thread, since try_lock on a std::mutex that the calling thread
    // already owns is undefined.
    std::thread other([&] {
      locked_elsewhere = gfx_mutex().try_lock();
      if (locked_elsewhere) gfx_mutex().unlock();
    });
    other.join();
    backend_entered = gfx_enter();
  };
  setvispage(p, false);
  EXPECT_FALSE(locked_elsewhere);
  EXPECT_FALSE(backend_entered);
  EXPECT_TRUE(sink.has(ErrorLevel::BugLine, "GFX_ENTER reentered!"));
  // Outside a call the backend takes and releases the same gate.
  ASSERT_TRUE(gfx_enter());
  EXPECT_TRUE(inside_backend());
  gfx_leave();
  EXPECT_FALSE(inside_backend());
}

// Whoever else takes the mutex: the polling thread's side of the gate.
bool mutex_free_elsewhere() {
  bool free = false;
  std::thread other([&] {
    free = gfx_mutex().try_lock();
    if (free) gfx_mutex().unlock();
  });
  // The join must come before free is read: the other thread has then finished writing it, so
  // there is no race.
  other.join();
  return free;
}

TEST_F(Gate, TheHalvesHoldTheMutexUntilLeaveOrReset) {
  gfx_leave();  // without an enter: nothing to release
  EXPECT_TRUE(mutex_free_elsewhere());
  ASSERT_TRUE(gfx_enter());
  EXPECT_FALSE(mutex_free_elsewhere());
  EXPECT_FALSE(gfx_enter());
  EXPECT_FALSE(mutex_free_elsewhere());
  // The refused gfx_enter above took nothing, so one gfx_leave balances the one success.
  gfx_leave();
  EXPECT_TRUE(mutex_free_elsewhere());
  EXPECT_FALSE(inside_backend());
  // A reset while the gate is held (a test that stopped inside a call)
  // releases it, and the gate works again.
  ASSERT_TRUE(gfx_enter());
  reset_pages();
  EXPECT_FALSE(inside_backend());
  EXPECT_TRUE(mutex_free_elsewhere());
  bool ran = false;
  EXPECT_TRUE(GFX_ENTER([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"GFX_ENTER reentered!"});
}

}  // namespace
