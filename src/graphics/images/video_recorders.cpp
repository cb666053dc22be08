/*
 * Records the presented pages, either into an animated GIF or into a single image file that is
 * rewritten for other programs to watch. At most one recorder is installed at a time; record_frame
 * passes each page on to it, and the start functions stop the old recorder before they install a
 * new one. stop does the full ending, with messages, clean-up and optimising, while merely
 * destroying a GIF recorder closes its file. A GIF recorder decides from the tick schedule which
 * pages to write and for how long the previous one is shown.
 */
#include "graphics/images/video_recorders.h"

#include <cmath>
#include <memory>
#include <sys/stat.h>

#include "core/debuglog.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/support_exe.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/surface.h"
#include "graphics/images/gifwriter.h"
#include "graphics/images/image_export.h"
#include "graphics/images/screenshots.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "os/process.h"

namespace {

void overlay(const std::string& text, double seconds) { gfxlib_hooks().show_overlay_message(text, seconds); }

std::int64_t size_of_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class GIFRECORDER : public VIDEORECORDER {
 public:
  GIFRECORDER(const std::string& filename, const std::string& secondscreen)
      : filename_(filename), secondscreen_(secondscreen) {
    GifPalette pal = gif_palette_from_master(library_master_palette());
    Frame* page = page_frame(vpage);
    std::int32_t w = page ? page->w : 0, h = page ? page->h : 0;
    if (GifBeginFile(writer_, filename_, w, h, 6, false, &pal)) {
      overlay("Shft/Ctrl-F12 to stop recording", 1.0);
      last_frame_time_ = gfx_timer();
      log_message("Starting to record to " + filename_);
    } else {
      overlay("Can't record, GifBegin failed", 3.0);
      debug("GifBegin failed");
    }
  }

  // Dropped without stop (a reset): the file is closed, nothing started.
  ~GIFRECORDER() override {
    if (writer_.f) GifEnd(writer_);
  }

  // The writer's file handle is the sole sign of a running recording. A recorder whose start
  // failed can thus stay installed and ignore its frames.
  bool is_active() override { return writer_.f != 0; }

  void stop() override {
    if (!is_active()) return;
    // Done before GifEnd, so the second screen's file goes away even if the recording turns out to
    // have failed.
    if (!secondscreen_.empty()) delete_file_if_present(secondscreen_);
    if (!GifEnd(writer_)) {
      overlay("Recording failed", 3.0);
      delete_file_if_present(filename_);
      return;
    }
    std::string message = "Recorded " + filename_of_path(filename_);
    std::string optimiser = find_support_exe("gifsicle", false, "");
    if (!optimiser.empty()) {
      log_message("Compressing " + filename_ + " with gifsicle; size before = " +
                  std::to_string(size_of_file(filename_)));
      // gifsicle reads and writes the same file and is not waited for, so the message says that
      // compressing is still going on.
      ProcessHandle* process = open_process(optimiser, {"-O2", file_argument(filename_), "-o", file_argument(filename_)}, false);
      if (process)
        message += " (Compressing...)";
      else
        debug("open_process " + optimiser + " failed");
      cleanup_process(process);
    }
    overlay(message, 1.2);
  }

  void record_frame(Frame* page, const RGBcolor* pal) override {
    if (!is_active() || !page) return;
    // Asked before the costly stacking of the second screen, so skipped frames cost little. A
    // positive answer has already moved last_frame_time_ on.
    std::int32_t delay = frame_delay();
    if (delay <= 0) return;
    FramePtr combined;
    if (!secondscreen_.empty()) combined.reset(combined_screen(vpage_of(page), pal, secondscreen_));
    // Without a readable second screen image the page is recorded alone.
    Frame* pic = combined ? combined.get() : page;
    int bits = 8;
    bool ok = false;
    Surface* surf = pic->surf;
    if (surf && surf->format != SF_8bit) {
      bits = 32;
      // The writer is given no pitch, so rows must be packed; padding would shift each row against
      // the one before.
      if (pitch_ok(surf->pitch == surf->width, "32-bit Surface"))
        ok = GifWriteFrame(writer_, surf->pixels32(), surf->width, surf->height, delay, 8, false);
    } else {
      GifPalette gpal = gif_palette_from_master(pal);
      if (surf) {
        if (pitch_ok(surf->pitch == surf->width, "8-bit Surface"))
          ok = GifWriteFrame8(writer_, surf->pixels, surf->width, surf->height, delay, &gpal);
      } else if (pitch_ok(pic->pitch == pic->w, "Frame")) {
        ok = GifWriteFrame8(writer_, pic->image, pic->w, pic->h, delay, &gpal);
      }
    }
    if (!ok) {
      overlay("Recording failed (GifWriteFrame " + std::to_string(bits) + ")", 3.0);
      debug("GifWriteFrame failed, bits = " + std::to_string(bits));
      // A file that could not be written to stays no longer: the end
      // fails too and removes it.
      if (writer_.write_failed) stop();
    }
  }

 private:
  // Hundredths of a second to show the previous frame for, following the
  // tick schedule; 0 or less skips this frame.
  std::int32_t frame_delay() {
    // With 60 ticks a second and giffps 30 the limit is 0.0282. Elapsed 0.0167 is skipped; 0.0333
    // gives 3 hundredths and moves the time to 0.03; the next frame, due at 0.0667, gives 4, and
    // the one after that 3. That makes 10 hundredths for 0.1 seconds. With giffps 0 or less there
    // is no rate limit.
    double now = next_tick_time();
    double elapsed = now - last_frame_time_;
    double giffps = gfx_options().giffps;
    // last_frame_time_ advances by whole hundredths, so it runs up to half
    // a hundredth off the real time; a strict limit would then drop every
    // other frame that is due and sink the rate below giffps.
    if (giffps > 0 && elapsed < 1.0 / giffps - 0.0051) return 0;
    auto delay = std::int32_t(std::lround(elapsed * 100.0));
    if (delay <= 0) return 0;
    // Advances by the rounded delay rather than to now, so the rounding error carries over to the
    // next frame instead of adding up.
    last_frame_time_ += delay * 0.01;
    return delay;
  }

  // Returns ok unchanged, but a false one also ends the recording, so the recorder is inactive
  // when the caller goes on.
  bool pitch_ok(bool ok, const char* what) {
    if (!ok) {
      report_engine_bug(std::string("Can't record gif from ") + what + " with extra pitch");
      stop();
    }
    return ok;
  }

  // combined_screen wants a page number, so the page is looked up by address; one that isn't in
  // the table falls back to vpage.
  static std::int32_t vpage_of(Frame* page) {
    for (std::int32_t i = 0; i < page_table_size(); i++)
      if (page_frame(i) == page) return i;
    return vpage;
  }

  GifWriter writer_;
  std::string filename_;
  std::string secondscreen_;
  double last_frame_time_ = 0.0;
};

class SCREENFORWARDER : public VIDEORECORDER {
 public:
  explicit SCREENFORWARDER(const std::string& outfile) : outfile_(outfile) {}
  ~SCREENFORWARDER() override { stop(); }

