#include "graphics/images/video_recorders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "core/fileio.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/timing.h"
#include "graphics/screenshot_fixture.h"

namespace {

double g_now = 500.0;

class RecorderTest : public shots::ShotTest {
 protected:
  void SetUp() override {
    ShotTest::SetUp();
    g_now = 500.0;
    set_tick_clock(TickClock{[] { return g_now; }, [](std::int32_t) {}});
  }
  // Presents the page at the given time: the tick deadline lies just after.
  void present_at(double t, double tick_ms) {
    g_now = t;
    schedule_tick(tick_ms, 0);
    page_frame(page)->image[int(t * 1000) % 160] ^= 1;
    gfxlib_hooks().record_frame(page_frame(page), screen_palette());
  }
  // The delays of the frames written, as our GIF layout reader sees them.
  static std::vector<int> delays(const std::string& path) {
    testkit::ToolResult r =
        testkit::run_tool({"python3", testkit::test_source_dir() + "/graphics/gifinfo.py", path});
    EXPECT_EQ(r.status, 0) << path;
    std::vector<int> out;
    std::istringstream in(r.out);
    for (std::string word; in >> word;)
      if (word == "delay") {
        in >> word;
        out.push_back(std::stoi(word));
      }
    return out;
  }
  // A process may end while it is read: what could not be read is "".
  static std::string command_line_of(const std::string& proc_entry) {
    std::string text;
    if (FILE* f = std::fopen((proc_entry + "/cmdline").c_str(), "rb")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text;
  }
  // gifsicle may still be rewriting the file in the background: wait until
  // no process names it on its command line.
  static void wait_for_optimiser(const std::string& path) {
    for (int i = 0; i < 200; i++) {
      bool running = false;
      for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        if (command_line_of(entry.path().string()).find(path) != std::string::npos) running = true;
      }
      if (!running) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

// Ctrl+F12 twice: a numbered GIF in the current folder, named absolutely,
// handed to the optimiser without waiting for it.
TEST_F(RecorderTest, ToggleStartsAndStopsANumberedRecording) {
  const GfxLibHooks& hooks = gfxlib_hooks();
  EXPECT_FALSE(hooks.video_recorder_active());
  hooks.toggle_gif_recording();
  ASSERT_TRUE(hooks.video_recorder_active());
  std::string path = absolute_path("maverlin0000.gif");
  present_at(500.1, 1000.0 / 60);
  hooks.toggle_gif_recording();
  EXPECT_FALSE(hooks.video_recorder_active());
  bool optimiser = testkit::have_tool("gifsicle");
  EXPECT_EQ(shots::overlays, (std::vector<std::string>{"Shft/Ctrl-F12 to stop recording",
                                                       std::string("Recorded maverlin0000.gif") +
                                                           (optimiser ? " (Compressing...)" : "")}));
  std::vector<std::string> logged = sink.texts();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0], "Starting to record to " + path);
  if (optimiser) {
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].rfind("Compressing " + path + " with gifsicle; size before = ", 0), 0u) << logged[1];
    wait_for_optimiser(path);
  }
  EXPECT_EQ(delays(path).size(), 1u);
  hooks.toggle_gif_recording();  // the next one takes the next number
  hooks.stop_video_recorder();
  EXPECT_TRUE(is_file("maverlin0001.gif"));
  if (optimiser) wait_for_optimiser(absolute_path("maverlin0001.gif"));
}

// At 60 pages a second and giffps 30 every second page is written, the
// delays 3 or 4 hundredths so that their sum keeps up with the clock.
TEST_F(RecorderTest, FrameRateLimitAndDelays) {
  const double tick = 1000.0 / 60;
  schedule_tick(tick, 0);
  start_gif_recording("");
  std::string path = absolute_path("maverlin0000.gif");
  for (int i = 1; i <= 60; i++) present_at(500.0 + i / 60.0, tick);
  stop_video_recorder();
  std::vector<int> got = delays(path);
  ASSERT_EQ(got.size(), 30u);
  int sum = 0;
  for (int d : got) {
    EXPECT_TRUE(d == 3 || d == 4) << d;
    sum += d;
  }
  EXPECT_NEAR(sum, 100, 1);
  if (testkit::have_tool("gifsicle")) wait_for_optimiser(path);

  // No limit: pages closer than half a hundredth merge into the next one.
  gfx_options().giffps = 0;
  g_now = 500.0;
  schedule_tick(0.001, 0);
  start_gif_recording("");
  path = absolute_path("maverlin0001.gif");
  for (double t : {0.002, 0.004, 0.010, 0.011, 0.030, 0.0349}) present_at(500.0 + t, 0.001);
  stop_video_recorder();
  EXPECT_EQ(delays(path), (std::vector<int>{1, 2}));
  if (testkit::have_tool("gifsicle")) wait_for_optimiser(path);
}

