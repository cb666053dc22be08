#include "platform/platform.h"

#include "platform/backends.h"
#include "platform/clipboard.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/gfx_fb.h"
#include "platform/hosthooks.h"
#include "platform/music/music.h"
#include "platform/sdl/gfx_sdl.h"

void reset_platform_library() {
  reset_music_state();
  reset_gfx_backends();
  gfx_sdl_reset_state();
  // Closes its screen through the framebuffer library it opened it with.
  gfx_fb_reset_state();
  fb_set_library(nullptr);
  fbmem_reset();
  reset_backend_host_hooks();
  reset_clipboard_state();
}
