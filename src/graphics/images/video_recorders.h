// The video recorders: at most one at a time receives every presented
// page. The GIF recorder writes the screen as an animated GIF (Ctrl or
// Shift + F12); the screen forwarder keeps one image file showing the
// latest page, for the editor to mirror.
#pragma once

#include <string>

#include "graphics/draw/palette.h"

struct Frame;

class VIDEORECORDER {
 public:
  virtual ~VIDEORECORDER() = default;
  virtual bool is_active() = 0;
  // Finishes what the recorder writes; is_active is false afterwards.
  virtual void stop() = 0;
  // pal: the screen palette.
  virtual void record_frame(Frame* page, const RGBcolor* pal) = 0;
};

bool video_recorder_active();
void record_frame(Frame* page, const RGBcolor* pal);
void stop_video_recorder();
void toggle_gif_recording();
// secondscreen: an image file stacked below every frame, "" for none.
void start_gif_recording(const std::string& secondscreen);
// The editor's screen request: name must be a plain file name of a file not
// yet in the run's temporary folder, where it is kept. False (nothing
// started, nothing stopped) otherwise.
bool start_screen_forwarding(const std::string& name);

void reset_video_recorders();
