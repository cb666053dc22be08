// Video pages and presenting: the numbered pages that screens draw into, the
// one path by which a finished page reaches the backend (frame skipping,
// the overlays drawn over every shown frame, the hand-off to a video
// recorder, timing logs), the window title, and the gate that serialises
// every call into the backend. The screen palette and the flat-colour state
// it presents with are those of palette.h.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "graphics/draw/palette.h"

struct Frame;

// The page that screens draw on and present; screens set it freely.
extern std::int32_t vpage;

// Negative arguments take the window size and the colour depth.
std::int32_t allocatepage(std::int32_t w = -1, std::int32_t h = -1, std::int32_t bitdepth = -1);
// Takes a reference to f; the lowest free slot, or one new slot at the end.
std::int32_t register_page(Frame* f);
// A full copy of the page, flagged page copy.
std::int32_t duplicate_page(std::int32_t page);
void freepage(std::int32_t page);
// A copy of the page being drawn, kept by a modal screen to draw over and
// freed however the screen is left.
struct KeptScreen {
  std::int32_t page = duplicate_page(vpage);
  KeptScreen() = default;
  KeptScreen(const KeptScreen&) = delete;
  KeptScreen& operator=(const KeptScreen&) = delete;
  ~KeptScreen() { freepage(page); }
};
// colour -1 is UI colour 0.
void clear_page(std::int32_t page, std::int32_t colour = -1);
void copy_page(std::int32_t src, std::int32_t dest);
// Old contents at the top-left, new area in UI colour 0.
void RESIZEPAGE(std::int32_t page, std::int32_t w, std::int32_t h);
// The page's Frame (no reference added), or null.
Frame* page_frame(std::int32_t page);
std::int32_t page_table_size();
// Every page unloaded; the table emptied.
void unload_all_pages();

void setvispage(std::int32_t page, bool skippable = true);
void present_palette();
// A scancode, 128-163 a joystick button, 180 and up a mouse button, or 200
// when allow_resize and the window was resized; 0 once a headless run's
// input has ended.
std::int32_t wait_for_any_key(bool allow_resize, std::int32_t trigger_level);
void set_window_title(const std::string& title);
void show_window_title(const std::string& title);
const std::string& window_title();

bool frame_skip_due();
// -1: a skipped frame; anything else a presented one.
void update_fps_counter(std::int32_t presented);
void reset_fps_counter();
double draw_fps();
double display_fps();
std::int32_t last_shown_page();
// The page whose presentation frame skipping suppressed, or -1.
std::int32_t skipped_page();
void clear_skipped_page();
std::uint32_t frame_counter();

// The debug overlays: frame rate, replay position, overlay message.
void draw_debug_overlays(std::int32_t page);
// The recording overlays: the mouse marker and the shown keys.
void draw_recording_overlays(std::int32_t page);
// The message set by show_overlay_message, with its expiry on the
// library's clock.
struct OverlayMessage {
  std::string text;
  double expiry = 0.0;
};
OverlayMessage& overlay_message();

// The backend gate. Runs the call with the graphics mutex held; when the
// gate is already held reports "GFX_ENTER reentered!" and skips the call
// (false).
bool GFX_ENTER(const std::function<void()>& call);
// The two halves, for a backend that takes the gate itself: false (after
// the report) when it is held; otherwise gfx_leave must follow.
bool gfx_enter();
void gfx_leave();
// Whether a gated backend call is in progress.
bool inside_backend();
// The graphics mutex, also taken by the input polling thread.
std::mutex& gfx_mutex();

// No pages, no title, counters and palette state at start (for tests).
void reset_pages();