  bool is_active() override { return !outfile_.empty(); }

  void record_frame(Frame*, const RGBcolor* pal) override {
    // Ignores the page it is given and exports the last shown one, over the same file each time.
    if (!is_active()) return;
    Frame* shown = page_frame(last_shown_page());
    if (shown) frame_export_image(shown, outfile_, pal, nullptr);
  }

  // The file was not there when the forwarder started, so it is its own.
  void stop() override {
    // An empty name means stopped. Clearing it keeps the destructor, which calls stop again, from
    // deleting a file that someone has since put there.
    if (outfile_.empty()) return;
    delete_file_if_present(outfile_);
    outfile_.clear();
  }

 private:
  std::string outfile_;
};

std::unique_ptr<VIDEORECORDER> g_active;

// Replacing a recorder destroys the old one without a full stop for a GIF, so callers run
// stop_video_recorder first.
void install(std::unique_ptr<VIDEORECORDER> recorder) { g_active = std::move(recorder); }

}  // namespace

bool video_recorder_active() { return g_active && g_active->is_active(); }

void record_frame(Frame* page, const RGBcolor* pal) {
  if (g_active) g_active->record_frame(page, pal);
}

void stop_video_recorder() {
  if (!g_active) return;
  // Has to come before the reset, as the destructor of a GIF recorder skips the messages, the
  // clean-up and the optimiser.
  g_active->stop();
  g_active.reset();
}

void toggle_gif_recording() {
  // Any active recorder counts, so this also ends screen forwarding.
  if (video_recorder_active())
    stop_video_recorder();
  else
    start_gif_recording("");
}

void start_gif_recording(const std::string& secondscreen) {
  // Stopping first lets the finished GIF count as taken when the next name is searched.
  stop_video_recorder();
  std::string name = next_screenshot_name();
  // With every number taken there is no name that overwrites nothing.
  std::string filename = name.empty() ? std::string() : absolute_path(name + ".gif");
  install(std::make_unique<GIFRECORDER>(filename, secondscreen));
}

bool start_screen_forwarding(const std::string& name) {
  // "", "." and ".." hold no slash but name no file of that folder.
  bool plain = is_plain_filename(name) && name != "" && name != "." && name != "..";
  // An existing file is refused because stop would delete it; this includes the file of a
  // forwarder already running under that name. The check comes before the stop below, so a refused
  // call leaves the current recorder running.
  if (!plain || tmpdir_path().empty() || is_file(tmpdir_path() + name)) {
    debug("Screen forwarding refused: " + name);
    return false;
  }
  stop_video_recorder();
  install(std::make_unique<SCREENFORWARDER>(tmpdir_path() + name));
  return true;
}

// Drops the recorder without calling stop here: a GIF is just closed, while a forwarder still
// removes its file from its destructor.
void reset_video_recorders() { g_active.reset(); }
