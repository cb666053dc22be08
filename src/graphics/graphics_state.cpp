#include "graphics/graphics_state.h"

#include "graphics/audiofiles.h"
#include "graphics/backend_calls.h"
#include "graphics/backendprocs.h"
#include "graphics/blit.h"
#include "graphics/colormatch.h"
#include "graphics/defaultgfx.h"
#include "graphics/errorscreen.h"
#include "graphics/fonts.h"
#include "graphics/framedraw.h"
#include "graphics/gfxhooks.h"
#include "graphics/gfxlib.h"
#include "graphics/gfxlibhooks.h"
#include "graphics/hosttools.h"
#include "graphics/image_import.h"
#include "graphics/input_sampling.h"
#include "graphics/keyarrays.h"
#include "graphics/macros.h"
#include "graphics/modal.h"
#include "graphics/pages.h"
#include "graphics/palette.h"
#include "graphics/primitives.h"
#include "graphics/replay.h"
#include "graphics/screenshots.h"
#include "graphics/slice_popup.h"
#include "graphics/spritecache.h"
#include "graphics/spritedata.h"
#include "graphics/spritefiles.h"
#include "graphics/spritetypes.h"
#include "graphics/text_input.h"
#include "graphics/text_render.h"
#include "graphics/tile_animation.h"
#include "graphics/tilemap.h"
#include "graphics/timing.h"
#include "graphics/uicolors.h"
#include "graphics/video_recorders.h"
#include "graphics/window.h"

void reset_graphics_state() {
  // The polling thread calls through the table and the hooks; it ends first.
  reset_gfxlib();
  reset_video_recorders();
  reset_screenshot_state();
  // Pages and cached palettes go while the slots that made them are in place.
  reset_pages();
  reset_fonts();
  reset_text_render();
  palette16_empty_cache();
  reset_sprite_cache();
  reset_backend_calls();
  set_backend_selection({});
  reset_polled_input();
  reset_key_arrays();
  reset_input_sampling();
  reset_text_input();
  reset_gfxlib_hooks();
  reset_host_tool_hooks();
  reset_graphics_hooks();
  reset_default_graphics_hooks();
  reset_frame_draw_hooks();
  reset_tile_animation_hooks();
  reset_tilemap_state();
  reset_game_file_hooks();
  reset_audio_file_hooks();
  reset_sprite_data_hooks();
  free_sprite_type_table();
  reset_master_palette();
  reset_palette_lookup();
  reset_cliprect();
  reset_window_state();
  reset_timing();
  reset_replay_state();
  reset_macro_state();
  reset_blend_algorithm();
  reset_progress_text_area();
  reset_uicolors();
  reset_image_import();
  reset_error_screen();
  reset_modal_state();
  reset_slice_seam();
}
