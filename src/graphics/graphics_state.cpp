/*
 * Returns the graphics library to its starting state by one fixed sequence of calls into its
 * modules. What runs, records or caches is taken down first, then the backend and hook tables are
 * put back among the remaining settings. No step is conditional and no result is looked at, so the
 * order of the lines is the whole logic.
 */
#include "graphics/graphics_state.h"

#include "graphics/audio/audiofiles.h"
#include "graphics/draw/blit.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/images/image_import.h"
#include "graphics/images/screenshots.h"
#include "graphics/images/video_recorders.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/macros.h"
#include "graphics/input/replay.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/backendprocs.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/screens/errorscreen.h"
#include "graphics/screens/hosttools.h"
#include "graphics/screens/modal.h"
#include "graphics/screens/slice_popup.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritedata.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spritetypes.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_render.h"
#include "graphics/tiles/tile_animation.h"
#include "graphics/tiles/tilemap.h"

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
  // From here on the backend slots are no longer those that made the pages, so a reset that must
  // release something through them belongs above this line.
  reset_backend_calls();
  set_backend_selection({});
  reset_polled_input();
  reset_key_arrays();
  reset_input_sampling();
  reset_text_input();
  // The hook tables wait until the pages, fonts and sprite cache have been reset, so whatever
  // those resets call through a hook still reaches the host's function.
  reset_gfxlib_hooks();
  reset_host_tool_hooks();
  // Assigns into the existing table, so references obtained from graphics_hooks() stay valid and
  // now show the fallbacks.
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