std::size_t no_room(int, const std::string&, std::size_t) { return 0; }

// A disk that fills while recording: said on screen, and the partial GIF
// removed.
TEST_F(RecorderTest, AFullDiskEndsTheRecordingWithoutAFile) {
  start_gif_recording("");
  std::string path = absolute_path("maverlin0000.gif");
  ASSERT_TRUE(video_recorder_active());
  shots::overlays.clear();
  set_file_write_fault(no_room);
  present_at(501.0, 1000.0 / 60);
  set_file_write_fault(nullptr);
  EXPECT_FALSE(video_recorder_active());
  EXPECT_FALSE(is_file(path));
  EXPECT_EQ(shots::overlays, (std::vector<std::string>{"Recording failed (GifWriteFrame 8)", "Recording failed"}));
}

// A page whose rows are not packed stops the recording (which still ends
// as a normal one) and is reported.
TEST_F(RecorderTest, APageWithExtraPitchStopsTheRecording) {
  start_gif_recording("");
  std::string path = absolute_path("maverlin0000.gif");
  FramePtr view(frame_new_view(page_frame(page), 2, 2, 8, 5));
  ASSERT_NE(view->pitch, view->w);
  g_now = 501.0;
  schedule_tick(1000.0 / 60, 0);
  shots::overlays.clear();
  gfxlib_hooks().record_frame(view.get(), screen_palette());
  EXPECT_FALSE(video_recorder_active());
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "Can't record gif from Frame with extra pitch"))
      << testing::PrintToString(sink.texts());
  ASSERT_EQ(shots::overlays.size(), 2u);
  EXPECT_EQ(shots::overlays[0].rfind("Recorded maverlin0000.gif", 0), 0u);
  EXPECT_EQ(shots::overlays[1], "Recording failed (GifWriteFrame 8)");
  EXPECT_TRUE(is_file(path));
  if (testkit::have_tool("gifsicle")) wait_for_optimiser(path);
}

TEST_F(RecorderTest, AFileThatCannotBeCreatedIsReported) {
  ASSERT_EQ(::chdir("/proc"), 0);  // no one may create files there
  start_gif_recording("");
  EXPECT_FALSE(video_recorder_active());
  EXPECT_EQ(shots::overlays, std::vector<std::string>{"Can't record, GifBegin failed"});
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "GifBegin failed"));
}

// The editor's screen: only a plain name of a file not there yet, kept in
// the run's temporary folder; stopping deletes the file it made.
TEST_F(RecorderTest, ScreenForwarderTakesPlainNamesInItsOwnFolder) {
  for (const char* bad : {"../escape.png", "sub/dir.png", "/abs.png", "", "..", "."}) {
    EXPECT_FALSE(start_screen_forwarding(bad)) << bad;
    EXPECT_FALSE(video_recorder_active()) << bad;
  }
  ASSERT_TRUE(start_screen_forwarding("screen.bmp"));
  ASSERT_TRUE(video_recorder_active());
  gfxlib_hooks().record_frame(page_frame(page), screen_palette());
  EXPECT_EQ(testkit::run_tool({"identify", "-format", "%w %h", tmp.file("screen.bmp")}).out, "16 10");
  ASSERT_TRUE(start_screen_forwarding("second.png"));  // replaces the first and deletes its file
  EXPECT_FALSE(is_file(tmp.file("screen.bmp")));
  gfxlib_hooks().record_frame(page_frame(page), screen_palette());
  EXPECT_TRUE(is_file(tmp.file("second.png")));
  stop_video_recorder();
  EXPECT_FALSE(is_file(tmp.file("second.png")));

  // A file already there is not the forwarder's to write over.
  ASSERT_TRUE(testkit::write_file(tmp.file("theirs.png"), "x"));
  EXPECT_FALSE(start_screen_forwarding("theirs.png"));
  EXPECT_EQ(testkit::read_text(tmp.file("theirs.png")), "x");
}

}  // namespace
